// The words after a verb. A verb takes its options first and its operands last.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

struct UsageError : std::runtime_error {
    using runtime_error::runtime_error;
};

class Arguments {
public:
    explicit Arguments(std::vector<std::wstring> words) : words_(std::move(words)) {}

    bool TakeFlag(std::wstring_view name);
    // The value of the first such option that is left.
    std::optional<std::wstring> TakeText(std::wstring_view name);
    // A whole number that isn't negative.
    std::optional<int64_t> TakeNumber(std::wstring_view name);
    // What is left must be exactly `count` operands.
    std::vector<std::wstring> TakeOperands(size_t count);
    // Two operands, of which the second will be overwritten.
    std::vector<std::wstring> TakeInputAndOutput();

private:
    std::vector<std::wstring> words_;
};

}  // namespace host
