// Reads a typed time such as "1:02:03.5" as its runs of digits, whatever stands between them. It walks the
// text itself, so the text may have any length.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

class DigitGroups {
public:
    // Empty after the last. A separator at the end of the text is followed by a group "0".
    std::wstring_view NextDigitGroup();
    // Reads as many groups as there are units, right-aligned: the last one read fills the last unit, and
    // the units before the first are 0. Returns the number read.
    int ReadUnits(std::span<uint32_t> units);
    // The same where the first unit may have the locale's thousands separators, as in "1,200+5".
    int ReadUnitsAfterGroupedNumber(std::span<uint32_t> units);

    std::wstring_view LastGroup() const { return last_; }
    bool HasSeparators() const;
    bool AtEnd() const { return Lookahead().NextDigitGroup().empty(); }

    // At most the largest 32-bit number.
    static uint32_t ValueOf(std::wstring_view digits);

private:
    friend DigitGroups PrepareDigitGroups(const wchar_t* text, bool inPairs);
    friend DigitGroups PrepareDigitGroupsMapped(const wchar_t* text, const wchar_t*& end);

    DigitGroups(const wchar_t* text, bool inPairs, const wchar_t** end);

    void MoveTo(size_t position);
    DigitGroups Lookahead() const;
    int CountLeft() const;
    bool AtThousands() const;

    std::wstring_view text_;  // Without trailing white space.
    size_t position_ = 0;
    std::wstring_view last_;
    bool inPairs_;
    const wchar_t** end_;  // May be null.
};

// With `inPairs`, a run is cut into groups of two from the right: "12345" is 1, 23, 45.
DigitGroups PrepareDigitGroups(const wchar_t* text, bool inPairs = false);
// Keeps `end` at the place in the text after the last group that was read.
DigitGroups PrepareDigitGroupsMapped(const wchar_t* text, const wchar_t*& end);
