// Metadata on its way into a file and back, through the DLL.
#include "host/document_metadata.h"
#include "host/opened_file.h"
#include "tests/support/case_trace.h"
#include "tests/support/failing_write.h"
#include "tests/support/id3_bytes.h"
#include "tests/support/reading.h"
#include "tests/support/saving.h"
#include "tests/support/tools.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <sstream>

namespace {

using namespace std::literals;
using namespace test;
using host::Blob;
using host::DocumentMetadata;
using host::Metadata;

// Times are in units of 100 ns.
constexpr int64_t kSecond = 10'000'000;
constexpr uint32_t kTitleId = FourCC("INAM");
constexpr uint32_t kArtistId = FourCC("IART");
constexpr uint32_t kGenreId = FourCC("IGNR");
constexpr uint32_t kCommentId = FourCC("ICMT");
const std::vector<host::Marker> kMarkers = {{kSecond / 2, L"Intro"}, {kSecond, L"Verse", true, 2 * kSecond}};

// Copies the record's memory as it stands, so it suits only plain structs without pointers, laid
// out as the streams and chunks store them.
template <class Record>
Blob BlobOf(const Record& record) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    return {bytes, bytes + sizeof record};
}

// The terminator is part of the blob: "Path" gives five characters of two bytes, ten bytes in all.
Blob TextBlob(const std::wstring& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.c_str());
    return {bytes, bytes + (text.size() + 1) * sizeof(wchar_t)};
}

// The bytes wrap round after 255: twelve bytes from 250 run 250 to 255 and then 0 to 5.
Blob Counting(size_t size, uint8_t first) {
    Blob blob(size);
    for (uint8_t& byte : blob) byte = first++;
    return blob;
}

// The three zero bytes are the text encoding, an empty MIME type and an empty file name. The name
// goes in as the description, ended by the next zero, and the data follows.
Bytes ObjectFrame(std::string_view name, const Bytes& data) {
    return Id3FrameBytes("GEOB", Bytes(3) + ToBytes(name) + Bytes(1) + data);
}

// The frames of a file's ID3v2.3 tag, each with its header.
std::vector<Bytes> Id3v2Frames(const Bytes& file) {
    std::vector<Bytes> frames;
    // Starts behind the ten-byte tag header and stops at a zero byte, since padding begins where
    // no frame identifier can. An extended header isn't skipped, so the tag must have none.
    for (size_t at = 10, end = Id3v2TagEnd(file); at + 10 <= end && file[at] != 0;) {
        // Version 2.3 stores a frame's size as a plain big-endian number without the ten bytes of
        // the frame header; a size field of 20 makes a frame of 30 bytes.
        const size_t size = 10 + BigEndianAt(file, at + 4, 4);
        // A size that runs past the tag is clipped, so no audio gets into the last frame.
        frames.emplace_back(file.begin() + at, file.begin() + std::min(at + size, end));
        at += size;
    }
    return frames;
}

// Builds the stream by hand, in the order given and with repeats, neither of which the sorted map
// in Metadata can express. The byte count of a text includes its terminator: "Late" counts ten.
Blob SummaryStream(const std::vector<std::pair<uint32_t, std::wstring>>& texts) {
    Blob stream = BlobOf(ListStreamHeader{.count = texts.size()});
    for (const auto& [id, text] : texts)
        stream = stream + BlobOf(MetadataTextItem{.id = id, .textBytes = (text.size() + 1) * 2}) + TextBlob(text);
    return stream;
}

