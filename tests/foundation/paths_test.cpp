/*
 * Splits, edits, rewrites and shortens paths with the path helpers and compares the results with
 * fixed texts. Many checks hand over a buffer with a stated capacity and look at both the returned
 * number and the text left behind. Some tests carry one buffer from step to step, so the order of
 * their calls matters.
 */
#include "foundation/paths.h"

#include <gtest/gtest.h>

#include "foundation/strings.h"
#include "tests/support/files.h"

namespace {

TEST(Paths, SplitIntoTheirParts) {
    // The last backslash ends the folder, so "\\srv" yields the folder "\\" and no root. A dot
    // followed by a space starts no extension: "name. txt" stays whole.
    const struct {
        const wchar_t *path, *root, *folder, *base, *extension;
    } cases[] = {
        {L"C:\\dir\\a.b.mp3", L"C:\\", L"C:\\dir\\", L"a.b", L".mp3"},
        {L"\\\\srv\\share\\dir\\f", L"\\\\srv\\share\\", L"\\\\srv\\share\\dir\\", L"f", L""},
        {L"\\\\srv", L"", L"\\\\", L"srv", L""},
        {L"C:\\a.b\\name", L"C:\\", L"C:\\a.b\\", L"name", L".b\\name"},
        {L"C:name. txt", L"", L"C:", L"name. txt", L""},
        {L"", L"", L"", L"", L""},
    };
    for (const auto& [path, root, folder, base, extension] : cases) {
        wchar_t part[MAX_PATH];
        EXPECT_EQ(GetPathRoot(path, part, MAX_PATH), StrLen(root));
        EXPECT_STREQ(part, root);
        EXPECT_EQ(GetFolderPart(path, part, MAX_PATH), StrLen(folder));
        EXPECT_STREQ(part, folder);
        GetBaseName(path, part, MAX_PATH);
        EXPECT_STREQ(part, base);
        EXPECT_STREQ(FindExtension(path), extension);
    }
}

TEST(JapanesePaths, TheSecondByteOfACharacterIsNoSeparator) {
    // 0x5C is also the ASCII backslash, so a search byte by byte would take it for a separator and
    // return only ".mp3".
    EXPECT_STREQ(FindFileNameA("C:\\\x95\x5C.mp3"), "\x95\x5C.mp3");
}

TEST(Paths, EditsRespectTheCapacity) {
    wchar_t path[MAX_PATH] = L"C:\\a.b";
    // The text has 6 characters; with the backslash and the terminator it needs 8. The third call
    // finds the backslash already there and adds none.
    EXPECT_EQ(AddTrailingBackslash(path, 7), 0);
    EXPECT_EQ(AddTrailingBackslash(path, 8), 7);
    EXPECT_EQ(AddTrailingBackslash(path, 8), 7);

    StrAppendN(path, L"f");
    EXPECT_EQ(ChangeExtension(path, MAX_PATH, L".wav"), 12);
    EXPECT_STREQ(path, L"C:\\a.b\\f.wav");
    // The dot may be left out, and an extension that differs only in case leaves the text as it
    // was.
    ChangeExtension(path, 13, L"WAV");
    EXPECT_STREQ(path, L"C:\\a.b\\f.wav");
    // "C:\a.b\f.aiff" needs 14 characters with its terminator, so a capacity of 13 cuts the last
    // letter.
    ChangeExtension(path, 13, L"aiff");
    EXPECT_STREQ(path, L"C:\\a.b\\f.aif");

    wchar_t folder[7];
    // The folder has 7 characters and would need room for 8. The length still comes back, so a
    // result that isn't below the capacity means that nothing was copied.
    EXPECT_EQ(GetFolderPart(path, folder, 7), 7);
    EXPECT_STREQ(folder, L"");
}

TEST(Paths, HeadsAreReplaced) {
    wchar_t path[16];
    EXPECT_EQ(ReplacePathPrefix(L"c:\\OLD\\a.mp3", L"C:\\old", L"D:\\x", path, 16), S_OK);
    EXPECT_STREQ(path, L"D:\\x\\a.mp3");
    EXPECT_EQ(ReplacePathPrefix(L"C:\\old\\a.mp3", L"C:\\old", L"D:\\much longer", path, 16), E_FAIL);
    EXPECT_EQ(ReplacePathPrefix(L"C:\\new\\a.mp3", L"C:\\old", L"D:", path, 16), E_FAIL);
    EXPECT_STREQ(path, L"");
    // Only whole components count as a shared tail: "old" is common to "cold" and "bold", yet the
    // cut falls after "bold\".
    EXPECT_EQ(ReplacePathTail(L"C:\\cold\\Takes\\a.mp3", L"D:\\x\\bold\\takes\\A.mp3", path, 16), S_OK);
    EXPECT_STREQ(path, L"D:\\x\\bold\\");
}

TEST(Paths, NamesAreMatchedAndValidated) {
    // A star before a dot doesn't reach past the name's first dot, so "*.mp3" refuses "a.b.mp3",
    // while a bare "*" accepts "a.b".
    const struct {
        const wchar_t *pattern, *name;
        bool matches;
    } cases[] = {
        {L"*.mp3", L"song.mp3", true}, {L"*.mp3", L"song.wav", false}, {L"*.mp3", L"a.b.mp3", false},
        {L"*", L"a.b", true},          {L"a?c", L"abc", true},         {L"abc*", L"abc", true},
        {L"abc", L"abc.", true},       {L"abc", L"ABC", false},        {L"a*c", L"abbc", true},
    };
    for (const auto& [pattern, name, matches] : cases) EXPECT_EQ(MatchWildcard(pattern, name), matches) << name;

    wchar_t name[] = L"AC/DC: live?";
    // The false result reports what was found, although the characters have been replaced in
    // place; the second call therefore sees a valid name.
    EXPECT_FALSE(ValidateFileNameChars(name, true));
    EXPECT_STREQ(name, L"AC_DC_ live_");
    EXPECT_TRUE(ValidateFileNameChars(name, false));
}

TEST(Paths, ShortNamesAreMadeLong) {
    const test::TempFolder folder;
    const test::Path file = folder / L"a long name.mp3";
    test::WriteBytes(file, {});
    wchar_t shortPath[MAX_PATH], path[MAX_PATH];
    // The file must exist by now, because Windows gives no short name for a missing one.
    ASSERT_GT(GetShortPathNameW(file.c_str(), shortPath, MAX_PATH), 0u);
    wchar_t* name = nullptr;
    GetFullPath(shortPath, MAX_PATH, path, &name);
    EXPECT_STREQ(name, L"a long name.mp3");

    EXPECT_EQ(GetLongPath(L"C:\\not there", path, 7), 0);
    EXPECT_STREQ(path, L"C:\\not");
}

TEST(PathsGui, AShortenedPathKeepsItsEnd) {
    const HDC dc = CreateCompatibleDC(nullptr);
    const std::wstring whole = L"C:\\recordings\\the second day\\take.mp3";
    const std::wstring wanted = L"C:\\rec...\\take.mp3";
    SIZE room;
    // Measuring the wanted text in the same device context keeps the expectation independent of
    // the font. A width of 1 shows that the file name is never cut, even when it is too wide.
    GetTextExtentPoint32W(dc, wanted.c_str(), wanted.size(), &room);
    for (const auto& [width, expected] : {std::pair{10000L, whole}, {room.cx, wanted}, {1L, L"...\\take.mp3"}}) {
        std::wstring path = whole;
        EXPECT_TRUE(ShortenPathToWidth(dc, path.data(), width));
        // The path is shortened inside the string's own storage, which keeps its old size, so only
        // the text up to the terminator is compared.
        EXPECT_EQ(path.c_str(), expected);
    }
    DeleteDC(dc);
}

}  // namespace
