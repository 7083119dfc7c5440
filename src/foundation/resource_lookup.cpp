// The half of ResourceModule that finds dialogs, menus, pictures and raw resources.
#include "foundation/menus.h"
#include "foundation/resources.h"
#include "foundation/sysinfo.h"
#include "sdk/gdi_handles.h"

namespace {

constexpr uintptr_t kFirstSystemCursor = 0x7F00;

// An entry as it lies in an accelerator resource.
struct AcceleratorEntry {
    WORD flags;
    WORD key;
    WORD command;
    WORD padding;
};
constexpr WORD kLastAccelerator = 0x80;

HACCEL BuildAccelerators(std::span<const uint8_t> resource) {
    const auto* entries = reinterpret_cast<const AcceleratorEntry*>(resource.data());
    GlobalArray<ACCEL> table;
    if (!table.Resize(resource.size() / sizeof(AcceleratorEntry)) || table.empty()) return nullptr;
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = {static_cast<BYTE>(entries[i].flags & ~kLastAccelerator), entries[i].key, entries[i].command};
    return CreateAcceleratorTableW(table.data(), table.size());
}

const DLGTEMPLATE* AsDialog(std::span<const uint8_t> resource) {
    return reinterpret_cast<const DLGTEMPLATE*>(resource.data());
}

std::span<const uint8_t> LoadFrom(HMODULE module, HRSRC resource) {
    const void* data = resource ? LockResource(LoadResource(module, resource)) : nullptr;
    if (!data) return {};
    return {static_cast<const uint8_t*>(data), SizeofResource(module, resource)};
}

}  // namespace

HRSRC ResourceModule::LocateTranslation(ResourceName name, ResourceName type) const {
    return UsesLanguageFile() ? FindResourceExW(languageModule_, type.value, name.value, languageId_) : nullptr;
}

HRSRC ResourceModule::LocateOriginal(ResourceName name, ResourceName type) const {
    return Exists() ? FindResourceW(ownModule_, name.value, type.value) : nullptr;
}

std::span<const uint8_t> ResourceModule::LoadTranslation(ResourceName name, ResourceName type) const {
    return LoadFrom(languageModule_, LocateTranslation(name, type));
}

std::span<const uint8_t> ResourceModule::LoadOriginal(ResourceName name, ResourceName type) const {
    return LoadFrom(ownModule_, LocateOriginal(name, type));
}

// A resource handle points into the mapping of its file.
HMODULE ResourceModule::HolderOf(HRSRC resource) const {
    MEMORY_BASIC_INFORMATION region = {};
    VirtualQuery(resource, &region, sizeof region);
    return languageModule_ && region.AllocationBase != ownModule_ ? languageModule_ : ownModule_;
}

HWND ResourceModule::OpenDialog(ResourceName name, HWND parent, DLGPROC procedure, LPARAM parameter) const {
    if (const DLGTEMPLATE* layout = AsDialog(LoadTranslation(name, RT_DIALOG))) {
        if (HWND dialog = CreateDialogIndirectParamW(languageModule_, layout, parent, procedure, parameter))
            return dialog;
    }
    return Exists() ? CreateDialogParamW(ownModule_, name.value, parent, procedure, parameter) : nullptr;
}

INT_PTR ResourceModule::RunDialog(ResourceName name, HWND parent, DLGPROC procedure, LPARAM parameter) const {
    if (const DLGTEMPLATE* layout = AsDialog(LoadTranslation(name, RT_DIALOG))) {
        const INT_PTR result = DialogBoxIndirectParamW(languageModule_, layout, parent, procedure, parameter);
        if (result >= 0) return result;
    }
    return Exists() ? DialogBoxParamW(ownModule_, name.value, parent, procedure, parameter) : -1;
}

HWND ResourceModule::OpenDialogIndirect(const DLGTEMPLATE* layout, HWND parent, DLGPROC procedure,
                                        LPARAM parameter) const {
    if (UsesLanguageFile()) {
        if (HWND dialog = CreateDialogIndirectParamW(languageModule_, layout, parent, procedure, parameter))
            return dialog;
    }
    return CreateDialogIndirectParamW(ownModule_, layout, parent, procedure, parameter);
}

