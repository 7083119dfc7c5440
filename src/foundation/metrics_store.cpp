#include "foundation/metrics_store.h"

#include "foundation/format.h"
#include "foundation/registry.h"
#include "foundation/status.h"
#include "foundation/strings.h"

#include <cstring>
#include <cwchar>
#include <new>

MetricsStore* g_defaultMetricsStore = nullptr;

namespace {

constexpr wchar_t kServicesKey[] = L"SYSTEM\\CurrentControlSet\\Services";

struct StorePath {
    StorePath(const wchar_t* base, const wchar_t* name, uint32_t version, const wchar_t* subKey) {
        BuildVersionKeyPath(text, base, name, version, L"Metrics", subKey);
    }

    wchar_t text[MAX_PATH];
};

const MetricsStore* Resolve(const MetricsStore* store) {
    return store == kDefaultMetricsStore ? g_defaultMetricsStore : store;
}

// Where a numbered setting lives.
struct Setting {
    Setting(const MetricsStore* store, int id, DWORD valueKind)
        : kind(valueKind), key(MetricsStore::GetValueKey(store, id, valueKind, name)) {}

    // Empty when the value is missing or of another kind.
    std::optional<DWORD> Size() const {
        DWORD type = REG_NONE;
        DWORD size = 0;
        if (!key || RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != kind)
            return std::nullopt;
        return size;
    }

    // Also empty when the value doesn't fit. What the value doesn't fill is zero.
    std::optional<DWORD> Read(void* buffer, DWORD capacity) const {
        DWORD type = REG_NONE;
        DWORD size = capacity;
        auto* bytes = static_cast<BYTE*>(buffer);
        const bool found = key && RegQueryValueExW(key, name, nullptr, &type, bytes, &size) == ERROR_SUCCESS &&
                           type == kind && size <= capacity;
        std::fill(bytes + (found ? size : 0), bytes + capacity, 0);
        return found ? std::optional(size) : std::nullopt;
    }

    wchar_t name[16];
    DWORD kind;
    HKEY key;
};

HRESULT ToStatus(LSTATUS error) { return error == ERROR_SUCCESS ? S_OK : E_FAIL; }

std::optional<DWORD> ReadNumber(const MetricsStore* store, int id) {
    const Setting setting(store, id, REG_DWORD);
    return ReadRegistryDword(setting.key, setting.name);
}

int ReadText(const Setting& setting, wchar_t* buffer, int capacity, const wchar_t* fallback, bool emptyIsValue) {
    if (capacity <= 0) return 0;
    const std::optional<DWORD> size = setting.Read(buffer, capacity * sizeof(wchar_t));
    // Another program may have stored the text without its terminator.
    int length = size.value_or(0) / sizeof(wchar_t);
    if (length == capacity || (length > 0 && buffer[length - 1] == L'\0')) --length;
    buffer[length] = L'\0';
    if (length > 0 || (size && emptyIsValue)) return length;
    return StrCopyNLen(buffer, fallback, capacity);
}

HRESULT WriteBlock(MetricsStore* store, int id, DWORD kind, const void* data, DWORD size) {
    if (store == kDefaultMetricsStore) return E_FAIL;
    const Setting setting(store, id, kind);
    return ToStatus(WriteRegistryValue(setting.key, setting.name, kind, data, size));
}

HRESULT RemoveValue(HKEY key, const wchar_t* name) { return key ? ToStatus(RegDeleteValueW(key, name)) : S_FALSE; }

}  // namespace

HRESULT MetricsStore::OpenPath(MetricsStore** out, const wchar_t* path, HKEY userRoot) {
    MetricsStore* store = *out = new (std::nothrow) MetricsStore;
    if (!store) return E_OUTOFMEMORY;
    StrCopyN(store->path_, path);
    store->userRoot_ = userRoot;
    // A user who may not change the machine's settings may still read them.
    store->machineKey_ = CreateRegistryKey(HKEY_LOCAL_MACHINE, path, MAXIMUM_ALLOWED);
    store->userKey_ = CreateRegistryKey(userRoot, path, MAXIMUM_ALLOWED);
    return S_OK;
}

