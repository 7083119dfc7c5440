// The station's texts that a server puts between the bytes of its audio at a fixed interval, which it
// names in its head. None is asked for, but some servers send them all the same; left in, each would be
// decoded as audio and heard as a click.
#pragma once

#include "foundation/bytes.h"

#include <cstdint>

class IcyMetadataFilter {
public:
    // Servers use 8192 or 16000 bytes; one beyond this is no interval.
    static constexpr uint32_t kLongestInterval = 1 << 20;

    // From the next byte on, which is the first of the audio; 0, the default, passes every byte.
    void SetInterval(uint32_t interval);
    bool IsActive() const { return interval_ > 0; }
    // Drops the texts from these bytes, which follow those given before, and gives what is left of them.
    MutableByteSpan Strip(MutableByteSpan bytes);

private:
    enum class Part { kAudio, kLength, kText };

    uint32_t interval_ = 0;
    Part part_ = Part::kAudio;
    uint32_t left_ = 0;  // Of the part.
};

// The interval that a head line such as "icy-metaint:8192" states; 0 for none or a useless one.
uint32_t ParseIcyMetadataInterval(const wchar_t* text);