// The values reach for edges: an empty marker name, a position too large for 32 bits when counted
// in samples, a character outside Latin-1, and a list whose bytes wrap past 255. The album travels
// under "ISRC", as the host names it; the recording code proper is "TSRC".
Metadata EveryKind() {
    Metadata all = {
        .texts = {{kTitleId, L"Caf\u00E9 " + std::wstring(300, L't')},
                  {kArtistId, L"Artist"},
                  {FourCC("ISRC"), L"Album"},
                  {FourCC("ICRD"), L"1999"},
                  {kGenreId, L"Rock"},
                  {kCommentId, L"Comment"},
                  {FourCC("TRCK"), L"7/12"},
                  {FourCC("ICOP"), L"Ours"},
                  {FourCC("TCOM"), L"Composer"},
                  {FourCC("TLEN"), L"100"},
                  {FourCC("TPOS"), L"1/2"},
                  {FourCC("IENG"), L"Ann"},
                  {FourCC("MRAT"), L"5"},
                  {FourCC("TBPM"), L"120"}},
        .markers = {{1, L""}, {kSecond << 20, L"\u4E00", true, 3}},
        .loopInfo = Counting(24, 1),
        .stretchInfo = Counting(28, 2),
        .stretchList = {Counting(32, 3), Counting(32, 4)},
        .records = {{kKindStretchInfo2, {Counting(20, 5)}},
                    {kKindBeatMarkers, {Counting(52, 6), Counting(52, 7)}},
                    {kKindDetectedBeats, {Counting(12, 250), Counting(12, 9)}}},
        .libraryInfo = BlobOf(MediaLibraryInfo{100, 77, 2}),
        .libraryItems = {BlobOf(MediaLibraryItem{.hostWords = {9}, .firstBytes = 3, .secondBytes = 4}) + Counting(7, 1),
                         BlobOf(MediaLibraryItem{.hostWord = 8})},
    };
    // With its terminator this path takes 80,002 bytes, more than a 16-bit size could count.
    all.project[host::kProjectPath] = TextBlob(std::wstring(40'000, L'p'));
    all.project[host::kCommandLine] = TextBlob(L"render \u4E00");
    all.project[host::kRendererGuid] = Counting(16, 0);
    all.project[host::kTemplateName] = TextBlob(L"Template");
    all.project[host::kCreatorAppInfo] = TextBlob(L"Editor 1.0");
    all.project[host::kAppWindowClassName] = TextBlob(L"EditorFrame");
    return all;
}

// What a save keeps of them: all but the host's length of its own audio.
Metadata EveryKindThatASaveKeeps() {
    Metadata saved = EveryKind();
    saved.texts.erase(FourCC("TLEN"));
    return saved;
}

// Save encodes a tone and writes new tags, Update rewrites the tags of the file that is there, and
// Load reads back through a newly opened file. Tests combine them on one path, so a test that
// compares audio must take its copy after the last Save.
class MetadataRoad : public SaveTest {
protected:
    static ComPtr<DocumentMetadata> Document(const Metadata& metadata) {
        return MakeComObject<DocumentMetadata>(metadata);
    }

    void Save(const Metadata& metadata) {
        saver.Save(path, ToneSource(44100, 2, 4000).Get(), Document(metadata).Get());
    }
    // No audio source goes to the writer, since an update works on the finished file.
    HRESULT Update(IMediaMetadata* metadata) { return saver.CreateWriter(path, nullptr, metadata)->UpdateTags(0); }
    HRESULT Update(const Metadata& metadata) { return Update(Document(metadata).Get()); }
    // The opened file is a temporary, closed before the caller goes on, so a following update or
    // rename doesn't meet an open handle.
    Metadata Load() { return host::OpenedFile(library, path).ReadMetadata(); }
    void UseSidecar(bool use) { saver.GetSite().SetOption(HOST_OPTION_MARKER_SIDECAR, use); }

    // Makes the file plain audio behind `tag`, and returns the audio.
    Bytes MakeFile(const Bytes& tag = {}) {
        // The saved file's own tags are cut off at both ends, so what a test finds later comes
        // from `tag` or from its own steps. The returned audio serves to show that an update left
        // it alone.
        saver.Save(path, ToneSource(44100, 2, 4000).Get());
        const Bytes audio = BytesBetweenTags(ReadBytes(path));
        WriteBytes(path, tag + audio);
        return audio;
    }
    // With both tags gone, markers that Load still finds can come only from the sidecar.
    void StripTags() { WriteBytes(path, BytesBetweenTags(ReadBytes(path))); }

    // Each text as mutagen reads it, behind the number of its encoding.
    std::string MutagenTexts() {
        // The ID3v1 tag is left out, as mutagen would otherwise fill gaps from it and hide a
        // missing frame. Encoding 0 is Latin-1 and 1 is UTF-16.
        return RunPython(R"(
import sys, mutagen.id3
tag = mutagen.id3.ID3(sys.argv[1], load_v1=False)
print(*(f'{int(f.encoding)} {f}' for f in (tag['TIT2'], tag['TPE1'], tag['TALB'], *tag.getall('COMM'))), sep='|'))",
                         {path});
    }
    // Sorted, since ffprobe gives them in the tag's order.
    std::string FfprobeTags(const char* names) {
        std::istringstream output(
            RunTool({"ffprobe", "-v", "error", "-show_entries", "format_tags="s + names, "-of", "default=nw=1", path}));
        std::vector<std::string> lines;
        for (std::string line; std::getline(output, line);) lines.push_back(line + "\n");
        std::ranges::sort(lines);
        return std::accumulate(lines.begin(), lines.end(), std::string());
    }

    // Whatever the code page, the tag holds what the user wrote, and encoding 0 only what every reader
    // takes alike.
    void SaveTextsInAnyScript(const std::string& commentEncoding) {
        // The euro sign is in code page 1252 but not in Latin-1, so the album has to be stored as
        // UTF-16 even on a Western system. The comment is the one text that Latin-1 can hold, and
        // its encoding depends on the code page, so the caller passes it.
        const Metadata given = {.texts = {{kTitleId, L"\u65E5\u672C\u8A9E\u306E\u30BF\u30A4\u30C8\u30EB"},
                                          {kArtistId, L"\u017B\u00F3\u0142\u0107"},
                                          {FourCC("ISRC"), L"\u20ACuro \u00D8rsted"},
                                          {kCommentId, L"Caf\u00E9"}}};
        Save(given);
        EXPECT_EQ(MutagenTexts(),
                  "1 \u65E5\u672C\u8A9E\u306E\u30BF\u30A4\u30C8\u30EB|1 \u017B\u00F3\u0142\u0107|"
                  "1 \u20ACuro \u00D8rsted|" +
                      commentEncoding + " Caf\u00E9\n");
        EXPECT_EQ(FfprobeTags("title,artist,album"),
                  "TAG:album=\u20ACuro \u00D8rsted\nTAG:artist=\u017B\u00F3\u0142\u0107\n"
                  "TAG:title=\u65E5\u672C\u8A9E\u306E\u30BF\u30A4\u30C8\u30EB\n");
        EXPECT_TRUE(Load().texts == given.texts);
    }

    // The genres of both tags as mutagen merges them, and the ID3v1 tag's genre and track bytes.
    std::string GenresAndId3v1Bytes() {
        // An ID3v1 tag ends the file, its last byte the genre and the one before it the track. The
        // result "Blues\n0 0" reads as the name, genre 0 and no track.
        const Bytes file = ReadBytes(path);
        return RunPython(R"(
import sys, mutagen.mp3
print(*(genre for frame in mutagen.mp3.MP3(sys.argv[1]).tags.getall('TCON') for genre in frame.genres), sep='|'))",
                         {path}) +
               std::to_string(file.end()[-1]) + " " + std::to_string(file.end()[-2]);
    }

    // A sidecar may be named after the whole file name or with the extension replaced; the tests
    // use both.
    const Path sidecar = folder / "saved.mp3.mwl";
    const Path shortSidecar = folder / "saved.mwl";
};
using JapaneseMetadataRoad = MetadataRoad;

TEST_F(MetadataRoad, EveryKindComesBackAfterASaveAndAfterAnUpdate) {
    Metadata given = EveryKind();
    // These two have no place in the file. The save must still succeed, and what is loaded must
    // lack them.
    given.texts[FourCC("ZZZZ")] = L"No frame takes this";
    given.project[host::kAuxData1] = {1};
    Save(given);
    EXPECT_TRUE(Load() == EveryKindThatASaveKeeps());
    EXPECT_GE(Listen(path).Frames(), 4000);

    const Bytes audio = MakeFile();
    ASSERT_EQ(Update(given), S_OK);
    // Unlike the save above, an update keeps the host's length text, so the full set is expected
    // here.
    EXPECT_TRUE(Load() == EveryKind());
    EXPECT_EQ(BytesBetweenTags(ReadBytes(path)), audio);
}

// A host hands on the length that the tag of the file it opened gave, which its edits and this save's rate,
// delay and padding have since changed: players that trust the tag would show 100 s for a file of 0.09 s.
// An update keeps the audio, and so the host's length of it.
TEST_F(MetadataRoad, ASaveTakesNoLengthFromTheHost) {
    constexpr char kLength[] = R"(
import sys, mutagen.id3
print([frame.text[0] for frame in mutagen.id3.ID3(sys.argv[1]).getall('TLEN')]))";
    Save({.texts = {{kTitleId, L"Title"}, {FourCC("TLEN"), L"100000"}}});
    EXPECT_EQ(RunPython(kLength, {path}), "[]\n");
    EXPECT_EQ(Load().texts.count(FourCC("TLEN")), 0u);
    // 4000 samples at 44100 Hz last 90.7 ms, so 91 is a length that fits the audio.
    ASSERT_EQ(Update({.texts = {{kTitleId, L"Title"}, {FourCC("TLEN"), L"91"}}}), S_OK);
    EXPECT_EQ(RunPython(kLength, {path}), "['91']\n");
}

TEST_F(MetadataRoad, TextsInAnyScriptReadBackWhole) { SaveTextsInAnyScript("0"); }

// Where "\u00E9" would stand for another character in our own reader.
TEST_F(JapaneseMetadataRoad, TextsInAnyScriptReadBackWhole) { SaveTextsInAnyScript("1"); }

