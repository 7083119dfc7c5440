#include "ui/text_fitting.h"

#include <gtest/gtest.h>

#include "sdk/gdi_handles.h"

namespace {

TEST(TextFitting, KeepsAsMuchAsTheWidthAndTheBufferAllow) {
    const UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    const auto widthOf = [&](std::wstring_view text) {
        SIZE extent = {};
        GetTextExtentPoint32W(dc.Get(), text.data(), text.size(), &extent);
        return extent.cx + 2;
    };
    const struct {
        decltype(&EllipsizeTextEnd) shorten;
        int width;
        int capacity;
        const wchar_t* result;  // Null: it can't be made to fit.
    } cases[] = {
        {EllipsizeTextEnd, widthOf(L"WWW MMM"), 20, L"WWW MMM"},
        {EllipsizeTextEnd, widthOf(L"WWW M..."), 20, L"WWW M..."},
        {EllipsizeTextEnd, widthOf(L"WWW M..."), 8, L"WWW ..."},
        {EllipsizeTextStart, widthOf(L"...W MMM"), 20, L"...W MMM"},
        {EllipsizeTextStart, widthOf(L"..."), 20, L"..."},
        {EllipsizeTextStart, widthOf(L"...") - 1, 20, nullptr},
    };
    for (const auto& c : cases) {
        wchar_t text[20] = L"WWW MMM";
        EXPECT_EQ(c.shorten(dc.Get(), text, c.capacity, c.width), c.result != nullptr);
        EXPECT_STREQ(text, c.result ? c.result : L"WWW MMM");
    }
}

}  // namespace
