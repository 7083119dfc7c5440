/*
 * Loads the plug-in's DLL and looks up its exports by name at each use, getting objects from its
 * class factory. A missing DLL or export throws a Failure that carries the path.
 */
#include "host/plugin_library.h"

namespace host {

std::filesystem::path ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    // The last element is held back and stays zero, so even a path that is cut short is
    // terminated.
    GetModuleFileNameW(nullptr, path, MAX_PATH - 1);
    return std::filesystem::path(path).parent_path();
}

PluginLibrary::PluginLibrary(std::filesystem::path path)
    : path_(std::move(path)), module_(LoadLibraryW(path_.c_str())) {
    if (!module_) throw Failure(path_, "the plug-in can't be loaded");
}

template <class Function>
Function PluginLibrary::Export(const char* name) const {
    const auto function = FindExport<Function>(module_, name);
    if (!function) throw Failure(path_, std::string("the plug-in lacks ") + name);
    return function;
}

// A missing export throws, but the plug-in's own status is returned as it is.
HRESULT PluginLibrary::GetClassObject(REFCLSID classId, REFIID iid, void** out) const {
    return Export<LPFNGETCLASSOBJECT>("DllGetClassObject")(classId, iid, out);
}

HRESULT PluginLibrary::Call(const char* exportName) const { return Export<HRESULT(WINAPI*)()>(exportName)(); }

void PluginLibrary::CreateObject(REFIID iid, void** out) const {
    ComPtr<IClassFactory> factory;
    Check(GetClassObject(CLSID_Mp3FileFormat, IID_PPV_ARGS(factory.GetAddressOf())), path_);
    Check(factory->CreateInstance(nullptr, iid, out), path_);
}

}  // namespace host
