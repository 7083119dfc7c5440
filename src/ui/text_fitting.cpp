#include "ui/text_fitting.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <string_view>

namespace {

constexpr std::wstring_view kDots = L"...";
constexpr int kPadding = 2;

enum class Keep { kStart, kEnd };

std::optional<int> WidthOf(HDC dc, std::wstring_view text) {
    SIZE extent;
    if (!GetTextExtentPoint32W(dc, text.data(), text.size(), &extent)) return {};
    return extent.cx;
}

// `kept` lies in `text`.
void WriteShortened(wchar_t* text, std::wstring_view kept, Keep keep) {
    std::wmemmove(text + (keep == Keep::kEnd ? kDots.size() : 0), kept.data(), kept.size());
    kDots.copy(text + (keep == Keep::kStart ? kept.size() : 0), kDots.size());
    text[kept.size() + kDots.size()] = L'\0';
}

bool Ellipsize(HDC dc, wchar_t* text, int capacity, int width, Keep keep) {
    const std::wstring_view whole = text;
    const std::optional<int> wholeWidth = WidthOf(dc, whole);
    const std::optional<int> dotsWidth = WidthOf(dc, kDots);
    if (!wholeWidth || !dotsWidth) return false;
    if (*wholeWidth + kPadding <= width) return true;

    const int roomBesideDots = std::max(capacity, 0) - std::ssize(kDots);
    for (int count = std::min<int>(whole.size(), roomBesideDots) - 1; count >= 0; --count) {
        const size_t cut = keep == Keep::kStart ? count : whole.size() - count;
        if (IS_LOW_SURROGATE(text[cut])) continue;
        const std::wstring_view kept = keep == Keep::kStart ? whole.substr(0, cut) : whole.substr(cut);
        const std::optional<int> keptWidth = WidthOf(dc, kept);
        if (!keptWidth) return false;
        if (*keptWidth + *dotsWidth + kPadding <= width) {
            WriteShortened(text, kept, keep);
            return true;
        }
    }
    return false;
}

}  // namespace

bool EllipsizeTextEnd(HDC dc, wchar_t* text, int capacity, int width) {
    return Ellipsize(dc, text, capacity, width, Keep::kStart);
}

bool EllipsizeTextStart(HDC dc, wchar_t* text, int capacity, int width) {
    return Ellipsize(dc, text, capacity, width, Keep::kEnd);
}
