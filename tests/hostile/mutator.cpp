/*
 * Applies one to sixteen random edits in a row to a copy of the caller's bytes. Mutate hands that
 * copy to a Mutator, whose Run draws its steps from a table, and each step finds its spot through
 * PickPlace. One generator, seeded once, drives all of it, so adding or reordering a draw or a
 * table entry changes the damage that known seeds give. The helpers need a buffer that isn't
 * empty, which Run checks before each step.
 */
#include "tests/hostile/mutator.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>

namespace test {
namespace {

// Values at the edges of integer widths, and some a little short of a wrap: 0xFFFFFFE8 plus 24 is
// 0 in 32 bits, as is UINT64_MAX - 23 plus 24 in 64.
constexpr uint64_t kTellingNumbers[] = {0,
                                        1,
                                        2,
                                        3,
                                        4,
                                        7,
                                        8,
                                        12,
                                        24,
                                        27,
                                        28,
                                        100,
                                        0x7F,
                                        0x80,
                                        0xFF,
                                        0x100,
                                        0x3FF,
                                        0x800,
                                        0x7FFF,
                                        0x8000,
                                        0xFFFF,
                                        0x10000,
                                        0x0FFFFFFF,
                                        0x40000000,
                                        0x7F7F7F7F,
                                        0x7FFFFFFF,
                                        0x80000000,
                                        0xFFFFFFE8,
                                        0xFFFFFFF8,
                                        0xFFFFFFFE,
                                        0xFFFFFFFF,
                                        0x100000000,
                                        INT64_MAX,
                                        uint64_t{1} << 63,
                                        UINT64_MAX - 23,
                                        UINT64_MAX};

class Mutator {
public:
    Mutator(Bytes& bytes, uint32_t seed) : bytes_(bytes), random_(seed) {}

    void Run() {
        static constexpr void (Mutator::*kSteps[])() = {&Mutator::FlipBit,   &Mutator::FlipBit,   &Mutator::SetByte,
                                                        &Mutator::SetNumber, &Mutator::SetNumber, &Mutator::SetNumber,
                                                        &Mutator::NudgeByte, &Mutator::FillRun,   &Mutator::CopyRun,
                                                        &Mutator::RepeatRun, &Mutator::RemoveRun, &Mutator::CutEnd};
        // The inner limit is 1, 2, 4, 8 or 16, so small counts are likelier. CutEnd and RemoveRun
        // can empty the buffer, after which PickPlace would take a remainder by zero.
        for (size_t steps = 1 + Below(1 << Below(5)); steps > 0 && !bytes_.empty(); --steps) {
            (this->*kSteps[Below(std::size(kSteps))])();
        }
    }

private:
    size_t Below(size_t limit) { return random_() % limit; }

    // Most of a file is audio, where little can go wrong. The sizes and counts stand near its ends and
    // just after the four letters that name a frame, chunk or header.
    size_t PickPlace() {
        const size_t size = bytes_.size();
        const size_t near = Below(std::min<size_t>(size, 160));
        switch (Below(8)) {
        case 0:
            return near;
        case 1:
            return size - 1 - near;
        case 2:
        case 3:
            return Below(size);
        default:
            // Half of the draws end here. FindName gives the fourth character, so in an ID3v2
            // frame an offset of 1 to 4 hits the size.
            return std::min(FindName(Below(size)) + Below(Below(2) ? 12 : 64), size - 1);
        }
    }

    size_t FindName(size_t from) const {
        int letters = 0;
        for (size_t step = 0; step < bytes_.size(); ++step) {
            const size_t place = (from + step) % bytes_.size();
            // A digit counts only as the fourth character, which lets TIT2 pass. Since the search
            // wraps, letters at the end and the start can join into one name.
            letters = std::isalpha(bytes_[place]) || (letters == 3 && std::isdigit(bytes_[place])) ? letters + 1 : 0;
            if (letters == 4) return place;
        }
        return from;
    }

    // Takes at least one byte and stays within the buffer. The span views bytes_ itself, so it is
    // good only until the length changes.
    std::span<uint8_t> PickRun(size_t longest) {
        const size_t place = PickPlace();
        return std::span(bytes_).subspan(place, 1 + Below(std::min(longest, bytes_.size() - place)));
    }

    void Overwrite(std::span<const uint8_t> source) {
        const size_t place = PickPlace();
        // CopyRun's source lies in bytes_ and may overlap the target, hence memmove. What would
        // pass the end is dropped.
        std::memmove(&bytes_[place], source.data(), std::min(source.size(), bytes_.size() - place));
    }

    Bytes::iterator Begin(std::span<uint8_t> run) { return bytes_.begin() + (run.data() - bytes_.data()); }

    void FlipBit() { bytes_[PickPlace()] ^= 1 << Below(8); }
    void SetByte() { bytes_[PickPlace()] = random_(); }
    // Adds -4 to 4. The unsigned difference wraps, but the byte keeps it modulo 256: a draw of 1
    // turns 5 into 2.
    void NudgeByte() { bytes_[PickPlace()] += Below(9) - 4; }
    void CopyRun() { Overwrite(PickRun(200)); }
    void CutEnd() { bytes_.resize(PickPlace()); }

    void SetNumber() {
        const uint64_t number = kTellingNumbers[Below(std::size(kTellingNumbers))];
        // Two, four or eight bytes. On a little-endian machine 0x100 in four is 00 01 00 00, or 00
        // 00 01 00 once reversed, and 0x10000 in two is cut to 0.
        Bytes field(size_t{2} << Below(3));
        std::memcpy(field.data(), &number, field.size());
        if (Below(2)) std::ranges::reverse(field);
        Overwrite(field);
    }

    void FillRun() {
        constexpr uint8_t kFills[] = {0, 0xFF, 'A', '%'};
        const std::span<uint8_t> run = PickRun(Below(2) ? 16 : 3000);
        std::ranges::fill(run, kFills[Below(std::size(kFills))]);
    }

    void RepeatRun() {
        const std::span<uint8_t> run = PickRun(Below(2) ? 4 : 200);
        // Gathered apart, since vector::insert must not be given a range of the same vector.
        Bytes repeats;
        // One or two copies three times in four, else up to 4000 bytes' worth. A run has at most
        // 200 bytes, so the quotient is 20 or more and never a limit of zero.
        for (size_t count = 1 + Below(Below(4) ? 2 : 4000 / run.size()); count > 0; --count) {
            repeats.insert(repeats.end(), run.begin(), run.end());
        }
        bytes_.insert(Begin(run), repeats.begin(), repeats.end());
    }

    void RemoveRun() {
        const std::span<uint8_t> run = PickRun(Below(2) ? 4 : 500);
        bytes_.erase(Begin(run), Begin(run) + run.size());
    }

    Bytes& bytes_;
    std::mt19937 random_;
};

}  // namespace

Bytes Mutate(Bytes input, uint32_t seed) {
    Mutator(input, seed).Run();
    return input;
}

}  // namespace test
