// Collects the byte positions of a stream's frames for a seek table. As the stream grows it keeps every
// second, fourth, eighth ... position, so its size is fixed however long the stream becomes.
#pragma once

#include <cstdint>

class TocTable {
public:
    static constexpr uint32_t MaxEntries() { return kMaxEntries; }

    void AddFrame(uint32_t position);
    uint32_t FrameCount() const { return frames_; }

    // The entries that these present are exactly Step() frames apart, from frame 0 on.
    uint32_t Step() const { return step_; }
    uint32_t EntryCount() const;
    uint32_t EntryAt(uint32_t index) const;

    // Closes the last stretch of the table; PositionAt needs that.
    void Finish();
    // Where that fraction of the frames ends.
    uint32_t PositionAt(double fraction) const;

private:
    static constexpr uint32_t kMaxEntries = 200;
    static constexpr uint32_t kHalf = kMaxEntries / 2;
    static constexpr uint32_t kCapacity = kMaxEntries + kHalf;

    void Compact();

    uint32_t count_ = 0;
    uint32_t step_ = 1;
    // Once the first kMaxEntries are filled they lie half a step apart, and the later ones a whole step.
    uint32_t entries_[kCapacity + 1] = {};
    uint32_t lastPosition_ = 0;
    uint32_t frames_ = 0;
};