HRESULT MetricsStore::Open(MetricsStore** out, const wchar_t* product, uint32_t version, const wchar_t* subKey) {
    return OpenPath(out, StorePath(kVendorKey, product, version, subKey).text, HKEY_CURRENT_USER);
}

HRESULT MetricsStore::OpenService(MetricsStore** out, const wchar_t* name, uint32_t version, const wchar_t* subKey) {
    return OpenPath(out, StorePath(kServicesKey, name, version, subKey).text, HKEY_LOCAL_MACHINE);
}

HRESULT MetricsStore::OpenSubStore(MetricsStore** out, const MetricsStore* store, const wchar_t* subKey) {
    *out = nullptr;
    store = Resolve(store);
    const int vendorLength = StrLen(kVendorKey);
    if (!store || CompareLeadingChars(store->path_, kVendorKey, vendorLength) != 0) return E_FAIL;

    const wchar_t* productStart = store->path_ + vendorLength + 1;
    const wchar_t* productEnd = FindCharOrEnd(productStart, L'\\');
    unsigned major, minor;
    if (std::swscanf(productEnd, L"\\%u.%u", &major, &minor) != 2) return E_FAIL;
    wchar_t product[MAX_PATH];
    TextWriter(product).Append({productStart, productEnd});
    return Open(out, product, major << 24 | minor << 16, subKey);
}

HRESULT MetricsStore::Close(MetricsStore* store) {
    if (store == g_defaultMetricsStore) g_defaultMetricsStore = nullptr;
    if (store != kDefaultMetricsStore) delete store;
    return S_OK;
}

HRESULT MetricsStore::CloseAndDelete(MetricsStore* store) {
    if (!store || store == kDefaultMetricsStore) return E_FAIL;
    store->userKey_.Reset();
    store->machineKey_.Reset();
    DeleteKeyTree(store->userRoot_, store->path_);
    DeleteKeyTree(HKEY_LOCAL_MACHINE, store->path_);
    return Close(store);
}

HRESULT MetricsStore::DeleteProductKeys(const wchar_t* product, uint32_t version) {
    return DeleteProductSubKeys(product, version, nullptr);
}

HRESULT MetricsStore::DeleteProductSubKeys(const wchar_t* product, uint32_t version, const wchar_t* subKey) {
    const StorePath path(kVendorKey, product, version, subKey);
    DeleteKeyTree(HKEY_LOCAL_MACHINE, path.text);
    DeleteKeyTree(HKEY_CURRENT_USER, path.text);
    return S_OK;
}

HRESULT MetricsStore::DeleteServiceKeys(const wchar_t* name, uint32_t version) {
    return DeleteServiceSubKeys(name, version, nullptr);
}

HRESULT MetricsStore::DeleteServiceSubKeys(const wchar_t* name, uint32_t version, const wchar_t* subKey) {
    DeleteKeyTree(HKEY_LOCAL_MACHINE, StorePath(kServicesKey, name, version, subKey).text);
    return S_OK;
}

HKEY MetricsStore::GetValueKey(const MetricsStore* store, int id, DWORD kind, std::span<wchar_t> name) {
    const wchar_t* letter = kind == REG_SZ ? L"S" : kind == REG_BINARY ? L"B" : kind == REG_MULTI_SZ ? L"Z" : L"";
    FormatText(name, L"%s%u", letter, id < 0 ? 0u - id : id);
    store = Resolve(store);
    if (!store) return nullptr;
    return id < 0 ? store->machineKey_.Get() : store->userKey_.Get();
}

HKEY MetricsStore::UserKeyOf(const MetricsStore* store) {
    store = Resolve(store);
    return store ? store->userKey_.Get() : nullptr;
}

