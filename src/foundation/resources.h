// A module's texts, dialogs and pictures. A language file beside the module (its name with the extension
// "LNG") overrides texts, dialogs and menus while the host's language isn't English; whatever the file
// lacks comes from the module itself.
#pragma once

#include "foundation/dynarray.h"
#include "foundation/lock.h"
#include "foundation/memory.h"

#include <windows.h>

#include <commctrl.h>

#include <span>

// What a missing text gives.
extern const wchar_t g_emptyString[];

// A resource's name or type: a number, or a text.
struct ResourceName {
    ResourceName(const wchar_t* name) : value(name) {}
    ResourceName(int id) : value(MAKEINTRESOURCEW(id)) {}

    const wchar_t* value;
};

class ResourceModule {
public:
    // `scratchChars` 0 takes the default size of the scratch ring.
    static HRESULT Create(ResourceModule** out, HMODULE module, LANGID language, int scratchChars);
    static HRESULT Destroy(ResourceModule* module);
    // Stands in for a module that doesn't exist: it has no texts, and only the system's own pictures.
    static ResourceModule& Missing();

    // These two also switch `g_supportResources`. Texts that were fetched before keep their language.
    bool SetLanguage(LANGID language);
    bool SetLanguageModule(HMODULE languageModule);
    LANGID GetLanguage() const { return languageId_; }
    // Three letters, such as "DEU".
    bool GetLanguageAbbrev(wchar_t* buffer, int capacity) const;
    // Such as "ENU,DEU". Returns the length that the whole list has.
    int ListVersionLanguages(ResourceName id, wchar_t* dst, int capacity) const;

    // Never null. The text stays valid as long as the module, on any thread.
    const wchar_t* GetString(UINT id);
    const wchar_t* GetStringNoTabs(UINT id);
    // Past the cache; returns the length.
    int ReadString(UINT id, wchar_t* buffer, int capacity) const;

    // Room for `chars` characters and a terminator, valid until the ring comes round. Null when the ring
    // is missing or smaller than that.
    wchar_t* GetScratch(int chars);
    const wchar_t* TextOrEmpty(const wchar_t* text) const;
    const char* WideToAnsiScratch(const wchar_t* text);
    const wchar_t* AnsiToWideScratch(const char* text);

    HWND OpenDialog(ResourceName name, HWND parent, DLGPROC procedure, LPARAM parameter) const;
    INT_PTR RunDialog(ResourceName name, HWND parent, DLGPROC procedure, LPARAM parameter) const;
    HWND OpenDialogIndirect(const DLGTEMPLATE* layout, HWND parent, DLGPROC procedure, LPARAM parameter) const;
    INT_PTR RunDialogIndirect(const DLGTEMPLATE* layout, HWND parent, DLGPROC procedure, LPARAM parameter) const;
    bool MeasureDialog(ResourceName name, DLGPROC procedure, LPARAM parameter, SIZE* size) const;

    HACCEL GetAccelerators(ResourceName name) const;
    HMENU BuildMenu(ResourceName name) const;
    HMENU BuildMenuWithout(ResourceName name, const UINT* ids, int count, bool tidy) const;

    const void* GetResourceData(ResourceName name, ResourceName type, DWORD* size) const;
    std::span<const uint8_t> GetResourceBytes(ResourceName name, ResourceName type) const {
        DWORD size = 0;
        const void* data = GetResourceData(name, type, &size);
        return {static_cast<const uint8_t*>(data), data ? size : 0};
    }
    HRSRC LocateResource(ResourceName name, ResourceName type) const;
    HRSRC LocateResourceOfTypes(ResourceName name, std::span<const ResourceName> types, int* index) const;
    const void* LoadResourceBlock(HRSRC resource) const;
    DWORD ResourceSize(HRSRC resource) const;
    HMODULE GetModuleForResource(ResourceName name, ResourceName type) const;
    HMODULE GetResourceInstance() const;

    // Pictures have no language.
    HBITMAP GetBitmap(ResourceName name) const;
    HCURSOR GetCursor(ResourceName name) const;
    HICON GetIcon(ResourceName name) const;
    HANDLE GetImage(ResourceName name, UINT type, int width, int height, UINT flags) const;
    HIMAGELIST GetImageList(ResourceName name, int width, int grow, COLORREF mask, UINT type, UINT flags) const;

private:
    ResourceModule() = default;

    bool Exists() const { return static_cast<bool>(stringCache_); }
    bool UsesLanguageFile() const { return useLanguageModule_ && languageModule_; }
    HRSRC LocateTranslation(ResourceName name, ResourceName type) const;
    HRSRC LocateOriginal(ResourceName name, ResourceName type) const;
    std::span<const uint8_t> LoadTranslation(ResourceName name, ResourceName type) const;
    std::span<const uint8_t> LoadOriginal(ResourceName name, ResourceName type) const;
    HMODULE HolderOf(HRSRC resource) const;
    wchar_t* FetchString(UINT id);

    HMODULE ownModule_ = nullptr;
    UniqueModule languageFile_;
    HMODULE languageModule_ = nullptr;  // The file above, unless another was set.
    bool useLanguageModule_ = false;
    LANGID languageId_ = 0;

    CriticalSection lock_;  // Guards the cache and the ring.
    UniqueDynArray stringCache_;
    GlobalArray<wchar_t> scratch_;
    size_t scratchOffset_ = 0;
};

// A process-wide module. Before it is created and after it is destroyed, -> reaches the missing module,
// so that a lookup never has to check.
class SharedResources {
public:
    ResourceModule* operator->() const { return module_ ? module_ : &ResourceModule::Missing(); }
    ResourceModule& operator*() const { return *operator->(); }
    operator ResourceModule*() const { return module_; }

    ResourceModule** Put() {
        Reset();
        return &module_;
    }
    void Reset() { ResourceModule::Destroy(std::exchange(module_, nullptr)); }

private:
    ResourceModule* module_ = nullptr;
};

// The plug-in's texts (ids below 48000) and pages.
extern SharedResources g_resourceStrings;
// The support library's texts (ids from 48000) and dialogs.
extern SharedResources g_supportResources;

// Mapped as data: none of its code runs. Empty when the module has no language file.
UniqueModule LoadLanguageFile(HMODULE module);

constexpr bool IsEnglishLanguage(LANGID language) { return PRIMARYLANGID(language) == LANG_ENGLISH; }
bool IsJapaneseLanguage(const ResourceModule* module);
// In the order that the module's language puts them; returns the length.
int JoinNameParts(const ResourceModule* module, const wchar_t* first, const wchar_t* second, wchar_t* dst,
                  int capacity);

// A text or a menu item may begin with this mark, which is never shown.
inline constexpr wchar_t kTextMark[] = L"^*";
// When the text begins with `prefix`, keeps it from the 1-based position `keepFrom` and returns the
// prefix's length.
int StripPrefix(wchar_t* buffer, int capacity, const wchar_t* prefix, int keepFrom);