INT_PTR ResourceModule::RunDialogIndirect(const DLGTEMPLATE* layout, HWND parent, DLGPROC procedure,
                                          LPARAM parameter) const {
    return DialogBoxIndirectParamW(ownModule_, layout, parent, procedure, parameter);
}

bool ResourceModule::MeasureDialog(ResourceName name, DLGPROC procedure, LPARAM parameter, SIZE* size) const {
    const UniqueWindow dialog(OpenDialog(name, GetDesktopWindow(), procedure, parameter));
    RECT bounds;
    if (!dialog || !GetWindowRect(dialog.Get(), &bounds)) return false;
    *size = {bounds.right - bounds.left, bounds.bottom - bounds.top};
    return true;
}

HACCEL ResourceModule::GetAccelerators(ResourceName name) const {
    if (HACCEL table = BuildAccelerators(LoadTranslation(name, RT_ACCELERATOR))) return table;
    return Exists() ? LoadAcceleratorsW(ownModule_, name.value) : nullptr;
}

HMENU ResourceModule::BuildMenu(ResourceName name) const {
    const std::span<const uint8_t> translation = LoadTranslation(name, RT_MENU);
    HMENU menu = translation.empty() ? nullptr : LoadMenuIndirectW(translation.data());
    if (!menu && Exists()) menu = LoadMenuW(ownModule_, name.value);
    return StripMenuBarPrefixes(menu);
}

HMENU ResourceModule::BuildMenuWithout(ResourceName name, const UINT* ids, int count, bool tidy) const {
    const HMENU menu = BuildMenu(name);
    if (menu) DeleteMenuItems(menu, ids, count, tidy);
    return menu;
}

const void* ResourceModule::GetResourceData(ResourceName name, ResourceName type, DWORD* size) const {
    std::span<const uint8_t> resource = LoadTranslation(name, type);
    if (!resource.data()) resource = LoadFrom(ownModule_, LocateOriginal(name, type));
    if (size) *size = resource.size();
    return resource.data();
}

HRSRC ResourceModule::LocateResource(ResourceName name, ResourceName type) const {
    return LocateResourceOfTypes(name, {&type, 1}, nullptr);
}

HRSRC ResourceModule::LocateResourceOfTypes(ResourceName name, std::span<const ResourceName> types, int* index) const {
    for (const auto locate : {&ResourceModule::LocateTranslation, &ResourceModule::LocateOriginal}) {
        for (size_t i = 0; i < types.size(); ++i) {
            const HRSRC resource = (this->*locate)(name, types[i]);
            if (!resource) continue;
            if (index) *index = i;
            return resource;
        }
    }
    return nullptr;
}

const void* ResourceModule::LoadResourceBlock(HRSRC resource) const {
    return LoadFrom(HolderOf(resource), resource).data();
}

DWORD ResourceModule::ResourceSize(HRSRC resource) const { return LoadFrom(HolderOf(resource), resource).size(); }

HMODULE ResourceModule::GetModuleForResource(ResourceName name, ResourceName type) const {
    return LocateTranslation(name, type) ? languageModule_ : ownModule_;
}

HMODULE ResourceModule::GetResourceInstance() const { return UsesLanguageFile() ? languageModule_ : ownModule_; }

HBITMAP ResourceModule::GetBitmap(ResourceName name) const { return LoadBitmapW(ownModule_, name.value); }

HCURSOR ResourceModule::GetCursor(ResourceName name) const {
    const bool predefined = IS_INTRESOURCE(name.value) && reinterpret_cast<uintptr_t>(name.value) >= kFirstSystemCursor;
    return LoadCursorW(Exists() || predefined ? ownModule_ : g_supportModule, name.value);
}

HICON ResourceModule::GetIcon(ResourceName name) const { return LoadIconW(ownModule_, name.value); }

HANDLE ResourceModule::GetImage(ResourceName name, UINT type, int width, int height, UINT flags) const {
    return LoadImageW(ownModule_, name.value, type, width, height, flags);
}

HIMAGELIST ResourceModule::GetImageList(ResourceName name, int width, int grow, COLORREF mask, UINT type,
                                        UINT flags) const {
    return ImageList_LoadImageW(ownModule_, name.value, width, grow, mask, type, flags);
}