HRESULT MetricsStore::CheckValue(const MetricsStore* store, int id, DWORD kind) {
    return Setting(store, id, kind).Size() ? S_OK : S_FALSE;
}

HRESULT MetricsStore::DeleteValue(MetricsStore* store, int id, DWORD kind) {
    const Setting setting(store, id, kind);
    return RemoveValue(setting.key, setting.name);
}

DWORD MetricsStore::ReadDword(const MetricsStore* store, int id) { return ReadNumber(store, id).value_or(0); }

DWORD MetricsStore::ReadDwordClamped(const MetricsStore* store, int id, DWORD min, DWORD max, DWORD fallback) {
    const DWORD value = ReadNumber(store, id).value_or(fallback);
    return min == max ? value : std::min(std::max(value, min), max);
}

bool MetricsStore::ReadBool(const MetricsStore* store, int id, bool fallback) {
    return ReadNumber(store, id).value_or(fallback) != 0;
}

HRESULT MetricsStore::WriteDword(MetricsStore* store, int id, DWORD value) {
    const Setting setting(store, id, REG_DWORD);
    return ToStatus(WriteRegistryDword(setting.key, setting.name, value));
}

DWORD MetricsStore::ReadBinary(const MetricsStore* store, int id, void* buffer, DWORD size) {
    return Setting(store, id, REG_BINARY).Read(buffer, size).value_or(0);
}

HRESULT MetricsStore::ReadBinaryChecked(const MetricsStore* store, int id, void* buffer, DWORD size, DWORD* read) {
    if (!read) return E_INVALIDARG;
    const Setting setting(store, id, REG_BINARY);
    *read = setting.Size().value_or(0);
    if (*read > size) return E_BUFFER_TOO_SMALL;
    const std::optional<DWORD> got = setting.Read(buffer, size);
    *read = got.value_or(0);
    if (!setting.key) return E_ITEM_NOT_FOUND;
    return got ? S_OK : S_FALSE;
}

int MetricsStore::ReadString(const MetricsStore* store, int id, wchar_t* buffer, int capacity, const wchar_t* fallback,
                             bool emptyIsValue) {
    return ReadText(Setting(store, id, REG_SZ), buffer, capacity, fallback, emptyIsValue);
}

int MetricsStore::ReadMultiString(const MetricsStore* store, int id, wchar_t* buffer, int capacity,
                                  const wchar_t* fallback, bool emptyIsValue) {
    return ReadText(Setting(store, id, REG_MULTI_SZ), buffer, capacity, fallback, emptyIsValue);
}

HRESULT MetricsStore::WriteBinary(MetricsStore* store, int id, const void* data, DWORD size) {
    return WriteBlock(store, id, REG_BINARY, data, size);
}

HRESULT MetricsStore::WriteString(MetricsStore* store, int id, const wchar_t* text) {
    return WriteBlock(store, id, REG_SZ, text ? text : L"", (StrLen(text) + 1) * sizeof(wchar_t));
}

HRESULT MetricsStore::WriteMultiString(MetricsStore* store, int id, const wchar_t* data, int characters) {
    return WriteBlock(store, id, REG_MULTI_SZ, data, std::max(characters, 0) * sizeof(wchar_t));
}

DWORD MetricsStore::ReadNamedDword(const MetricsStore* store, const wchar_t* name, DWORD fallback) {
    return ReadRegistryDword(UserKeyOf(store), name).value_or(fallback);
}

HRESULT MetricsStore::WriteNamedDword(MetricsStore* store, const wchar_t* name, DWORD value) {
    return ToStatus(WriteRegistryDword(UserKeyOf(store), name, value));
}

HRESULT MetricsStore::DeleteNamedValue(MetricsStore* store, const wchar_t* name, DWORD) {
    return RemoveValue(UserKeyOf(store), name);
}
