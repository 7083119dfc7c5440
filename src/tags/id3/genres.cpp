#include "tags/id3/genres.h"

#include "foundation/numbers.h"
#include "foundation/resources.h"
#include "foundation/strings.h"
#include "resources/genre_ids.h"

#include <cwctype>

HRESULT GetId3GenreName(uint32_t genre, wchar_t* buffer, int capacity) {
    StrCopyN(buffer, L"", capacity);
    const uint8_t number = static_cast<uint8_t>(genre);
    if (number >= kId3GenreCount) return E_INVALIDARG;
    g_resourceStrings->ReadString(IDS_FIRST_GENRE + number, buffer, capacity);
    return S_OK;
}

HRESULT GetId3GenreIndex(const wchar_t* name, uint8_t& genre) {
    genre = kId3GenreOther;
    for (uint8_t number = 0; number < kId3GenreCount; ++number) {
        wchar_t listed[32];
        GetId3GenreName(number, listed, std::size(listed));
        if (listed[0] == L'\0' || StrCompareNoCase(listed, name) != 0) continue;
        genre = number;
        break;
    }
    return S_OK;
}

uint8_t Id3GenreByte(const wchar_t* name) {
    uint8_t genre = kId3GenreOther;
    if (name) GetId3GenreIndex(name, genre);
    return genre;
}

uint8_t GetId3v1Genre(const wchar_t* text) {
    if (!text || text[0] == L'\0') return kId3NoGenre;
    const wchar_t* end = nullptr;
    if (text[0] == L'(' && std::iswdigit(text[1])) {
        const uint32_t number = ParseUInt(text + 1, &end);
        if (*end == L')' && number < kId3GenreCount) return static_cast<uint8_t>(number);
    }
    return Id3GenreByte(text);
}