TEST_F(MetadataRoad, AGenreIsNamedOnlyWhenOneWasChosen) {
    // Genre 0 is Blues and 255 stands for none, so a byte merely left at zero would name a genre
    // that nobody chose.
    const struct {
        std::optional<std::wstring> genre;
        std::string expected;
        std::string shownByFfprobe;
    } cases[] = {{{}, "\n255 0", ""}, {L"Blues", "Blues\n0 0", "TAG:genre=Blues\n"}};
    for (const auto& [genre, expected, shownByFfprobe] : cases) {
        Metadata given = {.texts = {{kTitleId, L"Title"}}};
        if (genre) given.texts[kGenreId] = *genre;
        Save(given);
        EXPECT_EQ(GenresAndId3v1Bytes(), expected);
        EXPECT_EQ(FfprobeTags("genre"), shownByFfprobe);
        // A trip through the host must neither invent a genre nor lose the number 0.
        ASSERT_EQ(Update(Load()), S_OK);
        EXPECT_EQ(GenresAndId3v1Bytes(), expected);
        EXPECT_TRUE(Load().texts == given.texts);
    }
}

TEST_F(MetadataRoad, AGenreGivenByNumberKeepsItsNumberInTheId3v1Tag) {
    // Runs once without an ID3v1 tag and once with one: the number has to come from the ID3v2
    // frame when no old tag supplies it.
    for (const Bytes& formerId3v1 : {Bytes(), Id3v1Tag("Title", "")}) {
        MakeFile();
        SaveWithMutagen(path, "[TIT2(0, 'Title'), TCON(0, '(17)')]");
        WriteBytes(path, ReadBytes(path) + formerId3v1);
        ASSERT_EQ(Update(Load()), S_OK);
        EXPECT_EQ(ListId3v1Frames(path), "TCON=17\nTIT2=Title\n") << formerId3v1.size();
        EXPECT_TRUE(ListId3v2Frames(path).ends_with("\nTCON=(17)\nTIT2=Title\n"));
    }
}

TEST_F(MetadataRoad, AGenreThatAnotherProgramGaveByNumberIsShownByNameAndKept) {
    const struct {
        std::string stored;
        std::string shown;
        uint8_t genre;
        uint8_t id3v1Genre;
    } cases[] = {{"17", "Rock", 17, 17},           {"(17)", "Rock", 17, 17},          {"(17)Rock", "Rock", 17, 17},
                 {"(7)(13)", "Hip-Hop", 7, 7},     {"Hip-Hop", "Hip-Hop", 7, 7},      {"(255)", "(255)", 255, 255},
                 {"Psybient", "Psybient", 12, 12}, {"Alt. Rock", "Alt. Rock", 40, 40}};
    // Of several numbers the first counts, so "(7)(13)" is Hip-Hop. A name outside the list, such
    // as "Psybient", is shown as it stands and counts as 12, while "(255)" keeps its number.
    for (const auto& [stored, shown, genre, id3v1Genre] : cases) {
        MakeFile();
        SaveWithMutagen(path, "[TCON(0, '" + stored + "')]");
        const std::string written = ListId3v2Frames(path);
        ASSERT_EQ(FfprobeTags("genre"), "TAG:genre=" + shown + "\n");
        const Metadata loaded = Load();
        EXPECT_TRUE(loaded.texts.at(kGenreId) == std::wstring(shown.begin(), shown.end())) << stored;
        EXPECT_EQ(host::OpenedFile(library, path).Info().genre, genre) << stored;

        const auto document = Document(loaded);
        // A marker stream without markers still makes the update write a frame for it, which would
        // spoil the comparison with the former listing. An empty stream leaves the marker frame as
        // it was, present or not.
        document->markerStream.clear();
        ASSERT_EQ(Update(document.Get()), S_OK);
        EXPECT_EQ(ListId3v2Frames(path), written);
        EXPECT_EQ(ReadBytes(path).back(), id3v1Genre) << stored;
    }
}

TEST_F(MetadataRoad, AGenreThatOtherProgramsNumberBeyondOurListKeepsItsNumber) {
    MakeFile();
    SaveWithMutagen(path, "[TCON(0, 'Psybient')]");
    Bytes id3v1 = Id3v1Tag("", "");
    // The genre is the last byte of the tag. The name alone would give 12, so a kept 191 can come
    // only from the old ID3v1 tag.
    id3v1.back() = 191;
    WriteBytes(path, ReadBytes(path) + id3v1);
    ASSERT_EQ(ListId3v1Frames(path), "TCON=191\n");
    ASSERT_EQ(Update(Load()), S_OK);
    EXPECT_EQ(ListId3v1Frames(path), "TCON=191\n");
    // Once the genre itself changes, the old number no longer applies and the new name decides.
    ASSERT_EQ(Update(Metadata{.texts = {{kGenreId, L"Rock"}}}), S_OK);
    EXPECT_EQ(ListId3v1Frames(path), "TCON=17\n");
}

TEST_F(MetadataRoad, AnEditedCommentReplacesOnlyTheOneThatTheHostWasShown) {
    MakeFile();
    SaveWithMutagen(path,
                    "[COMM(0, 'eng', 'iTunNORM', ' 00000A2B 00000B3C 00003F1A 00004A2B 0001A1B2 0001A1B2'),"
                    "COMM(0, 'eng', 'iTunSMPB', ' 00000000 00000210 00000A2B 0000000000011C14'),"
                    "COMM(0, 'eng', '', 'Old note'), COMM(1, 'deu', '', 'Eine \u00e4ltere Notiz'),"
                    "TCON(0, '(17)'), TIT2(0, 'Title')]");
    const std::vector<Bytes> before = Id3v2Frames(ReadBytes(path));
    Metadata edited = Load();
    ASSERT_TRUE(edited.texts[kCommentId] == L"Old note");
    edited.texts[kCommentId] = L"New note";
    ASSERT_EQ(Update(edited), S_OK);

    const std::vector<Bytes> after = Id3v2Frames(ReadBytes(path));
    // Compares whole frames byte for byte: the old note must be gone and the others must be there
    // exactly once, neither rewritten nor doubled. The German comment has no description either,
    // but it wasn't the one shown.
    for (const Bytes& frame : before)
        EXPECT_EQ(std::ranges::count(after, frame), Contains(frame, ToBytes("Old note")) ? 0 : 1);
    const auto comments = [&] {
        return RunPython(R"(
import sys, mutagen.id3
tag = mutagen.id3.ID3(sys.argv[1], load_v1=False)
print(*sorted(f'{c.lang}:{c.desc}={c}' for c in tag.getall('COMM')), sep='|'))",
                         {path});
    };
    const std::string others =
        "eng:iTunNORM= 00000A2B 00000B3C 00003F1A 00004A2B 0001A1B2 0001A1B2|"
        "eng:iTunSMPB= 00000000 00000210 00000A2B 0000000000011C14\n";
    EXPECT_EQ(comments(), "deu:=Eine \u00E4ltere Notiz|eng:=New note|" + others);
    EXPECT_EQ(ListId3v1Frames(path), "COMM:ID3v1 Comment=New note\nTCON=17\nTIT2=Title\n");

    // Emptied, it goes, and the others still stay.
    edited.texts.erase(kCommentId);
    ASSERT_EQ(Update(edited), S_OK);
    EXPECT_EQ(comments(), "deu:=Eine \u00E4ltere Notiz|" + others);
}

