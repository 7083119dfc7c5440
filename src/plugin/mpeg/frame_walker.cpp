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

// Most frames are expected and need only their own bytes; the window is asked for more only where the
// sync needs a run of frames to tell, so that it seldom reads the same bytes twice.
bool FrameWalker::Next(FileFrame& frame, int64_t maxJunk) {
    size_t wanted = kMaxFrameBytes + kFrameHeaderBytes;
    for (int64_t junk = 0;;) {
        size_t skipped = 0;
        const bool found = sync_.Find(window_.At(offset_, wanted), frame.header, skipped);
        // A tag is passed over by seeking, not by reading it through.
        const int64_t tagLeft = sync_.TakeTagBytesLeft();
        offset_ += skipped + tagLeft;
        junk += skipped + tagLeft;
        if (junk > maxJunk) return false;
        const bool stuck = !found && skipped == 0 && tagLeft == 0;
        if (stuck && wanted == FrameSync::kLookAhead) return false;
        wanted = stuck ? FrameSync::kLookAhead : kMaxFrameBytes + kFrameHeaderBytes;
        if (!found) continue;
        frame.offset = offset_;
        offset_ = frame.End();
        return true;
    }
}
