#include "foundation/digit_groups.h"

#include "foundation/locale.h"
#include "foundation/text_edit.h"

namespace {

constexpr wchar_t kDigits[] = L"0123456789";

size_t CountLeadingDigits(std::wstring_view text) { return std::min(text.find_first_not_of(kDigits), text.size()); }

uint32_t AppendDigits(uint32_t value, std::wstring_view digits) {
    for (const wchar_t digit : digits) value = std::min<uint64_t>(uint64_t{value} * 10 + (digit - L'0'), UINT32_MAX);
    return value;
}

}  // namespace

DigitGroups PrepareDigitGroups(const wchar_t* text, bool inPairs) { return {text, inPairs, nullptr}; }

DigitGroups PrepareDigitGroupsMapped(const wchar_t* text, const wchar_t*& end) { return {text, false, &end}; }

DigitGroups::DigitGroups(const wchar_t* text, bool inPairs, const wchar_t** end)
    : text_(text, TrimTrailingWhiteSpace(text)), inPairs_(inPairs), end_(end) {
    MoveTo(0);
}

std::wstring_view DigitGroups::NextDigitGroup() {
    const size_t start = text_.find_first_of(kDigits, position_);
    if (start == text_.npos) {
        // A text without any digit is no time, and is left unread.
        if (position_ == text_.size() || position_ == 0) return {};
        MoveTo(text_.size());
        return last_ = L"0";
    }
    size_t length = CountLeadingDigits(text_.substr(start));
    if (inPairs_) length = 2 - length % 2;
    MoveTo(start + length);
    return last_ = text_.substr(start, length);
}

int DigitGroups::ReadUnits(std::span<uint32_t> units) {
    std::ranges::fill(units, 0);
    int count = 0;
    for (; count < std::ssize(units) && !NextDigitGroup().empty(); ++count) {
        std::shift_left(units.begin(), units.end(), 1);
        units.back() = ValueOf(last_);
    }
    return count;
}

int DigitGroups::ReadUnitsAfterGroupedNumber(std::span<uint32_t> units) {
    // The same character may separate thousands and units, so only groups to spare count as thousands.
    int spare = CountLeft() - std::ssize(units);
    if (spare <= 0) return ReadUnits(units);
    units.front() = ValueOf(NextDigitGroup());
    for (; spare > 0 && AtThousands(); --spare) units.front() = AppendDigits(units.front(), NextDigitGroup());
    return 1 + ReadUnits(units.subspan(1));
}

bool DigitGroups::HasSeparators() const {
    return std::ranges::any_of(text_, [](wchar_t ch) { return !IsDigit(ch) && !IsWhiteSpace(ch); });
}

uint32_t DigitGroups::ValueOf(std::wstring_view digits) { return AppendDigits(0, digits); }

void DigitGroups::MoveTo(size_t position) {
    position_ = position;
    if (end_) *end_ = text_.data() + position;
}

DigitGroups DigitGroups::Lookahead() const {
    DigitGroups copy = *this;
    copy.end_ = nullptr;
    return copy;
}

int DigitGroups::CountLeft() const {
    int count = 0;
    for (DigitGroups rest = Lookahead(); !rest.NextDigitGroup().empty();) ++count;
    return count;
}

bool DigitGroups::AtThousands() const {
    const std::wstring_view separator = g_localeSnapshot.thousandSeparator.text;
    const std::wstring_view rest = text_.substr(position_);
    return rest.starts_with(separator) &&
           CountLeadingDigits(rest.substr(separator.size())) == static_cast<size_t>(g_localeSnapshot.grouping);
}
