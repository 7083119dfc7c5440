// A few known frames of a file, spread over it, from which a walk to any other frame is short.
#pragma once

#include <cstdint>
#include <span>

struct SeekPoint {
    int64_t sample = 0;
    int64_t offset = 0;  // Of the frame that begins with this sample.
};

class SeekIndex {
public:
    static constexpr int kCapacity = 10;

    SeekIndex() = default;
    // No two points, the first frame among them, will be less than `spacing` bytes apart.
    SeekIndex(int64_t firstFrameOffset, int64_t spacing) : first_{0, firstFrameOffset}, spacing_(spacing) {}

    // Does nothing when the index is full or the point is too close to another.
    void Add(SeekPoint point);
    // The last known frame that begins at or before the sample.
    SeekPoint AtOrBefore(int64_t sample) const;

    int64_t Spacing() const { return spacing_; }
    std::span<const SeekPoint> Points() const { return {points_, count_}; }

private:
    SeekPoint first_;
    int64_t spacing_ = 0;
    SeekPoint points_[kCapacity];  // Sorted by offset.
    size_t count_ = 0;
};