// Programs that keep their data in described comments often store those first.
TEST_F(MetadataRoad, TheCommentShownAndEditedIsTheFirstWithoutADescription) {
    const std::string itunes = "COMM(0, 'eng', 'iTunNORM', ' 00000A2B 00000B3C 00003F1A 00004A2B 0001A1B2 0001A1B2')";
    const std::string plain = "COMM(0, 'eng', '', 'Old note, long enough for mutagen to store it after the other one')";
    const struct {
        std::string frames;
        const wchar_t* shown;
        std::string shownByFfprobe;
    } cases[] = {
        {"[" + itunes + "]", nullptr, ""},
        {"[" + itunes + ", " + plain + "]", L"Old note, long enough for mutagen to store it after the other one",
         "TAG:comment=Old note, long enough for mutagen to store it after the other one\n"}};
    for (const auto& [frames, shown, shownByFfprobe] : cases) {
        MakeFile();
        SaveWithMutagen(path, frames);
        const std::vector<Bytes> before = Id3v2Frames(ReadBytes(path));
        // The case means nothing unless the described comment is stored first, so the order that
        // mutagen chose is checked before anything else.
        ASSERT_TRUE(Contains(before.front(), ToBytes("iTunNORM")));
        ASSERT_EQ(FfprobeTags("comment"), shownByFfprobe);
        Metadata edited = Load();
        EXPECT_TRUE(shown ? edited.texts[kCommentId] == shown : !edited.texts.contains(kCommentId)) << frames;

        // In the first case no comment was shown, so this one must be added beside the described
        // comment instead of taking its place.
        edited.texts[kCommentId] = L"New note";
        ASSERT_EQ(Update(edited), S_OK);
        const std::vector<Bytes> after = Id3v2Frames(ReadBytes(path));
        EXPECT_EQ(std::ranges::count(after, before.front()), 1) << frames;
        EXPECT_EQ(FfprobeTags("comment"), "TAG:comment=New note\n") << frames;
        EXPECT_TRUE(Load().texts == edited.texts) << frames;
    }
}

// Some programs spell every description in capitals.
TEST_F(MetadataRoad, AUserTextInAnotherCaseIsShownAndIsTheOneThatAnEditReplaces) {
    MakeFile();
    SaveWithMutagen(path, "[TXXX(0, 'ENGINEER', 'Bob'), TXXX(0, 'rating', '4'), TXXX(0, 'Engineer', 'Copy')]");
    const std::vector<Bytes> before = Id3v2Frames(ReadBytes(path));
    Metadata edited = Load();
    // Two texts differ only in the case of their description; the first in the tag is the one
    // shown.
    EXPECT_TRUE(edited.texts ==
                (std::map<MetadataItemId, std::wstring>{{FourCC("IENG"), L"Bob"}, {FourCC("MRAT"), L"4"}}));

    const auto document = Document(edited);
    document->markerStream.clear();
    ASSERT_EQ(Update(document.Get()), S_OK);
    // Without an edit even the second, hidden text has to survive.
    EXPECT_EQ(Id3v2Frames(ReadBytes(path)), before);

    edited.texts[FourCC("IENG")] = L"Cy";
    ASSERT_EQ(Update(edited), S_OK);
    EXPECT_TRUE(Load().texts == edited.texts);
    // An edit replaces both spellings with one frame under our own, while the unedited rating
    // keeps its small letters. The marker frame is the bare header of an empty list, since the
    // stream isn't cleared this time.
    EXPECT_EQ(ListId3v2Frames(path), "GEOB:MwMarkers=0c0000006400000000000000\nTXXX:Engineer=Cy\nTXXX:rating=4\n");
}

TEST_F(MetadataRoad, AnUpdateMakesNeitherTheOriginalArtistTheArtistNorTheRecordingCodeTheAlbum) {
    MakeFile();
    SaveWithMutagen(path, "[TIT2(0, 'Old'), TOPE(0, 'Original'), TSRC(0, 'USRC17607839')]");
    const std::vector<Bytes> before = Id3v2Frames(ReadBytes(path));
    Metadata edited = Load();
    // The code returns under its own identifier. Under "ISRC" the next update would write it as
    // the album.
    EXPECT_TRUE(edited.texts[FourCC("TSRC")] == L"USRC17607839");
    EXPECT_FALSE(edited.texts.contains(FourCC("ISRC")));

    edited.texts[kTitleId] = L"New";
    ASSERT_EQ(Update(edited), S_OK);
    EXPECT_EQ(FfprobeTags("title,artist,album"), "TAG:title=New\n");
    const std::vector<Bytes> after = Id3v2Frames(ReadBytes(path));
    for (const Bytes& frame : before)
        EXPECT_EQ(std::ranges::count(after, frame), Contains(frame, ToBytes("TIT2")) ? 0 : 1);
}

TEST_F(MetadataRoad, WhereTwoTextsNameOneFrameTheLaterInTheStreamWins) {
    // Both identifiers lead to the title frame. Running the pair in both orders shows that the
    // place in the stream decides, and not which identifier is used.
    for (const auto& [first, second] : {std::pair{kTitleId, FourCC("TIT2")}, {FourCC("TIT2"), kTitleId}}) {
        const auto document = Document({});
        document->summaryStream = SummaryStream({{first, L"Early"}, {second, L"Late"}});
        saver.Save(path, ToneSource(44100, 2, 4000).Get(), document.Get());
        EXPECT_TRUE(ListId3v2Frames(path).ends_with("TIT2=Late\n")) << first;
        MakeFile();
        ASSERT_EQ(Update(document.Get()), S_OK);
        EXPECT_TRUE(ListId3v2Frames(path).ends_with("TIT2=Late\n")) << first;
        EXPECT_EQ(ListId3v1Frames(path), "TIT2=Late\n") << first;
    }
}

// The track is a single byte in ID3v1, and cutting 300 down to it would give 44. Zero means no
// track, while the ID3v2 frame keeps the full text.
TEST_F(MetadataRoad, ATrackThatTheId3v1TagCannotHoldIsLeftOutOfIt) {
    const Metadata given = {.texts = {{FourCC("TRCK"), L"300"}}};
    Save(given);
    EXPECT_EQ(ReadBytes(path).end()[-2], 0);
    MakeFile();
    ASSERT_EQ(Update(given), S_OK);
    EXPECT_EQ(ReadBytes(path).end()[-2], 0);
    EXPECT_EQ(ListId3v1Frames(path), "");
    EXPECT_TRUE(ListId3v2Frames(path).ends_with("\nTRCK=300\n"));
}

