// ID3v1 genre numbers and their names, which come from the string table.
#pragma once

#include <windows.h>

#include <cstdint>

inline constexpr int kId3GenreCount = 126;
// "Other", which stands in for every name outside the list.
inline constexpr uint8_t kId3GenreOther = 12;

// Takes the low byte of `genre`. One without a name gives an empty text and E_INVALIDARG.
HRESULT GetId3GenreName(uint32_t genre, wchar_t* buffer, int capacity);
// Ignores case, and always succeeds.
HRESULT GetId3GenreIndex(const wchar_t* name, uint8_t& genre);

inline HRESULT Id3GenreName(uint32_t genre, wchar_t* buffer, int capacity) {
    return GetId3GenreName(genre, buffer, capacity);
}
uint8_t Id3GenreByte(const wchar_t* name);
