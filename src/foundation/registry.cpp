#include "foundation/registry.h"

#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "foundation/sysinfo.h"

namespace {

constexpr wchar_t kSharedInformationKey[] = L"Software\\Vantrel Media Software\\Shared Information";
constexpr wchar_t kLocaleValue[] = L"Locale";
constexpr wchar_t kUiLanguageValue[] = L"ULangID";

UniqueRegKey CreateLanguageKey(const wchar_t* product, uint32_t version, REGSAM access) {
    wchar_t path[MAX_PATH];
    BuildVersionKeyPath(path, kVendorKey, product, version, L"Lang");
    return CreateRegistryKey(HKEY_LOCAL_MACHINE, path, access);
}

int CountSubkeysOf(HKEY key, DWORD* longest) {
    DWORD count = 0;
    DWORD length = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &length, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    if (longest) *longest = length + 1;
    return count;
}

}  // namespace

UniqueRegKey OpenRegistryKey(HKEY root, const wchar_t* path, REGSAM access) {
    HKEY key = nullptr;
    if (StrLen(path) == 0 || RegOpenKeyExW(root, path, 0, access, &key) != ERROR_SUCCESS) return {};
    return UniqueRegKey(key);
}

UniqueRegKey CreateRegistryKey(HKEY root, const wchar_t* path, REGSAM access) {
    HKEY key = nullptr;
    if (StrLen(path) == 0 ||
        RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return {};
    return UniqueRegKey(key);
}

UniqueRegKey OpenSharedInformation() { return OpenRegistryKey(HKEY_LOCAL_MACHINE, kSharedInformationKey); }

std::optional<DWORD> ReadRegistryDword(HKEY key, const wchar_t* name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (!key || RegGetValueW(key, nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

int ReadRegistryText(HKEY key, const wchar_t* name, std::span<wchar_t> dst, const wchar_t* fallback) {
    DWORD size = dst.size_bytes();
    if (key && !dst.empty() &&
        RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, dst.data(), &size) == ERROR_SUCCESS &&
        size >= sizeof(wchar_t) && dst.front() != L'\0') {
        dst[std::min<size_t>(size / sizeof(wchar_t), dst.size() - 1)] = L'\0';
        return StrLen(dst.data());
    }
    return TextWriter(dst).Append(fallback).Length();
}

uint32_t ReadRegistryInt(HKEY key, const wchar_t* name, uint32_t fallback) {
    wchar_t text[128];
    return ReadRegistryText(key, name, text) > 0 ? ParseUInt(text) : fallback;
}

LSTATUS WriteRegistryValue(HKEY key, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    return key ? RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size) : ERROR_INVALID_HANDLE;
}

LSTATUS WriteRegistryDword(HKEY key, const wchar_t* name, DWORD value) {
    return WriteRegistryValue(key, name, REG_DWORD, &value, sizeof value);
}

LSTATUS WriteRegistryText(HKEY key, const wchar_t* name, const wchar_t* text) {
    return WriteRegistryValue(key, name, REG_SZ, text ? text : L"", (StrLen(text) + 1) * sizeof(wchar_t));
}

int CountSubkeys(HKEY root, const wchar_t* subKey, DWORD* longest) {
    UniqueRegKey key;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, key.Put()) != ERROR_SUCCESS) return -1;
    return CountSubkeysOf(key.Get(), longest);
}

LSTATUS DeleteKeyTree(HKEY root, const wchar_t* subKey) {
    // An empty name stands for the root itself.
    if (StrLen(subKey) == 0) return ERROR_INVALID_PARAMETER;
    UniqueRegKey key;
    if (const LSTATUS error = RegOpenKeyExW(root, subKey, 0, KEY_READ, key.Put())) return error;
    // From the last to the first, so that none is passed over and one that stays isn't met again.
    for (int index = CountSubkeysOf(key.Get(), nullptr) - 1; index >= 0; --index) {
        wchar_t name[MAX_PATH];
        if (RegEnumKeyW(key.Get(), index, name, MAX_PATH) == ERROR_SUCCESS) DeleteKeyTree(key.Get(), name);
    }
    key.Reset();
    return RegDeleteKeyW(root, subKey);
}

DWORD ReadSharedLocale() { return ReadRegistryDword(OpenSharedInformation().Get(), kLocaleValue).value_or(0); }

HRESULT WriteSharedLocale(DWORD value) {
    const UniqueRegKey key = CreateRegistryKey(HKEY_LOCAL_MACHINE, kSharedInformationKey, KEY_WRITE);
    return WriteRegistryDword(key.Get(), kLocaleValue, value) == ERROR_SUCCESS ? S_OK : E_FAIL;
}

bool AreFileExtensionsHidden() {
    const UniqueRegKey key =
        OpenRegistryKey(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced");
    return ReadRegistryDword(key.Get(), L"HideFileExt").value_or(1) != 0;
}

bool CanWriteMachineKey() {
    wchar_t path[MAX_PATH];
    FormatText(path, L"SOFTWARE\\Microsoft\\%s\\CurrentVersion\\~MwTestLoginPrivilege",
               IsWin9x() ? L"Windows" : L"Windows NT");
    if (!CreateRegistryKey(HKEY_LOCAL_MACHINE, path, KEY_WRITE)) return false;
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, path);
    return true;
}

bool ReadLanguageSetting(const wchar_t* product, uint32_t version, const wchar_t* name, DWORD* type, void* data,
                         DWORD* size) {
    const UniqueRegKey key = CreateLanguageKey(product, version, KEY_READ);
    return key && RegQueryValueExW(key.Get(), name, nullptr, type, static_cast<BYTE*>(data), size) == ERROR_SUCCESS;
}

bool WriteLanguageSetting(const wchar_t* product, uint32_t version, const wchar_t* name, DWORD type, const void* data,
                          DWORD size) {
    const UniqueRegKey key = CreateLanguageKey(product, version, KEY_WRITE);
    return WriteRegistryValue(key.Get(), name, type, data, size) == ERROR_SUCCESS;
}

bool ReadUiLanguageId(const wchar_t* product, uint32_t version, LANGID* language) {
    const std::optional<DWORD> value =
        ReadRegistryDword(CreateLanguageKey(product, version, KEY_READ).Get(), kUiLanguageValue);
    if (value) *language = MAKELANGID(PRIMARYLANGID(*value), SUBLANG_DEFAULT);
    return value.has_value();
}

bool WriteUiLanguageId(const wchar_t* product, uint32_t version, LANGID language) {
    const DWORD value = language;
    return WriteLanguageSetting(product, version, kUiLanguageValue, REG_DWORD, &value, sizeof value);
}

void BuildVersionKeyPath(wchar_t (&path)[MAX_PATH], const wchar_t* base, const wchar_t* name, uint32_t version,
                         const wchar_t* leaf, const wchar_t* subKey) {
    wchar_t whole[MAX_PATH + 1];
    const int length = FormatText(whole, subKey ? L"%s\\%s\\%d.%d\\%s\\%s" : L"%s\\%s\\%d.%d\\%s", base, name,
                                  version >> 24, version >> 16 & 0xFF, leaf, subKey);
    StrCopyN(path, length < MAX_PATH ? whole : L"");
}