TEST_F(MetadataRoad, MutagenReadsOurTextsWholeAndOurChunks) {
    // Far longer than the 28 characters that ID3v1 has for a comment beside a track number, so the
    // two tags must differ: the long one whole, the short one cut. In the same way "7/12" becomes
    // 7, "1999-05" becomes 1999, and the unlisted genre becomes 12.
    const std::string comment(1500, 'c');
    Configure(9);
    Save({.texts = {{kTitleId, L"Title"},
                    {kGenreId, L"Sea Shanty"},
                    {FourCC("TRCK"), L"7/12"},
                    {FourCC("IENG"), L"Ann"},
                    {FourCC("ICRD"), L"1999-05"},
                    {kCommentId, std::wstring(comment.size(), L'c')}},
          .markers = {{0x102, L"A", true, 3}},
          .records = {{kKindDetectedBeats, {Counting(12, 1)}}}});

    EXPECT_EQ(ListId3v2Frames(path), "COMM=" + comment +
                                         "\n"
                                         "GEOB:MwMarkers=0c0000006400000001000000"
                                         "1c00000002010000000000000300000000000000010000000400000041000000\n"
                                         "GEOB:MwZoltDetectedBeatList=0102030405060708090a0b0c\n"
                                         "TCON=Sea Shanty\nTIT2=Title\nTRCK=7/12\nTXXX:Engineer=Ann\nTYER=1999\n");
    EXPECT_EQ(ListId3v1Frames(path),
              "COMM:ID3v1 Comment=" + comment.substr(0, 28) + "\nTCON=12\nTIT2=Title\nTRCK=7\nTYER=1999\n");
    // The VBR header frame is rewritten in its place behind the tag.
    const Bytes file = ReadBytes(path);
    // The mark stands 36 bytes into the frame, behind the four-byte header and 32 further bytes.
    // Finding it in the first frame shows that the rewrite allowed for the length of the tag in
    // front.
    EXPECT_EQ(BigEndianAt(file, WalkFrames(file)[0].offset + 36, 4), 0x56425249u);
}

TEST_F(MetadataRoad, TheTemplateGivesTheTextsThatTheHostLacks) {
    const Template own = CurrentTemplate();
    // The pointer leads into `own`, so the bytes written through it below reach the plugin with
    // SetTemplate. The texts sit at fixed offsets and need their terminators, which strcpy copies
    // too.
    char* record = reinterpret_cast<char*>(&Field(*own, kId3Record));
    const std::string comment(40, 'c');
    std::strcpy(record + 8, "Template title");
    std::strcpy(record + 263, "Template artist");
    std::strcpy(record + 1033, comment.c_str());
    // Blues is 0, which a record without a genre doesn't hold.
    for (const auto& [genre, name] : {std::pair<char, std::string>{17, "Rock"}, {0, "Blues"}}) {
        record[2057] = genre;
        ASSERT_EQ(plugin.SetTemplate(own.get()), S_OK);
        // The host gives a title and a track. Its title must beat the template's, while the
        // artist, comment and genre, which it lacks, come from the template.
        Save({.texts = {{kTitleId, L"Host title"}, {FourCC("TRCK"), L"3"}}});
        EXPECT_EQ(ListId3v2Frames(path), "COMM=" + comment + "\nGEOB:MwMarkers=0c0000006400000000000000\nTCON=" + name +
                                             "\nTIT2=Host title\nTPE1=Template artist\nTRCK=3\n");
    }

    // With tags switched off the whole file is audio, however much metadata the host passes.
    Configure(0, {{kWriteTags, 0}});
    Save(EveryKind());
    EXPECT_EQ(BytesBetweenTags(ReadBytes(path)), ReadBytes(path));
}

TEST_F(MetadataRoad, AnUpdateReplacesOurTextsAndKeepsForeignFramesAndTheAudio) {
    const Bytes audio = MakeFile();
    SaveWithMutagen(path,
                    "[TIT2(0, 'Old'), TALB(0, 'Gone'), TXXX(0, 'Engineer', 'Gone'), COMM(0, 'eng', '', 'Gone'),"
                    "APIC(0, 'image/png', 3, '', b'\\xff\\0\\xfb'), TENC(1, '\\u4e00'), TXXX(0, 'Mood', 'Calm'),"
                    "GEOB(0, '', '', 'MwZoltChunk', bytes(24)), GEOB(0, '', '', 'MwMarkers', b'\\1')]");
    const auto document = Document({.texts = {{kTitleId, L"New"}}});
    // With the marker stream empty the old marker frame stays, one damaged byte and all. The
    // stretch of our own data that the host no longer gives goes, as do the album, engineer and
    // comment, and the foreign frames stay.
    document->markerStream.clear();
    ASSERT_EQ(Update(document.Get()), S_OK);

    EXPECT_EQ(ListId3v2Frames(path), "APIC=ff00fb\nGEOB:MwMarkers=01\nTENC=\u4E00\nTIT2=New\nTXXX:Mood=Calm\n");
    EXPECT_EQ(ListId3v1Frames(path), "TIT2=New\n");
    EXPECT_EQ(BytesBetweenTags(ReadBytes(path)), audio);
}

TEST_F(MetadataRoad, TextsThatTheUserDidNotEditSurviveTheirTripThroughTheHost) {
    MakeFile();
    SaveWithMutagen(path,
                    "[TIT2(1, '\\u4e00'), TIT3(1, '\\u4e01'), TXXX(1, 'Engineer', '\\u4e02'), TXXX(0, 'RATING', '4'),"
                    "COMM(1, 'eng', '', '\\u4e03' * 2000), COMM(0, 'eng', 'More', 'x' * 5000), TPE1(0, 'Old')]");
    // The expected listing is the original with one text exchanged, so a cut, recoded or dropped
    // text anywhere else shows up.
    std::string expected = ListId3v2Frames(path);
    expected.replace(expected.find("TPE1=Old"), 8, "TPE1=New");

    Metadata edited = Load();
    edited.texts[kArtistId] = L"New";
    const auto document = Document(edited);
    document->markerStream.clear();
    ASSERT_EQ(Update(document.Get()), S_OK);
    EXPECT_TRUE(ListId3v2Frames(path) == expected);
}

TEST_F(MetadataRoad, AnUpdateThatCannotBeDoneChangesNothing) {
    EXPECT_TRUE(FAILED(Update(EveryKind())));
    EXPECT_TRUE(folder.Names().empty());

    // The sidecar is made with the option on, which is then turned off. An update that got through
    // would now remove it, so its presence at the end shows that the refused ones stopped before
    // touching it.
    UseSidecar(true);
    Save({.markers = kMarkers});
    UseSidecar(false);
    const Bytes saved = ReadBytes(path);
    EXPECT_EQ(Update(nullptr), S_OK);
    // Lets zero, one and then two writes succeed before the disk counts as full, so the failure
    // comes at different stages. The file must stay byte for byte as it was each time.
    for (int goodWrites = 0; goodWrites < 3; ++goodWrites) {
        const FailingWrite failure(goodWrites, library.Module());
        EXPECT_EQ(Update(EveryKind()), E_DISK_FULL);
    }
    EXPECT_EQ(ReadBytes(path), saved);

    SaveWithMutagen(path, "[TIT2(3, 'Version 2.4')]", 4);
    const Bytes unreadable = ReadBytes(path);
    EXPECT_EQ(Update(EveryKind()), E_UNSUPPORTED_VERSION);
    EXPECT_EQ(ReadBytes(path), unreadable);
    EXPECT_TRUE(exists(sidecar));
}

