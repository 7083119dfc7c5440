/*
 * Gives tests scratch folders on disk, and whole-file reads and writes that turn stream errors
 * into host::Failure.
 */
#include "tests/support/files.h"

#include "host/failure.h"

#include <algorithm>
#include <atomic>
#include <fstream>

namespace test {

TempFolder::TempFolder() {
    // One counter serves all folders of the process, and the process id keeps processes running
    // side by side apart. If a folder of that name is left from an earlier run, create_directory
    // returns false and the loop takes the next number.
    static std::atomic<int> counter;
    do {
        path_ = std::filesystem::temp_directory_path() /
                ("test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
    } while (!std::filesystem::create_directory(path_));
}

TempFolder::~TempFolder() {
    // The overload with an error code doesn't throw, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::wstring> TempFolder::Names() const {
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
}

Bytes ReadBytes(const Path& path) {
    // Opening at the end makes tellg() the file's size.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) throw host::Failure(path, E_FILE_OPEN);
    Bytes bytes(static_cast<size_t>(file.tellg()));
    if (!file.seekg(0).read(reinterpret_cast<char*>(bytes.data()), bytes.size()))
        throw host::Failure(path, E_FILE_READ);
    return bytes;
}

void WriteBytes(const Path& path, std::span<const uint8_t> bytes) {
    std::ofstream file(path, std::ios::binary);
    if (!file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size()).flush())
        throw host::Failure(path, E_FILE_WRITE);
}

Path SourcePath(const Path& relative) { return (Path(host::FromUtf8("Z:" SOURCE_DIR)) / relative).make_preferred(); }

}  // namespace test
