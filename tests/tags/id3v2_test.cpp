/*
 * Drives an Id3Tag in both directions: tags built byte by byte are parsed and queried, and tags
 * filled through the setters are rendered or written to a file and then checked as bytes, by a
 * second parse or by Mutagen. Two rules run through the tests. Frames that were not changed come
 * out exactly as they went in, even if they cannot be read, and the audio behind the tag stays as
 * it was, also when a write fails halfway. The fixture does not create its file, which one test
 * uses to see what a missing file gives.
 */
#include <gtest/gtest.h>

#include "foundation/status.h"
#include "sdk/fourcc.h"
#include "tags/id3/id3_tag.h"
#include "tests/support/failing_write.h"
#include "tests/support/id3_bytes.h"

#include <zlib.h>

namespace {

using namespace std::literals;
using namespace test;

constexpr uint8_t kCompressed = 0x80;
constexpr uint8_t kEncrypted = 0x40;
constexpr uint8_t kGrouped = 0x20;

Bytes Deflated(const Bytes& plain) {
    uLongf size = compressBound(plain.size());
    Bytes deflated(size);
    compress2(deflated.data(), &size, plain.data(), plain.size(), 1);
    deflated.resize(size);
    return deflated;
}

// A missing frame gets a text of its own, to tell it from one that is there but empty or
// unreadable.
std::wstring TextOf(const Id3Tag& tag, int index) {
    wchar_t text[256];
    return tag.GetText(index, text) == S_OK ? text : L"<none>";
}

Bytes Rendered(const Id3Tag& tag) {
    GlobalBlock image;
    EXPECT_EQ(tag.Render(image, tag.GetWriteSize()), S_OK);
    return {image.begin(), image.end()};
}

class Id3v2 : public testing::Test {
protected:
    TempFolder folder;
    const Path file = folder / "song.mp3";
    const Bytes audio = NoiseBytes(150'001);
    Id3Tag tag;
};
using JapaneseId3v2 = Id3v2;

TEST_F(Id3v2, MutagenReadsEveryClassOfFrameThatWeWrite) {
    WriteBytes(file, audio);
    ASSERT_EQ(tag.SetText(kId3Title, L"Caf\u00E9"), S_OK);
    // Each value carries its frame's index, so the listing below also ties the constants to their
    // ids: kId3Album is 23 and has to come out as TALB.
    for (const int index : {kId3Album, kId3Composer, kId3Genre, kId3Copyright, kId3Length, kId3Artist, kId3PartOfSet,
                            kId3Track, kId3Year})
        ASSERT_EQ(tag.SetText(index, (L"x" + std::to_wstring(index)).c_str()), S_OK);
    ASSERT_EQ(tag.SetUrl(GetId3FrameIndex("WOAS"), L"http://example.com/"), S_OK);
    ASSERT_EQ(tag.SetComment(L"", L"A comment"), S_OK);
    ASSERT_EQ(tag.SetUserText(L"Engineer", L"Ann"), S_OK);
    ASSERT_EQ(tag.SetObject(L"MwMarkers", Bytes{0, 0xFF, 2}), S_OK);
    ASSERT_EQ(tag.WriteToFile(file.c_str()), S_OK);

    EXPECT_EQ(ListId3v2Frames(file),
              "COMM=A comment\nGEOB:MwMarkers=00ff02\nTALB=x23\nTCOM=x25\nTCON=x26\nTCOP=x27\nTIT2=Caf\u00E9\n"
              "TLEN=x39\nTPE1=x47\nTPOS=x51\nTRCK=x53\nTXXX:Engineer=Ann\nTYER=x60\nWOAS=http://example.com/\n");
    const Bytes written = ReadBytes(file);
    // A file that had no tag gets one of 1024 bytes, padding included.
    EXPECT_EQ(written.size(), 1024 + audio.size());
    EXPECT_TRUE(BytesBetweenTags(written) == audio);
    // Encoding, language and the empty description make up the five zeros of COMM. In GEOB the
    // encoding, the empty MIME type and the empty file name come before the description, and the
    // data starts behind its terminator with a zero of its own.
    for (const Bytes& frame : {Id3FrameBytes("COMM", ToBytes("\0\0\0\0\0A comment"sv)),
                               Id3FrameBytes("TXXX", ToBytes("\0Engineer\0Ann\0"sv)),
                               Id3FrameBytes("GEOB", ToBytes("\0\0\0MwMarkers\0\0\xFF\2"sv))})
        EXPECT_TRUE(Contains(written, frame));
}

TEST_F(Id3v2, ReadsMutagensTagsInLatin1AndUtf16) {
    // Both characters of the UTF-16 word contain a zero byte, so a search for the terminator that
    // went byte by byte would end inside the text.
    for (const auto& [arguments, word] :
         {std::pair{"0, 'Caf\\u00e9'"s, L"Caf\u00E9"}, {"1, '\\u4e00\\u0100'"s, L"\u4E00\u0100"}}) {
        WriteBytes(file, audio);
        SaveWithMutagen(file,
                        "(lambda e, w: [TIT2(e, w), COMM(e, 'eng', w, w), TXXX(e, w, w), WOAS('http://a/'),"
                        "GEOB(e, 'a/b', w, w, b'\\0\\1')])(" +
                            arguments + ")");
        tag.Clear();
        ASSERT_EQ(tag.ReadFromFile(file.c_str()), S_OK);

        wchar_t comment[16], value[16], url[16], mimeType[16], fileName[16];
        Bytes data(2);
        size_t size = data.size();
        ASSERT_EQ(tag.GetComment(word, comment), S_OK);
        ASSERT_EQ(tag.GetUserText(word, value), S_OK);
        ASSERT_EQ(tag.GetUrlFrameAt(0, nullptr, url), S_OK);
        ASSERT_EQ(tag.GetObject(word, data.data(), &size, mimeType, fileName), S_OK);
        EXPECT_EQ(TextOf(tag, kId3Title), word);
        for (const wchar_t* text : {comment, value, fileName}) EXPECT_STREQ(text, word);
        EXPECT_STREQ(url, L"http://a/");
        EXPECT_STREQ(mimeType, L"a/b");
        EXPECT_EQ(data, (Bytes{0, 1}));
    }
}

TEST_F(Id3v2, ReadsATitleHoweverItIsStored) {
    const Bytes plain = ToBytes("\0Hi"sv);
    const Bytes title = Id3FrameBytes("TIT2", plain);
    const auto stored = [](const Bytes& body, uint8_t flags = 0) {
        return Id3TagBytes(Id3FrameBytes("TIT2", body, flags));
    };
    // Text without a byte order mark is taken as little-endian and its odd last byte ignored. A
    // frame both compressed and grouped begins with the inflated size, here 3, then the group
    // byte. A wrong size or encryption leaves the frame present with an empty text. The extended
    // header is 10 bytes long, as its size of 6 omits the size field itself. A frame size past the
    // end is cut to what is there, and a zero header ends the search, so the title behind it is
    // not seen.
    const struct {
        const char* what;
        Bytes image;
        const wchar_t* expected;
    } cases[] = {
        {"big-endian", stored(ToBytes("\1\xFE\xFF\0H\0i"sv)), L"Hi"},
        {"no byte order mark, odd length", stored(ToBytes("\1H\0i\0!"sv)), L"Hi"},
        {"UTF-8", stored(ToBytes("\3\xE4\xB8\x80")), L"\u4E00"},
        {"empty payload", stored({}), L""},
        {"grouped", stored(Bytes{7} + plain, kGrouped), L"Hi"},
        {"compressed", stored(BigEndian32(3) + Bytes{7} + Deflated(plain), kCompressed | kGrouped), L"Hi"},
        {"overstated size", stored(BigEndian32(1'000'000) + Deflated(plain), kCompressed), L""},
        {"encrypted", stored(Bytes{1} + plain, kEncrypted), L""},
        {"extended header", Id3TagBytes(BigEndian32(6) + Bytes(6) + title, 0x40), L"Hi"},
        {"size past the end", Id3TagBytes(ToBytes("TIT2\xFF\xFF\xFF\xFF\0\0"sv) + plain), L"Hi"},
        {"behind the padding", Id3TagBytes(Bytes(10) + title), L"<none>"},
    };
    for (const auto& [what, image, expected] : cases) {
        tag.Clear();
        EXPECT_EQ(tag.Parse(image), S_OK) << what;
        EXPECT_EQ(TextOf(tag, kId3Title), expected) << what;
    }
}

TEST_F(Id3v2, ALongerTitleKeepsEveryOtherFrameAndEveryAudioByte) {
    // Each of these frames has something that a rewrite could lose: status flags, an id of
    // ID3v2.4, a list of strings, a body that does not inflate or is encrypted, a compressed one
    // too short for its size word, and a grouped one without its group byte.
    const Bytes foreign = Id3FrameBytes("APIC", ToBytes("\0image/png\0\3\0"sv) + NoiseBytes(5000), 0, 0xE0) +
                          Id3FrameBytes("TSOP", ToBytes("\0A later version's"sv)) +
                          Id3FrameBytes("TPE1", ToBytes("\1\xFF\xFE\0\x4E"sv)) + Id3TextBytes("IPLS", "bass\0Ann\0"sv) +
                          Id3FrameBytes("TALB", BigEndian32(4) + Deflated(ToBytes("\0Zip"sv)), kCompressed) +
                          Id3FrameBytes("TCOM", BigEndian32(40) + ToBytes("not deflated"), kCompressed) +
                          Id3FrameBytes("COMM", ToBytes("\x81secret"), kEncrypted) +
                          Id3FrameBytes("PRIV", {1, 2}, kCompressed) + Id3FrameBytes("TCOP", {}, kGrouped);
    WriteBytes(file, Id3TagBytes(Id3TextBytes("TIT2", "Old") + foreign) + audio);
    const std::string title(3000, 'x');

    ASSERT_EQ(tag.ReadFromFile(file.c_str()), S_OK);
    ASSERT_EQ(tag.SetText(kId3Title, std::wstring(title.size(), L'x').c_str()), S_OK);
    // TPE1 already holds this character, so setting it again must not change a byte of the frame.
    ASSERT_EQ(tag.SetText(kId3Artist, L"\u4E00"), S_OK);
    ASSERT_EQ(tag.SetComment(L"", L"Ours"), S_OK);
    ASSERT_EQ(tag.WriteToFile(file.c_str()), S_OK);

    const Bytes written = ReadBytes(file);
    // The title is changed where it stands. The encrypted COMM does not match the new comment,
    // which therefore follows as a frame of its own at the end.
    EXPECT_TRUE(Contains(written, Id3TextBytes("TIT2", title) + foreign + ToBytes("COMM")));
    EXPECT_TRUE(BytesBetweenTags(written) == audio);
}

TEST_F(Id3v2, ASmallerTagFillsTheOldOnesPlace) {
    // The old tag is 10 + 10 + 1 + 4075 = 4096 bytes. The new frame takes 14 of the 4086 behind
    // the header, which leaves 4072 of padding, and the audio stays at its offset.
    WriteBytes(file, Id3TagBytes(Id3TextBytes("TIT2", std::string(4075, 'x'))) + audio);
    ASSERT_EQ(tag.SetText(kId3Title, L"New"), S_OK);
    ASSERT_EQ(tag.WriteToFile(file.c_str()), S_OK);
    EXPECT_TRUE(ReadBytes(file) == Id3TagBytes(Id3TextBytes("TIT2", "New") + Bytes(4072)) + audio);
}

TEST_F(Id3v2, UndoesUnsynchronisation) {
    // A zero was stuffed in behind each FF, and the frame's size of 5 does not count it: FF 00 E0
    // FF 00 00 01 becomes FF E0 FF 00 01. Only one zero goes with each FF.
    const Bytes stuffed = ToBytes("PRIV\0\0\0\5\0\0\xFF\0\xE0\xFF\0\0\1"sv);
    ASSERT_EQ(tag.Parse(Id3TagBytes(stuffed + Id3TextBytes("TIT2", "Hi"), 0x80)), S_OK);
    const Bytes frames = Id3FrameBytes("PRIV", {0xFF, 0xE0, 0xFF, 0, 1}) + Id3TextBytes("TIT2", "Hi");
    EXPECT_EQ(Rendered(tag), Id3TagBytes(frames + Bytes(1014 - frames.size())));
}

TEST_F(Id3v2, FramesThatWouldInflateTooFarAreKeptUnread) {
    // 6 MiB of zeros that deflate to very little. What one tag may inflate to in all is limited,
    // and the limit falls among the three PRIV frames. The small title behind them is still read,
    // so a frame that was refused must not end the parse.
    const Bytes plain(6 << 20);
    const Bytes bomb = Id3FrameBytes("PRIV", BigEndian32(plain.size()) + Deflated(plain), kCompressed);
    const Bytes title = Id3FrameBytes("TIT2", BigEndian32(3) + Deflated(ToBytes("\0Hi"sv)), kCompressed);
    const Bytes frames = bomb + bomb + bomb + title;
    ASSERT_EQ(tag.Parse(Id3TagBytes(frames)), S_OK);
    EXPECT_EQ(tag.FindFrame(GetId3FrameIndex("PRIV"), 1)->GetPayloadSize(), plain.size());
    EXPECT_EQ(tag.FindFrame(GetId3FrameIndex("PRIV"), 2)->GetPayloadSize(), 0u);
    EXPECT_EQ(TextOf(tag, kId3Title), L"Hi");
    EXPECT_TRUE(Contains(Rendered(tag), frames));
}

TEST_F(Id3v2, AChangedFrameKeepsWhatStillHoldsOfIt) {
    ASSERT_EQ(tag.Parse(Id3TagBytes(Id3FrameBytes("TIT2", BigEndian32(4) + Bytes{7} + Deflated(ToBytes("\0Old"sv)),
                                                  kCompressed | kGrouped) +
                                    Id3FrameBytes("TALB", ToBytes("\x81secret"), kEncrypted) +
                                    Id3FrameBytes("COMM", ToBytes("\1deu\xFF\xFE\0\0\xFF\xFE\0\x4E"sv)) +
                                    Id3FrameBytes("TXXX", ToBytes("\1\xFF\xFE\0\x4E\0\0\xFF\xFEo\0"sv)))),
              S_OK);
    // What is not tied to the old text survives: compression and group of the title, language of
    // the comment. The album's encryption does not, since its new text is stored plain.
    tag.SetText(kId3Title, L"Newer");
    tag.SetText(kId3Album, L"Plain");
    tag.SetComment(L"", L"Neu");
    tag.SetUserText(L"\u4E00", L"New");
    WriteBytes(file, audio);
    ASSERT_EQ(tag.WriteToFile(file.c_str()), S_OK);

    const Bytes written = ReadBytes(file);
    // The match starts at the second flag byte. The size is 6 for the encoding and the five
    // letters of Newer, and the group byte is still 7.
    EXPECT_TRUE(Contains(written, Bytes{kCompressed | kGrouped} + BigEndian32(6) + Bytes{7}));
    EXPECT_TRUE(Contains(written, Id3TextBytes("TALB", "Plain") + Id3TextBytes("COMM", "deu\0Neu"sv)));
    Id3Tag reread;
    wchar_t value[8];
    ASSERT_EQ(reread.Parse(written), S_OK);
    EXPECT_EQ(TextOf(reread, kId3Title), L"Newer");
    ASSERT_EQ(reread.GetUserText(L"\u4E00", value), S_OK);
    EXPECT_STREQ(value, L"New");
}

TEST_F(Id3v2, AWriteThatFailsAtAnyPointLeavesTheFileAsItWas) {
    const Bytes original = Id3TagBytes(Id3TextBytes("TIT2", "Old")) + audio;
    for (const size_t dataSize : {10, 100'000}) {
        ASSERT_EQ(tag.SetObject(L"Data", Bytes(dataSize, 1)), S_OK);
        // Each round lets one more write through, and the loop ends with the first round that has
        // no failure. The check for at least 5 catches a failure that is not triggered, which
        // would end it at once.
        for (int goodWrites = 0;; ++goodWrites) {
            WriteBytes(file, original);
            const FailingWrite failure(goodWrites);
            const HRESULT result = tag.WriteToFile(file.c_str());
            if (!failure.Happened()) {
                EXPECT_GE(goodWrites, 5);
                EXPECT_TRUE(BytesBetweenTags(ReadBytes(file)) == audio);
                break;
            }
            EXPECT_EQ(result, E_DISK_FULL) << goodWrites;
            EXPECT_TRUE(ReadBytes(file) == original) << goodWrites;
        }
    }
}

TEST_F(Id3v2, SaysWhyAFileGivesNoTag) {
    // For a reader a missing file is the same as one without a tag; a writer reports it.
    EXPECT_EQ(tag.ReadFromFile(file.c_str()), E_ITEM_NOT_FOUND);
    EXPECT_EQ(tag.WriteToFile(file.c_str()), Win32ErrorToStatus(ERROR_FILE_NOT_FOUND));

    const Bytes title = Id3TextBytes("TIT2", "Hi");
    const Bytes whole = Id3TagBytes(title);
    // whole has 23 bytes. The 13 that remain without the last 10 count as no tag, but with 22
    // there is a tag whose end cannot be read. The extended size 0xFFFFFFFC becomes 0 in 32 bits
    // when the 4 bytes of its own field are added, so a check of the sum alone would accept it.
    const std::pair<Bytes, HRESULT> cases[] = {
        {{}, E_ITEM_NOT_FOUND},
        {audio, E_ITEM_NOT_FOUND},
        {Bytes(whole.begin(), whole.end() - 10), E_ITEM_NOT_FOUND},
        {Bytes(whole.begin(), whole.end() - 1), E_FILE_READ},
        {Id3TagBytes(title, 0, 2), E_UNSUPPORTED_VERSION},
        {Id3TagBytes(title, 0, 4), E_UNSUPPORTED_VERSION},
        {Id3TagBytes(BigEndian32(0xFFFFFFFC) + title, 0x40), E_FILE_CORRUPT},
    };
    for (const auto& [bytes, expected] : cases) {
        WriteBytes(file, bytes);
        EXPECT_EQ(tag.ReadFromFile(file.c_str()), expected) << bytes.size();
        EXPECT_EQ(tag.CountTextFrames(), 0);
    }
}

TEST_F(Id3v2, ATagCutAnywhereStillParsesAndRenders) {
    const Bytes text = ToBytes("\xFF\xFEx\0\0\0"sv);
    const Bytes image =
        Id3TagBytes(Id3FrameBytes("GEOB", ToBytes("\1a/b\0"sv) + text + text + Bytes{1, 2}) +
                    Id3FrameBytes("COMM", ToBytes("\1eng") + text + text) +
                    Id3FrameBytes("TXXX", BigEndian32(13) + Deflated(Bytes{1} + text + text), kCompressed));
    // The tag header still states the full size, so the end of the span has to be taken as the
    // limit. 10 bytes are the header alone.
    for (size_t size = 10; size <= image.size(); ++size) {
        tag.Clear();
        ASSERT_EQ(tag.Parse(ByteSpan(image).first(size)), S_OK) << size;
        EXPECT_EQ(Rendered(tag).size(), 1024u) << size;
    }
}

TEST_F(Id3v2, DescriptionsMatchAsEachClassOfFrameHasIt) {
    ASSERT_EQ(tag.Parse(Id3TagBytes(Id3TextBytes("COMM", "engNote\0One"sv) + Id3TextBytes("TXXX", "Rating\0a"sv) +
                                    Id3TextBytes("TXXX", "Rating\0b"sv) + Id3TextBytes("TXXX", "Engineer\0Ann"sv) +
                                    Id3TextBytes("GEOB", "a/b\0\0Data\0old"sv))),
              S_OK);
    wchar_t description[16], text[16];

    // Setting a comment compares descriptions with case: note does not find Note and is added,
    // while the second empty one replaces Two. That leaves One, Four and Three.
    tag.SetComment(L"", L"Two");
    tag.SetComment(L"note", L"Three");
    tag.SetComment(L"", L"Four");
    EXPECT_EQ(tag.CountComments(), 3);
    ASSERT_EQ(tag.GetCommentAt(1, {}, text), S_OK);
    EXPECT_STREQ(text, L"Four");
    tag.RemoveComments();
    EXPECT_EQ(tag.CountComments(), 0);

    // User texts are removed and set without regard to case, and both Rating frames go. Reading is
    // exact, so engineer finds nothing although Engineer was just changed.
    tag.RemoveUserText(L"RATING");
    tag.SetUserText(L"engineer", L"Bob");
    EXPECT_EQ(tag.CountUserTexts(), 1);
    EXPECT_EQ(tag.GetUserText(L"engineer", text), E_ITEM_NOT_FOUND);
    ASSERT_EQ(tag.GetUserTextAt(0, description, text), S_OK);
    EXPECT_EQ(description + L"="s + text, L"Engineer=Bob");

    // A changed object keeps its own description and MIME type; DATA and c/d are not taken over.
    tag.SetObject(L"DATA", ToBytes("newer!"), L"c/d");
    ASSERT_EQ(tag.GetObjectAt(0, description, nullptr, nullptr, text), S_OK);
    EXPECT_EQ(description + L"="s + text, L"Data=a/b");
    tag.RemoveObject(L"data");
    EXPECT_EQ(tag.CountObjects(), 0);
}

TEST_F(Id3v2, TheShownCommentChangesWithItsCopiesAndWithoutTheOthers) {
    ASSERT_EQ(tag.Parse(Id3TagBytes(Id3TextBytes("COMM", "engiTunNORM\0 0A2B"sv) + Id3TextBytes("COMM", "eng\0Shown"sv) +
                                    Id3TextBytes("COMM", "eng\0A copy"sv) + Id3TextBytes("COMM", "deu\0Andere"sv))),
              S_OK);
    const auto comments = [&] {
        std::wstring all;
        wchar_t description[16], text[16];
        for (int n = 0; tag.GetCommentAt(n, description, text) == S_OK; ++n) all += description + L"="s + text + L"|";
        return all;
    };
    wchar_t shown[16];
    ASSERT_EQ(tag.GetShownComment(shown), S_OK);
    EXPECT_STREQ(shown, L"Shown");
    // iTunNORM has a description and is passed over. Shown becomes New, its copy with the same
    // language and empty description goes, and the German comment stays to be shown next.
    ASSERT_EQ(tag.SetShownComment(L"New"), S_OK);
    EXPECT_EQ(comments(), L"iTunNORM= 0A2B|=New|=Andere|");
    EXPECT_TRUE(Contains(Rendered(tag), Id3TextBytes("COMM", "eng\0New"sv)));
    ASSERT_EQ(tag.RemoveShownComment(), S_OK);
    EXPECT_EQ(comments(), L"iTunNORM= 0A2B|=Andere|");
    ASSERT_EQ(tag.RemoveShownComment(), S_OK);
    EXPECT_EQ(tag.GetShownComment(shown), E_ITEM_NOT_FOUND);
    ASSERT_EQ(tag.SetShownComment(L"Added"), S_OK);
    EXPECT_EQ(comments(), L"iTunNORM= 0A2B|=Added|");
}

TEST_F(Id3v2, GettersStayInsideTheCallersBuffersAndTheirOwnClass) {
    ASSERT_EQ(tag.Parse(Id3TagBytes(Id3TextBytes("APIC", "x") + Id3TextBytes("TIT2", "Title") +
                                    Id3TextBytes("GEOB", "\0\0Data\0abcdef"sv))),
              S_OK);
    wchar_t text[3];
    int index = 0;
    uint32_t id = 0;
    // APIC comes first in the tag but is no text frame, so number 0 is the title.
    ASSERT_EQ(tag.GetTextFrameAt(0, &index, text), S_OK);
    ASSERT_EQ(tag.GetTextFrameIdAt(0, &id), S_OK);
    EXPECT_STREQ(text, L"Ti");
    EXPECT_EQ(index, kId3Title);
    EXPECT_EQ(id, FourCC("TIT2"));
    EXPECT_EQ(tag.GetTextFrameAt(1, &index, text), E_ITEM_NOT_FOUND);
    EXPECT_EQ(tag.GetText(GetId3FrameIndex("APIC"), text), E_ITEM_NOT_FOUND);
    EXPECT_EQ(tag.SetText(GetId3FrameIndex("APIC"), L"x"), E_INVALIDARG);

    char data[11] = "..........";
    size_t size = 10;
    ASSERT_EQ(tag.GetObject(L"Data", data, &size), S_OK);
    EXPECT_EQ(size, 6u);
    size = 2;
    ASSERT_EQ(tag.GetObject(L"Data", data, &size), S_OK);
    EXPECT_STREQ(data, "ab........");
}

Bytes Utf16Text(std::wstring_view text) {
    Bytes bytes = {1, 0xFF, 0xFE};
    for (const wchar_t ch : text) bytes.insert(bytes.end(), {static_cast<uint8_t>(ch), static_cast<uint8_t>(ch >> 8)});
    return bytes;
}

// Encoding 0 is ISO-8859-1 to other programs and the ANSI code page to us; a text goes there only where
// the two agree on it.
void ExpectEncodings(Id3Tag& tag, std::initializer_list<std::pair<const wchar_t*, Bytes>> cases) {
    for (const auto& [text, payload] : cases) {
        tag.Clear();
        ASSERT_EQ(tag.EnsureFrameList(), S_OK);
        ASSERT_EQ(tag.SetText(kId3Title, text), S_OK);
        const Bytes image = Rendered(tag);
        EXPECT_TRUE(Contains(image, Id3FrameBytes("TIT2", payload))) << payload.size();
        tag.Clear();
        ASSERT_EQ(tag.Parse(image), S_OK);
        EXPECT_EQ(TextOf(tag, kId3Title), text);
    }
}

TEST_F(Id3v2, TextsOutsideIso8859AreWrittenInUtf16) {
    ASSERT_EQ(GetACP(), 1252u);
    // The euro sign is byte 80 in code page 1252 and U+0085 is byte 85 in ISO-8859-1, and each
    // byte means something else in the other. One such character moves the whole text to UTF-16.
    ExpectEncodings(tag, {{L"Caf\u00E9", ToBytes("\0Caf\xE9"sv)},
                          {L"\u20ACuro \u00D8rsted", Utf16Text(L"\u20ACuro \u00D8rsted")},
                          {L"\u017B\u00F3\u0142\u0107", Utf16Text(L"\u017B\u00F3\u0142\u0107")},
                          {L"\u65E5\u672C", Utf16Text(L"\u65E5\u672C")},
                          {L"\u0085", Utf16Text(L"\u0085")}});
}

TEST_F(JapaneseId3v2, TextsThatOtherProgramsWouldReadOtherwiseAreWrittenInUtf16) {
    ASSERT_EQ(GetACP(), 932u);
    // Code page 932 has the two Japanese characters but spells them in bytes that mean others in
    // ISO-8859-1. It has no accented e at all.
    ExpectEncodings(tag, {{L"Plain", ToBytes("\0Plain"sv)},
                          {L"\u65E5\u672C", Utf16Text(L"\u65E5\u672C")},
                          {L"Caf\u00E9", Utf16Text(L"Caf\u00E9")}});
    // As we wrote them before.
    tag.Clear();
    ASSERT_EQ(tag.Parse(Id3TagBytes(Id3TextBytes("TIT2", "\x93\xFA\x96\x7B"))), S_OK);
    EXPECT_EQ(TextOf(tag, kId3Title), L"\u65E5\u672C");
}

}  // namespace
