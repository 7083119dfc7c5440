/*
 * Writes ID3v1 tags to small files and compares both the raw bytes and the fields that are read
 * back. The fixture supplies a file of noise without a tag, and a tag is expected as 128 bytes
 * behind it: the letters TAG, text fields of fixed width and a genre byte. Mutagen serves as a
 * second opinion on the genre numbers. The remaining tests need no file and run tables of texts
 * through the genre and track conversions, or turn a record into its wide form and back.
 */
#include "tags/id3/id3v1.h"

#include <gtest/gtest.h>

#include "foundation/status.h"
#include "foundation/strings.h"
#include "tags/id3/genres.h"
#include "tests/support/failing_write.h"
#include "tests/support/id3_bytes.h"
#include "tests/support/tools.h"

#include <cstring>
#include <sstream>

namespace {

using namespace test;

Bytes Field(std::string text, size_t width) {
    text.resize(width);
    return ToBytes(text);
}

class Id3v1 : public testing::Test {
protected:
    Id3v1() { WriteBytes(file, audio); }

    TempFolder folder;
    const Path file = folder / "song.mp3";
    const Bytes audio = NoiseBytes(1000);
};
using JapaneseId3v1 = Id3v1;

TEST_F(Id3v1, ATagIsAppendedOnceThenOverwrittenAndComesBack) {
    Id3v1Fields read;
    EXPECT_EQ(ReadId3v1TagFromFile(file.c_str(), read), E_ITEM_NOT_FOUND);
    // The longer title is there to leave letters behind if the next write did not clear the whole
    // field.
    ASSERT_EQ(WriteId3v1TagToFile(file.c_str(), {.title = L"A much longer first title"}), S_OK);
    ASSERT_EQ(WriteId3v1TagToFile(file.c_str(), {.title = L"Caf\u00E9",
                                                 .artist = L"An artist of thirty characters",
                                                 .album = L"Album",
                                                 .year = L"1999-05",
                                                 .genre = L"rock",
                                                 .comment = L"A comment of thirty characters",
                                                 .track = L"7/12"}),
              S_OK);

    EXPECT_EQ(BytesBetweenTags(ReadBytes(file)), audio);
    // The year keeps 4 characters, and the artist fills all 30 bytes without a terminator. The
    // comment keeps 28, because its last two bytes hold a zero and the track.
    EXPECT_EQ(ListId3v1Frames(file),
              "COMM:ID3v1 Comment=A comment of thirty characte\nTALB=Album\nTCON=17\nTIT2=Caf\u00E9\n"
              "TPE1=An artist of thirty characters\nTRCK=7\nTYER=1999\n");
    uint8_t genre = 0;
    ASSERT_EQ(ReadId3v1TagFromFile(file.c_str(), read, &genre), S_OK);
    std::wstring all;
    for (const wchar_t* text : {read.title, read.artist, read.album, read.year, read.genre, read.comment, read.track})
        all += std::wstring(text) + L"|";
    EXPECT_EQ(all, L"Caf\u00E9|An artist of thirty characters|Album|1999|Rock|A comment of thirty characte|7|");
    EXPECT_EQ(genre, 17);
}

TEST_F(Id3v1, ARewriteTakesNeitherAnApeTagNorAGenreThatIsGivenByNumber) {
    // The field is 131 bytes long, so the last 128 begin with TAGEX. Looking for TAG alone there
    // would take the APE bytes for a tag and overwrite them.
    const Bytes before = audio + Field("APETAGEX", kId3v1TagSize + 3);
    WriteBytes(file, before);
    const auto rewrite = [&](const Id3v1Fields& fields) {
        EXPECT_EQ(WriteId3v1TagToFile(file.c_str(), fields), S_OK);
        return ReadBytes(file);
    };
    const Bytes rock = before + Field("TAG", kId3v1TagSize - 1) + Bytes{17};
    EXPECT_EQ(rewrite({.genre = L"Rock"}), rock);
    EXPECT_EQ(rewrite({.genre = L"(17)"}), rock);
    EXPECT_EQ(rewrite({.genre = L"(live)"}).back(), kId3GenreOther);
}

TEST_F(Id3v1, ARecordIsAlwaysAppendedWithItsTrackOrItsWholeComment) {
    Id3TagRecordA record = {.title = "Title", .copyright = "Ours", .album = "Album", .comment = "Note", .genre = 200};
    // writeTags is still unset, so the call succeeds without touching the file.
    ASSERT_EQ(AppendId3v1Tag(file.c_str(), record), S_OK);
    EXPECT_EQ(ReadBytes(file), audio);

    record.writeTags = 1;
    SetCommentTrack(record.comment, 205);
    ASSERT_EQ(AppendId3v1Tag(file.c_str(), record), S_OK);
    // No zero remains in the comment, so there is no room for a track and all 30 bytes are text.
    std::ranges::fill(record.comment, 'c');
    ASSERT_EQ(AppendId3v1Tag(file.c_str(), record), S_OK);

    // The 60 bytes are the title and an empty artist, the 34 the album and an empty year. With TAG
    // that makes 97, and comment and genre bring it to 128.
    const Bytes head = ToBytes("TAG") + Field("Title", 60) + Field("Album", 34);
    EXPECT_EQ(ReadBytes(file),
              (audio + head + Field("Note", 29) + Bytes{205, 200} + head + Bytes(30, 'c') + Bytes{200}));
    Id3v1Fields read;
    ASSERT_EQ(ReadId3v1TagFromFile(file.c_str(), read), S_OK);
    EXPECT_EQ(read.comment, std::wstring(30, L'c'));
    EXPECT_STREQ(read.track, L"");
    EXPECT_STREQ(read.genre, L"");

    // Genre 200 has no name and reads as an empty text; writing that text back must leave the
    // number in place.
    ASSERT_EQ(WriteId3v1TagToFile(file.c_str(), read), S_OK);
    EXPECT_EQ(ReadBytes(file).back(), 200);
}

TEST_F(Id3v1, AFailedWriteIsReportedAndUndone) {
    EXPECT_TRUE(FAILED(AppendId3v1Tag((folder / "missing.mp3").c_str(), {.writeTags = 1})));
    for (const Bytes& original : {audio, audio + Field("TAGOld", 128)}) {
        WriteBytes(file, original);
        // The file is written once per original, so each round depends on the one before having
        // undone its changes. Every round must fail, which holds only while both functions make
        // more writes than goodWrites allows.
        for (int goodWrites = 0; goodWrites < 7; ++goodWrites) {
            for (const bool append : {false, true}) {
                const FailingWrite failure(goodWrites);
                EXPECT_EQ(append ? AppendId3v1Tag(file.c_str(), {.writeTags = 1})
                                 : WriteId3v1TagToFile(file.c_str(), {.title = L"New"}),
                          E_DISK_FULL);
                EXPECT_EQ(ReadBytes(file), original) << goodWrites;
            }
        }
    }
}

TEST_F(JapaneseId3v1, AFieldNeverEndsInHalfACharacter) {
    Id3v1Fields fields;
    // One byte and fourteen characters of two bytes make 29 of the 30. A fifteenth would be split,
    // so it is dropped whole.
    StrCopyN(fields.title, (L"a" + std::wstring(20, L'\u65E5')).c_str());
    ASSERT_EQ(WriteId3v1TagToFile(file.c_str(), fields), S_OK);
    ASSERT_EQ(ReadId3v1TagFromFile(file.c_str(), fields), S_OK);
    EXPECT_EQ(fields.title, L"a" + std::wstring(14, L'\u65E5'));
}

TEST(Id3Genres, NamesHaveTheNumbersThatOtherProgramsGiveThem) {
    std::istringstream names(RunPython("from mutagen.id3 import TCON\nprint('\\n'.join(TCON.GENRES))"));
    for (int number = 0; number < kId3GenreCount; ++number) {
        std::string theirs;
        std::getline(names, theirs);
        wchar_t ours[32];
        ASSERT_EQ(GetId3GenreName(number, ours, std::size(ours)), S_OK);
        EXPECT_EQ(Id3GenreByte(ours), number);
        // Programs spell some names differently, but they all begin alike.
        EXPECT_EQ(std::wstring(ours, 2), std::wstring(theirs.begin(), theirs.begin() + 2)) << theirs;
    }
    wchar_t name[8] = L"stale";
    EXPECT_EQ(GetId3GenreName(kId3GenreCount, name, std::size(name)), E_INVALIDARG);
    EXPECT_STREQ(name, L"");
    for (const wchar_t* unknown : {L"Sea Shanty", L"", static_cast<const wchar_t*>(nullptr)})
        EXPECT_EQ(Id3GenreByte(unknown), kId3GenreOther);
}

TEST(Id3Genres, TheId3v1TagTakesWhatATextMeans) {
    // A number in parentheses beats the words behind it, and a doubled parenthesis refers to
    // nothing. Numbers outside the list become kId3GenreOther, apart from 255, which means no
    // genre just as null and empty texts do.
    const std::pair<const wchar_t*, uint8_t> cases[] = {
        {nullptr, kId3NoGenre},
        {L"", kId3NoGenre},
        {L"Blues", 0},
        {L"rock", 17},
        {L"(17)", 17},
        {L"(17)Rock", 17},
        {L"(200)", kId3GenreOther},
        {L"((17)", kId3GenreOther},
        {L"Sea Shanty", kId3GenreOther},
        {L"(255)", kId3NoGenre},
        {L"17", 17},
        {L"(17)Hard", 17},
        {L"1999", kId3GenreOther},
        {L"Alt. Rock", 40},
        {L"gangsta rap", 59},
        {L"Fast-Fusion", 84},
    };
    for (const auto& [text, genre] : cases) EXPECT_EQ(GetId3v1Genre(text), genre) << (text ? text : L"null");
}

TEST(Id3Genres, OnlyATextThatMerelyRefersToGenresOfTheListShowsTheirName) {
    // A text is replaced only if nothing would be lost: (17)rock repeats the name, while (17)Hard
    // adds to it and stays. 4294967313 is 2^32 + 17 and would pass for 17 if its upper bits were
    // dropped.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"17", L"Rock"},
        {L"(17)", L"Rock"},
        {L"(017)", L"Rock"},
        {L"(17)(13)", L"Rock"},
        {L"(17)rock", L"Rock"},
        {L"(17)Hard", L"(17)Hard"},
        {L"(17)(13)Pop", L"(17)(13)Pop"},
        {L"(200)", L"(200)"},
        {L"(255)", L"(255)"},
        {L"((17)", L"((17)"},
        {L"(17", L"(17"},
        {L"(0017)", L"(0017)"},
        {L"(4294967313)", L"(4294967313)"},
        {L"1999", L"1999"},
        {L"17 ", L"17 "},
        {L"Hip-Hop", L"Hip-Hop"},
        {L"", L""},
    };
    for (const auto& [text, shown] : cases) {
        wchar_t buffer[32] = L"stale";
        GetShownGenre(text, buffer, std::size(buffer));
        EXPECT_STREQ(buffer, shown) << text;
    }
}

