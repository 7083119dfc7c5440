// Texts by four-character id, and the RIFF lists that store them: "INFO" in UTF-8, "UNFO" in UTF-16.
#pragma once

#include "tags/chunks/riff.h"

#include <optional>
#include <string>
#include <vector>

inline constexpr uint32_t kInfoListType = FourCC("INFO");
inline constexpr uint32_t kUnicodeInfoListType = FourCC("UNFO");

class InfoList {
public:
    struct Entry {
        uint32_t id = 0;
        std::optional<std::wstring> text;
    };

    std::span<const Entry> Entries() const { return entries_; }
    void Free() { entries_ = std::vector<Entry>(); }

    // E_ITEM_NOT_FOUND when there is no such entry.
    int IndexOf(uint32_t id) const;
    const wchar_t* GetText(uint32_t id) const;
    // A null text gives an entry without one.
    HRESULT Append(uint32_t id, const wchar_t* text);
    HRESULT SetText(uint32_t id, const wchar_t* text);

    HRESULT Copy(const InfoList& source);
    // Compares the texts in their order, and not the ids.
    static bool Equals(const InfoList* a, const InfoList* b);

private:
    std::vector<Entry> entries_;
};

// A whole list at the file's position; nothing for an empty one.
HRESULT RiffWriteInfoList(HANDLE file, const InfoList& list, int64_t& total);
HRESULT RiffWriteUnicodeInfoList(HANDLE file, const InfoList& list, int64_t& total);
// The items of a list whose contents start at the file's position. A failure leaves `list` empty.
HRESULT RiffReadInfoList(HANDLE file, InfoList& list, int64_t* remaining);
HRESULT RiffReadUnicodeInfoList(HANDLE file, InfoList& list, int64_t* remaining);

// One item of the next "INFO" list, taken as ANSI text. Keeps the file's position.
HRESULT RiffReadInfoText(HANDLE file, uint32_t id, wchar_t* buffer, int capacity, int64_t* remaining);
