/*
 * Copies everything a metadata object offers into one plain Metadata value. ReadMetadata runs a
 * MetadataCollector, which takes texts and markers from the object itself, then asks it for
 * further interfaces and passes over those it lacks. Lists and typed records arrive as streams
 * that are read whole into memory and walked by a StreamParser, item after item. A size that
 * reaches past the bytes left ends the whole read with a Failure that names the subject.
 */
#include "host/metadata.h"

#include "host/failure.h"
#include "sdk/com_object.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Takes one stream apart, piece by piece.
class StreamParser {
public:
    StreamParser(IStream& stream, const std::wstring& subject) : bytes_(ReadWholeStream(stream)), subject_(subject) {}

    Blob Take(uint64_t size) {
        // position_ never passes the end, so this subtraction can't wrap, whereas adding a huge
        // size to position_ could. With 100 bytes and position_ at 90, a size of 10 passes and 11
        // throws.
        if (size > bytes_.size() - position_) throw Failure(subject_, E_STREAM_READ);
        position_ += size;
        return {bytes_.begin() + (position_ - size), bytes_.begin() + position_};
    }

    // Takes the record's bytes and steps back over them, so the bounds check of Take applies and
    // the next call starts at the same byte. The copy also avoids reading a Record at an unaligned
    // address.
    template <class Record>
    Record Peek() {
        Record record;
        std::memcpy(&record, Take(sizeof record).data(), sizeof record);
        position_ -= sizeof record;
        return record;
    }

    // A header or an item's fixed part, which begins with its own size.
    template <class Record>
    Record TakeSized() {
        const auto record = Peek<Record>();
        // Moves on by the size that the record states, but at least by the part that was read. For
        // a 16-byte Record, a stated 24 skips 24 bytes and a stated 0 skips 16, so a loop over
        // items keeps advancing.
        Take(std::max<size_t>(record.size, sizeof record));
        return record;
    }

    // The size is in bytes. An odd last byte is passed over but not copied: 7 bytes give three
    // characters.
    std::wstring TakeText(uint32_t size) {
        const Blob bytes = Take(size);
        std::wstring text(size / sizeof(wchar_t), L'\0');
        std::copy_n(bytes.begin(), text.size() * sizeof(wchar_t), reinterpret_cast<uint8_t*>(text.data()));
        // Going through the C string cuts the text at its first null, so a stored terminator
        // doesn't become part of the value.
        return text.c_str();
    }

private:
    Blob bytes_;
    size_t position_ = 0;
    const std::wstring& subject_;
};

// Serves one Collect, which moves the result out. The source and the subject are held by reference
// and must outlive it.
class MetadataCollector {
public:
    MetadataCollector(IMediaMetadata& source, const std::wstring& subject) : source_(source), subject_(subject) {}

    Metadata Collect() {
        CollectTextsAndMarkers();
        if (const auto loops = QueryFor<ILoopMetadata>(&source_)) CollectLoops(*loops.Get());
        if (const auto streams = QueryFor<IMetadataStreamEnum>(&source_)) CollectRecords(*streams.Get());
        if (const auto library = QueryFor<IMediaLibraryMetadata>(&source_)) CollectLibrary(*library.Get());
        if (const auto project = QueryFor<IProjectInfo>(&source_)) CollectProject(*project.Get());
        return std::move(metadata_);
    }

private:
    template <class Interface>
    using StreamGetter = HRESULT (STDMETHODCALLTYPE Interface::*)(IStream**);

    // Calls takeItem as often as the list's header counts. Each call must consume exactly one
    // item, because the next begins where it stopped. A getter that succeeds without giving a
    // stream means an empty list.
    template <class Interface, class TakeItem>
    void ForEachItem(Interface& object, StreamGetter<Interface> getStream, TakeItem takeItem) {
        ComPtr<IStream> stream;
        Check((object.*getStream)(stream.GetAddressOf()), subject_);
        if (!stream) return;
        StreamParser parser(*stream.Get(), subject_);
        for (uint32_t left = parser.TakeSized<ListStreamHeader>().count; left > 0; --left) takeItem(parser);
    }

    template <class Interface, class Record>
    Blob GetRecord(Interface& object, HRESULT (STDMETHODCALLTYPE Interface::*get)(Record*)) {
        Blob record(sizeof(Record));
        // Only S_OK keeps the record. Another status that Check returns gives an empty Blob, which
        // stands for absent.
        return Check((object.*get)(reinterpret_cast<Record*>(record.data())), subject_) == S_OK ? record : Blob();
    }

