/*
 * Checks where the markers of a media file go when they are kept in a sidecar beside it, and when
 * an existing sidecar may be replaced. A sidecar can have two names, song.mp3.mwl or song.mwl, and
 * the file name in its MWPI chunk tells whose it is. Save writes a sidecar afresh, while Update
 * changes the markers in the one it finds. The tests compare whole files and list the folder, so
 * leftovers show up as well.
 */
#include "tags/metadata/sidecar.h"

#include "tests/tags/chunk_fixtures.h"

namespace {

using namespace test;

using Names = std::vector<std::wstring>;

constexpr uint32_t kRate = 1000;

Bytes NameChunk(const std::string& name) { return Chunk("MWPI", AnsiText(name)); }
Bytes Sidecar(const Bytes& chunks) { return Riff(chunks, "MWPL"); }

// Of the one marker that the tests save.
Bytes MarkerChunks() {
    // The host gives the marker at 20,000,000 units of 100 ns, which is 2 seconds, or sample 2000
    // at a rate of 1000. The label finds its marker by the id 1.
    return Chunk("cue ", Words({1, 1, 2000, FourCC("data"), 0, 0, 2000})) +
           List("adtl", Chunk("labl", Words({1}) + AnsiText("A")));
}

class Sidecars : public testing::Test {
protected:
    HRESULT Save(IMediaMetadata* host) { return SaveSidecarMetadata(media.c_str(), true, kRate, host, kKindMarkers); }
    // True sends the markers to a sidecar, false into the media file itself.
    HRESULT Update(IMediaMetadata* host) { return UpdateMarkers(media.c_str(), true, kRate, host); }

