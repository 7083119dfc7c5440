// The tag in its file. Everything that may run short, memory or disk space, is claimed before the first
// byte is overwritten, and a step that fails all the same is undone.
#include "foundation/file.h"
#include "foundation/status.h"
#include "tags/id3/id3_tag.h"
#include "tags/id3/tag_header.h"

namespace {

// Moves a file's bytes towards its end, and back.
class FileShifter {
public:
    FileShifter(HANDLE file, uint32_t growth) : file_(file), growth_(growth), oldSize_(GetFileSize64(file)) {
        if (largeBuffer_.Resize(kLargeBufferSize)) buffer_ = largeBuffer_;
    }

    HRESULT Shift() {
        if (growth_ == 0) return S_OK;
        const HRESULT claimed = ClaimSpace();
        if (FAILED(claimed)) {
            SetFileSize(file_, oldSize_);
            return claimed;
        }
        // From the end backwards, so that no block is overwritten before it has been read.
        for (int64_t end = oldSize_; end > 0;) {
            const MutableByteSpan block = BlockFor(end);
            const HRESULT moved = MoveUp(end - block.size(), block);
            if (FAILED(moved)) {
                UndoFrom(end);
                return moved;
            }
            end -= block.size();
        }
        return S_OK;
    }

    // Brings back the bytes that lay at `start` and beyond. Should that fail too, nothing is cut off.
    void UndoFrom(int64_t start) {
        if (growth_ == 0) return;
        while (start < oldSize_) {
            const MutableByteSpan block = BlockFor(oldSize_ - start);
            if (!ReadExactlyAt(file_, start + growth_, block) || !WriteAllAt(file_, start, block)) return;
            start += block.size();
        }
        SetFileSize(file_, oldSize_);
    }

private:
    static constexpr size_t kLargeBufferSize = 64 * 1024;

    MutableByteSpan BlockFor(int64_t bytesLeft) const {
        return buffer_.first(static_cast<size_t>(std::min<int64_t>(bytesLeft, buffer_.size())));
    }

    // By writing: merely setting the size reserves nothing where files can be sparse.
    HRESULT ClaimSpace() {
        for (int64_t claimed = 0; claimed < growth_; claimed += buffer_.size())
            if (!WriteAllAt(file_, oldSize_ + claimed, BlockFor(growth_ - claimed))) return LastErrorToStatus();
        return S_OK;
    }

    HRESULT MoveUp(int64_t start, MutableByteSpan block) {
        if (!ReadExactlyAt(file_, start, block)) return E_FILE_READ;
        if (WriteAllAt(file_, start + growth_, block)) return S_OK;
        const HRESULT failure = LastErrorToStatus();
        // The part that did get written may have landed on the block's own old place.
        WriteAllAt(file_, start, block);
        return failure;
    }

    HANDLE file_;
    int64_t growth_;
    int64_t oldSize_;
    uint8_t smallBuffer_[4096] = {};
    GlobalBlock largeBuffer_;
    MutableByteSpan buffer_ = smallBuffer_;
};

HRESULT ReadTagImage(HANDLE file, GlobalBlock& image) {
    uint32_t size = 0;
    if (file == INVALID_HANDLE_VALUE || !ProbeId3v2Tag(file, GetFileSize64(file), size)) return E_ITEM_NOT_FOUND;
    if (!image.Resize(size)) return E_OUTOFMEMORY;
    return ReadExactly(file, image) ? S_OK : E_FILE_READ;
}

}  // namespace

bool ProbeId3v2Tag(HANDLE file, int64_t fileSize, uint32_t& totalSize) {
    Id3TagHeader header;
    const bool found =
        ReadExactlyAt(file, 0, MutableBytesOf(header)) && header.HasMark() && header.GetBodySize() < fileSize;
    if (found) totalSize = header.GetBodySize() + sizeof header;
    SeekTo(file, 0);
    return found;
}

HRESULT Id3Tag::ReadFromFile(const wchar_t* path) { return ReadFromHandle(OpenForReading(path).Get()); }

HRESULT Id3Tag::ReadFromHandle(HANDLE file) {
    RETURN_IF_FAILED(EnsureFrameList());
    GlobalBlock image;
    RETURN_IF_FAILED(ReadTagImage(file, image));
    return Parse(image);
}

HRESULT Id3Tag::WriteToFile(const wchar_t* path) const {
    return WriteToHandle(OpenForUpdate(path, FileSharing::None).Get());
}

HRESULT Id3Tag::WriteToHandle(HANDLE file) const {
    if (file == INVALID_HANDLE_VALUE) return LastErrorToStatus();
    GlobalBlock oldImage;
    const HRESULT read = ReadTagImage(file, oldImage);
    if (FAILED(read) && read != E_ITEM_NOT_FOUND) return read;
    // A smaller tag fills the old one's place, and the audio stays where it is.
    GlobalBlock image;
    RETURN_IF_FAILED(Render(image, std::max<uint64_t>(GetWriteSize(), oldImage.size())));

    FileShifter shifter(file, image.size() - oldImage.size());
    RETURN_IF_FAILED(shifter.Shift());
    if (WriteAllAt(file, 0, image)) return S_OK;

    const HRESULT failure = LastErrorToStatus();
    shifter.UndoFrom(oldImage.size());
    WriteAllAt(file, 0, oldImage);
    return failure;
}

HRESULT Id3Tag::ShiftFileContents(HANDLE file, uint32_t growth) { return FileShifter(file, growth).Shift(); }
