#include "plugin/mpeg/frame_walker.h"

ByteSpan FileWindow::At(int64_t offset, size_t wanted) {
    if (offset < 0 || offset >= end_) return {};
    if (memory_) return memory_->subspan(static_cast<size_t>(offset));
    const int64_t left = end_ - offset;
    if (offset < start_ || offset + std::min<int64_t>(wanted, left) > start_ + size_) {
        const MutableByteSpan room(buffer_, static_cast<size_t>(std::min<int64_t>(sizeof buffer_, left)));
        start_ = offset;
        if (!SeekTo(file_, offset) || !ReadUpTo(file_, room, size_)) {
            size_ = 0;
            readFailed_ = true;
        }
    }
    return ByteSpan(buffer_, size_).subspan(static_cast<size_t>(offset - start_));
}

bool FrameWalker::Next(FileFrame& frame, int64_t maxJunk) {
    for (int64_t junk = 0;;) {
        size_t skipped = 0;
        const bool found = sync_.Find(window_.At(offset_, FrameSync::kLookAhead), frame.header, skipped);
        // A tag is passed over by seeking, not by reading it through.
        const int64_t tagLeft = sync_.TakeTagBytesLeft();
        offset_ += skipped + tagLeft;
        junk += skipped + tagLeft;
        if (junk > maxJunk || (!found && skipped == 0 && tagLeft == 0)) return false;
        if (!found) continue;
        frame.offset = offset_;
        offset_ = frame.End();
        return true;
    }
}
