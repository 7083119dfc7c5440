// How the host reports what went wrong: an exception whose text names the file and the reason.
#pragma once

#include "sdk/status_codes.h"

#include <stdexcept>
#include <string>

namespace host {

class Failure : public std::runtime_error {
public:
    Failure(const std::wstring& subject, const std::string& reason);
    Failure(const std::wstring& subject, HRESULT status);
};

// Throws for a failure, and passes a success on.
HRESULT Check(HRESULT status, const std::wstring& subject);

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

}  // namespace host
