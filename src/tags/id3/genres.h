// ID3v1 genre numbers and their names, which come from the string table.
#pragma once

#include <windows.h>

#include <cstdint>

inline constexpr int kId3GenreCount = 126;
// "Other", which stands in for every name outside the list.
inline constexpr uint8_t kId3GenreOther = 12;
// What an ID3v1 tag, and a template's record, hold when nobody chose a genre. Every reader takes it so,
// where 0 would be "Blues".
inline constexpr uint8_t kId3NoGenre = 255;

// Takes the low byte of `genre`. One without a name gives an empty text and E_INVALIDARG.
HRESULT GetId3GenreName(uint32_t genre, wchar_t* buffer, int capacity);
// Ignores case, and always succeeds.
HRESULT GetId3GenreIndex(const wchar_t* name, uint8_t& genre);

inline HRESULT Id3GenreName(uint32_t genre, wchar_t* buffer, int capacity) {
    return GetId3GenreName(genre, buffer, capacity);
}
uint8_t Id3GenreByte(const wchar_t* name);

// The ID3v1 genre that a host's text or an ID3v2 frame's names: none for an empty text or "(255)", the
// number of a reference such as "17", "(17)" or "(17)Hard", the number of a name in the list, and
// otherwise "Other".
uint8_t GetId3v1Genre(const wchar_t* text);

// What a host is shown of a TCON text. A text that only refers to a genre of the list, as "17", "(17)",
// "(17)(13)" or "(17)Rock" do, shows its name, as other players show it; any other stands as it is.
void GetShownGenre(const wchar_t* text, wchar_t* buffer, int capacity);
