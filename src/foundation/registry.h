// Keys and values of the registry, and the few settings that the maker's products share.
#pragma once

#include "sdk/handles.h"

#include <cstdint>
#include <optional>
#include <span>

inline constexpr wchar_t kVendorKey[] = L"Software\\Vantrel Media Software";

// Both are empty on failure, and for an empty path.
UniqueRegKey OpenRegistryKey(HKEY root, const wchar_t* path, REGSAM access = KEY_READ);
UniqueRegKey CreateRegistryKey(HKEY root, const wchar_t* path, REGSAM access);
// The key in which the products keep "Locale" and "HelpFolder".
UniqueRegKey OpenSharedInformation();

// A value of another type, or one that doesn't fit, counts as missing. So does any value of a null key.
std::optional<DWORD> ReadRegistryDword(HKEY key, const wchar_t* name);
// A missing or empty value gives `fallback`. Returns the length.
int ReadRegistryText(HKEY key, const wchar_t* name, std::span<wchar_t> dst, const wchar_t* fallback = nullptr);
// A decimal number stored as a text.
uint32_t ReadRegistryInt(HKEY key, const wchar_t* name, uint32_t fallback);

LSTATUS WriteRegistryValue(HKEY key, const wchar_t* name, DWORD type, const void* data, DWORD size);
LSTATUS WriteRegistryDword(HKEY key, const wchar_t* name, DWORD value);
LSTATUS WriteRegistryText(HKEY key, const wchar_t* name, const wchar_t* text);

// -1 when the key can't be opened. `longest` receives the room that any of the names needs.
int CountSubkeys(HKEY root, const wchar_t* subKey, DWORD* longest);
// Removes what it can, and answers for the key itself.
LSTATUS DeleteKeyTree(HKEY root, const wchar_t* subKey);

DWORD ReadSharedLocale();
HRESULT WriteSharedLocale(DWORD value);
bool AreFileExtensionsHidden();
bool CanWriteMachineKey();

// The language settings of one product. `version` has the major number in its top byte and the minor
// in the next.
bool ReadLanguageSetting(const wchar_t* product, uint32_t version, const wchar_t* name, DWORD* type, void* data,
                         DWORD* size);
bool WriteLanguageSetting(const wchar_t* product, uint32_t version, const wchar_t* name, DWORD type, const void* data,
                          DWORD size);
// The primary language, with the default sublanguage.
bool ReadUiLanguageId(const wchar_t* product, uint32_t version, LANGID* language);
bool WriteUiLanguageId(const wchar_t* product, uint32_t version, LANGID language);

// `base`\name\major.minor\leaf, and `subKey` below it when there is one. A path that doesn't fit would name
// some other key: it is left empty, which names none.
void BuildVersionKeyPath(wchar_t (&path)[MAX_PATH], const wchar_t* base, const wchar_t* name, uint32_t version,
                         const wchar_t* leaf, const wchar_t* subKey = nullptr);
