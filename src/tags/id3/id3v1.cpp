#include "tags/id3/id3v1.h"

#include "foundation/file.h"
#include "foundation/numbers.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "tags/id3/genres.h"

#include <cwctype>

namespace {

constexpr char kMark[] = {'T', 'A', 'G'};
constexpr size_t kTextWidth = 30;
constexpr size_t kYearWidth = 4;
constexpr size_t kMaxFieldWidth = 1023;

// What goes into a tag, from either kind of record.
struct TagContents {
    const wchar_t* title;
    const wchar_t* artist;
    const wchar_t* album;
    const wchar_t* year;
    const wchar_t* comment;
    // Without this the comment has the whole of its field.
    bool hasTrackField;
    uint8_t track;
    uint8_t genre;
};

HRESULT WriteBytes(HANDLE file, ByteSpan bytes) { return WriteAll(file, bytes) ? S_OK : LastErrorToStatus(); }

HRESULT WriteContents(HANDLE file, const TagContents& tag) {
    RETURN_IF_FAILED(WriteBytes(file, BytesOf(kMark)));
    for (const wchar_t* text : {tag.title, tag.artist, tag.album})
        RETURN_IF_FAILED(WriteId3v1Field(file, text, kTextWidth));
    RETURN_IF_FAILED(WriteId3v1Field(file, tag.year, kYearWidth));
    RETURN_IF_FAILED(WriteId3v1Field(file, tag.comment, tag.hasTrackField ? kCommentLengthWithTrack : kTextWidth));
    const uint8_t trackField[] = {0, tag.track};
    if (tag.hasTrackField) RETURN_IF_FAILED(WriteBytes(file, trackField));
    return WriteBytes(file, BytesOf(tag.genre));
}

// Puts the tag in the place of whatever follows the audio: an older tag, or nothing.
HRESULT WriteTagAt(HANDLE file, int64_t audioEnd, const TagContents& tag) {
    uint8_t oldTag[kId3v1TagSize];
    size_t oldSize = 0;
    if (!SeekTo(file, audioEnd) || !ReadUpTo(file, oldTag, oldSize) || !SeekTo(file, audioEnd)) return E_FILE_READ;
    const HRESULT written = WriteContents(file, tag);
    if (FAILED(written)) {
        WriteAllAt(file, audioEnd, AsBytes(oldTag, oldSize));
        SetFileSize(file, audioEnd + oldSize);
    }
    return written;
}

bool HasMarkAt(HANDLE file, int64_t position, std::string_view mark) {
    uint8_t bytes[8];
    return ReadExactlyAt(file, position, bytes) && HasTextAt(bytes, 0, mark);
}

// Whether the genre that a host hands back still stands for the file's genre byte, though it is not its name.
bool StillMeansGenre(const wchar_t* name, uint8_t genre) {
    // A genre beyond our list has no name, so nobody has seen it and nobody has removed it.
    if (name[0] == L'\0') return genre >= kId3GenreCount;
    // Other programs number more genres than we do, and a name that we don't know may be the one they
    // numbered, as "Psybient" for 191.
    if (genre >= kId3GenreCount && genre != kId3NoGenre && GetId3v1Genre(name) == kId3GenreOther) return true;
    // Nor is one that is referred to by its number, as in "(200)".
    return name[0] == L'(' && std::iswdigit(name[1]) && ParseUInt(name + 1) == genre;
}

}  // namespace

bool HasId3v1Tag(HANDLE file, int64_t& audioEnd) {
    const int64_t start = audioEnd - kId3v1TagSize;
    // An APE tag of just the right size has the middle of its own mark there.
    const bool found = HasMarkAt(file, start, "TAG") && !HasMarkAt(file, start - 3, "APETAGEX");
    if (found) audioEnd -= kId3v1TagSize;
    SeekTo(file, 0);
    return found;
}

HRESULT ReadAnsiField(HANDLE file, size_t width, std::span<wchar_t> text) {
    if (width > kMaxFieldWidth) return E_INVALIDARG;
    char field[kMaxFieldWidth + 1] = {};
    if (!ReadExactly(file, MutableBytesOf(field).first(width))) return E_FILE_READ;
    AnsiToWide(text.data(), field, static_cast<int>(text.size()));
    return S_OK;
}

