// Files for tests.
#pragma once

#include "tests/support/bytes.h"

#include <filesystem>
#include <string>

namespace test {

using Path = std::filesystem::path;

// A new empty folder that is removed with everything in it.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const Path& Get() const { return path_; }
    Path operator/(const Path& name) const { return path_ / name; }
    // The names of what it holds, sorted.
    std::vector<std::wstring> Names() const;

private:
    Path path_;
};

// Both throw when they fail.
Bytes ReadBytes(const Path& path);
void WriteBytes(const Path& path, std::span<const uint8_t> bytes);

// A file of the repository, named from its root.
Path SourcePath(const Path& relative);

}  // namespace test
