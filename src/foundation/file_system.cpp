#include "foundation/file_system.h"

#include "foundation/file.h"
#include "foundation/format.h"
#include "foundation/paths.h"
#include "foundation/resources.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "resources/foundation_ids.h"

#include <optional>

namespace {

constexpr wchar_t kEverything[] = L"*.*";

UniqueFile OpenBesideWriters(const wchar_t* path) {
    return UniqueFile(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

uint32_t ReadDosTime(const wchar_t* path, bool local) {
    const UniqueFile file = OpenBesideWriters(path);
    FILETIME written;
    if (!file || !GetFileTime(file.Get(), nullptr, nullptr, &written)) return 0;
    FILETIME shown = written;
    if (local) FileTimeToLocalFileTime(&written, &shown);
    WORD date, time;
    return FileTimeToDosDateTime(&shown, &date, &time) ? MAKELONG(date, time) : 0;
}

bool HasAttribute(const wchar_t* path, DWORD attribute) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & attribute);
}

// A path that was cut, or that lost its folder, would name some other file.
bool JoinPath(wchar_t (&path)[MAX_PATH], const wchar_t* folder, const wchar_t* name) {
    const std::wstring_view head = folder ? folder : L"";
    return !TextWriter(path).Append(head).Append(head.ends_with(L'\\') ? L"" : L"\\").Append(name).WasCut() &&
           !head.empty();
}

// Calls `visit` for every match but "." and "..", until it answers false.
template <class Visit>
bool VisitMatches(const wchar_t* folder, const wchar_t* pattern, Visit visit) {
    wchar_t query[MAX_PATH];
    if (!JoinPath(query, folder, pattern)) return false;
    WIN32_FIND_DATAW entry;
    const UniqueFind search(FindFirstFileW(query, &entry));
    if (!search) return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    do {
        const bool isDots = StrCompare(entry.cFileName, L".") == 0 || StrCompare(entry.cFileName, L"..") == 0;
        if (!isDots && !visit(entry)) return false;
    } while (FindNextFileW(search.Get(), &entry));
    return true;
}

// False when the folder is still there. A failure inside it goes to `contents`.
bool RemoveFolder(const wchar_t* folder, const wchar_t* pattern, bool recurse, HRESULT& contents) {
    const bool isLink = HasAttribute(folder, FILE_ATTRIBUTE_REPARSE_POINT);
    if (!isLink && FAILED(DeleteFolderContents(folder, pattern, recurse))) contents = E_FAIL;
    return RemoveDirectoryW(folder);
}

struct VolumeSpace {
    uint64_t available;
    uint64_t total;
};

std::optional<VolumeSpace> QueryVolumeSpace(const wchar_t* path) {
    static const auto queryFolder =
        FindExport<decltype(&GetDiskFreeSpaceExW)>(GetModuleHandleW(L"KERNEL32"), "GetDiskFreeSpaceExW");
    wchar_t place[MAX_PATH];
    if (GetPathRoot(path, place, MAX_PATH) == 0) return std::nullopt;
    if (queryFolder) {
        GetFolderPart(path, place, MAX_PATH);
        ULARGE_INTEGER available, total;
        if (!queryFolder(place, &available, &total, nullptr)) return std::nullopt;
        return VolumeSpace{available.QuadPart, total.QuadPart};
    }
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, clusters;
    if (!GetDiskFreeSpaceW(place, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) return std::nullopt;
    const uint64_t clusterBytes = uint64_t{sectorsPerCluster} * bytesPerSector;
    return VolumeSpace{clusterBytes * freeClusters, clusterBytes * clusters};
}

uint32_t MeasureVolume(const wchar_t* path, uint32_t unit, uint64_t VolumeSpace::*part) {
    if (const std::optional<VolumeSpace> space = QueryVolumeSpace(path))
        return std::min<uint64_t>((*space).*part / std::max(unit, 1u), UINT32_MAX);
    const bool isShare = CompareLeadingChars(path, L"\\\\", 2) == 0 && GetPathRoot(path, nullptr, 0) > 0;
    return isShare ? UINT32_MAX : 0;
}

int WriteSize(uint64_t bytes, std::span<wchar_t> dst, const wchar_t* bytesFormat, const wchar_t* gap) {
    if (bytes < 1024) return FormatText(dst, bytesFormat, static_cast<int>(bytes));
    if (bytes < 1'024'000) return FormatText(dst, L"$.2f%sKB", bytes / 1024.0, gap);
    if (bytes < 1'024'000'000) return FormatText(dst, L"$.2f%sMB", bytes / 1048576.0, gap);
    return FormatText(dst, L"$.2f%sGB", bytes / 1073741824.0, gap);
}

HRESULT CreateFirstFreeName(const wchar_t* prefix, const wchar_t* middle, const wchar_t* suffix,
                            const wchar_t* counterFormat, std::span<wchar_t> dst) {
    wchar_t previous[40] = {};
    for (unsigned counter = 1;; ++counter) {
        wchar_t number[40];
        FormatText(number, counterFormat, counter);
        // A format that doesn't show the counter would try one name for ever.
        if (counter > 1 && StrCompare(number, previous) == 0) return E_FILE_EXISTS;
        StrCopyN(previous, number);

        if (TextWriter(dst).Append(prefix).Append(middle).Append(number).Append(suffix).WasCut()) return E_INVALIDARG;
        const UniqueFile file(
            CreateFileW(dst.data(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) return S_OK;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_SHARING_VIOLATION)
            return LastErrorToStatus();
    }
}

}  // namespace

bool FileExists(const wchar_t* path) { return OpenBesideWriters(path) || GetLastError() == ERROR_SHARING_VIOLATION; }

bool IsDirectory(const wchar_t* path) { return HasAttribute(path, FILE_ATTRIBUTE_DIRECTORY); }

HRESULT GetFileSize64ByPath(const wchar_t* path, int64_t* size) {
    const UniqueFile file = OpenBesideWriters(path);
    *size = file ? GetFileSize64(file.Get()) : 0;
    return file ? S_OK : E_FILE_OPEN;
}

uint32_t GetFileDosTime(const wchar_t* path) { return ReadDosTime(path, true); }

uint32_t GetFileDosTimeUtc(const wchar_t* path) { return ReadDosTime(path, false); }

void GetPackedLocalTime(PackedLocalTime* out) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    out->year = now.wYear;
    out->day = now.wDay;
    out->month = now.wMonth;
    out->hundredths = now.wMilliseconds / 10;
    out->second = now.wSecond;
    out->minute = now.wMinute;
    out->hour = now.wHour;
}

HRESULT CreateUniqueFile(const wchar_t* prefix, const wchar_t* middle, const wchar_t* suffix,
                         const wchar_t* counterFormat, wchar_t* dst, int capacity) {
    if (!dst || capacity <= 0 || IsBadWritePtr(dst, capacity * sizeof(wchar_t))) return E_INVALIDARG;
    const HRESULT status = prefix || middle || suffix
                               ? CreateFirstFreeName(prefix, middle, suffix, counterFormat ? counterFormat : L"%d",
                                                     TextRoom(dst, capacity))
                               : E_INVALIDARG;
    if (FAILED(status)) dst[0] = L'\0';
    return status;
}

HRESULT CreateUniqueFileIn(const wchar_t* prefix, const wchar_t* suffix, wchar_t* dst, int capacity) {
    return CreateUniqueFile(prefix, nullptr, suffix, nullptr, dst, capacity);
}

bool IsFolderWritable(const wchar_t* folder) {
    wchar_t prefix[MAX_PATH];
    wchar_t probe[MAX_PATH];
    if (!JoinPath(prefix, folder, L"") || FAILED(CreateUniqueFileIn(prefix, L"", probe, MAX_PATH))) return false;
    DeleteFileW(probe);
    return true;
}

bool IsFolderEmpty(const wchar_t* folder) {
    return VisitMatches(folder, kEverything, [](const WIN32_FIND_DATAW&) { return false; });
}

bool CreateFolderTree(const wchar_t* path, SECURITY_ATTRIBUTES* security) {
    wchar_t folder[MAX_PATH];
    const int rootLength = GetPathRoot(path, folder, MAX_PATH);
    if (StrLen(path) >= MAX_PATH || rootLength <= 2 || !IsDirectory(folder)) return false;
    for (const wchar_t* end = path + rootLength; *end; end = NextChar(end)) {
        end = FindCharOrEnd(end, L'\\');
        TextWriter(folder).Append({path, end});
        if (!IsDirectory(folder) && !CreateDirectoryW(folder, security)) return false;
    }
    return true;
}

HRESULT DeleteFolderContents(const wchar_t* folder, const wchar_t* pattern, bool recurse) {
    if (!pattern) pattern = kEverything;
    HRESULT status = S_OK;
    const bool finished = VisitMatches(folder, pattern, [&](const WIN32_FIND_DATAW& entry) {
        const bool isFolder = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        wchar_t path[MAX_PATH];
        if (!JoinPath(path, folder, entry.cFileName)) {
            status = E_FAIL;
            return true;
        }
        if (isFolder && recurse) return RemoveFolder(path, pattern, true, status);
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
        if (!isFolder && !DeleteFileW(path)) status = E_FAIL;
        return true;
    });
    return finished ? status : E_FAIL;
}

HRESULT DeleteFolderTree(const wchar_t* folder, const wchar_t* pattern, bool recurse) {
    if (!IsDirectory(folder)) return E_BAD_FILE_NAME;
    HRESULT contents = S_OK;
    return RemoveFolder(folder, pattern, recurse, contents) ? contents : E_FAIL;
}

uint32_t GetDiskFreeSpace64(const wchar_t* path, uint32_t unit) {
    return MeasureVolume(path, unit, &VolumeSpace::available);
}

uint32_t GetDiskTotalSpace64(const wchar_t* path, uint32_t unit) {
    return MeasureVolume(path, unit, &VolumeSpace::total);
}

int FormatFreeSpace(const wchar_t* path, std::span<wchar_t> dst) {
    constexpr uint32_t kTenthOfMegabyte = 102400;
    const std::optional<VolumeSpace> space = path ? QueryVolumeSpace(path) : std::nullopt;
    if (!space) return ExpandText(dst, g_supportResources->GetString(IDS_FREE_SPACE_UNKNOWN));
    const int32_t tenths = std::min<uint64_t>(space->available / kTenthOfMegabyte, INT32_MAX);
    return FormatText(dst, g_supportResources->GetString(IDS_FREE_SPACE), tenths);
}

int FormatSize(uint64_t bytes, std::span<wchar_t> dst) { return WriteSize(bytes, dst, L"%d bytes", L" "); }

int FormatSizeCompact(uint64_t bytes, std::span<wchar_t> dst) { return WriteSize(bytes, dst, L"%d", L""); }
