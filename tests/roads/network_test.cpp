#include "foundation/bytes.h"
#include "foundation/time_units.h"
#include "host/opened_file.h"
#include "sdk/fourcc.h"
#include "tests/roads/listener.h"
#include "tests/support/case_trace.h"
#include "tests/support/reading.h"
#include "tests/support/saving.h"
#include "tests/support/tools.h"

#include <thread>

namespace {

using test::Bytes;
using test::Connection;
using test::LoopbackServer;
using test::MakeMp3;
using test::Pcm;
using test::ToBytes;

const std::string kIcyLines =
    "ICY 200 OK\r\nicy-notice1:x\r\nicy-name: Radio \xC4\r\nIcy-Genre:Jazz\r\nicy-url:http://example.com/\r\n";

// A sweep over noise, encoded by LAME with these options.
Bytes LameMp3(const std::vector<test::Word>& options, int sampleRate, int channels, double seconds) {
    const test::TempFolder folder;
    test::RunFfmpeg({"-f", "lavfi", "-i",
                     "aevalsrc=0.3*sin(1500*t+900*t*t)+0.1*random(0):s=" + std::to_string(sampleRate) +
                         ":d=" + std::to_string(seconds),
                     "-ac", std::to_string(channels), folder / "source.wav"});
    std::vector<test::Word> command = {"lame", "--quiet"};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {folder / "source.wav", folder / "made.mp3"});
    test::RunTool(command);
    return test::ReadBytes(folder / "made.mp3");
}

// What mpg123 makes of a file, with every frame it holds.
Pcm JudgedByMpg123(const Bytes& mp3) {
    const test::TempFolder folder;
    test::WriteBytes(folder / "file.mp3", mp3);
    return test::DecodeWithMpg123(folder / "file.mp3");
}

Pcm ReadAsFile(const Bytes& mp3) {
    const test::TempFolder folder;
    test::WriteBytes(folder / "file.mp3", mp3);
    return host::OpenedFile(host::PluginLibrary(), folder / "file.mp3").Read(0, 1'000'000);
}

Pcm Play(const LoopbackServer& server) {
    Listener listener;
    EXPECT_EQ(listener.Open(server.Url()), S_OK);
    if (!listener.source) return {};
    const Pcm samples = listener.PlayToEnd();
    EXPECT_EQ(listener.Milestones(), (Statuses{6, 1, 7, 3, 4}));
    // The stream is used up, and a host that waited for another end would wait for ever.
    EXPECT_EQ(listener.Start(), E_FAIL);
    return samples;
}

