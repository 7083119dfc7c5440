// Stopping, pausing and releasing a network source, in every state that it can be in.
#include "resources/message_box_ids.h"
#include "tests/roads/listener.h"
#include "tests/support/process_use.h"

#include <atomic>
#include <cstdio>
#include <iterator>
#include <thread>

namespace {

using test::Connection;
using test::LoopbackServer;
using test::WaitUntil;

int CountThreads() { return test::ThreadIds().size(); }

// A station that sends a tag and then audio for ever, unless it is told to fall silent. Every test ends
// by checking that no thread and no temporary file is left.
class NetworkControl : public testing::Test {
protected:
    NetworkControl() {
        // WinINet keeps a thread or two of its own from its first use on.
        Listener().Open(station_.Url());
        threads_ = CountThreads();
        GetEnvironmentVariableW(L"TMP", previousTemp_, MAX_PATH);
        SetEnvironmentVariableW(L"TMP", temp_.Get().c_str());
    }

    ~NetworkControl() override { SetEnvironmentVariableW(L"TMP", *previousTemp_ ? previousTemp_ : nullptr); }

    void TearDown() override {
        silent_ = false;
        WaitForThreads();
        EXPECT_EQ(temp_.Names(), std::vector<std::wstring>());
    }

    void WaitForThreads() const {
        WaitUntil([this] { return CountThreads() <= threads_; }, "the threads to end");
    }

    void Broadcast(const Connection& client) {
        const bool fallsSilent = silent_;
        client.SendHead();
        client.Send(MakeTag(1000) + mp3_ + mp3_ + mp3_);
        while (fallsSilent && silent_) Sleep(10);
        while (client.Send(mp3_)) Sleep(1);
    }