    void CollectTextsAndMarkers() {
        ForEachItem(source_, &IMediaMetadata::GetSummaryStream, [&](StreamParser& parser) {
            const auto item = parser.TakeSized<MetadataTextItem>();
            // When an id occurs twice the first text stays, but the later one is still taken, so
            // the parser keeps in step.
            metadata_.texts.emplace(MetadataItemId{item.id}, parser.TakeText(item.textBytes));
        });
        ForEachItem(source_, &IMediaMetadata::GetMarkerStream, [&](StreamParser& parser) {
            const auto item = parser.TakeSized<MarkerItem>();
            metadata_.markers.push_back(
                {item.position, parser.TakeText(item.nameBytes), item.isRegion != 0, item.length});
        });
    }

    void CollectLoops(ILoopMetadata& loops) {
        metadata_.loopInfo = GetRecord(loops, &ILoopMetadata::GetLoopInfo);
        metadata_.stretchInfo = GetRecord(loops, &ILoopMetadata::GetStretchInfo);
        ForEachItem(loops, &ILoopMetadata::GetStretchListStream,
                    [&](StreamParser& parser) { metadata_.stretchList.push_back(parser.Take(sizeof(StretchRecord))); });
    }

    void CollectRecords(IMetadataStreamEnum& streams) {
        Check(streams.Reset(), subject_);
        // S_OK means that there is another stream; another success code, such as S_FALSE, ends the
        // loop.
        for (ComPtr<IStream> stream; Check(streams.Next(stream.ReleaseAndGetAddressOf()), subject_) == S_OK;) {
            StreamParser parser(*stream.Get(), subject_);
            const auto header = parser.TakeSized<MetadataStreamHeader>();
            const uint32_t kind = KindOfGuid(GUID{header.kind});
            // Nothing has to be consumed before skipping, as the parser belongs to this stream
            // alone.
            if (kind == kKindSummary || kind == kKindMarkers) continue;
            // The inner call passes the record's header first, and then the outer one takes the
            // body. Streams of the same kind add to one list.
            for (uint32_t left = header.count; left > 0; --left)
                metadata_.records[kind].push_back(parser.Take(parser.TakeSized<MetadataRecordHeader>().bodySize));
        }
    }

    void CollectLibrary(IMediaLibraryMetadata& library) {
        metadata_.libraryInfo = GetRecord(library, &IMediaLibraryMetadata::GetInfo);
        ForEachItem(library, &IMediaLibraryMetadata::GetListStream, [&](StreamParser& parser) {
            // Peek leaves the fixed part in place, so the Blob holds it together with both
            // variable parts. The sum is made in 64 bits, because in 32 bits 0xFFFFFFF0 and 0x20
            // would wrap to 0x10 and pass the bounds check.
            const auto item = parser.Peek<MediaLibraryItem>();
            metadata_.libraryItems.push_back(parser.Take(uint64_t{sizeof item} + item.firstBytes + item.secondBytes));
        });
    }

    void CollectProject(IProjectInfo& project) {
        // The index is also the ProjectPart under which the bytes are stored, so both orders must
        // agree.
        constexpr StreamGetter<IProjectInfo> getters[kProjectPartCount] = {
            &IProjectInfo::GetProjectPath,  &IProjectInfo::GetCommandLine,    &IProjectInfo::GetRendererGuid,
            &IProjectInfo::GetTemplateName, &IProjectInfo::GetAuxData1,       &IProjectInfo::GetAuxData2,
            &IProjectInfo::GetAuxData3,     &IProjectInfo::GetCreatorAppInfo, &IProjectInfo::GetAppWindowClassName};
        for (int part = 0; part < kProjectPartCount; ++part) {
            ComPtr<IStream> stream;
            const HRESULT status = (project.*getters[part])(stream.GetAddressOf());
            // This one failure means that the part is absent, and its Blob stays empty.
            if (status != E_ITEM_NOT_FOUND) Check(status, subject_);
            if (stream) metadata_.project[part] = ReadWholeStream(*stream.Get());
        }
    }

    IMediaMetadata& source_;
    const std::wstring& subject_;
    Metadata metadata_;
};

}  // namespace

Metadata ReadMetadata(IMediaMetadata& source, const std::wstring& subject) {
    return MetadataCollector(source, subject).Collect();
}

// The plug-in's streams know no size, and report a failure with their last bytes.
Blob ReadWholeStream(IStream& stream) {
    stream.Seek({}, STREAM_SEEK_SET, nullptr);
    Blob bytes;
    uint8_t block[4096];
    // A full block means that more may follow, and a short one ends the loop. 10000 bytes come as
    // 4096, 4096 and 1808; 8192 bytes need a third read that gives 0.
    for (ULONG size = sizeof block; size == sizeof block;) {
        // Cleared first, so that a Read that doesn't set it ends the loop.
        size = 0;
        stream.Read(block, sizeof block, &size);
        bytes.insert(bytes.end(), block, block + size);
    }
    return bytes;
}

}  // namespace host
