#include "ui/web_link.h"

#include <gtest/gtest.h>

#include "build_settings.h"

namespace {

TEST(WebLink, OnlyWebAddressesAreOpened) {
    EXPECT_STREQ(ResolveWebLink(MAKEINTRESOURCEW(kWebPageSupport)),
                 L"" KELMP3_WEB_ADDRESS "productinfo.asp?Place=Support");
    for (const wchar_t* address : {L"http://example.com", L"HTTPS://example.com/a?b=c%20d"})
        EXPECT_EQ(ResolveWebLink(address), address);

    const wchar_t* refused[] = {nullptr,
                                MAKEINTRESOURCEW(100),
                                MAKEINTRESOURCEW(106),
                                L"",
                                L"cmd.exe",
                                L"file:///C:/windows/notepad.exe",
                                L"\\\\server\\share\\a.exe",
                                L"http://..\\..\\a.exe",
                                L"http://example.com/\" --option"};
    for (size_t i = 0; i < std::size(refused); ++i) EXPECT_EQ(ResolveWebLink(refused[i]), nullptr) << i;
    EXPECT_FALSE(OpenWebLink(nullptr, L"cmd.exe"));
}

}  // namespace
