/*
 * Runs file and folder functions against a temporary folder and checks both their results and the
 * names left on disk. MakeFile fills the folder with five-byte files, while handles opened without
 * sharing stand in for other programs. Some tests start Unix tools to set times or make links. The
 * size texts at the end need no files.
 */
#include "foundation/file_system.h"

#include <gtest/gtest.h>

#include "sdk/handles.h"
#include "sdk/status_codes.h"
#include "tests/support/tools.h"

namespace {

using Names = std::vector<std::wstring>;

class FileSystem : public testing::Test {
protected:
    test::Path MakeFile(const test::Path& name) const {
        const test::Path path = folder_ / name;
        // The parents are created first, so a name such as sub\deeper\b.tmp works in an empty
        // folder.
        EXPECT_TRUE(CreateFolderTree(path.parent_path().c_str(), nullptr));
        test::WriteBytes(path, test::ToBytes("12345"));
        return path;
    }

    test::TempFolder folder_;
};

TEST_F(FileSystem, AFileThatAnotherProgramHoldsStillExists) {
    const test::Path path = MakeFile(L"a.mp3");
    int64_t size = 0;
    EXPECT_EQ(GetFileSize64ByPath(path.c_str(), &size), S_OK);
    EXPECT_EQ(size, 5);

    // A share mode of zero keeps others from opening the file, so its existence has to be found
    // without opening it.
    const UniqueFile held(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(FileExists(path.c_str()));
    EXPECT_FALSE(FileExists((folder_ / L"b.mp3").c_str()));
    EXPECT_EQ(GetFileSize64ByPath(path.c_str(), &size), E_FILE_OPEN);
    // A failed query clears the size, which still held 5 from the call above.
    EXPECT_EQ(size, 0);
}

TEST_F(FileSystem, DosTimesHaveTheTimeInTheHighHalf) {
    const test::Path path = MakeFile(L"a.mp3");
    test::RunTool({"touch", "-d", "2001-02-03 04:05:06 UTC", path});
    // Time is hour 4, minute 5 and 6 / 2 = 3, as seconds count in pairs. Date is 2001 - 1980 = 21,
    // month 2 and day 3.
    EXPECT_EQ(GetFileDosTimeUtc(path.c_str()), (4u << 11 | 5 << 5 | 3) << 16 | (21 << 9 | 2 << 5 | 3));
}

TEST_F(FileSystem, UniqueFilesTakeTheFirstFreeCounter) {
    MakeFile(L"x1.tmp");
    const test::Path prefix = folder_ / L"x";
    wchar_t path[MAX_PATH];
    ASSERT_EQ(CreateUniqueFileIn(prefix.c_str(), L".tmp", path, MAX_PATH), S_OK);
    EXPECT_EQ(path, folder_ / L"x2.tmp");
    EXPECT_EQ(CreateUniqueFile(prefix.c_str(), L"-", nullptr, L"%03d", path, MAX_PATH), S_OK);

    // This pattern has no counter, so each try would give x1.tmp, which exists. The call must end
    // with an error and not go on trying.
    EXPECT_EQ(CreateUniqueFile(prefix.c_str(), nullptr, L".tmp", L"1", path, MAX_PATH), E_FILE_EXISTS);
    // The name needs the prefix, a digit, four characters of extension and the terminator, one
    // more than the capacity given.
    EXPECT_EQ(CreateUniqueFileIn(prefix.c_str(), L".tmp", path, prefix.native().size() + 5), E_INVALIDARG);
    EXPECT_EQ(CreateUniqueFileIn((folder_ / L"missing\\x").c_str(), nullptr, path, MAX_PATH), E_ITEM_NOT_FOUND);
    EXPECT_STREQ(path, L"");

    EXPECT_TRUE(IsFolderWritable(folder_.Get().c_str()));
    EXPECT_FALSE(IsFolderWritable((folder_ / L"missing").c_str()));
    // The exact list also shows that neither the refused calls nor the test for writing left a
    // file behind.
    EXPECT_EQ(folder_.Names(), (Names{L"x-001", L"x1.tmp", L"x2.tmp"}));
}

TEST_F(FileSystem, DeletingGoesByPatternAndDepth) {
    SetFileAttributesW(MakeFile(L"read-only.tmp").c_str(), FILE_ATTRIBUTE_READONLY);
    MakeFile(L"keep.mp3");
    MakeFile(L"sub\\deeper\\b.tmp");
    const wchar_t* folder = folder_.Get().c_str();

    // The read-only file must go too, while the same pattern leaves sub\deeper\b.tmp alone without
    // recursion.
    EXPECT_EQ(DeleteFolderContents(folder, L"*.tmp", false), S_OK);
    EXPECT_EQ(folder_.Names(), (Names{L"keep.mp3", L"sub"}));
    EXPECT_EQ(DeleteFolderTree((folder_ / L"keep.mp3").c_str(), nullptr, true), E_BAD_FILE_NAME);
    // The folder is not empty, and without recursion it may not be removed.
    EXPECT_EQ(DeleteFolderTree((folder_ / L"sub").c_str(), nullptr, false), E_FAIL);
    EXPECT_FALSE(IsFolderEmpty(folder));
    EXPECT_EQ(DeleteFolderContents(folder, nullptr, true), S_OK);
    EXPECT_TRUE(IsFolderEmpty(folder));
}

TEST_F(FileSystem, DeletingGoesOnPastAFileThatIsInUse) {
    MakeFile(L"a");
    MakeFile(L"c");
    const UniqueFile held(CreateFileW(MakeFile(L"b").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // The held file makes the result a failure, but its neighbours on both sides are deleted all
    // the same.
    EXPECT_EQ(DeleteFolderContents(folder_.Get().c_str(), nullptr, true), E_FAIL);
    EXPECT_EQ(folder_.Names(), Names{L"b"});
}

TEST_F(FileSystem, DeletingLeavesWhatALinkLeadsTo) {
    const test::Path precious = MakeFile(L"outside\\precious.mp3");
    const test::Path doomed = MakeFile(L"inside\\a.tmp");
    const test::Path link = folder_ / L"inside\\link";
    test::RunTool({"ln", "-s", precious.parent_path(), link});
    // Confirms that the link is followed; otherwise the file would survive below for the wrong
    // reason.
    ASSERT_TRUE(FileExists((link / L"precious.mp3").c_str()));

    DeleteFolderTree(link.c_str(), nullptr, true);
    EXPECT_TRUE(FileExists(precious.c_str()));
    // Makes the link anew whether or not the call above removed it; -n keeps ln from placing the
    // new link inside the folder it leads to.
    test::RunTool({"ln", "-sfn", precious.parent_path(), link});
    DeleteFolderContents(doomed.parent_path().c_str(), nullptr, true);
    EXPECT_TRUE(FileExists(precious.c_str()));
    EXPECT_FALSE(FileExists(doomed.c_str()));
}

TEST_F(FileSystem, AnEmptyFolderNameIsNotTheRootOfTheDrive) {
    // The pattern matches nothing and recursion is off, so even a call that did read the name as
    // the root would delete nothing.
    EXPECT_EQ(DeleteFolderContents(L"", L"no such file.*", false), E_FAIL);
}

TEST_F(FileSystem, VolumesAreMeasuredInUnits) {
    // The file does not exist; its path is enough to find the volume.
    const test::Path path = folder_ / L"not yet there.mp3";
    EXPECT_GT(GetDiskFreeSpace64(path.c_str(), 1 << 20), 0u);
    EXPECT_GE(GetDiskTotalSpace64(path.c_str(), 1 << 20), GetDiskFreeSpace64(path.c_str(), 1 << 20));
    EXPECT_EQ(GetDiskFreeSpace64(L"rootless", 1), 0u);
    wchar_t text[64];
    FormatFreeSpace(L"", text);
    EXPECT_STREQ(text, L"-- Megabytes");
}

TEST(Sizes, ChangeTheirUnitBeforeFourDigits) {
    // The unit changes when the current one would reach 1000, though a unit is still 1024 of the
    // one below: 1,024,000 bytes are 1000 KB and show as 0.98 MB. Bytes run on to 1023, and GB,
    // the last unit, grows past three digits.
    const std::pair<uint64_t, const wchar_t*> cases[] = {
        {1023, L"1023 bytes"},         {1536, L"1.50 KB"},          {1'024'000, L"0.98 MB"},
        {1'023'999'999, L"976.56 MB"}, {1'024'000'000, L"0.95 GB"}, {uint64_t{1} << 42, L"4,096.00 GB"},
    };
    wchar_t text[32];
    for (const auto& [bytes, expected] : cases) {
        FormatSize(bytes, text);
        EXPECT_STREQ(text, expected);
    }
    FormatSizeCompact(1536, text);
    EXPECT_STREQ(text, L"1.50KB");
}

}  // namespace
