#include "ui/web_link.h"

#include "build_settings.h"
#include "foundation/text_edit.h"

#include <shellapi.h>

#include <algorithm>
#include <string_view>

namespace {

static_assert(std::string_view(KELMP3_WEB_ADDRESS).ends_with('/'), "KELMP3_WEB_ADDRESS must end with a slash");

// In the order of WebPage.
constexpr const wchar_t* kWebPages[] = {
    L"" KELMP3_WEB_ADDRESS "productinfo.asp?Place=News",     L"" KELMP3_WEB_ADDRESS "productinfo.asp?Place=FAQ",
    L"" KELMP3_WEB_ADDRESS "productinfo.asp?Place=Support",  L"" KELMP3_WEB_ADDRESS "productinfo.asp?Place=Home",
    L"" KELMP3_WEB_ADDRESS "productinfo.asp?Product=kelmp3",
};

bool IsWebAddress(std::wstring_view address) {
    const auto hasScheme = [address](std::wstring_view scheme) {
        return CompareNoCase(address.data(), scheme.data(), scheme.size()) == 0;
    };
    // The address ends up on the browser's command line, where these would begin another argument or a path.
    const auto isForeign = [](wchar_t ch) { return ch <= L' ' || ch == L'"' || ch == L'\\'; };
    return (hasScheme(L"http://") || hasScheme(L"https://")) && std::ranges::none_of(address, isForeign);
}

}  // namespace

const wchar_t* ResolveWebLink(const wchar_t* target) {
    if (!IS_INTRESOURCE(target)) return IsWebAddress(target) ? target : nullptr;
    const UINT_PTR page = reinterpret_cast<UINT_PTR>(target);
    return page >= kWebPageNews && page <= kWebPageProduct ? kWebPages[page - kWebPageNews] : nullptr;
}

bool OpenWebLink(HWND, const wchar_t* target) {
    constexpr INT_PTR kLastShellError = 32;
    const wchar_t* address = ResolveWebLink(target);
    if (!address) return false;

    // The browser keeps its working folder busy, so it gets one that nobody will want to delete.
    wchar_t windowsFolder[MAX_PATH] = {};
    GetWindowsDirectoryW(windowsFolder, MAX_PATH);
    const HINSTANCE result = ShellExecuteW(GetDesktopWindow(), L"open", address, nullptr, windowsFolder, SW_HIDE);
    return reinterpret_cast<INT_PTR>(result) > kLastShellError;
}
