#include "foundation/format_variables.h"

#include "foundation/dynarray.h"
#include "foundation/strings.h"

#include <mutex>

namespace {

// The head of a block in which the two texts follow.
struct FormatVariable {
    const wchar_t* name;
    int valueLength;
    const wchar_t* value;
};

UniqueDynArray g_formatVariables;

int CompareVariableNames(void*, const void* key, const void* element) {
    return StrCompareNoCase(static_cast<const FormatVariable*>(key)->name,
                            static_cast<const FormatVariable*>(element)->name);
}

FormatVariable KeyOf(const wchar_t* name) { return {name, 0, nullptr}; }

int FindVariable(const DynArray& table, const wchar_t* name) {
    const FormatVariable key = KeyOf(name);
    return table.BinarySearch(&key, 0, DynArray::kEnd, CompareVariableNames);
}

bool RemoveVariable(DynArray& table, const wchar_t* name, bool shrink) {
    const int index = FindVariable(table, name);
    return index >= 0 && SUCCEEDED(table.RemoveRange(index, 1, shrink));
}

}  // namespace

bool SetFormatVariable(const wchar_t* name, const wchar_t* value) {
    if (!g_formatVariables) return false;
    DynArray& table = *g_formatVariables.Get();
    const std::lock_guard lock(table);
    RemoveVariable(table, name, false);

    const FormatVariable key = KeyOf(name);
    const int nameRoom = StrLen(name) + 1;
    const int valueLength = StrLen(value);
    const size_t size = sizeof(FormatVariable) + (nameRoom + valueLength + 1) * sizeof(wchar_t);
    int index = table.FindInsertPos(&key, 0, DynArray::kEnd, CompareVariableNames);
    if (FAILED(table.AddCopy(nullptr, size, index, &index))) return false;

    auto* variable = static_cast<FormatVariable*>(table.PointerAt(index));
    auto* texts = reinterpret_cast<wchar_t*>(variable + 1);
    *variable = {StrCopy(texts, name), valueLength, StrCopy(texts + nameRoom, value)};
    return true;
}

bool RemoveFormatVariable(const wchar_t* name) {
    if (!g_formatVariables) return false;
    const std::lock_guard lock(*g_formatVariables.Get());
    return RemoveVariable(*g_formatVariables.Get(), name, true);
}

bool AppendFormatVariable(TextWriter& out, const wchar_t* name) {
    if (!g_formatVariables) return false;
    const DynArray& table = *g_formatVariables.Get();
    const std::lock_guard lock(table);
    const int index = FindVariable(table, name);
    if (index < 0) return false;
    const auto* variable = static_cast<const FormatVariable*>(table.PointerAt(index));
    out.Append(std::wstring_view(variable->value, variable->valueLength));
    return true;
}

HRESULT CreateFormatVariables() { return CreateBlockList(g_formatVariables); }

void DestroyFormatVariables() { g_formatVariables.Reset(); }

void InitFormatVariables() { CreateFormatVariables(); }

void TermFormatVariables() { DestroyFormatVariables(); }
