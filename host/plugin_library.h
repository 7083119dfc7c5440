// The plug-in's DLL, loaded and asked for objects as an editor does. It is never unloaded.
#pragma once

#include "host/failure.h"
#include "sdk/com_object.h"
#include "sdk/handles.h"

#include <filesystem>

namespace host {

// The folder of the running program.
std::filesystem::path ProgramFolder();

class PluginLibrary {
public:
    explicit PluginLibrary(std::filesystem::path path = ProgramFolder() / L"kelmp3.dll");

    const std::filesystem::path& Path() const { return path_; }
    HMODULE Module() const { return module_; }

    HRESULT GetClassObject(REFCLSID classId, REFIID iid, void** out) const;
    // Calls an export that takes no arguments.
    HRESULT Call(const char* exportName) const;

    template <class Interface>
    ComPtr<Interface> Create() const {
        ComPtr<Interface> object;
        CreateObject(__uuidof(Interface), reinterpret_cast<void**>(object.GetAddressOf()));
        return object;
    }

private:
    template <class Function>
    Function Export(const char* name) const;
    void CreateObject(REFIID iid, void** out) const;

    std::filesystem::path path_;
    HMODULE module_;
};

}  // namespace host