    // The media file is not created here, so saving has to work without it, and Names lists it
    // just where a test writes it.
    TempFolder folder;
    Path media = folder / "song.mp3";
    // These two are fixed at the start and don't follow a test that changes media.
    const Path appended = folder / "song.mp3.mwl";
    const Path replaced = folder / "song.mwl";
    const ComPtr<host::DocumentMetadata> marked = Document({.markers = {{20'000'000, L"A"}}});
    const ComPtr<host::DocumentMetadata> unmarked = Document({});
};

TEST(SidecarNames, ReplaceOnlyTheFilesOwnExtensionAndMustFit) {
    wchar_t name[MAX_PATH];
    const auto make = [&](const std::wstring& path, bool append) {
        return MakeSidecarName(path.c_str(), name, MAX_PATH, append) == S_OK ? std::wstring(name) : L"refused";
    };
    EXPECT_EQ(make(L"C:\\a\\song.mp3", true), L"C:\\a\\song.mp3.mwl");
    EXPECT_EQ(make(L"C:\\a\\song.mp3", false), L"C:\\a\\song.mwl");
    // The dot belongs to the folder, so there is no extension to replace.
    EXPECT_EQ(make(L"C:\\a.b\\song", false), L"C:\\a.b\\song.mwl");
    EXPECT_EQ(make(L"../song", false), L"../song.mwl");
    // 255 characters and the 4 of the extension make 259, which with the terminator fills
    // MAX_PATH, 260. One more character is refused rather than cut off.
    EXPECT_EQ(make(std::wstring(255, L'x'), true).size(), 259u);
    EXPECT_EQ(make(std::wstring(256, L'x'), false), L"refused");
}

TEST_F(Sidecars, APathWithSlashesNamesTheSameOwner) {
    // From here media has forward slashes, and the copy keeps the native form to ask with.
    const Path withBackslashes = std::exchange(media, media.generic_wstring());
    ASSERT_EQ(Save(marked.Get()), S_OK);
    EXPECT_TRUE(IsSidecarOf(withBackslashes.c_str(), appended.c_str()));
}

TEST_F(Sidecars, ASaveReplacesOurOwnAndWithoutMarkersLeavesNone) {
    // Our own sidecar under the shorter name has to go when the save writes the longer one, or two
    // would claim the same file.
    WriteBytes(replaced, Sidecar(NameChunk("song.mp3")));
    ASSERT_EQ(Save(marked.Get()), S_OK);
    EXPECT_EQ(folder.Names(), Names{L"song.mp3.mwl"});
    EXPECT_EQ(ReadBytes(appended), Sidecar(MarkerChunks() + NameChunk("song.mp3")));
    ASSERT_EQ(Save(unmarked.Get()), S_OK);
    EXPECT_EQ(Save(nullptr), S_OK);
    EXPECT_EQ(folder.Names(), Names{});
}

TEST_F(Sidecars, AnotherFilesIsLeftAlone) {
    // In turn: another extension, another case, a name that runs on without a terminator, an empty
    // name, and a file too short to be a RIFF. None of them counts as ours.
    for (const Bytes& foreign : {Sidecar(NameChunk("song.wav")), Sidecar(NameChunk("SONG.MP3")),
                                 Sidecar(Chunk("MWPI", Bytes(1000, 's'))), Sidecar(Chunk("MWPI", {})), Bytes(3)}) {
        WriteBytes(replaced, foreign);
        // Without markers a save deletes our own sidecar, so this also clears what the last round
        // wrote.
        EXPECT_EQ(Save(unmarked.Get()), S_OK);
        EXPECT_EQ(Update(marked.Get()), S_OK);
        EXPECT_EQ(ReadBytes(replaced), foreign);
        EXPECT_EQ(HasCueChunk(appended.c_str()), S_OK);
    }
}

TEST_F(Sidecars, OursGivesWayToANeighboursOfTheSameName) {
    const Bytes theirs = Sidecar(NameChunk("song.mp3.wav"));
    // The neighbour has to exist. Its shorter sidecar name is song.mp3.mwl, the same as our longer
    // one, so ours moves to song.mwl.
    WriteBytes(folder / "song.mp3.wav", {});
    WriteBytes(appended, theirs);
    for (const bool update : {true, false}) {
        ASSERT_EQ(update ? Update(marked.Get()) : Save(marked.Get()), S_OK);
        EXPECT_EQ(ReadBytes(replaced), Sidecar(MarkerChunks() + NameChunk("song.mp3")));
    }

    // Now both names are taken and the save has to fail without touching either. Under this name
    // the sidecar blocks even though song.wav is not in the folder.
    WriteBytes(replaced, Sidecar(NameChunk("song.wav")));
    EXPECT_EQ(Save(marked.Get()), E_FILE_EXISTS);
    EXPECT_EQ(ReadBytes(replaced), Sidecar(NameChunk("song.wav")));
    EXPECT_EQ(ReadBytes(appended), theirs);
}

TEST_F(Sidecars, OneThatNoFileWouldFindIsOverwritten) {
    for (const char* name : {"song", "song.mp3", "other.mp3"}) WriteBytes(folder / name, {});
    // Left by a copy, by a change of case, and by a file that is gone.
    const std::pair<const char*, const char*> cases[] = {
        {"song.mp3", "other.mp3"}, {"song.mp3", "SONG.MP3"}, {"song", "SONG"}, {"song.mp3", "song.mp3.wav"}};
    for (const auto& [name, stored] : cases) {
        media = folder / name;
        // For a media file without an extension both kinds of name are the same.
        const Path sidecar = media.native() + L".mwl";
        WriteBytes(sidecar, Sidecar(NameChunk(stored)));
        ASSERT_EQ(Save(marked.Get()), S_OK);
        EXPECT_EQ(ReadBytes(sidecar), Sidecar(MarkerChunks() + NameChunk(name))) << stored;
    }
}

TEST_F(Sidecars, AWriteThatFailsLeavesTheOldMarkers) {
    const auto broken = Document({.markers = {{1, L"B"}, {2, L"C"}}});
    // The stream now ends inside the second marker, so the failure comes after a good first one.
    broken->markerStream.pop_back();
    const Bytes old = Sidecar(MarkerChunks() + NameChunk("song.mp3"));
    for (const Path& sidecar : {appended, replaced}) {
        WriteBytes(sidecar, old);
        EXPECT_EQ(Save(broken.Get()), E_FILE_READ);
        EXPECT_EQ(Update(broken.Get()), E_FILE_READ);
        // This also shows that no half-written file stays behind.
        EXPECT_EQ(folder.Names(), Names{sidecar.filename()});
        EXPECT_EQ(ReadBytes(sidecar), old);
        remove(sidecar);
    }

    WriteBytes(appended, old);
    // The open handle blocks the replacement until the end of the test.
    const UniqueFile held = OpenForReading(appended.c_str());
    EXPECT_EQ(Save(marked.Get()), E_SHARING_VIOLATION);
    EXPECT_EQ(Update(marked.Get()), E_SHARING_VIOLATION);
}

TEST_F(Sidecars, AnUpdateChangesOnlyTheMarkersOfTheOneItFinds) {
    const Bytes rest = List("INFO", Chunk("INAM", AnsiText("Kept"))) + NameChunk("song.mp3");
    // Old marker chunks stand on both sides of the rest. Both go, and the new ones are added at
    // the end, after the name.
    WriteBytes(replaced, Sidecar(Chunk("cue ", Words({0})) + rest + Chunk("mw01", Words({0}))));
    ASSERT_EQ(Update(marked.Get()), S_OK);
    EXPECT_EQ(ReadBytes(replaced), Sidecar(rest + MarkerChunks()));

    // A host without a marker stream says nothing about markers; an empty stream clears them.
    const auto silent = Document({});
    silent->markerStream.clear();
    ASSERT_EQ(Update(silent.Get()), S_OK);
    EXPECT_EQ(HasCueChunk(replaced.c_str()), S_OK);
    // The file stays this time, because it still has its INFO list.
    ASSERT_EQ(Update(unmarked.Get()), S_OK);
    EXPECT_EQ(ReadBytes(replaced), Sidecar(rest));
    EXPECT_EQ(folder.Names(), Names{L"song.mwl"});
}

TEST_F(Sidecars, AnUpdateWithoutMarkersLeavesNoSidecar) {
    ASSERT_EQ(Update(unmarked.Get()), S_OK);
    EXPECT_EQ(folder.Names(), Names{});
    for (const Path& sidecar : {appended, replaced}) {
        // Once the markers are gone just the name is left, which is no reason to keep the file.
        WriteBytes(sidecar, Sidecar(MarkerChunks() + NameChunk("song.mp3")));
        ASSERT_EQ(Update(unmarked.Get()), S_OK);
        EXPECT_EQ(folder.Names(), Names{}) << sidecar;
    }
}

TEST_F(Sidecars, ANameOutsideTheAnsiCodePageFindsItsOwn) {
    // The stored name is ANSI text, which may not hold these letters, so the search has to allow
    // for what the conversion does to them.
    media = folder / L"\u65E5\u672C\u0416.mp3";
    ASSERT_EQ(Save(marked.Get()), S_OK);
    wchar_t name[MAX_PATH];
    ASSERT_TRUE(FindSidecar(media.c_str(), name, MAX_PATH));
    ASSERT_EQ(ReplaceNameChunk(name, L"C:\\other.mp3"), S_OK);
    EXPECT_FALSE(IsSidecarOf(media.c_str(), name));
    // The folder plays no part: a full path was stored and a bare name matches.
    EXPECT_TRUE(IsSidecarOf(L"other.mp3", name));
}

TEST_F(Sidecars, MarkersMoveIntoTheMediaFileOnlyWhenItTakesThem) {
    ASSERT_EQ(Save(marked.Get()), S_OK);
    // There is no media file yet, so the write fails and the sidecar has to keep its markers.
    EXPECT_TRUE(FAILED(UpdateMarkers(media.c_str(), false, kRate, marked.Get())));
    EXPECT_EQ(HasCueChunk(appended.c_str()), S_OK);

    const Bytes sound = Chunk("data", Bytes(3));
    WriteBytes(media, Riff(Chunk("cue ", Words({0})) + sound));
    ASSERT_EQ(UpdateMarkers(media.c_str(), false, kRate, marked.Get()), S_OK);
    EXPECT_EQ(ReadBytes(media), Riff(sound + MarkerChunks()));
    // Once the media file has the markers, the sidecar must not offer a second set.
    EXPECT_EQ(HasCueChunk(appended.c_str()), E_ITEM_NOT_FOUND);

    WriteBytes(media, Wave64({}));
    ASSERT_EQ(ReplaceSidecarMetadataWave64(media.c_str(), false, kRate, marked.Get(), kKindMarkers, 0), S_OK);
    EXPECT_TRUE(Contains(ReadBytes(media), Raw(GuidOfKind(kKindMarkers))));
    // Merging a host without markers takes them out of the file again, down to the empty Wave64
    // file.
    ASSERT_EQ(MergeSidecarMetadataWave64(media.c_str(), kRate, unmarked.Get(), kKindMarkers, 0), S_OK);
    EXPECT_EQ(ReadBytes(media), Wave64({}));
    EXPECT_EQ(folder.Names(), Names{L"song.mp3"});
}

}  // namespace
