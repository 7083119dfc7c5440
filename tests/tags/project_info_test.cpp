/*
 * Takes project information from a host object, saves it as chunks in RIFF and Wave64 files, and
 * reads and removes it again. The fixture keeps the host's parts in an array whose order matches
 * kParts, so one loop can compare them after any transfer. Tests change that array before they
 * call Host, which builds a new object from it. The later tests skip the host and check the chunk
 * readers and writers against exact file contents.
 */
#include "tags/metadata/project_chunks.h"
#include "tags/metadata/project_exchange.h"
#include "tests/tags/chunk_fixtures.h"

namespace {

using namespace test;

// In the order of the host's parts.
constexpr ProjectInfoFlags kParts[] = {kProjectPath,         kProjectCommandLine,    kProjectRendererGuid,
                                       kProjectTemplateName, kProjectAuxData1,       kProjectAuxData2,
                                       kProjectAuxData3,     kProjectCreatorAppInfo, kProjectAppWindowClassName};

class ProjectInfos : public ChunkTest {
protected:
    // The query gives the caller a reference of its own, which outlives the temporary pointer to
    // the document.
    ComPtr<IUnknown> Host() const { return QueryFor<IUnknown>(static_cast<IProjectInfo*>(Document(metadata).Get())); }

    void ExpectTheHostsParts(const ProjectInfo& info) const {
        for (size_t i = 0; i < std::size(kParts); ++i)
            EXPECT_EQ(Copied(info.Part(kParts[i])), metadata.project[i]) << i;
    }

