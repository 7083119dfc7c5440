/*
 * Turns status codes into exceptions with readable text, and converts between UTF-16 and UTF-8.
 * Check throws a Failure for a failed status, and the Failure joins its subject to the reason
 * found in the table.
 */
#include "host/failure.h"

#include <cstdio>

namespace host {
namespace {

// Codes that aren't listed here are reported by number.
constexpr std::pair<HRESULT, const char*> kReasons[] = {
    {E_BAD_FILE_NAME, "the name is not valid or too long"},
    {E_CANCELLED, "cancelled"},
    {E_CODEC_FAILED, "the codec failed"},
    {E_CODEC_OPEN, "the codec doesn't take this format"},
    {E_DISK_FULL, "the disk is full"},
    {E_FILE_CORRUPT, "the file is damaged"},
    {E_FILE_CREATE, "the file can't be created"},
    {E_FILE_OPEN, "the file can't be opened"},
    {E_FILE_READ, "the file can't be read"},
    {E_FILE_WRITE, "the file can't be written"},
    {E_ITEM_NOT_FOUND, "not found"},
    {E_SHARING_VIOLATION, "another program is using the file"},
    {E_UNSUPPORTED_VERSION, "the file or its tag is of a version that isn't supported"},
    {E_ACCESSDENIED, "access is denied"},
    {E_INVALIDARG, "an argument is not valid"},
    {E_OUTOFMEMORY, "out of memory"},
};

std::string DescribeStatus(HRESULT status) {
    for (const auto& [known, reason] : kReasons) {
        if (known == status) return reason;
    }
    // The text takes 29 characters and a terminator, so 40 are enough.
    char text[40];
    std::snprintf(text, sizeof text, "failed with status 0x%08lX", status);
    return text;
}

}  // namespace

Failure::Failure(const std::wstring& subject, const std::string& reason)
    : runtime_error(ToUtf8(subject) + ": " + reason) {}

Failure::Failure(const std::wstring& subject, HRESULT status) : Failure(subject, DescribeStatus(status)) {}

HRESULT Check(HRESULT status, const std::wstring& subject) {
    // FAILED is true only for negative codes, so S_FALSE passes and is returned for the caller to
    // tell apart.
    if (FAILED(status)) throw Failure(subject, status);
    return status;
}

std::string ToUtf8(std::wstring_view text) {
    // UTF-8 needs at most three bytes for each UTF-16 unit; a surrogate pair takes four for its
    // two. The buffer is therefore large enough, and is then cut to the length written. An empty
    // text gives an empty string.
    std::string result(text.size() * 3, '\0');
    result.resize(
        WideCharToMultiByte(CP_UTF8, 0, text.data(), text.size(), result.data(), result.size(), nullptr, nullptr));
    return result;
}

std::wstring FromUtf8(std::string_view text) {
    // UTF-16 never needs more units than UTF-8 has bytes.
    std::wstring result(text.size(), L'\0');
    result.resize(MultiByteToWideChar(CP_UTF8, 0, text.data(), text.size(), result.data(), result.size()));
    return result;
}

}  // namespace host
