// The numbered settings of one product version, in the registry. A negative id is a setting of the
// machine, any other one of the user. Reading never fails: what is missing gives its default.
#pragma once

#include "sdk/handles.h"

#include <cstdint>
#include <span>

// Every operation takes a null store as one without keys.
class MetricsStore {
public:
    // `version` has the major number in its top byte and the minor in the next. `subKey` may be null.
    static HRESULT Open(MetricsStore** out, const wchar_t* product, uint32_t version, const wchar_t* subKey);
    static HRESULT OpenService(MetricsStore** out, const wchar_t* name, uint32_t version, const wchar_t* subKey);
    static HRESULT OpenSubStore(MetricsStore** out, const MetricsStore* store, const wchar_t* subKey);
    static HRESULT Close(MetricsStore* store);
    static HRESULT CloseAndDelete(MetricsStore* store);

    static HRESULT DeleteProductKeys(const wchar_t* product, uint32_t version);
    static HRESULT DeleteProductSubKeys(const wchar_t* product, uint32_t version, const wchar_t* subKey);
    static HRESULT DeleteServiceKeys(const wchar_t* name, uint32_t version);
    static HRESULT DeleteServiceSubKeys(const wchar_t* name, uint32_t version, const wchar_t* subKey);

    // `kind` is the registry's type of the value.
    static HKEY GetValueKey(const MetricsStore* store, int id, DWORD kind, std::span<wchar_t> name);
    // S_OK when the value exists, else S_FALSE.
    static HRESULT CheckValue(const MetricsStore* store, int id, DWORD kind);
    static HRESULT DeleteValue(MetricsStore* store, int id, DWORD kind);

    static DWORD ReadDword(const MetricsStore* store, int id);
    // Equal limits mean none.
    static DWORD ReadDwordClamped(const MetricsStore* store, int id, DWORD min, DWORD max, DWORD fallback);
    static bool ReadBool(const MetricsStore* store, int id, bool fallback);
    static HRESULT WriteDword(MetricsStore* store, int id, DWORD value);

    // They zero the rest of the buffer. The texts' readers return the length.
    static DWORD ReadBinary(const MetricsStore* store, int id, void* buffer, DWORD size);
    static HRESULT ReadBinaryChecked(const MetricsStore* store, int id, void* buffer, DWORD size, DWORD* read);
    static int ReadString(const MetricsStore* store, int id, wchar_t* buffer, int capacity, const wchar_t* fallback,
                          bool emptyIsValue);
    static int ReadMultiString(const MetricsStore* store, int id, wchar_t* buffer, int capacity,
                               const wchar_t* fallback, bool emptyIsValue);

    // These three don't take kDefaultMetricsStore.
    static HRESULT WriteBinary(MetricsStore* store, int id, const void* data, DWORD size);
    static HRESULT WriteString(MetricsStore* store, int id, const wchar_t* text);
    static HRESULT WriteMultiString(MetricsStore* store, int id, const wchar_t* data, int characters);

    // Settings of the user that go by a name.
    static DWORD ReadNamedDword(const MetricsStore* store, const wchar_t* name, DWORD fallback);
    static HRESULT WriteNamedDword(MetricsStore* store, const wchar_t* name, DWORD value);
    static HRESULT DeleteNamedValue(MetricsStore* store, const wchar_t* name, DWORD kind);

    static void Ignore(uint32_t, uint32_t, uint32_t, uint32_t) {}

private:
    MetricsStore() = default;

    static HRESULT OpenPath(MetricsStore** out, const wchar_t* path, HKEY userRoot);
    static HKEY UserKeyOf(const MetricsStore* store);

    wchar_t path_[MAX_PATH] = {};  // Of both keys.
    HKEY userRoot_ = nullptr;
    UniqueRegKey machineKey_;
    UniqueRegKey userKey_;
};

using UniqueMetricsStore = UniqueResource<MetricsStore*, MetricsStore::Close>;

// As an argument, this stands for `g_defaultMetricsStore`, which is null until a program sets it.
inline MetricsStore* const kDefaultMetricsStore = reinterpret_cast<MetricsStore*>(-1);
extern MetricsStore* g_defaultMetricsStore;
