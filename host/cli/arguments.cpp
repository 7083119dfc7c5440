/*
 * Parses a verb's words by removing each option as it is taken from one shared list. Options must
 * therefore be taken before the operands, since TakeOperands treats whatever is left as an operand
 * or an error.
 */
#include "host/cli/arguments.h"

#include "host/failure.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace host {

// Repeats of the flag are removed with it, so none is left to be taken for an unexpected option.
bool Arguments::TakeFlag(std::wstring_view name) { return std::erase(words_, name) > 0; }

std::optional<std::wstring> Arguments::TakeText(std::wstring_view name) {
    const auto option = std::ranges::find(words_, name);
    if (option == words_.end()) return std::nullopt;
    if (option + 1 == words_.end()) throw UsageError(ToUtf8(name) + " needs a value");
    // Copied before the erase, which invalidates the iterator.
    std::wstring value = option[1];
    words_.erase(option, option + 2);
    return value;
}

std::optional<int64_t> Arguments::TakeNumber(std::wstring_view name) {
    const auto text = TakeText(name);
    if (!text) return std::nullopt;
    const std::string digits = ToUtf8(*text);
    int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Parsing stops at the first character that isn't a digit, so "12x" leaves end at the x. A
    // number too large for 64 bits sets error.
    if (error != std::errc() || *end || number < 0) throw UsageError(ToUtf8(name) + " takes a whole number from 0 up");
    return number;
}

std::vector<std::wstring> Arguments::TakeOperands(size_t count) {
    // Checked before the count, so that a mistyped option is named rather than reported as too
    // many arguments.
    for (const std::wstring& word : words_) {
        if (word.starts_with(L"--")) throw UsageError("unexpected option " + ToUtf8(word));
    }
    if (words_.size() != count) throw UsageError(words_.size() < count ? "too few arguments" : "too many arguments");
    // This empties the list, so nothing can be taken afterwards.
    return std::move(words_);
}

// A pattern such as *.wav that matches two files must not cost the second.
std::vector<std::wstring> Arguments::TakeInputAndOutput() {
    std::vector<std::wstring> files = TakeOperands(2);
    const std::filesystem::path input = files[0];
    const std::filesystem::path output = files[1];
    std::error_code ignored;
    if (input.has_extension() && lstrcmpiW(input.extension().c_str(), output.extension().c_str()) == 0 &&
        exists(output, ignored))
        throw UsageError(ToUtf8(files[1]) + " looks like another input, and is not overwritten");
    return files;
}

}  // namespace host