// Such a tag is passed over as a missing one would be; an update still refuses it (above).
TEST_F(MetadataRoad, ATagThatCantBeReadLeavesTheId3v1TextsAndTheSidecarInReach) {
    UseSidecar(true);
    Save({.texts = {{kTitleId, L"Title"}}, .markers = kMarkers});
    ASSERT_TRUE(exists(sidecar));
    // Mutagen also writes these texts to the ID3v1 tag, which is where the reader has to find
    // them. The markers can then come only from the sidecar.
    SaveWithMutagen(path, "[TIT2(3, 'Version 2.4'), TPE1(3, 'Band')]", 4);
    ASSERT_EQ(ListId3v1Frames(path), "TIT2=Version 2.4\nTPE1=Band\n");
    const Metadata expected = {.texts = {{kTitleId, L"Version 2.4"}, {kArtistId, L"Band"}}, .markers = kMarkers};
    EXPECT_TRUE(Load() == expected);

    // An extended header that runs past the tag.
    const Bytes file = ReadBytes(path);
    const Bytes id3v1(file.end() - 128, file.end());
    // The flag 0x40 announces an extended header, whose size field here says 4096, far more than
    // the tag holds. The text behind it must not be found.
    const Bytes damaged = Id3TagBytes(Bytes{0, 0, 0x10, 0} + Id3TextBytes("TIT2", "Lost"), 0x40);
    WriteBytes(path, damaged + BytesBetweenTags(file) + id3v1);
    EXPECT_TRUE(Load() == expected);
}

// As older taggers write it: each field filled up with spaces, and a track number.
TEST_F(MetadataRoad, AnId3v1TagPaddedWithSpacesGivesTheTextsThatMutagenReads) {
    // The text must not be longer than its field, or the count of spaces would go below zero.
    const auto field = [](std::string text, size_t width) { return ToBytes(text.append(width - text.size(), ' ')); };
    // The parts add up to 128 bytes: 3, three times 30, 4, 28 and 3. The zero before the last two
    // bytes marks the one after it as a track number, here 5, followed by the genre.
    const Bytes tag = ToBytes("TAG") + field("Title", 30) + field("Band", 30) + field("Album", 30) + ToBytes("1999") +
                      field("A comment", 28) + Bytes{0, 5, 17};
    MakeFile();
    WriteBytes(path, ReadBytes(path) + tag);
    ASSERT_EQ(ListId3v1Frames(path),
              "COMM:ID3v1 Comment=A comment\nTALB=Album\nTCON=17\nTIT2=Title\nTPE1=Band\nTRCK=5\nTYER=1999\n");
    const Metadata expected = {.texts = {{kTitleId, L"Title"},
                                         {kArtistId, L"Band"},
                                         {kCommentId, L"A comment"},
                                         {FourCC("ISRC"), L"Album"},
                                         {FourCC("ICRD"), L"1999"},
                                         {FourCC("TRCK"), L"5"},
                                         {kGenreId, L"Rock"}}};
    EXPECT_TRUE(Load() == expected);
}

TEST_F(MetadataRoad, AHostsBrokenStreamsCostTheFileNothing) {
    Save(EveryKind());
    const auto document = Document(EveryKind());
    std::vector<Blob*> streams = {&document->summaryStream, &document->markerStream, &document->stretchListStream,
                                  &document->libraryListStream};
    for (Blob& stream : document->recordStreams) streams.push_back(&stream);
    for (Blob* stream : streams) {
        // Each list now claims over four billion items and is cut to 42 bytes. The update must
        // neither believe the count nor replace good frames with remnants, so the file stays the
        // same to the byte.
        std::fill_n(stream->begin() + offsetof(ListStreamHeader, count), 4, 0xFF);
        stream->resize(42);
    }
    const Bytes saved = ReadBytes(path);
    EXPECT_EQ(Update(document.Get()), S_OK);
    EXPECT_TRUE(ReadBytes(path) == saved);
}

TEST_F(MetadataRoad, DamagedChunksGiveWhatIsWhole) {
    // The item says it is 30 bytes long, two more than the struct, so the reader has to step by
    // the stated size to find the name. The name exceeds what is kept, and two letters "x" read as
    // one character 0x7878.
    const Blob marker = BlobOf(MarkerItem{.size = 30, .position = 5, .nameBytes = 5000}) + Blob(2) + Blob(5000, 'x');
    // This size runs far past the chunk. In the other item two lengths of 0x80000000 add up to 0
    // in 32 bits, so a check on their sum would pass.
    const Blob libraryItem = BlobOf(MediaLibraryItem{.size = 0x7FFFFFFF});
    MakeFile(Id3TagBytes(
        ObjectFrame("mwmarkers", BlobOf(ListStreamHeader{.count = UINT32_MAX}) + marker + marker +
                                     BlobOf(MarkerItem{.nameBytes = UINT32_MAX})) +
        ObjectFrame("MwZoltChunk", Counting(20, 0)) + ObjectFrame("MwZoltStretchChunk", Counting(30, 0)) +
        ObjectFrame("MwZoltStretchList", Counting(40, 0)) + ObjectFrame("MwZoltStretchInfo2Chunk", Counting(19, 0)) +
        ObjectFrame("MwZoltBeatMarkerList", Counting(53, 0)) +
        ObjectFrame("MwKorvanChunk", BlobOf(MediaLibraryInfo{100, 0, UINT32_MAX})) +
        ObjectFrame("MwKorvanList",
                    libraryItem + BlobOf(MediaLibraryItem{.firstBytes = 0x80000000, .secondBytes = 0x80000000})) +
        ObjectFrame("MwProjectPath", TextBlob(L"Without a command line"))));

    // Two equal markers come back as one, and the name is cut to 1023 characters. The loop chunk
    // with 20 of its 24 bytes is dropped, the stretch chunk of 30 is cut to 28, and 40 bytes of
    // stretch list give one entry of 32. A project path without a command line gives nothing.
    const Metadata expected = {.markers = {{5, std::wstring(1023, 0x7878)}},
                               .stretchInfo = Counting(28, 0),
                               .stretchList = {Counting(32, 0)},
                               .libraryInfo = BlobOf(MediaLibraryInfo{100, 0, UINT32_MAX}),
                               .libraryItems = {BlobOf(MediaLibraryItem{})}};
    EXPECT_TRUE(Load() == expected);
}

TEST_F(MetadataRoad, TheSidecarIsWrittenReadUpdatedAndRemovedAsTheOptionSays) {
    UseSidecar(true);
    Configure(1);
    Save({.markers = kMarkers});
    StripTags();
    EXPECT_EQ(Load().markers, kMarkers);
    // Positions are in samples of the saved file, whose rate is half of the source's.
    EXPECT_TRUE(Contains(ReadBytes(sidecar), BlobOf(uint32_t{11025})));

    // From here the sidecar has the short name. The update must write to the one it finds and not
    // start a second under the long name.
    rename(sidecar, shortSidecar);
    const std::vector<host::Marker> moved = {{3 * kSecond, L"Moved"}};
    ASSERT_EQ(Update(Metadata{.markers = moved}), S_OK);
    const Bytes withMovedMarker = ReadBytes(path);
    StripTags();
    EXPECT_EQ(Load().markers, moved);
    EXPECT_FALSE(exists(sidecar));

    ASSERT_EQ(Update(Metadata{.markers = kMarkers}), S_OK);
    // Puts back the tag with the moved marker while the sidecar holds the other set, so the two
    // disagree and the load shows which one wins.
    WriteBytes(path, withMovedMarker);
    EXPECT_EQ(Load().markers, moved) << "The tag's markers take the place of the sidecar's";

    // Without markers the update has to clear both places; had the sidecar stayed, its markers
    // would show up once the tags are stripped.
    ASSERT_EQ(Update(Metadata{}), S_OK);
    StripTags();
    EXPECT_TRUE(Load().markers.empty());

    UseSidecar(false);
    ASSERT_EQ(Update(Metadata{.markers = kMarkers}), S_OK);
    EXPECT_EQ(folder.Names(), std::vector{L"saved.mp3"s});
    // A save with the option off also removes the sidecar that an earlier save left.
    UseSidecar(true);
    Save({.markers = kMarkers});
    UseSidecar(false);
    Save({.markers = kMarkers});
    EXPECT_EQ(folder.Names(), std::vector{L"saved.mp3"s});
}

