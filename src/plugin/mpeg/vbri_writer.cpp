#include "plugin/mpeg/vbri_writer.h"

#include <new>

namespace {

using TableEntry = uint16_t;

constexpr uint32_t kMaxScale = 32768;
// The table leaves out the first of its entries, which is always 0.
constexpr int kLargestContent = kVbriTableOffset + sizeof(TableEntry) * (TocTable::MaxEntries() - 2);

bool HoldsTable(const MpegFrameHeader& header) { return IsValidFrameHeader(header) && header.length > kLargestContent; }

}  // namespace

std::unique_ptr<VbriWriter> CreateVbriWriter(int bitrateIndex, int sampleRate, int channels) {
    const bool choose = bitrateIndex == kChooseBitrateIndex;
    for (int index = 1; index < kChooseBitrateIndex; ++index) {
        const auto header = MakeLayer3Header(sampleRate, index, channels == 1 ? MPEG_MODE_MONO : MPEG_MODE_STEREO);
        if ((choose || index == bitrateIndex) && HoldsTable(header))
            return std::unique_ptr<VbriWriter>(new (std::nothrow) VbriWriter(header));
    }
    return nullptr;
}

void VbriWriter::SetDelayAndQuality(int encoderDelay, int quality) {
    delay_ = header_.samples + encoderDelay;
    quality_ = quality;
}

void VbriWriter::AddFrame(uint64_t bytesBefore, uint32_t frameBytes) {
    if (table_.FrameCount() == 0) table_.AddFrame(static_cast<uint32_t>(bytesBefore));
    table_.AddFrame(static_cast<uint32_t>(bytesBefore + FrameSize()));
    streamBytes_ = bytesBefore + FrameSize() + frameBytes;
}

void VbriWriter::WriteFrame(uint8_t* frame, FrameMarks marks) const {
    std::memset(frame, 0, FrameSize());
    StoreFrameHeader(frame, WithMarks(header_, marks));
    if (table_.FrameCount() == 0) return;

    std::memcpy(frame + kVbriTagOffset, "VBRI", 4);
    StoreBe<uint16_t>(frame + offsetof(VbriFrameBlock, version), kVbriVersion);
    StoreBe<uint16_t>(frame + offsetof(VbriFrameBlock, delay), delay_);
    StoreBe<uint16_t>(frame + offsetof(VbriFrameBlock, quality), quality_);
    StoreBe<uint32_t>(frame + offsetof(VbriFrameBlock, bytes), std::min<uint64_t>(streamBytes_, UINT32_MAX));
    StoreBe<uint32_t>(frame + offsetof(VbriFrameBlock, frames), table_.FrameCount());
    WriteTable(frame);
}

void VbriWriter::WriteTable(uint8_t* frame) const {
    // A stream of days outgrows the field for the step, and no table is better than a wrong one.
    const uint32_t step = std::min<uint32_t>(table_.Step(), UINT16_MAX);
    const uint32_t entries = step == table_.Step() ? table_.EntryCount() - 1 : 0;
    // So many frames of the highest bit rate still fit an entry.
    const uint32_t framesPerUnit = header_.version == MPEG_VERSION_1 ? 32 : 64;
    const uint32_t scale = std::clamp<uint32_t>(step / framesPerUnit, 1, kMaxScale);

    StoreBe<uint16_t>(frame + offsetof(VbriFrameBlock, entries), entries);
    StoreBe<uint16_t>(frame + offsetof(VbriFrameBlock, scale), scale);
    StoreBe<uint16_t>(frame + offsetof(VbriFrameBlock, entrySize), sizeof(TableEntry));
    StoreBe<uint16_t>(frame + offsetof(VbriFrameBlock, framesPerEntry), step);

    // A player adds the entries up, so each counts from where that sum stands. Otherwise what the scale
    // rounds away would pile up to several frames.
    uint32_t reached = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t distance = (table_.EntryAt(i + 1) - reached) / scale;
        StoreBe<TableEntry>(frame + kVbriTableOffset + i * sizeof(TableEntry), distance);
        reached += distance * scale;
    }
}
