/*
 * Records frame positions in a table of bounded size by storing only every step_-th one and
 * doubling the step as the table fills. Right after a doubling, the older entries lie half a step
 * apart and newer ones a full step, which EntryAt and PositionAt both allow for. Finish comes
 * after the last AddFrame, since PositionAt may read the closing entry it writes.
 */
#include "plugin/mpeg/toc_table.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t Interpolate(uint32_t from, uint32_t to, double fraction) {
    return static_cast<uint32_t>(std::lerp(from, to, fraction));
}

}  // namespace

void TocTable::AddFrame(uint32_t position) {
    lastPosition_ = position;
    if (frames_++ % step_ != 0) return;
    entries_[count_++] = position;
    if (count_ == kCapacity) Compact();
    if (count_ == kMaxEntries) step_ *= 2;
}

void TocTable::Compact() {
    // EntryAt never reads below i, so working upwards in place loses nothing; count_ must keep its
    // old value until the loop ends.
    for (uint32_t i = 0; i < kMaxEntries; ++i) entries_[i] = EntryAt(i);
    count_ = kMaxEntries;
}

uint32_t TocTable::EntryCount() const { return count_ < kMaxEntries ? count_ : count_ - kHalf; }

uint32_t TocTable::EntryAt(uint32_t index) const {
    if (count_ < kMaxEntries) return entries_[index];
    return entries_[index < kHalf ? 2 * index : index + kHalf];
}

void TocTable::Finish() {
    if (count_ == 0) return;
    entries_[count_] = Interpolate(entries_[count_ - 1], lastPosition_, static_cast<double>(frames_ % step_) / step_);
}

uint32_t TocTable::PositionAt(double fraction) const {
    const double frame = frames_ * (fraction > 0 ? std::min(fraction, 1.0) : 0.0);
    const double steps = frame / step_;
    // With step_ 4, frame 6 is 1.5 steps in; the early entries are 2 frames apart, so its place is
    // 3.
    const double place = step_ == 1 ? std::floor(frame) : steps < kHalf ? 2 * steps : steps + kHalf;
    const uint32_t index = std::min(static_cast<uint32_t>(place), count_);
    return Interpolate(entries_[index], entries_[std::min(index + 1, count_)], place - std::floor(place));
}