// The sidecar counts in samples of the file that the save wrote, whatever rate the template or the source has:
// a marker at 1 s stands at the file's rate, as a reader of the cue points finds it. So does an update's,
// whatever rate the host passes: a host may give its project's, or none.
TEST_F(MetadataRoad, TheSidecarCountsMarkersAtTheRateOfTheSavedFile) {
    UseSidecar(true);
    const std::vector<host::Marker> second = {{kSecond, L"One"}};
    // The presets and changes lead to different rates in the file. 12345 Hz is not a rate that MP3
    // has, so the file must get another one, and ffprobe is asked which.
    const std::pair<int, BlobChanges> templates[] = {
        {7, {{kSampleRate, 22050}}}, {1, {}}, {10, {}}, {0, {{kSampleRate, 12345}, {kBitrate, 64000}}}};
    const auto cuePositions = [&] {
        // Walks the chunks behind the twelve-byte RIFF header; a chunk of odd size has a padding
        // byte, which the last term skips. Of the six numbers in a cue point the last is the
        // sample position.
        return RunPython(R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = 12
while at + 8 <= len(data):
    id, size = struct.unpack_from('<4sI', data, at)
    if id == b'cue ':
        count, = struct.unpack_from('<I', data, at + 8)
        print(*(struct.unpack_from('<6I', data, at + 12 + 24 * i)[5] for i in range(count)))
    at += 8 + size + (size & 1))",
                         {sidecar});
    };
    for (const auto& [preset, changes] : templates) {
        Configure(preset, changes);
        Save({.markers = second});
        const std::string rate =
            RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=sample_rate", "-of", "csv=p=0", path});
        const CaseTrace traced(preset, " with ", changes.size(), " changes");
        // A marker at 1 s stands at as many samples as the rate has, so the two outputs can be
        // compared as text, line end included.
        EXPECT_EQ(cuePositions(), rate);
        for (const uint32_t hostRate : {0u, 44100u, 48000u}) {
            const CaseTrace updated("updated at ", hostRate, " Hz");
            const ComPtr<IFileWriter> writer = saver.CreateWriter(path, nullptr, Document({.markers = second}).Get());
            ASSERT_EQ(writer->UpdateTags(hostRate), S_OK);
            EXPECT_EQ(cuePositions(), rate);
        }
        StripTags();
        EXPECT_EQ(Load().markers, second);
    }

    // Where the audio begins well after the tag, the rate is that of the first frame that the reader plays.
    WriteBytes(path, Id3TagBytes(Id3TextBytes("TIT2", "Padded")) + Bytes(20000) + MakeLameMp3({"-b128"}, 48000, 2, 2));
    ASSERT_EQ(saver.CreateWriter(path, nullptr, Document({.markers = second}).Get())->UpdateTags(44100), S_OK);
    EXPECT_EQ(cuePositions(), "48000\n");
}

TEST_F(MetadataRoad, AnUpdateWithoutMarkersLeavesNoSidecar) {
    UseSidecar(true);
    MakeFile();
    ASSERT_EQ(Update(Metadata{.texts = {{kTitleId, L"Title"}}}), S_OK);
    EXPECT_EQ(folder.Names(), std::vector{L"saved.mp3"s});
    Save({.markers = kMarkers});
    ASSERT_TRUE(exists(sidecar));
    // The sidecar exists this time, and an update without markers has to delete it along with the
    // markers in the tag.
    ASSERT_EQ(Update(Metadata{}), S_OK);
    EXPECT_EQ(folder.Names(), std::vector{L"saved.mp3"s});
    EXPECT_TRUE(Load().markers.empty());
}

TEST_F(MetadataRoad, ASidecarsMarkersComeBackOnceWithTheirOwnNamesWhenOneNeeds64Bits) {
    UseSidecar(true);
    // The far marker lies at 1,048,576 s, which at 44100 Hz is over 46 billion samples, while 32
    // bits end at about 4.3 billion. The first name needs more than Latin-1.
    const std::vector<host::Marker> given = {{kSecond / 2, L"\u65E5\u672C"}, {kSecond << 20, L"Far", true, kSecond}};
    Save({.markers = given});
    StripTags();
    EXPECT_EQ(Load().markers, given);
}

TEST_F(MetadataRoad, AnotherFilesSidecarIsNeitherReadNorTouched) {
    UseSidecar(true);
    saver.Save(folder / "saved.wav", ToneSource(44100, 2, 4000).Get(), Document({.markers = kMarkers}).Get());
    // "saved.mwl" is also the short name that saved.mp3 could claim, yet this one was written for
    // the WAV file.
    rename(folder / "saved.wav.mwl", shortSidecar);
    const Bytes theirs = ReadBytes(shortSidecar);

    MakeFile();
    EXPECT_TRUE(Load().markers.empty());
    // With the option on, an update could overwrite the foreign sidecar, and with it off, delete
    // it; both must leave it alone.
    for (const bool use : {true, false}) {
        UseSidecar(use);
        Save({.markers = {{1, L"Ours"}}});
        ASSERT_EQ(Update(Metadata{.markers = {{2, L"Ours"}}}), S_OK);
        EXPECT_EQ(ReadBytes(shortSidecar), theirs);
    }
}

TEST_F(MetadataRoad, APathWithNoRoomForASidecarsNameStillHasItsMarkers) {
    Save({.markers = kMarkers});
    // The path stays just short of MAX_PATH, but adding the four characters of ".mwl" would leave
    // no room for the terminator.
    const Path longPath = folder / std::wstring(256 - folder.Get().native().size(), L'x');
    // The exchange hands the old path to rename as the source and leaves the new one in `path`,
    // from which Load reads.
    rename(std::exchange(path, longPath), longPath);
    EXPECT_EQ(Load().markers, kMarkers);
}