    const test::Bytes mp3_ = test::MakeMp3({.kilobits = 320, .seconds = 0.25});
    const test::TempFolder temp_;
    std::atomic<bool> silent_ = false;
    const LoopbackServer station_{std::bind_front(&NetworkControl::Broadcast, this)};
    int threads_ = 0;
    wchar_t previousTemp_[MAX_PATH] = {};
};

using NetworkControlGui = NetworkControl;

void WaitForMoreSamples(Listener& listener) {
    const size_t before = listener.Heard().size();
    WaitUntil([&] { return listener.Heard().size() > before; }, "samples");
}

TEST_F(NetworkControl, PausingHoldsTheSamplesBackAndStoppingEndsThem) {
    Listener listener;
    ASSERT_EQ(listener.Open(station_.Url()), S_OK);
    EXPECT_EQ(temp_.Names().size(), 1u) << "the tag";
    INetMp3Source& source = *listener.source.Get();
    listener.afterSamples = [&, first = true]() mutable {
        if (std::exchange(first, false)) {
            EXPECT_EQ(source.TogglePause(0), E_NOTIMPL);
        }
        return true;
    };
    int64_t start = -1;
    EXPECT_EQ(source.StartDecode(0, 0, 0, 0, &start), S_OK);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(listener.Start(), S_OK);
    WaitUntil([&] { return !listener.Heard().empty(); }, "samples");
    Sleep(1000);
    EXPECT_LE(listener.Heard().size(), 8u * 1152 * 2) << "more than a block";

    EXPECT_EQ(source.TogglePause(0), E_NOTIMPL);
    WaitForMoreSamples(listener);
    EXPECT_EQ(source.StopDecode(), E_FAIL);
    EXPECT_EQ(source.StopDecode(), S_OK);
    // The download has ended with the decoding, and a host mustn't wait for another end.
    EXPECT_EQ(listener.Start(), E_FAIL);
    EXPECT_EQ(listener.Milestones(), (Statuses{6, 1, 7, 3, 4}));
}

TEST_F(NetworkControl, EveryStateCanBeLeftInEveryWayManyTimesOver) {
    using Step = std::function<void(Listener&)>;
    const Step start = [](Listener& listener) { listener.Start(); };
    const Step play = [](Listener& listener) { listener.Start(), WaitForMoreSamples(listener); };
    const Step pause = [](Listener& listener) { listener.source->TogglePause(0); };
    const Step stop = [](Listener& listener) { listener.source->StopDecode(); };
    const Step close = [](Listener& listener) { listener.source->Close(); };
    const Step fillRing = [](Listener&) { Sleep(100); };
    const Step refuse = [](Listener& listener) {
        listener.afterSamples = [] { return false; };
        listener.PlayToEnd();
    };
    const std::vector<Step> states[] = {{},      {fillRing}, {start}, {play}, {play, pause, fillRing}, {pause, play},
                                        {refuse}};
    const std::vector<Step> ways[] = {{}, {stop}, {close}, {stop, pause, start, stop}, {close, start, pause, close}};

    for (int round = 0; round < 3; ++round) {
        for (const auto& state : states) {
            for (const auto& way : ways) {
                Listener listener;
                ASSERT_EQ(listener.Open(station_.Url()), S_OK);
                for (const Step& step : state) step(listener);
                for (const Step& step : way) step(listener);
                // The stream alone keeps the source alive.
                if (round == 1) listener.source.Reset();
                listener.Release();

                const Statuses statuses = listener.Milestones();
                EXPECT_TRUE(statuses == (Statuses{6, 1, 7}) || statuses == (Statuses{6, 1, 7, 3, 4}));
                ASSERT_EQ(temp_.Names(), std::vector<std::wstring>());
            }
        }
    }
}

TEST_F(NetworkControl, ASilentServerMeansRebufferingAndCanStillBeStopped) {
    silent_ = true;
    Listener listener;
    ASSERT_EQ(listener.Open(station_.Url()), S_OK);
    listener.Start();
    const auto isStarved = [&] {
        const int last = listener.AllStatuses().back();
        return listener.Heard().size() >= 20 * 1152 * 2 &&
               (last == NET_STATUS_BUFFERING || last == NET_STATUS_REBUFFERING);
    };
    WaitUntil(isStarved, "the ring to run dry");
    EXPECT_EQ(listener.source->StopDecode(), E_FAIL);
    EXPECT_EQ(listener.AllStatuses().back(), NET_STATUS_DECODING_ENDED);
    silent_ = false;
}

// Under Wine a read that waits for a server ends only when the server closes, whatever the host does.
// Not with the others: WinINet keeps a thread for a minute after such a close.
TEST(NetworkSilence, ASourceWhoseServerFellSilentLetsGoAtOnce) {
    const test::Bytes mp3 = test::MakeMp3({.kilobits = 320, .seconds = 0.75});
    std::atomic<bool> mayClose = false;
    const LoopbackServer fallsSilent([&](const Connection& client) {
        client.SendHead();
        client.Send(MakeTag(1000) + mp3);
        for (int waited = 0; !mayClose && waited < 20000; waited += 10) Sleep(10);
    });
    using Way = std::function<void(Listener&)>;
    const std::pair<const char*, Way> ways[] = {
        {"released", [](Listener& listener) { listener.Release(); }},
        {"closed", [](Listener& listener) { listener.source->Close(); }},
    };
    // WinINet's first use makes threads and handles of its own.
    Listener().Open(LoopbackServer(test::Bytes()).Url());
    for (const auto& [name, leave] : ways) {
        mayClose = false;
        const std::set<unsigned long> before = test::ThreadIds();
        const int handles = test::CountOpenHandles();
        std::set<unsigned long> download;
        {
            Listener listener;
            ASSERT_EQ(listener.Open(fallsSilent.Url()), S_OK);
            listener.Start();
            Sleep(2000);
            // Starved, whether or not the ring ever filled before the server fell silent.
            const int last = listener.AllStatuses().back();
            EXPECT_TRUE(last == NET_STATUS_BUFFERING || last == NET_STATUS_REBUFFERING) << name << ": " << last;
            const DWORD start = GetTickCount();
            leave(listener);
            EXPECT_LT(GetTickCount() - start, 1000u) << name;
            EXPECT_EQ(listener.AllStatuses().back(), NET_STATUS_DECODING_ENDED) << name;
            std::ranges::set_difference(test::ThreadIds(), before, std::inserter(download, download.end()));
            EXPECT_EQ(download.size(), 1u) << name << ": the download, which waits for the server";
            listener.Release();
            EXPECT_FALSE(listener.SinkIsHeld()) << name << ": the download still holds the host's sink";
        }
        Sleep(3000);
        mayClose = true;
        WaitUntil([&] { return test::HaveEnded(download); }, "the download to end");
        // WinINet lets go of its connection on a thread of its own, a little after the download has ended.
        WaitUntil([&] { return test::CountOpenHandles() <= handles; }, "the handles to be closed");
        EXPECT_EQ(test::CountOpenHandles(), handles) << name;
    }
}

// A host's call can't be interrupted, and under Wine nothing ends a wait for a server that holds back,
// so the open gives up by itself, and leaves the download to end with the server's close: after 5 s of
// silence, or 30 s in all.
TEST(NetworkSilence, AnOpenThatTheServerHoldsUpFailsInTime) {
    const test::Bytes mp3 = test::MakeMp3({.kilobits = 128, .seconds = 2});
    std::atomic<bool> release = false;
    const std::vector<test::StallingServer> servers = test::StallingServers(mp3, release);
    struct Opened {
        HRESULT result;
        DWORD took;
        Statuses milestones;
        bool sinkIsHeld;
    };
    // At once, since some take half a minute.
    std::vector<Opened> opened(servers.size());
    std::atomic<size_t> done = 0;
    std::vector<std::thread> hosts;
    for (size_t i = 0; i < servers.size(); ++i) {
        hosts.emplace_back([&, i] {
            const LoopbackServer server(servers[i].script);
            Listener listener;
            const DWORD start = GetTickCount();
            const HRESULT result = listener.Open(server.Url());
            opened[i] = {result, GetTickCount() - start, listener.Milestones(), listener.SinkIsHeld()};
            ++done;
            // The first to finish mustn't let the others' servers go.
            while (!release) Sleep(10);
        });
    }
    WaitUntil([&] { return done == servers.size(); }, "the opens");
    release = true;
    for (std::thread& host : hosts) host.join();

    for (size_t i = 0; i < servers.size(); ++i) {
        const auto& [name, sendsHead, fallsSilent, script] = servers[i];
        EXPECT_EQ(opened[i].result, E_FILE_READ) << name;
        EXPECT_LT(opened[i].took, fallsSilent ? 6500u : 31500u) << name;
        EXPECT_GE(opened[i].took, fallsSilent ? 5000u : 30000u) << name;
        // One that never answered didn't get so far as to be opened.
        EXPECT_EQ(opened[i].milestones, sendsHead ? (Statuses{6, 1, 7, 16}) : (Statuses{6})) << name;
        EXPECT_FALSE(opened[i].sinkIsHeld) << name << ": the download still holds the host's sink";
    }
}

// Under Wine nothing ends a download that a server holds up, so only 8 may be at once, each keeping little
// more than its thread; the opens beyond them fail within the receive time-out. All is given back when the
// servers close.
TEST(NetworkSilence, ManyOpensThatServersHoldUpCostABoundedShareOfTheProcess) {
    const test::Bytes mp3 = test::MakeMp3({.kilobits = 128, .seconds = 2});
    std::atomic<bool> release = false;
    // WinINet's first use, and the first guarded thread, start threads that stay.
    Listener().Open(LoopbackServer(mp3).Url());
    for (const auto& [name, sendsHead, fallsSilent, script] : test::StallingServers(mp3, release)) {
        // The others hold an open for 30 s, and leave nothing behind when they have.
        if (!fallsSilent) continue;
        release = false;
        // It answers one request at a time, and leaves the others unanswered.
        const LoopbackServer server(script);
        const std::set<unsigned long> before = test::ThreadIds();
        const int handles = test::CountOpenHandles();
        const size_t memory = test::CommittedPrivateBytes();

        constexpr int kOpens = 20;
        std::vector<HRESULT> results(kOpens);
        std::vector<DWORD> took(kOpens);
        std::vector<std::thread> hosts;
        for (int i = 0; i < kOpens; ++i) {
            hosts.emplace_back([&, i] {
                const DWORD start = GetTickCount();
                results[i] = Listener().Open(server.Url());
                took[i] = GetTickCount() - start;
            });
        }
        for (std::thread& host : hosts) host.join();
        std::set<unsigned long> left;
        std::ranges::set_difference(test::ThreadIds(), before, std::inserter(left, left.end()));
        const int moreHandles = test::CountOpenHandles() - handles;
        const int64_t moreMemory = static_cast<int64_t>(test::CommittedPrivateBytes()) - static_cast<int64_t>(memory);
        std::printf("%s: %zu threads, %d handles, %lld KB left\n", name, left.size(), moreHandles,
                    static_cast<long long>(moreMemory / 1024));

        for (int i = 0; i < kOpens; ++i) {
            EXPECT_TRUE(results[i] == E_FILE_READ || results[i] == E_BUSY) << name << ": " << results[i];
            EXPECT_LT(took[i], 6500u) << name;
        }
        // One that connected may be held up besides, since it was under way when its open failed.
        EXPECT_GE(std::ranges::count(results, E_BUSY), kOpens - 9) << name;
        EXPECT_LE(left.size(), 9u) << name;
        EXPECT_LE(moreHandles, 9 * 10) << name;
        // Under Wine each thread has its whole stack committed, and a megabyte at least.
        EXPECT_LT(moreMemory, 9 * (3 << 20)) << name;

        release = true;
        WaitUntil([&] { return test::HaveEnded(left); }, "the downloads to end");
        // WinINet keeps a connection that a server closed without an answer for a minute, but nothing else.
        Sleep(1000);
        EXPECT_LE(test::CountOpenHandles(), handles + 9) << name;
    }
    EXPECT_EQ(Listener().Open(LoopbackServer(mp3).Url()), S_OK);
}

TEST_F(NetworkControl, ASourceMayBeReleasedWhileItsThreadIsHeldUpInTheSink) {
    Listener listener;
    std::atomic<bool> released = false;
    std::atomic<int> calls = 0;
    listener.afterSamples = [&] {
        ++calls;
        while (calls == 3 && !released) Sleep(10);
        return true;
    };
    ASSERT_EQ(listener.Open(station_.Url()), S_OK);
    listener.Start();
    WaitUntil([&] { return calls == 3; }, "samples");
    listener.Release();
    released = true;
    WaitForThreads();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(listener.AllStatuses().back(), NET_STATUS_DECODING_ENDED);
}

TEST_F(NetworkControl, TheSinkMayReleaseTheSourceItself) {
    Listener listener;
    std::atomic<bool> started = false;
    listener.afterSamples = [&] {
        while (!started) Sleep(10);
        EXPECT_TRUE(listener.source) << "called after the release";
        listener.Release();
        return true;
    };
    ASSERT_EQ(listener.Open(station_.Url()), S_OK);
    listener.Start();
    started = true;
    listener.WaitFor(NET_STATUS_DECODING_ENDED);
    WaitForThreads();
}

TEST_F(NetworkControlGui, ACrashOnTheDecodeThreadIsReportedAndEndsDecoding) {
    Listener listener;
    listener.afterSamples = [] {
        asm volatile("movl $1, 0x10");
        return true;
    };
    ASSERT_EQ(listener.Open(station_.Url()), S_OK);
    listener.Start();
    const HWND box = test::WaitForWindow(L"MP3 Plug-In");
    EXPECT_NE(test::TextOf(box, IDC_XMB_DETAILS_PANE).find(L"Thread: FileIO - MP3_NetRead "), std::wstring::npos);
    test::Click(box, IDOK);
    listener.WaitFor(NET_STATUS_DECODING_ENDED);
}

}  // namespace