// The vectors are too long to print.
testing::AssertionResult AreEqual(const Pcm& heard, const Pcm& expected) {
    if (heard == expected && !heard.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << heard.size() << " samples against " << expected.size() << ", equal up to "
                                       << std::ranges::mismatch(heard, expected).in1 - heard.begin();
}

Bytes IcyHeadOfSize(size_t size) {
    std::string head = kIcyLines;
    while (size - head.size() > 2000) head += "icy-filler:" + std::string(1000, 'x') + "\r\n";
    head += "icy-filler:";
    head.resize(size - 4, 'x');
    return ToBytes(head + "\r\n\r\n");
}

std::pair<HRESULT, std::wstring> InfoText(const Listener& listener, const char (&id)[5]) {
    wchar_t text[40] = L"stale";
    int32_t length = std::size(text);
    const HRESULT status = listener.source->GetInfoText(FourCC(id), text, &length);
    return {status, text};
}

std::pair<HRESULT, std::wstring> Found(const wchar_t* text) { return {S_OK, text}; }

int64_t DurationOf(const Listener& listener) {
    int64_t duration = -1;
    listener.stream->GetDuration(&duration);
    return duration;
}

TEST(Network, AStreamSoundsAsItsFileDoesWhereverItsHeadEnds) {
    const Bytes mp3 = MakeMp3({.kilobits = 320, .seconds = 0.6});
    const Pcm expected = ReadAsFile(mp3);
    const std::pair<const char*, Bytes> heads[] = {
        {"none", {}},
        {"a tag of several blocks", MakeTag(20000)},
        {"a tag that all but fills a block", MakeTag(8190)},
        {"a tag that fills a block", MakeTag(8192)},
        // A tagger's zero padding after the first tag, and then a tag longer than the probe looks at.
        {"a tag, zero padding and a tag of several probes", MakeTag(3000) + test::Bytes(2000) + MakeTag(100000)},
        {"zero padding and a tag of several probes", test::Bytes(2000) + MakeTag(100000)},
        {"ICY lines", ToBytes(kIcyLines + "content-type:audio/mpeg\r\nicy-br:320\r\n\r\n")},
        {"ICY lines that all but fill a block", IcyHeadOfSize(8189)},
        {"an ICY line across two blocks", IcyHeadOfSize(8300)},
        {"the tail of a frame, with what looks like a header", ToBytes("tail\xFF\xF3\x40\xC0 of a frame")},
    };
    for (const auto& [name, head] : heads) EXPECT_TRUE(AreEqual(Play(LoopbackServer(head + mp3)), expected)) << name;
}

TEST(Network, AStreamMayComeAFewBytesAtATime) {
    const Bytes mp3 = MakeMp3({.sampleRate = 22050, .channels = 1, .kilobits = 32, .seconds = 0.5});
    for (const Bytes& body : {MakeTag(100) + mp3, ToBytes(kIcyLines + "\r\n") + mp3}) {
        const LoopbackServer server([&](const Connection& client) {
            client.SendHead();
            for (size_t i = 0; i < body.size(); i += 7, Sleep(1))
                client.Send(std::span(body).subspan(i, std::min<size_t>(7, body.size() - i)));
        });
        EXPECT_TRUE(AreEqual(Play(server), ReadAsFile(mp3)));
    }
}

// The output is sized for the first frames' bit rate, so one block now holds many outputs' worth.
TEST(Network, NoFrameStaysBehindInTheDecoder) {
    const Bytes mp3 = MakeMp3({.kilobits = 320, .seconds = 0.2}) + MakeMp3({.kilobits = 32, .seconds = 1});
    EXPECT_TRUE(AreEqual(Play(LoopbackServer(mp3)), ReadAsFile(mp3)));
}

TEST(Network, ADroppedConnectionEndsDecodingAfterWhatArrived) {
    const Bytes mp3 = MakeMp3({.sampleRate = 48000, .seconds = 2});
    const LoopbackServer server([&](const Connection& client) {
        client.SendHead("200 OK", "Content-Length: " + std::to_string(mp3.size()) + "\r\n");
        client.Send(std::span(mp3).first(50 * 384 + 100));
    });
    Pcm expected = ReadAsFile(mp3);
    expected.resize(50 * 1152 * 2);
    EXPECT_TRUE(AreEqual(Play(server), expected));
}

// Sends `body` after the head at a steady `bytesPerSecond`, a tenth of a second's worth at a time.
LoopbackServer::Script Paced(const Bytes& body, size_t bytesPerSecond) {
    return [&body, bytesPerSecond](const Connection& client) {
        client.SendHead();
        const size_t piece = std::max<size_t>(bytesPerSecond / 10, 1);
        for (size_t sent = 0;
             sent < body.size() && client.Send(std::span(body).subspan(sent, std::min(piece, body.size() - sent)));
             sent += piece)
            Sleep(100);
    };
}

// Within 1 in 16 bits, as decoders may round apart.
testing::AssertionResult SoundAlike(const Pcm& heard, const Pcm& expected) {
    if (heard.size() != expected.size() || expected.empty())
        return testing::AssertionFailure() << heard.size() << " samples against " << expected.size();
    const int difference = test::MaxDifference(heard, expected);
    if (difference > 1) return testing::AssertionFailure() << "samples differ by up to " << difference;
    return testing::AssertionSuccess();
}

// A server slower than its stream makes the host wait, but never loses it a sample: each read is handed on
// as it comes, and the stream that opened downloads to its end, without telling the host of every wait. The
// open gives up only where the server is silent for 5 s or takes 30 s in all, so a big picture in the tag
// over a slow link still opens.
TEST(Network, AStreamFromASlowServerPlaysAllThatItSent) {
    const Bytes mp3 = MakeMp3({.kilobits = 128, .seconds = 0.6});
    const struct {
        const char* name;
        Bytes body;
        size_t bytesPerSecond;
    } cases[] = {
        {"a station at 8 kbit/s, at its own pace",
         MakeMp3({.sampleRate = 16000, .channels = 1, .kilobits = 8, .seconds = 12}), 1000},
        {"128 kbit/s over a link of 9.6 kbit/s", mp3, 1200},
        {"a picture of 1 MB in the tag, over 100 KB/s", MakeTag(1 << 20) + mp3, 100'000},
    };
    for (const auto& c : cases) {
        const test::CaseTrace traced(c.name);
        const LoopbackServer server(Paced(c.body, c.bytesPerSecond));
        Listener listener;
        const DWORD start = GetTickCount();
        ASSERT_EQ(listener.Open(server.Url()), S_OK);
        // A station is heard once the first frames came, not after a block of them.
        const DWORD opened = GetTickCount() - start;
        if (c.body.size() < (1 << 20)) {
            EXPECT_LT(opened, 5000u);
        }
        EXPECT_TRUE(SoundAlike(listener.PlayToEnd(), JudgedByMpg123(c.body)));
        // The ring runs dry on nearly every read, but each wait is too short for a host to show.
        EXPECT_LE(std::ranges::count(listener.AllStatuses(), NET_STATUS_REBUFFERING), 2);
    }
}

// The receive time-out ends the stream, and what came before it is played, however little of a block it was.
TEST(Network, AServerThatFallsSilentHasAllThatItSentPlayed) {
    const Bytes mp3 = MakeMp3({.kilobits = 32, .seconds = 10});
    const std::vector<test::WalkedFrame> frames = test::WalkFrames(mp3);
    const Bytes half(mp3.begin(), mp3.begin() + frames[frames.size() / 2].offset);
    std::atomic<bool> release = false;
    const LoopbackServer server([&](const Connection& client) {
        client.SendHead();
        client.Send(half);
        for (int waited = 0; !release && waited < 30000; waited += 10) Sleep(10);
    });
    Listener listener;
    ASSERT_EQ(listener.Open(server.Url()), S_OK);
    EXPECT_TRUE(SoundAlike(listener.PlayToEnd(), JudgedByMpg123(half)));
    release = true;
}

// LAME begins every file with a header frame, which holds no audio.
TEST(Network, ALameStreamGivesTheSamplesOfItsFile) {
    const std::pair<const char*, std::vector<test::Word>> encodings[] = {
        {"-b128", {"-b128"}},
        {"-m m -b64", {"-m", "m", "-b64"}},
        {"-V2", {"-V2"}},
        {"-V4 --resample 24", {"-V4", "--resample", "24"}},
        {"-m m -V5", {"-m", "m", "-V5"}},
    };
    for (const auto& [name, options] : encodings) {
        const test::CaseTrace traced(name);
        const Bytes mp3 = LameMp3(options, 44100, 2, 2);
        const LoopbackServer server(mp3);
        Listener listener;
        ASSERT_EQ(listener.Open(server.Url()), S_OK);
        const Pcm judged = JudgedByMpg123(mp3);
        // LAME's header frame counts the audio frames alone.
        EXPECT_EQ(DurationOf(listener),
                  SamplesToTime(judged.size() / listener.format.nChannels, listener.format.nSamplesPerSec));
        EXPECT_TRUE(SoundAlike(listener.PlayToEnd(), judged));
    }
}

// Files as users have them after other tools, served with and without their length. A stream plays
// what mpg123 plays of the same bytes, and states that length, or none where the stated bytes show that its
// header frame describes other frames than these: a stream can't be counted before it plays.
TEST(Network, AStreamOfACutJoinedOrRepairedFileStatesNoLengthThatItDoesNotDeliver) {
    const Bytes vbr = test::MakeLameMp3({"-V2"}, 44100, 2, 6);
    const Bytes cbr = test::MakeLameMp3({"-b128"}, 44100, 2, 6);
    const auto cut = [](const Bytes& bytes) { return Bytes(bytes.begin(), bytes.end() - 300); };
    const Bytes vbrfixed = test::RebuiltByVbrfix(test::MakeLameMp3({"-t", "-V2"}, 44100, 2, 6));
    Bytes countless = vbr;
    StoreBe<uint32_t>(&countless[36 + 8], 2'000'000'000);
    struct Case {
        std::string name;
        Bytes bytes;
        // Without a length nothing shows a cut or a join, and the stream states the length of the file that
        // its header frame describes: these bytes, unless given.
        Bytes described = {};
        bool contradicted = false;  // By its length, when that is stated: then it states none.
        Bytes played = {};          // Where the stream ends before its bytes do.
        int64_t framesMiscounted = 0;
        bool unverifiable = false;  // Not even by its length: then it states none either way.
    };
    std::vector<Case> cases = {
        {"lame -V2", vbr},
        {"lame -V2 behind a tag", MakeTag(3000) + vbr},
        {"lame -V2 behind two tags", MakeTag(3000) + MakeTag(5000) + vbr},
        // More frames than its bytes could hold, whatever the stream's length.
        {"a frame count of two thousand million", countless, {}, false, {}, 0, true},
        {"ffmpeg's Xing frame", MakeMp3({.kilobits = 0, .seconds = 6, .xing = true})},
        {"lame -V2, cut", cut(vbr), vbr, true},
        {"lame -b128, cut", cut(cbr), cbr, true},
        {"lame -V2, joined", vbr + vbr, vbr, true},
        {"lame -V2, 48000 Hz joined on", vbr + test::MakeLameMp3({"-V2"}, 48000, 2, 2), vbr, true, vbr},
        {"mp3val of a cut", test::RebuiltByMp3val(cut(vbr))},
        {"mp3val of a cut at a constant bit rate", test::RebuiltByMp3val(cut(cbr))},
        {"mp3val of two joined", test::RebuiltByMp3val(vbr + vbr)},
        // It counts 627 bytes more than it holds, and a frame less than it plays.
        {"vbrfix", vbrfixed, {}, true, {}, -1},
        // Its header frame counts the frames and bytes of both, and states the length of both, but the stream
        // ends where the rate changes. A copy of one file is told from a join by nothing that comes before.
        {"ffmpeg's join of 44100 and 48000 Hz",
         test::JoinedByFfmpeg({vbr, test::MakeLameMp3({"-V2"}, 48000, 2, 2)}),
         {},
         false,
         vbr,
         0,
         true},
        {"ffmpeg's copy of lame -V2", test::RemuxedByFfmpeg(vbr), {}, false, {}, 0, true},
    };
    if (test::HasXingMuxer()) {
        const Bytes muxed = test::MakeXingMuxedMp3(44100, 2, 6);
        cases.push_back({"xingmux", muxed});
        cases.push_back({"xingmux, cut", cut(muxed), muxed, true});
    }
    for (const auto& c : cases) {
        const Pcm judged = JudgedByMpg123(c.played.empty() ? c.bytes : c.played);
        const Pcm described = c.described.empty() ? judged : JudgedByMpg123(c.described);
        const int64_t describedLength = SamplesToTime(described.size() / 2 + c.framesMiscounted * 1152, 44100);
        for (const bool statesLength : {false, true}) {
            const std::string what = c.name + (statesLength ? ", with its length" : ", without a length");
            const LoopbackServer server(c.bytes, statesLength);
            Listener listener;
            ASSERT_EQ(listener.Open(server.Url()), S_OK) << what;
            EXPECT_EQ(DurationOf(listener), (statesLength && c.contradicted) || c.unverifiable ? 0 : describedLength)
                << what;
            EXPECT_TRUE(SoundAlike(listener.PlayToEnd(), judged)) << what;
        }
    }
}

using NetworkOfOurSaves = test::SaveTest;

// A file reader passes over the encoder's delay that our VBRI frame declares, and keeps what decodes
// after our Xing frame, which declares none: a stream of either must begin and end where its file does.
TEST_F(NetworkOfOurSaves, AStreamGivesTheSamplesAndTheLengthOfItsFile) {
    const struct {
        const char* name;
        int rate, channels;
        int32_t flags;  // Those of the preset, unless set.
        const char* mark;
    } cases[] = {
        {"VBRI", 44100, 2, -1, "VBRI"},
        {"VBRI, half a frame's samples", 22050, 1, -1, "VBRI"},
        {"Xing", 44100, 2, 0x10, "Xing"},
    };
    for (const auto& c : cases) {
        const test::CaseTrace traced(c.name);
        test::BlobChanges changes = {{test::kSampleRate, 0}};
        if (c.flags >= 0) changes.emplace_back(test::kFlags, c.flags);
        Configure(9, changes);
        saver.Save(path, test::ToneSource(c.rate, c.channels, 30000).Get());
        const Bytes mp3 = test::ReadBytes(path);
        const size_t start = test::WalkFrames(mp3)[0].offset;
        ASSERT_EQ(std::string(&mp3[start + 36], &mp3[start + 40]), c.mark);

        const host::OpenedFile file(library, path);
        const LoopbackServer server(mp3);
        Listener listener;
        ASSERT_EQ(listener.Open(server.Url()), S_OK);
        EXPECT_EQ(DurationOf(listener), SamplesToTime(file.Length(), c.rate));
        EXPECT_TRUE(SoundAlike(listener.PlayToEnd(), file.Read(0, file.Length() + 5000)));
    }
}

// A VBRI frame's byte count is checked as a Xing frame's is, and the delay is still passed over.
TEST_F(NetworkOfOurSaves, AStreamOfOurVbriFileCutShortStatesNoLength) {
    Configure(9, {{test::kSampleRate, 0}});
    saver.Save(path, test::ToneSource(44100, 2, 30000).Get());
    Bytes mp3 = test::ReadBytes(path);
    const size_t start = test::WalkFrames(mp3)[0].offset;
    ASSERT_EQ(std::string(&mp3[start + 36], &mp3[start + 40]), "VBRI");
    mp3.resize(mp3.size() - 300);
    test::WriteBytes(path, mp3);

    const host::OpenedFile file(library, path);
    const LoopbackServer server(mp3, true);
    Listener listener;
    ASSERT_EQ(listener.Open(server.Url()), S_OK);
    EXPECT_EQ(DurationOf(listener), 0);
    EXPECT_TRUE(SoundAlike(listener.PlayToEnd(), file.Read(0, file.Length() + 5000)));
}

// The host is told the format of the first frame, so the stream ends where that changes.
TEST(Network, AStreamEndsWhereItsFormatChanges) {
    const Bytes stereo44 = MakeMp3({.seconds = 0.13});
    const Bytes mono44 = MakeMp3({.channels = 1, .seconds = 0.13});
    const struct {
        const char* name;
        Bytes first, then;
        WORD channels;
    } cases[] = {
        {"44100 then 48000 Hz", stereo44, MakeMp3({.sampleRate = 48000, .seconds = 1}), 2},
        {"stereo then mono", stereo44, MakeMp3({.channels = 1, .seconds = 1}), 2},
        {"mono then stereo", mono44, MakeMp3({.seconds = 1}), 1},
    };
    for (const auto& c : cases) {
        const test::CaseTrace traced(c.name);
        const LoopbackServer server(c.first + c.then);
        Listener listener;
        ASSERT_EQ(listener.Open(server.Url()), S_OK);
        EXPECT_EQ(listener.format.nSamplesPerSec, 44100u);
        EXPECT_EQ(listener.format.nChannels, c.channels);
        EXPECT_TRUE(SoundAlike(listener.PlayToEnd(), JudgedByMpg123(c.first)));
        EXPECT_EQ(listener.Milestones(), (Statuses{6, 1, 7, 3, 4}));
    }
}

// Its Xing frame claims 40 frames in 1 byte, a bit rate that no decoder opens for.
Bytes UndecodableMp3() {
    Bytes vbr = MakeMp3({.kilobits = 0, .seconds = 1, .xing = true});
    if (std::string(&vbr[36], &vbr[40]) != "Xing") throw std::runtime_error("no Xing frame");
    std::ranges::copy(Bytes{0, 0, 0, 40, 0, 0, 0, 1}, vbr.begin() + 44);
    return vbr;
}

// A host waits for the end status, which must come however decoding ends.
TEST(Network, AStreamThatCanNotBeDecodedFailsAndEnds) {
    const LoopbackServer server(UndecodableMp3());
    Listener listener;
    ASSERT_EQ(listener.Open(server.Url()), S_OK);
    EXPECT_EQ(listener.Start(), S_OK);
    listener.WaitFor(NET_STATUS_DECODING_ENDED);
    EXPECT_TRUE(listener.Heard().empty());
    EXPECT_EQ(listener.Milestones(), (Statuses{6, 1, 7, 16, 4}));
}

TEST(Network, WhatIsNoStreamFailsTheOpenWithItsStatus) {
    const Bytes mp3 = MakeMp3({.seconds = 0.3});
    std::string page, endlessHead;
    while (page.size() < 5000) page += "<p>Not found.</p>\n";
    while (endlessHead.size() < 100'000) endlessHead += kIcyLines;
    Bytes cutTag = MakeTag(30000);
    cutTag.resize(20000);

    // An error page is no stream even where its body is one: it never reaches the head.
    const Statuses refusedByTheServer = {6};
    const struct {
        const char* name;
        Bytes body;
        HRESULT result;
        Statuses statuses = {6, 1, 7, 16};
        std::string status = "200 OK";  // Empty: the body is all that the server sends.
    } cases[] = {
        {"server full", ToBytes("ICY 400 Server Full\r\n"), E_BUSY, {6, 1, 7, 10, 16}},
        {"server full, at length", ToBytes("ICY 400 Server Full\r\n" + page), E_FILE_OPEN, {6, 1, 7, 10, 16}},
        // A station's own answer, whose status line WinINet takes in.
        {"a station that is full", ToBytes("ICY 400 Server Full\r\n"), E_BUSY, {6, 1, 7, 10, 16}, ""},
        {"a station that is full, with a head",
         ToBytes("ICY 400 Server Full\r\nicy-notice1:<BR>Later<BR>\r\n\r\n"),
         E_BUSY,
         {6, 1, 7, 10, 16},
         ""},
        {"an empty body", {}, S_FALSE},
        {"a short page", ToBytes(page.substr(0, 100)), E_FILE_OPEN},
        {"a long page", ToBytes(page), E_FILE_OPEN},
        {"not found, with a page", ToBytes(page), E_FILE_OPEN, refusedByTheServer, "404 Not Found"},
        {"not found, with a stream", mp3, E_FILE_OPEN, refusedByTheServer, "404 Not Found"},
        {"a server error, with a stream", mp3, E_FILE_OPEN, refusedByTheServer, "500 Internal Server Error"},
        {"unauthorized, with a stream", mp3, E_FILE_OPEN, refusedByTheServer, "401 Unauthorized"},
        {"unavailable, with a stream", mp3, E_FILE_OPEN, refusedByTheServer, "503 Service Unavailable"},
        {"only a tag", MakeTag(3000), E_FILE_OPEN},
        {"a tag that is cut off", cutTag, E_FILE_OPEN},
        {"a tag too large", MakeTag(33 << 20) + mp3, E_FILE_OPEN},
        {"a head too long", ToBytes(endlessHead) + mp3, E_FILE_OPEN},
    };
    for (const auto& c : cases) {
        const test::CaseTrace traced(c.name);
        const LoopbackServer server([&](const Connection& client) {
            if (!c.status.empty()) client.SendHead(c.status);
            client.Send(c.body);
        });
        Listener listener;
        EXPECT_EQ(listener.Open(server.Url()), c.result);
        EXPECT_EQ(listener.Milestones(), c.statuses);
        EXPECT_EQ(listener.source != nullptr, c.result == S_FALSE);
    }

    const std::wstring abandoned = LoopbackServer(Bytes()).Url();
    Listener refused;
    EXPECT_TRUE(FAILED(refused.Open(abandoned)));
    EXPECT_EQ(refused.AllStatuses(), Statuses{6});
    EXPECT_EQ(Listener().Open(L""), E_INVALIDARG);
}

// A host may open many streams at once, as for a playlist. Servers that answer soon each free their place
// among the downloads that may be under way at once, so none of the opens is refused as busy.
TEST(Network, ManyStreamsOpenedAtOnceAllPlay) {
    const Bytes mp3 = MakeMp3({.kilobits = 128, .seconds = 0.5});
    constexpr int kStreams = 20;
    std::vector<std::unique_ptr<LoopbackServer>> servers;
    for (int i = 0; i < kStreams; ++i) {
        servers.push_back(std::make_unique<LoopbackServer>([&](const Connection& client) {
            Sleep(300);
            client.SendHead();
            client.Send(mp3);
        }));
    }
    std::vector<Listener> listeners(kStreams);
    std::vector<HRESULT> results(kStreams);
    std::vector<std::thread> hosts;
    for (int i = 0; i < kStreams; ++i)
        hosts.emplace_back([&, i] { results[i] = listeners[i].Open(servers[i]->Url()); });
    for (std::thread& host : hosts) host.join();
    const Pcm expected = JudgedByMpg123(mp3);
    for (int i = 0; i < kStreams; ++i) {
        ASSERT_EQ(results[i], S_OK) << i;
        EXPECT_TRUE(SoundAlike(listeners[i].PlayToEnd(), expected)) << i;
    }
}

TEST(Network, ASourceThatFoundNothingCanBeOpenedElsewhere) {
    Listener listener;
    ASSERT_EQ(listener.Open(LoopbackServer(Bytes()).Url()), S_FALSE);
    int64_t duration;
    EXPECT_EQ(listener.source->GetDuration(&duration), E_FAIL);
    EXPECT_EQ(listener.source->GetStream(&listener.stream, 0), E_FAIL);
    // Nothing would end a decoding that it said had started.
    EXPECT_EQ(listener.Start(), E_FILE_OPEN);
    EXPECT_EQ(listener.source->StopDecode(), S_OK);

    const LoopbackServer server(MakeMp3({.seconds = 0.3}));
    listener.source->SetUrl(server.Url().c_str());
    EXPECT_EQ(listener.source->Open(0, 0), S_OK);
    EXPECT_EQ(listener.source->Open(0, 0), S_OK);
    listener.source->Close();
    EXPECT_EQ(listener.source->Open(0, 0), E_UNEXPECTED);
}

TEST(Network, AStationTellsItsTextsAndItsFormat) {
    const LoopbackServer server(ToBytes(kIcyLines + "\r\n") +
                                MakeMp3({.sampleRate = 24000, .kilobits = 64, .seconds = 1}));
    Listener listener;
    ASSERT_EQ(listener.Open(server.Url()), S_OK);
    INetMp3Source& source = *listener.source.Get();

    EXPECT_EQ(InfoText(listener, "INAM"), Found(L" Radio \u00C4"));
    EXPECT_EQ(InfoText(listener, "IGNR"), Found(L"Jazz"));
    EXPECT_EQ(InfoText(listener, "TURL"), Found(L"http://example.com/"));
    EXPECT_EQ(InfoText(listener, "IART"), std::pair(E_ITEM_NOT_FOUND, std::wstring()));
    wchar_t small[] = L"####";
    int32_t length = 3;
    EXPECT_EQ(source.GetInfoText(FourCC("IGNR"), small, &length), S_OK);
    EXPECT_EQ(std::wstring(small, 4), std::wstring(L"Ja\0#", 4));
    EXPECT_EQ(length, 5);

    EXPECT_EQ(DurationOf(listener), 0);
    EXPECT_EQ(listener.format.nSamplesPerSec, 24000u);
    EXPECT_EQ(listener.format.nBlockAlign, 4);
    EXPECT_EQ(listener.stream->GetFormat(&listener.format, 16, nullptr), E_OUTOFMEMORY);
    int64_t bytesPerSecond = 0;
    EXPECT_EQ(source.GetStreamProperty(&bytesPerSecond, 4, 0, NET_PROPERTY_BYTES_PER_SECOND), S_FALSE);
    EXPECT_EQ(source.GetStreamProperty(&bytesPerSecond, 8, 1, NET_PROPERTY_BYTES_PER_SECOND), E_INVALIDARG);
    EXPECT_EQ(source.GetStreamProperty(&bytesPerSecond, 8, 0, NET_PROPERTY_BYTES_PER_SECOND), S_OK);
    EXPECT_EQ(bytesPerSecond, 8000);
}

// `audio` with the station's texts put in every `interval` bytes, as a server does that was asked for them;
// none for 0.
Bytes WithIcyMetadata(const Bytes& audio, size_t interval) {
    if (interval == 0) return audio;
    Bytes mixed;
    for (size_t at = 0, block = 0; at < audio.size(); at += interval, ++block) {
        const size_t count = std::min(interval, audio.size() - at);
        mixed.insert(mixed.end(), audio.begin() + at, audio.begin() + at + count);
        if (count < interval) break;
        // Now and then no text, as when the title hasn't changed.
        std::string text = block % 3 == 1 ? "" : "StreamTitle='Song " + std::to_string(block) + "';";
        text.resize((text.size() + 15) / 16 * 16, '\0');
        mixed.push_back(static_cast<uint8_t>(text.size() / 16));
        mixed.insert(mixed.end(), text.begin(), text.end());
    }
    return mixed;
}

// A station's head as station servers send it: with an ICY status line of their own, after which WinINet hands
// on the rest as the start of the body, or as an HTTP head. `contentTypeFirst` puts the content type before the
// station's fields, as a common station server does; else after them, at the end. `interval` is that of the
// texts that it sends among the audio although none were asked for; 0 for none.
std::string StationHead(bool isIcy, bool contentTypeFirst, size_t interval, const std::string& moreLines = "") {
    const std::string type = "content-type:audio/mpeg\r\n";
    std::string head = isIcy ? "ICY 200 OK\r\nicy-notice1:<BR>This stream needs a player<BR>\r\n"
                             : "HTTP/1.0 200 OK\r\nServer: station\r\nCache-Control: no-cache\r\n";
    head += moreLines;
    if (contentTypeFirst) head += type;
    head += "icy-name:Radio \xC4\r\nicy-genre:Jazz\r\nicy-url:http://example.com/\r\nicy-pub:1\r\n";
    if (interval > 0) head += "icy-metaint:" + std::to_string(interval) + "\r\n";
    head += "icy-br:128\r\n";
    if (!contentTypeFirst) head += type;
    return head + "\r\n";
}

LoopbackServer Station(std::string head, Bytes body) {
    return LoopbackServer([head = std::move(head), body = std::move(body)](const Connection& client) {
        client.Send(head);
        client.Send(body);
    });
}

// Whichever way a station's head comes, and in whichever order of its lines, the host is given its name, and
// hears its audio without the texts, however their interval falls on the blocks of the download. Some
// relays send a station's whole ICY head as the body of an HTTP answer.
TEST(Network, AStationsHeadIsReadWhereverItComesAndItsTextsAreNeverHeard) {
    const Bytes mp3 = MakeMp3({.kilobits = 128, .seconds = 2});
    const Pcm expected = JudgedByMpg123(mp3);
    const struct {
        const char* name;
        bool isIcy;
        std::string before = "";
    } ways[] = {
        {"ICY", true}, {"HTTP", false}, {"ICY in an HTTP body", true, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"}};
    for (const size_t interval : {0, 1000, 8192, 16000}) {
        for (const auto& way : ways) {
            for (const bool contentTypeFirst : {true, false}) {
                const test::CaseTrace traced(std::to_string(interval) + ", " + way.name +
                                             (contentTypeFirst ? ", content type first" : ", content type last"));
                const LoopbackServer server = Station(way.before + StationHead(way.isIcy, contentTypeFirst, interval),
                                                      WithIcyMetadata(mp3, interval));
                Listener listener;
                ASSERT_EQ(listener.Open(server.Url()), S_OK);
                EXPECT_EQ(InfoText(listener, "INAM"), Found(L"Radio \u00C4"));
                EXPECT_EQ(InfoText(listener, "IGNR"), Found(L"Jazz"));
                EXPECT_EQ(InfoText(listener, "TURL"), Found(L"http://example.com/"));
                EXPECT_TRUE(SoundAlike(listener.PlayToEnd(), expected));
            }
        }
    }
}

// A station that starts its listeners in the middle of a frame sends first whatever byte comes there, a line
// feed as likely as any. The interval counts from it, and it is the audio's.
TEST(Network, AStationsAudioMayBeginWithAnyByte) {
    const Bytes mp3 = MakeMp3({.sampleRate = 22050, .channels = 1, .kilobits = 32, .seconds = 0.4});
    constexpr size_t kInterval = 500;
    for (int first = 0; first < 256; ++first) {
        const test::CaseTrace traced("the audio begins with " + std::to_string(first));
        const Bytes audio = Bytes{static_cast<uint8_t>(first)} + mp3;
        const bool isIcy = first % 2 == 0;
        const LoopbackServer server = Station(StationHead(isIcy, true, kInterval), WithIcyMetadata(audio, kInterval));
        Listener listener;
        ASSERT_EQ(listener.Open(server.Url()), S_OK);
        EXPECT_TRUE(SoundAlike(listener.PlayToEnd(), JudgedByMpg123(audio)));
    }
}

// The interval counts from the first byte of the audio, whatever that holds: here a tag longer than it.
TEST(Network, AStationsTextsAreStrippedFromATagLongerThanTheirInterval) {
    const Bytes audio = MakeTag(20000) + MakeMp3({.kilobits = 128, .seconds = 1});
    const Pcm expected = JudgedByMpg123(audio);
    for (const bool isIcy : {true, false}) {
        const test::CaseTrace traced(isIcy ? "ICY" : "HTTP");
        const LoopbackServer server = Station(StationHead(isIcy, true, 8192), WithIcyMetadata(audio, 8192));
        Listener listener;
        ASSERT_EQ(listener.Open(server.Url()), S_OK);
        EXPECT_EQ(InfoText(listener, "INAM"), Found(L"Title"));
        EXPECT_EQ(InfoText(listener, "IGNR"), Found(L"Jazz"));
        EXPECT_TRUE(SoundAlike(listener.PlayToEnd(), expected));
    }
}

// The length that such a server states counts its texts too, and tells nothing of the audio's.
TEST(Network, AStationsStatedLengthWithTextsAmongTheAudioDoesNotGainSayItsHeaderFrame) {
    const Bytes mp3 = test::MakeLameMp3({"-V2"}, 44100, 2, 6);
    const Bytes body = WithIcyMetadata(mp3, 1000);
    const LoopbackServer server =
        Station(StationHead(false, true, 1000, "Content-Length: " + std::to_string(body.size()) + "\r\n"), body);
    Listener listener;
    ASSERT_EQ(listener.Open(server.Url()), S_OK);
    const Pcm judged = JudgedByMpg123(mp3);
    EXPECT_EQ(DurationOf(listener), SamplesToTime(judged.size() / 2, 44100));
    EXPECT_TRUE(SoundAlike(listener.PlayToEnd(), judged));
}

// Without the CR of each line, or of some; in upper or mixed case; with blanks and tabs before a field, or around
// its colon, or continuing it; among many fields; a byte at a time; and with a name as long as a line of
// WinINet's head, or longer: the head is read alike from either place, and a name that a station's own head
// holds is given whole. Where the interval is of no use, the station has to send no texts to be heard as it is.
TEST(Network, AStationsHeadIsReadHoweverItsLinesAreWritten) {
    const Bytes mp3 = MakeMp3({.kilobits = 128, .seconds = 1});
    const Pcm expected = JudgedByMpg123(mp3);
    const auto withoutCr = [](const std::string& head, bool everyLine) {
        std::string lines;
        for (size_t at = 0, line = 0; at < head.size(); ++at)
            if (head[at] != '\r' || (!everyLine && line++ % 2 == 0)) lines += head[at];
        return lines;
    };
    std::string manyFields;
    for (int field = 0; field < 300; ++field)
        manyFields += "x-field." + std::to_string(field) + (field % 2 ? "~" : "") + ": value\r\n";
    const std::string radio = "Radio \xC4";
    const struct Case {
        std::string name;
        std::function<std::string(const std::string& status)> head;
        size_t interval = 8192;  // Of the texts that it sends; 0 for none.
        std::string stationName = "Radio \xC4";
        bool byteAtATime = false;
    } cases[] = {
        {"without CR",
         [&](const std::string& s) {
             return withoutCr(s + "icy-name:" + radio + "\r\nicy-metaint:8192\r\n\r\n", true);
         }},
        {"with CR on every other line",
         [&](const std::string& s) {
             return withoutCr(s + "icy-name:" + radio + "\r\nicy-metaint:8192\r\n\r\n", false);
         }},
        {"in upper case",
         [&](const std::string& s) { return s + "ICY-NAME:" + radio + "\r\nICY-METAINT:8192\r\n\r\n"; }},
        {"in mixed case",
         [&](const std::string& s) { return s + "Icy-Name:" + radio + "\r\nIcy-MetaInt:8192\r\n\r\n"; }},
        {"with a tab and a blank after the colon",
         [&](const std::string& s) { return s + "icy-name:" + radio + "\r\nicy-metaint:\t 8192\r\n\r\n"; }},
        {"with a blank before a field, and a line that continues one",
         [&](const std::string& s) {
             return s + " icy-name:" + radio + "\r\n\tcontinued\r\nicy-metaint:8192\r\n\r\n";
         }},
        {"with blanks before the colon",
         [&](const std::string& s) { return s + "icy-name :" + radio + "\r\nicy-metaint\t: 8192\r\n\r\n"; }},
        {"among many fields, named as HTTP allows",
         [&](const std::string& s) { return s + manyFields + "icy-name:" + radio + "\r\nicy-metaint:8192\r\n\r\n"; }},
        {"a byte at a time",
         [&](const std::string& s) { return s + "icy-name:" + radio + "\r\nicy-metaint:8192\r\n\r\n"; }, 8192, radio,
         true},
        {"an empty interval",
         [&](const std::string& s) { return s + "icy-name:" + radio + "\r\nicy-metaint:\r\n\r\n"; }, 0},
        {"an interval of 0",
         [&](const std::string& s) { return s + "icy-name:" + radio + "\r\nicy-metaint:0\r\n\r\n"; }, 0},
        {"a negative interval",
         [&](const std::string& s) { return s + "icy-name:" + radio + "\r\nicy-metaint:-8192\r\n\r\n"; }, 0},
        {"a huge interval",
         [&](const std::string& s) { return s + "icy-name:" + radio + "\r\nicy-metaint:99999999999999\r\n\r\n"; }, 0},
        {"a line of 4095 bytes",
         [&](const std::string& s) { return s + "icy-name:" + std::string(4086, 'n') + "\r\n\r\n"; }, 0,
         std::string(4086, 'n')},
        {"a line of 4096 bytes",
         [&](const std::string& s) { return s + "icy-name:" + std::string(4087, 'n') + "\r\n\r\n"; }, 0,
         std::string(4087, 'n')},
        {"a name of 5000 bytes in the ANSI code page",
         [&](const std::string& s) {
             return s + "icy-name:" + std::string(5000, '\xC4') + "\r\nicy-metaint:8192\r\n\r\n";
         },
         8192, std::string(5000, '\xC4')},
    };
    for (const auto& c : cases) {
        for (const bool isIcy : {true, false}) {
            const test::CaseTrace traced(c.name + (isIcy ? ", ICY" : ", HTTP"));
            const std::string head = c.head(isIcy ? "ICY 200 OK\r\n" : "HTTP/1.0 200 OK\r\n");
            const Bytes body = WithIcyMetadata(mp3, c.interval);
            const LoopbackServer server([&](const Connection& client) {
                for (size_t at = 0; c.byteAtATime && at < head.size(); ++at, Sleep(1))
                    if (!client.Send(std::string_view(head).substr(at, 1))) return;
                if (!c.byteAtATime) client.Send(head);
                client.Send(body);
            });
            Listener listener;
            const HRESULT opened = listener.Open(server.Url());
            EXPECT_EQ(opened, S_OK);
            if (opened != S_OK) continue;
            wchar_t name[6000] = L"stale";
            int32_t length = std::size(name);
            EXPECT_EQ(listener.source->GetInfoText(FourCC("INAM"), name, &length), S_OK);
            std::wstring stationName;
            for (const char character : c.stationName)
                stationName += character == '\xC4' ? L'\u00C4' : wchar_t(character);
            // Under Wine, WinINet keeps no more than 4095 bytes of a line of an HTTP head.
            if (isIcy)
                EXPECT_EQ(std::wstring(name), stationName);
            else
                EXPECT_TRUE(stationName.starts_with(name) &&
                            std::wcslen(name) >= std::min<size_t>(stationName.size(), 4086))
                    << std::wcslen(name);
            EXPECT_TRUE(SoundAlike(listener.PlayToEnd(), expected));
        }
    }
}

// Under Wine nothing is told while the lines of an HTTP head come, but each is progress; and a station's
// head, which comes in the body, is progress as any bytes are.
TEST(Network, AHeadThatComesALineASecondOpens) {
    const Bytes mp3 = MakeMp3({.kilobits = 128, .seconds = 0.5});
    std::vector<std::thread> hosts;
    for (const bool isIcy : {true, false}) {
        hosts.emplace_back([&, isIcy] {
            const std::string head = StationHead(isIcy, true, 0);
            const LoopbackServer server([&](const Connection& client) {
                for (size_t line = 0, end = 0; end < head.size(); line = end) {
                    end = head.find('\n', line) + 1;
                    if (!client.Send(head.substr(line, end - line))) return;
                    Sleep(1000);
                }
                client.Send(mp3);
            });
            Listener listener;
            const DWORD start = GetTickCount();
            ASSERT_EQ(listener.Open(server.Url()), S_OK) << isIcy;
            EXPECT_GE(GetTickCount() - start, 8000u) << isIcy;
            EXPECT_EQ(InfoText(listener, "INAM"), Found(L"Radio \u00C4")) << isIcy;
            EXPECT_TRUE(SoundAlike(listener.PlayToEnd(), JudgedByMpg123(mp3))) << isIcy;
        });
    }
    for (std::thread& host : hosts) host.join();
}

TEST(Network, TheDurationComesFromAXingFrameOrElseFromTheTag) {
    const Bytes tag = MakeTag(20010, test::Id3TextBytes("TIT2", "Title") + test::Id3TextBytes("TPE1", "Artist") +
                                         test::Id3TextBytes("TLEN", "123456"));
    const LoopbackServer plain(tag + MakeMp3({.seconds = 0.3}));
    Listener tagged;
    ASSERT_EQ(tagged.Open(plain.Url()), S_OK);
    EXPECT_EQ(InfoText(tagged, "INAM"), Found(L"Title"));
    EXPECT_EQ(InfoText(tagged, "IART"), Found(L"Artist"));
    EXPECT_EQ(DurationOf(tagged), 1'234'560'000);

    Bytes vbr = MakeMp3({.kilobits = 0, .seconds = 0.3, .xing = true});
    ASSERT_EQ(std::string(&vbr[36], &vbr[40]), "Xing");
    vbr[46] = 0;
    vbr[47] = 20;
    const LoopbackServer xing(tag + vbr);
    Listener counted;
    ASSERT_EQ(counted.Open(xing.Url()), S_OK);
    // The count no longer matches the checksum of ffmpeg's extension, as after a repair tool that counts
    // the header frame too.
    EXPECT_EQ(DurationOf(counted), SamplesToTime(19 * 1152, 44100));
}

TEST(Network, TheOpenSideHandsOutAFactoryToo) {
    const auto factory = QueryFor<INetMp3Factory>(host::PluginLibrary().Create<IReaderPlugin>().Get());
    ASSERT_TRUE(factory);
    wchar_t name[5], schemes[40];
    EXPECT_EQ(factory->GetDescription(name, 5, nullptr, 0, schemes, 40, nullptr, 0), S_OK);
    EXPECT_STREQ(name, L"Open");
    EXPECT_STREQ(schemes, L"http:;https:");
}

TEST(Network, TheCommandLineRecordsAStationForAsLongAsItIsTold) {
    const Bytes mp3 = MakeMp3({.seconds = 0.5});
    // Its name comes in the HTTP head, as a common station server sends it.
    const LoopbackServer station([&](const Connection& client) {
        client.Send(StationHead(false, true, 0));
        while (client.Send(mp3)) Sleep(10);
    });
    const test::TempFolder folder;
    const test::ToolResult run =
        test::RunHost({"stream", host::ToUtf8(station.Url()), folder / "out.wav", "--seconds", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    for (const char* line : {"Status:   connected\n", "Name:     Radio \u00C4\n", "Status:   decoding ended\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
    EXPECT_EQ(test::RunFfmpeg({"-i", folder / "out.wav", "-f", "s16le", "-"}).size(), 44100u * 4);

    const LoopbackServer full([](const Connection& client) { client.Send("ICY 400 Server Full\r\n"); });
    const test::ToolResult refused = test::RunHost({"stream", host::ToUtf8(full.Url()), folder / "none.wav"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errors.ends_with(": the server is full\n")) << refused.errors;
    const LoopbackServer undecodable(UndecodableMp3());
    EXPECT_EQ(test::RunHost({"stream", host::ToUtf8(undecodable.Url()), folder / "none.wav"}).exitCode, 1);
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"out.wav"});
}

}  // namespace

namespace {

// Stations and download sites send a player on through redirects: to another server, to a path of their own.
// One that sends it round in a circle, or to what isn't a web address, fails the open at once, and the
// download ends with it instead of asking on for ever.
TEST(Network, RedirectsAreFollowedAsFarAsAWebAddressAndNoFurther) {
    const Bytes mp3 = MakeMp3({.kilobits = 128, .seconds = 0.5});
    const LoopbackServer station(mp3);
    const Pcm direct = Play(station);
    const std::wstring wide = station.Url();
    const std::string stationUrl(wide.begin(), wide.end());
    const test::TempFolder folder;
    test::WriteBytes(folder / "file.mp3", mp3);

    const struct {
        const char* name;
        std::string location;  // Empty: to the redirecting server's own address.
        int hops;              // Then it sends the stream itself; -1 never.
        HRESULT result;
    } cases[] = {
        {"to another server", stationUrl, 1, S_OK},
        {"along a path of its own, three times", "/next/stream.mp3", 3, S_OK},
        {"to itself for ever", "", -1, E_FILE_OPEN},
        {"to a file", "file:///" + folder.Get().string() + "/file.mp3", -1, E_FILE_OPEN},
        {"to another protocol", "ftp://127.0.0.1/stream.mp3", -1, E_FILE_OPEN},
    };
    for (const auto& c : cases) {
        const test::CaseTrace traced(c.name);
        std::atomic<int> requests = 0;
        std::string self;
        const LoopbackServer server([&](const Connection& client) {
            if (const int request = requests++; c.hops >= 0 && request >= c.hops) {
                client.SendHead();
                client.Send(mp3);
            } else {
                client.SendHead("302 Found", "Location: " + (c.location.empty() ? self : c.location) + "\r\n");
            }
        });
        const std::wstring url = server.Url();
        self = std::string(url.begin(), url.end());

        Listener listener;
        const DWORD start = GetTickCount();
        ASSERT_EQ(listener.Open(url), c.result);
        EXPECT_LT(GetTickCount() - start, 5000u);
        if (c.result == S_OK) {
            EXPECT_TRUE(AreEqual(listener.PlayToEnd(), direct));
            continue;
        }
        EXPECT_EQ(listener.Milestones(), Statuses{6});
        const int asked = requests;
        Sleep(1000);
        EXPECT_EQ(requests, asked) << "the download still asks";
    }
}

}  // namespace
