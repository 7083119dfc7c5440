// The half of help.h that finds the files.
#include "foundation/file_system.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "foundation/resources.h"
#include "foundation/strings.h"
#include "foundation/text_edit.h"
#include "ui/help.h"

namespace {

// Names the module's help file in `folder`, which ends with its separator, or beside the module when that
// is null. True when the file exists.
bool NameHelpFile(HelpKind kind, HMODULE module, const wchar_t* folder, wchar_t* out, int capacity) {
    wchar_t modulePath[MAX_PATH];
    GetModulePath(module, modulePath, MAX_PATH);
    if (kind == kWinHelp || kind == kHtmlHelp) *FindExtension(FindFileName(modulePath)) = L'\0';

    TextWriter path(out, capacity);
    path.Append(folder).Append(folder ? FindFileName(modulePath) : modulePath);
    path.Append(kind == kWinHelp ? L".hlp" : kind == kHtmlHelp ? L".chm" : L"");
    if (path.WasCut()) {
        // What is left of the name might be some other file's.
        StrCopyN(out, nullptr, capacity);
        return false;
    }

    wchar_t language[4] = {};
    g_supportResources->GetLanguageAbbrev(language, std::size(language));
    wchar_t localized[MAX_PATH];
    if (FindLocalizedHelpFile(language, out, localized, std::min(capacity, MAX_PATH)) > 0)
        StrCopyN(out, localized, capacity);
    return FileExists(out);
}

}  // namespace

void LocateHelpFile(HelpKind kind, HMODULE module, wchar_t* out, int capacity, bool helpFolderFirst) {
    if (capacity < 1) return;
    const auto inHelpFolder = [&] { return FindHelpFileInHelpFolder(kind, module, out, capacity) && FileExists(out); };
    const auto besideHost = [&] { return FindHelpFileBesideHost(kind, module, out, capacity); };
    const bool found = helpFolderFirst ? inHelpFolder() || besideHost() : besideHost() || inHelpFolder();
    if (!found) *out = L'\0';
}

bool FindHelpFileInHelpFolder(HelpKind kind, HMODULE module, wchar_t* out, int capacity) {
    wchar_t folder[MAX_PATH];
    if (ReadRegistryText(OpenSharedInformation().Get(), L"HelpFolder", folder) == 0) return false;
    if (!IsDirectory(folder) || AddTrailingBackslash(folder, MAX_PATH) == 0) return false;
    NameHelpFile(kind, module, folder, out, capacity);
    return true;
}

bool FindHelpFileBesideModule(HelpKind kind, HMODULE module, wchar_t* out, int capacity) {
    return NameHelpFile(kind, module, nullptr, out, capacity);
}

bool FindHelpFileBesideHost(HelpKind kind, HMODULE module, wchar_t* out, int capacity) {
    if (FindHelpFileBesideModule(kind, module, out, capacity)) return true;
    wchar_t folder[MAX_PATH];
    return GetModuleFolder(nullptr, folder, MAX_PATH) > 0 && NameHelpFile(kind, module, folder, out, capacity);
}

bool FindHelpFileAnyFolder(HelpKind kind, HMODULE module, wchar_t* out, int capacity) {
    return FindHelpFileInHelpFolder(kind, module, out, capacity) ||
           FindHelpFileBesideModule(kind, module, out, capacity);
}

int FindLocalizedHelpFile(const wchar_t* language, const wchar_t* path, wchar_t* out, int capacity) {
    if (capacity < 1) return 0;
    *out = L'\0';
    if (!language || !*language || StrCompareNoCase(language, L"enu") == 0) return 0;

    const wchar_t* extension = FindExtension(FindFileName(path));
    const std::wstring_view stem(path, extension);
    const std::wstring_view family(language, StrLen(language) - 1);
    if (StrLen(path) + StrLen(language) >= capacity) return 0;

    TextWriter(out, capacity).Append(stem).Append(language).Append(extension);
    if (FileExists(out)) return StrLen(out);

    // The last letter of the abbreviation tells only the country.
    wchar_t pattern[MAX_PATH];
    TextWriter(pattern).Append(stem).Append(family).Append(L'*').Append(extension);
    if (!FindFirstMatchingFile(out, pattern, capacity)) *out = L'\0';
    return StrLen(out);
}

bool FindFirstMatchingFile(wchar_t* out, const wchar_t* pattern, int capacity) {
    WIN32_FIND_DATAW match;
    const UniqueFind search(FindFirstFileW(pattern, &match));
    if (!search) return false;
    const std::wstring_view folder(pattern, FindFileName(pattern));
    if (std::ssize(folder) + StrLen(match.cFileName) >= capacity) return false;
    TextWriter(out, capacity).Append(folder).Append(match.cFileName);
    return true;
}