TEST(Id3v1Tracks, OnlyThoseThatTheByteHoldsAreKept) {
    // 0 stands for no track. Cut to a byte, 300 would turn into 44.
    const std::pair<const wchar_t*, uint8_t> cases[] = {
        {nullptr, 0}, {L"", 0}, {L"7/12", 7}, {L"255", 255}, {L"256", 0}, {L"300", 0}, {L"99999999999", 0},
    };
    for (const auto& [text, track] : cases) EXPECT_EQ(GetId3v1Track(text), track) << (text ? text : L"null");
}

TEST(Id3Record, ComesBackFromItsWideTwinWithNoTrackGainedOrLost) {
    Id3TagRecordA record = {1, 1, "Caf\xE9", "Artist", "Ours", "Album", "1999", "Note", 17};
    SetCommentTrack(record.comment, 5);
    // The copy starts out equal, so bytes that the conversion leaves alone cannot upset memcmp.
    // Only size is expected to change.
    Id3TagRecordA copy = record;
    Id3RecordToAnsi(*Id3RecordToWide(record), copy);
    record.size = sizeof record;
    EXPECT_EQ(std::memcmp(&copy, &record, sizeof record), 0);

    std::ranges::fill(record.comment, 'c');
    const std::unique_ptr<Id3TagRecordW> wide = Id3RecordToWide(record);
    EXPECT_EQ(wide->comment, std::wstring(1023, L'c'));
    wide->comment[kCommentLengthWithTrack] = L'\0';
    // record still holds the letter c everywhere. Unless the conversion clears what follows the
    // shorter comment, one of them would be read as a track.
    Id3RecordToAnsi(*wide, record);
    EXPECT_EQ(GetCommentTrack(record.comment), 0);
}

}  // namespace
