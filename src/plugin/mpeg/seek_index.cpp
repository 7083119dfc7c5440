/*
 * Keeps a small sorted set of seek points, refusing those too close to a neighbour, and looks up
 * the nearest one before a sample.
 */
#include "plugin/mpeg/seek_index.h"

#include <algorithm>

void SeekIndex::Add(SeekPoint point) {
    if (count_ == kCapacity || point.offset - first_.offset < spacing_) return;
    SeekPoint* const end = points_ + count_;
    SeekPoint* const next = std::ranges::upper_bound(points_, end, point.offset, {}, &SeekPoint::offset);
    if (next != points_ && point.offset - next[-1].offset < spacing_) return;
    if (next != end && next->offset - point.offset < spacing_) return;
    // Both neighbours are far enough away, and the capacity check left room for one more.
    std::copy_backward(next, end, end + 1);
    *next = point;
    ++count_;
}

SeekPoint SeekIndex::AtOrBefore(int64_t sample) const {
    // The first frame is the answer when no point is early enough.
    SeekPoint best = first_;
    for (const SeekPoint& point : Points()) {
        if (point.sample <= sample) best = point;
    }
    return best;
}