TEST_F(MetadataRoad, AReopenedFileServesTheNewTagsAndOldStreamsStayReadable) {
    Save(EveryKind());
    std::optional<host::OpenedFile> file(std::in_place, library, path);
    ComPtr<IMediaMetadata> metadata = file->MetadataObject();
    ComPtr<IStream> oldStream;
    ASSERT_EQ(metadata->GetSummaryStream(oldStream.GetAddressOf()), S_OK);
    const Blob oldBytes = host::ReadWholeStream(*oldStream.Get());

    Metadata edited = EveryKind();
    edited.texts[kTitleId] = L"New";
    edited.markers = kMarkers;
    edited.loopInfo.clear();
    edited.project[host::kProjectPath] = TextBlob(L"New");
    // The file is closed for the update and opened again afterwards; the metadata object taken
    // before has to follow it to the new tags.
    ASSERT_EQ(file->File().Close(), S_OK);
    ASSERT_EQ(Update(edited), S_OK);
    ASSERT_EQ(file->File().Open(0, 0), S_OK);
    file.reset();

    EXPECT_TRUE(host::ReadMetadata(*metadata.Get(), path) == edited);
    metadata.Reset();
    // The stream must hold bytes of its own: by now the tag is rewritten, and the test has let go
    // of both the file and the metadata object.
    EXPECT_EQ(host::ReadWholeStream(*oldStream.Get()), oldBytes);
}

TEST_F(MetadataRoad, AFileCanBeUpdatedFromItsOwnMetadataObject) {
    Save(EveryKind());
    const host::OpenedFile file(library, path);
    const ComPtr<IMediaMetadata> own = file.MetadataObject();
    // Closing frees the file for the update, which then reads from an object whose own file is
    // closed and being rewritten.
    file.File().Close();
    ASSERT_EQ(Update(own.Get()), S_OK);
    EXPECT_TRUE(Load() == EveryKindThatASaveKeeps());
}

TEST_F(MetadataRoad, TheObjectAnswersSingleQuestions) {
    Metadata given = {.texts = {{kTitleId, L"Title"}}, .markers = kMarkers};
    // Both are set because a project path without a command line isn't read back.
    given.project[host::kProjectPath] = given.project[host::kCommandLine] = TextBlob(L"Path");
    Save(given);
    const ComPtr<IMediaMetadata> metadata = host::OpenedFile(library, path).MetadataObject();

    ComPtr<IStream> stream;
    const auto project = QueryFor<IProjectInfo>(metadata.Get());
    for (int round = 0; round < 2; ++round) {
        ULARGE_INTEGER position = {};
        ASSERT_EQ(project->GetProjectPath(stream.ReleaseAndGetAddressOf()), S_OK);
        // A seek by zero from the current place reports where the stream stands: at its end,
        // behind ten bytes. The test then rewinds it, and the second round shows that the next
        // caller again gets a stream at its end.
        stream->Seek({}, STREAM_SEEK_CUR, &position);
        EXPECT_EQ(position.QuadPart, 10u);
        stream->Seek({}, STREAM_SEEK_SET, nullptr);
    }
    // A missing item is a success without a stream, so callers have to test the pointer as well as
    // the result.
    EXPECT_EQ(project->GetRendererGuid(stream.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_FALSE(stream);

    wchar_t text[4];
    EXPECT_EQ(metadata->GetSummaryText(kTitleId, text, std::size(text)), S_OK);
    EXPECT_STREQ(text, L"Tit");
    EXPECT_EQ(metadata->GetSummaryText(kArtistId, text, std::size(text)), E_ITEM_NOT_FOUND);
    // A text that isn't there empties the buffer, so the former "Tit" can't be mistaken for the
    // answer.
    EXPECT_STREQ(text, L"");
    EXPECT_EQ(metadata->GetMarkerStream(nullptr), E_INVALIDARG);
    ASSERT_EQ(metadata->GetTextPairStream(stream.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(host::ReadWholeStream(*stream.Get()), BlobOf(ListStreamHeader{}));

    const auto streams = QueryFor<IMetadataStreamEnum>(metadata.Get());
    std::vector<Blob> all;
    while (streams->Next(stream.ReleaseAndGetAddressOf()) == S_OK) all.push_back(host::ReadWholeStream(*stream.Get()));
    ASSERT_EQ(all.size(), 5u);
    // The body is the 28-byte record and a name of 12 bytes, five letters and the terminator. At
    // 44100 Hz the first marker, at half a second, stands at sample 22050, and -1 marks it as no
    // range.
    const Blob recordHeader = BlobOf(MetadataRecordHeader{.kind = GuidOfKind(kKindMarkers), .bodySize = 40});
    EXPECT_EQ(all[0], BlobOf(MetadataStreamHeader{.count = 2, .kind = GuidOfKind(kKindMarkers)}) + recordHeader +
                          BlobOf(MarkerRecord{28, 1, 22050, -1, 12}) + TextBlob(L"Intro") + recordHeader +
                          BlobOf(MarkerRecord{28, 2, 44100, 88200, 12}) + TextBlob(L"Verse"));
    EXPECT_EQ(all[1], BlobOf(MetadataStreamHeader{.kind = GuidOfKind(kKindSummary)}));
}

TEST_F(MetadataRoad, TheCommandLineSetsKeepsAndShowsTextsAndMarkers) {
    const Path wav = folder / "tone.wav";
    RunFfmpeg({"-f", "lavfi", "-i", "sine=d=0.1", wav});
    const auto tagsShown = [&] {
        const ToolResult info = RunHost({"info", path});
        EXPECT_EQ(info.exitCode, 0) << info.errors;
        // Keeps what follows the "Bit rate" line. If that line were missing, the position would
        // wrap round to 0 and the whole output would be compared, which fails visibly.
        return info.output.substr(info.output.find('\n', info.output.find("Bit rate")) + 1);
    };
    // The marker is split at its first colon, so the name keeps the second one: "Late: loud" at 2
    // s.
    ASSERT_EQ(RunHost({"encode", wav, path, "--title", "Old", "--artist", "Caf\u00E9", "--album", "Gone", "--year",
                       "1999", "--genre", "Jazz", "--track", "3", "--marker", "2:Late: loud", "--sidecar"})
                  .exitCode,
              0);
    EXPECT_TRUE(exists(sidecar));
    // An empty value removes the album, texts not named stay, and the new marker joins the old one
    // instead of replacing it.
    ASSERT_EQ(
        RunHost({"tag", path, "--title", "New", "--album", "", "--comment", "Two\nlines", "--marker", "0.5:Early"})
            .exitCode,
        0);
    EXPECT_EQ(tagsShown(),
              "Title:    New\nArtist:   Caf\u00E9\nYear:     1999\nGenre:    Jazz\nTrack:    3\nComment:  Two lines\n"
              "Marker:   0.500 s Early\nMarker:   2.000 s Late: loud\n");
    // A marker without a time ends with exit code 2, while a tag that can't be updated gives 1
    // further down.
    EXPECT_EQ(RunHost({"tag", path, "--marker", "soon"}).exitCode, 2);
    // Code page 1252 has the accented letter but not the Japanese ones, so the warning names the
    // album alone.
    const ToolResult lossy = RunHost({"tag", path, "--title", "Caf\u00E9", "--album", "\u65E5\u672C"});
    EXPECT_EQ(lossy.errors, "mp3host: --album: characters that code page 1252 lacks are replaced\n");

    SaveWithMutagen(path, "[TIT2(3, 'Version 2.4')]", 4);
    EXPECT_EQ(RunHost({"tag", path, "--title", "New"}).exitCode, 1);
    // What mutagen left in the ID3v1 tag.
    EXPECT_EQ(tagsShown(), "Title:    Version 2.4\n");
}

}  // namespace