HRESULT ReadId3v1Tag(HANDLE file, Id3v1Fields& fields, uint8_t* genre) {
    if (file == INVALID_HANDLE_VALUE) return LastErrorToStatus();
    int64_t audioEnd = GetFileSize64(file);
    if (!HasId3v1Tag(file, audioEnd)) return E_ITEM_NOT_FOUND;
    if (!SeekTo(file, audioEnd + sizeof kMark)) return E_FILE_READ;

    fields = {};
    for (Id3v1Fields::Text* text : {&fields.title, &fields.artist, &fields.album})
        RETURN_IF_FAILED(ReadAnsiField(file, kTextWidth, *text));
    RETURN_IF_FAILED(ReadAnsiField(file, kYearWidth, fields.year));

    char comment[kTextWidth + 1] = {};
    if (!ReadExactly(file, MutableBytesOf(comment).first(kTextWidth))) return S_OK;
    AnsiToWide(fields.comment, comment);
    if (const uint8_t track = GetCommentTrack(comment)) FormatUInt(track, fields.track, false);

    uint8_t number = 0;
    if (!ReadExactly(file, MutableBytesOf(number))) return S_OK;
    GetId3GenreName(number, fields.genre, std::size(fields.genre));
    if (genre) *genre = number;
    return S_OK;
}

HRESULT ReadId3v1TagFromFile(const wchar_t* path, Id3v1Fields& fields, uint8_t* genre) {
    return ReadId3v1Tag(OpenForReading(path).Get(), fields, genre);
}

bool WriteAnsiField(const wchar_t* text, HANDLE file, size_t width) {
    if (width > kMaxFieldWidth) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    char field[kMaxFieldWidth + 1] = {};
    WideToAnsi(field, text, static_cast<int>(width) + 1);
    return WriteAll(file, AsBytes(field, width));
}

HRESULT WriteId3v1Field(HANDLE file, const wchar_t* text, size_t width) {
    return WriteAnsiField(text, file, width) ? S_OK : LastErrorToStatus();
}

uint8_t GetId3v1Track(const wchar_t* text) {
    // The byte can't hold a larger one, and its low byte would name another track.
    const uint32_t track = text ? ParseUInt(text) : 0;
    return track <= UINT8_MAX ? static_cast<uint8_t>(track) : 0;
}

HRESULT WriteId3v1Tag(HANDLE file, const Id3v1Fields& fields) {
    if (file == INVALID_HANDLE_VALUE) return E_FAIL;
    int64_t audioEnd = GetFileSize64(file);
    const bool overwrites = HasId3v1Tag(file, audioEnd);
    uint8_t genre = GetId3v1Genre(fields.genre);
    uint8_t oldGenre = 0;
    if (overwrites && ReadExactlyAt(file, audioEnd + kId3v1TagSize - 1, MutableBytesOf(oldGenre)) &&
        StillMeansGenre(fields.genre, oldGenre))
        genre = oldGenre;
    return WriteTagAt(file, audioEnd,
                      {.title = fields.title,
                       .artist = fields.artist,
                       .album = fields.album,
                       .year = fields.year,
                       .comment = fields.comment,
                       .hasTrackField = true,
                       .track = GetId3v1Track(fields.track),
                       .genre = genre});
}

HRESULT WriteId3v1TagToFile(const wchar_t* path, const Id3v1Fields& fields) {
    const UniqueFile file = OpenForUpdate(path);
    return file ? WriteId3v1Tag(file.Get(), fields) : LastErrorToStatus();
}

HRESULT AppendId3v1Tag(const wchar_t* path, const Id3TagRecordA& record) {
    if (!record.writeTags) return S_OK;
    const UniqueFile file = OpenForUpdate(path, FileSharing::None);
    if (!file) return LastErrorToStatus();
    const std::unique_ptr<Id3TagRecordW> wide = WidenId3TagRecord(record);
    if (!wide) return E_OUTOFMEMORY;
    const uint8_t track = GetCommentTrack(wide->comment);
    return WriteTagAt(file.Get(), GetFileSize64(file.Get()),
                      {.title = wide->title,
                       .artist = wide->artist,
                       .album = wide->album,
                       .year = wide->year,
                       .comment = wide->comment,
                       .hasTrackField = track != 0,
                       .track = track,
                       .genre = record.genre});
}
