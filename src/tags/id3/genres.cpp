#include "tags/id3/genres.h"

#include "foundation/numbers.h"
#include "foundation/resources.h"
#include "foundation/strings.h"
#include "resources/genre_ids.h"

#include <cwctype>
#include <optional>
#include <utility>

namespace {

// A number of the list, and where its digits end. Longer ones can't be in it, nor wrap round into it.
std::optional<uint8_t> ReadGenreNumber(const wchar_t* text, const wchar_t*& end) {
    constexpr int kMaxDigits = 3;
    uint32_t number = 0;
    for (end = text; std::iswdigit(*end) && end - text < kMaxDigits; ++end) number = number * 10 + (*end - L'0');
    if (end == text || std::iswdigit(*end) || number >= kId3GenreCount) return std::nullopt;
    return static_cast<uint8_t>(number);
}

// "(17)", and where it ends.
std::optional<uint8_t> ReadGenreReference(const wchar_t* text, const wchar_t*& end) {
    if (text[0] != L'(') return std::nullopt;
    const std::optional<uint8_t> number = ReadGenreNumber(text + 1, end);
    if (!number || *end != L')') return std::nullopt;
    ++end;
    return number;
}

// The first genre of a text that says no more than which genres of the list it means.
std::optional<uint8_t> FindReferredGenre(const wchar_t* text) {
    const wchar_t* end = nullptr;
    if (std::iswdigit(text[0])) {
        const std::optional<uint8_t> number = ReadGenreNumber(text, end);
        return *end == L'\0' ? number : std::nullopt;
    }
    const std::optional<uint8_t> first = ReadGenreReference(text, end);
    if (!first) return std::nullopt;
    for (const wchar_t* rest = end; *rest != L'\0'; rest = end) {
        if (ReadGenreReference(rest, end)) continue;
        // A refinement that is the first genre's own name adds nothing to it.
        wchar_t name[32];
        GetId3GenreName(*first, name, std::size(name));
        return StrCompareNoCase(rest, name) == 0 ? first : std::nullopt;
    }
    return first;
}

}  // namespace

HRESULT GetId3GenreName(uint32_t genre, wchar_t* buffer, int capacity) {
    StrCopyN(buffer, L"", capacity);
    const uint8_t number = static_cast<uint8_t>(genre);
    if (number >= kId3GenreCount) return E_INVALIDARG;
    g_resourceStrings->ReadString(IDS_FIRST_GENRE + number, buffer, capacity);
    return S_OK;
}

HRESULT GetId3GenreIndex(const wchar_t* name, uint8_t& genre) {
    // Other programs spell these few as later lists do.
    constexpr std::pair<const wchar_t*, uint8_t> kOtherSpellings[] = {
        {L"Alt. Rock", 40}, {L"Gangsta Rap", 59}, {L"Fast-Fusion", 84}};
    genre = kId3GenreOther;
    for (uint8_t number = 0; number < kId3GenreCount; ++number) {
        wchar_t listed[32];
        GetId3GenreName(number, listed, std::size(listed));
        if (listed[0] == L'\0' || StrCompareNoCase(listed, name) != 0) continue;
        genre = number;
        return S_OK;
    }
    for (const auto& [spelling, number] : kOtherSpellings)
        if (StrCompareNoCase(spelling, name) == 0) genre = number;
    return S_OK;
}

uint8_t Id3GenreByte(const wchar_t* name) {
    uint8_t genre = kId3GenreOther;
    if (name) GetId3GenreIndex(name, genre);
    return genre;
}

uint8_t GetId3v1Genre(const wchar_t* text) {
    if (!text || text[0] == L'\0') return kId3NoGenre;
    if (const std::optional<uint8_t> referred = FindReferredGenre(text)) return *referred;
    const wchar_t* end = nullptr;
    if (text[0] == L'(' && std::iswdigit(text[1])) {
        const uint32_t number = ParseUInt(text + 1, &end);
        // "(255)" is how some programs say that there is none.
        if (*end == L')' && (number < kId3GenreCount || number == kId3NoGenre)) return static_cast<uint8_t>(number);
    }
    return Id3GenreByte(text);
}

void GetShownGenre(const wchar_t* text, wchar_t* buffer, int capacity) {
    const std::optional<uint8_t> genre = FindReferredGenre(text);
    if (genre)
        GetId3GenreName(*genre, buffer, capacity);
    else
        StrCopyN(buffer, text, capacity);
}
