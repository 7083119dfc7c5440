// Steps through a file's frames without a system call for every header.
#pragma once

#include "foundation/file.h"
#include "plugin/mpeg/frame_sync.h"

#include <optional>

// A buffered view of a file up to `end`, which moves the file's position, or of bytes in memory, such as
// the first ones of a stream.
class FileWindow {
public:
    FileWindow(HANDLE file, int64_t end) : file_(file), end_(end) {}
    explicit FileWindow(ByteSpan bytes) : end_(std::ssize(bytes)), memory_(bytes) {}

    // The bytes from `offset` on: at least `wanted`, unless the file ends first or can't be read.
    ByteSpan At(int64_t offset, size_t wanted);
    bool ReadFailed() const { return readFailed_; }
    int64_t End() const { return end_; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    int64_t end_;
    std::optional<ByteSpan> memory_;
    int64_t start_ = 0;
    size_t size_ = 0;
    bool readFailed_ = false;
    uint8_t buffer_[32768];
};

struct FileFrame {
    MpegFrameHeader header;
    int64_t offset = 0;

    int64_t End() const { return offset + header.length; }
};

inline constexpr int64_t kAnyJunk = INT64_MAX;

// Yields exactly the frames that the decoder finds when it is fed from the same offset.
class FrameWalker {
public:
    FrameWalker(FileWindow& window, int64_t offset, FrameSync sync) : window_(window), offset_(offset), sync_(sync) {}

    // False when no frame begins within `maxJunk` bytes.
    bool Next(FileFrame& frame, int64_t maxJunk);

private:
    FileWindow& window_;
    int64_t offset_;
    FrameSync sync_;
};