    // The path takes over 80,000 bytes, more than a 16-bit size could count. The last part is a
    // single narrow character without a terminator, yet AppWindowClassName gives it back as wide
    // text.
    host::Metadata metadata = {.project = {WideText(std::wstring(40000, L'p')), WideText(L"-x"), NoiseBytes(16),
                                           WideText(L"Template"), Bytes{1}, Bytes{2, 2}, Bytes{3, 3, 3},
                                           WideText(L"Editor"), ToBytes("W")}};
    ProjectInfo info;
    bool found = false;
};

TEST_F(ProjectInfos, AHostsPartsAreTakenWholeAndNeedAPathAndACommandLine) {
    ASSERT_EQ(ReadHostProjectInfo(Host().Get(), &info, &found), S_OK);
    EXPECT_TRUE(found);
    ExpectTheHostsParts(info);
    EXPECT_STREQ(info.AppWindowClassName(), L"W");
    // Emptying a single part is enough to make the whole set invalid.
    info.SetPart(kProjectTemplateName, {});
    EXPECT_EQ(info.Validate(), E_PROJECT_INFO_INVALID);

    info.Clear();
    metadata.project[host::kCommandLine].clear();
    // This leaves 15 of the GUID's 16 bytes.
    metadata.project[host::kRendererGuid].pop_back();
    EXPECT_EQ(ReadHostProjectInfo(Host().Get(), &info, &found), E_PROJECT_INFO_INVALID);
    // The first read left this true, so the failing one must have reset it.
    EXPECT_FALSE(found);
    info.Free();
    EXPECT_EQ(info.Flags(), 0u);
}

TEST_F(ProjectInfos, SavingTwiceLeavesOneCopyThatComesBack) {
    for (const bool wave64 : {false, true}) {
        const Bytes empty = wave64 ? Wave64({}) : Riff({});
        // The handle stays open while the saves go by path, so they have to work beside it, and
        // the reads below must see what they wrote.
        const HANDLE file = Open(empty);
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(wave64 ? SaveProjectInfoWave64(path.c_str(), Host().Get())
                             : SaveProjectInfoRiff(path.c_str(), Host().Get(), false),
                      S_OK);
        ASSERT_EQ((wave64 ? ReadProjectInfoWave64 : ReadProjectInfoRiff)(file, info, found), S_OK);
        ExpectTheHostsParts(info);
        // Bits 0 to 6 and bit 8 are set.
        EXPECT_EQ(info.Flags(), 0x17Fu);
        EXPECT_EQ(info.Validate(), S_FALSE);

        const size_t size = Contents().size();
        int64_t removed = 0;
        EXPECT_EQ((wave64 ? RemoveProjectChunksWave64 : RemoveProjectChunksRiff)(file, removed), S_OK);
        // Removal has to account for all that both saves added; a forgotten copy would also show
        // in the contents.
        EXPECT_EQ(removed, size - empty.size());
        EXPECT_EQ(Contents(), empty);
    }
}

TEST_F(ProjectInfos, ANewSidecarIsNamedAndLoneAuxData2IsLeftOut) {
    // The sixth part is the second auxiliary one. The first is empty, so no chunk is expected for
    // it.
    metadata.project = {WideText(L"p"), WideText(L"c"), {}, {}, {}, Bytes{2}};
    ASSERT_EQ(SaveProjectInfoRiff(path.c_str(), Host().Get(), true), S_OK);
    EXPECT_EQ(ReadBytes(folder / "media.mwl"),
              Riff(Chunk("MWPI", AnsiText("media")) + Chunk("splp", WideText(L"p")) + Chunk("spcl", WideText(L"c")) +
                       Chunk("splv", Words({0x01000100})),
                   "MWPL"));
}

TEST_F(ProjectInfos, DamagedChunksLeaveNoParts) {
    // A command line that is just a terminator still counts as present.
    const Bytes parts = Chunk("splp", WideText(L"p")) + Chunk("spcl", WideText(L""));
    const Bytes version = Chunk("splv", Words({0x01000000}));
    const std::pair<Bytes, HRESULT> cases[] = {
        {version + parts, S_OK},
        {parts, E_FILE_CORRUPT},
        {version + Chunk("splp", WideText(L"p")), E_FILE_CORRUPT},
        {Chunk("splv", Words({0x02000000})) + parts, E_UNSUPPORTED_VERSION},
        {version + parts + ToBytes("srtn") + Words({0x7FFFFFF0}), E_FILE_READ},
    };
    for (const auto& [chunks, expected] : cases) {
        EXPECT_EQ(ReadProjectInfoRiff(Open(Riff(chunks)), info, found), expected);
        EXPECT_EQ(found, expected == S_OK);
        // 3 is the path and the command line. The first case succeeds, so the second also shows
        // that a failure drops the parts of an earlier read.
        EXPECT_EQ(info.Flags(), found ? 3u : 0u);
    }
}

TEST_F(ProjectInfos, AChunkIsOverwrittenWhereItFitsAndElseLeftAsJunk) {
    const HANDLE file = Open(Riff(Chunk("splp", {9, 9, 9, 9})));
    int64_t added = -1;
    // Two bytes fit into the four there, so the file doesn't grow. The unused two become zero, as
    // the junk chunk below shows.
    EXPECT_EQ(WriteProjectChunkRiff(file, FourCC("splp"), Bytes{1, 2}, added), S_OK);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(WriteProjectChunkRiff(file, FourCC("splp"), Bytes(5, 7), added), S_OK);
    // 8 bytes of header, 5 of data and 1 of padding.
    EXPECT_EQ(added, 14);
    EXPECT_EQ(Contents(), Riff(Chunk("JUNK", {1, 2, 0, 0}) + Chunk("splp", Bytes(5, 7))));
}

TEST_F(ProjectInfos, AChunkForAFileBeingWrittenReportsItsRealSize) {
    const HANDLE file = Open({});
    const GUID guid = GuidOfKind(kKindCart);
    int64_t added = 0;
    EXPECT_EQ(WriteProjectChunkAny(file, FourCC("splp"), guid, Bytes(5, 7), false, added), S_OK);
    EXPECT_EQ(added, 14);
    EXPECT_EQ(WriteProjectChunkAny(file, FourCC("splp"), guid, Bytes(5, 7), true, added), S_OK);
    // A Wave64 header takes 24 bytes; with 5 of data that is 29, rounded up to a multiple of 8.
    EXPECT_EQ(added, 32);
    EXPECT_EQ(WriteProjectChunkAny(file, FourCC("splp"), guid, {}, false, added), S_OK);
    EXPECT_EQ(added, 0);
    // There is no container around the chunks, and the Wave64 chunk follows directly at byte 14.
    EXPECT_EQ(Contents(), Chunk("splp", Bytes(5, 7)) + Wave64Chunk(guid, Bytes(5, 7)));
}

}  // namespace
