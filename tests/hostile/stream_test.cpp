// Damaged heads of a network stream, served on the loopback address and played to the end.
#include <gtest/gtest.h>

#include "host/net_sinks.h"
#include "sdk/fourcc.h"
#include "tests/hostile/driver.h"
#include "tests/hostile/samples.h"
#include "tests/support/case_trace.h"
#include "tests/support/id3_bytes.h"
#include "tests/support/listening.h"
#include "tests/support/loopback_server.h"
#include "tests/support/process_use.h"
#include "tests/support/reading.h"
#include "tests/support/window_driver.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <thread>

namespace {

using namespace test;

void AskAbout(INetMp3Source& source) {
    int64_t duration = 0;
    source.GetDuration(&duration);
    EXPECT_GE(duration, 0);
    for (const uint32_t id : {FourCC("INAM"), FourCC("IGNR"), FourCC("TURL")}) {
        wchar_t text[6];
        int32_t length = std::size(text);
        source.GetInfoText(id, text, &length);
    }
}

void Play(const std::wstring& url) {
    const UniqueHandle ended(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const auto onStatus = [&](NetStatus status) {
        if (status == NET_STATUS_DECODING_ENDED) SetEvent(ended.Get());
    };
    std::optional<host::PcmSink> sink;
    const auto factory = CheckedPlugin().Create<INetMp3Factory>();
    factory->SetStatusSink(MakeComObject<host::StatusSink>(onStatus).Get());
    ComPtr<INetMp3Source> source;
    if (factory->OpenUrl(&source, url.c_str(), 0) != S_OK) throw host::Failure(url, "not opened");
    AskAbout(*source.Get());

    ComPtr<INetAudioStream> stream;
    WAVEFORMATEX format = {};
    host::Check(source->GetStream(&stream, 0), url);
    host::Check(stream->GetFormat(&format, sizeof format, nullptr), url);
    sink.emplace(format.nChannels, [](int64_t, std::span<const int16_t> samples) { return Rms(samples) >= 0; });
    stream->SetSink(&*sink);
    ASSERT_EQ(source->StartDecode(0, 0, 0, 0, nullptr), S_OK);
    if (WaitForSingleObject(ended.Get(), 60000) != WAIT_OBJECT_0) throw host::Failure(url, "never ended");
}

TEST(HostileStream, Heads) {
    // Long frames, since a short download is taken for a refusal.
    const Bytes plain = MakeMp3({.sampleRate = 16000, .channels = 1, .kilobits = 96, .seconds = 0.05});
    const std::vector<Bytes> samples = {
        ToBytes("ICY 200 OK\r\nicy-notice1:x\r\nicy-name: Radio \xC4\r\nIcy-Genre:Jazz\r\nicy-url:http://a/\r\n\r\n") +
            plain,
        Id3TagBytes(ForeignFrames()) + plain,
        MakeMp3({.seconds = 0.05, .xing = true}),
    };

    std::mutex mutex;
    Bytes body;
    const LoopbackServer server([&](const Connection& client) {
        const std::lock_guard lock(mutex);
        client.SendHead();
        client.Send(body);
    });
    TryDamaged(samples, [&](const Bytes& input) {
        {
            const std::lock_guard lock(mutex);
            body = input;
        }
        Play(server.Url());
    });
}

// Under Wine only the server's close ends a read that waits for it, so the download outlives the source.
// All that it still touches must be its own, and it must free that when it ends.
TEST(HostileStream, ReleasedWhileTheServerIsSilent) {
    const Bytes body = MakeMp3({.kilobits = 320, .seconds = 1});
    std::atomic<bool> mayClose = false;
    const LoopbackServer server([&](const Connection& client) {
        client.SendHead();
        client.Send(body);
        for (int waited = 0; !mayClose && waited < 20000; waited += 10) Sleep(10);
    });
    // The first guarded thread starts the crash report's own thread, which stays for the process: a
    // stream played to its end beforehand keeps it out of the threads that have to end.
    mayClose = true;
    {
        const auto factory = CheckedPlugin().Create<INetMp3Factory>();
        ComPtr<INetMp3Source> source;
        ASSERT_EQ(factory->OpenUrl(&source, server.Url().c_str(), 0), S_OK);
        ASSERT_EQ(source->StartDecode(0, 0, 0, 0, nullptr), S_OK);
        Sleep(500);
    }
    TryInput(body, [&](const Bytes&) {
        mayClose = false;
        const std::set<unsigned long> before = ThreadIds();
        std::set<unsigned long> started;
        {
            const auto factory = CheckedPlugin().Create<INetMp3Factory>();
            ComPtr<INetMp3Source> source;
            ASSERT_EQ(factory->OpenUrl(&source, server.Url().c_str(), 0), S_OK);
            ComPtr<INetAudioStream> stream;
            ASSERT_EQ(source->GetStream(&stream, 0), S_OK);
            host::PcmSink sink(2, [](int64_t, std::span<const int16_t>) { return true; });
            stream->SetSink(&sink);
            ASSERT_EQ(source->StartDecode(0, 0, 0, 0, nullptr), S_OK);
            Sleep(1000);
            std::ranges::set_difference(ThreadIds(), before, std::inserter(started, started.end()));
        }
        Sleep(1000);
        mayClose = true;
        WaitUntil([&] { return HaveEnded(started); }, "the download to end");
    });
}

// An open that a server holds up gives up, and leaves the download to end with the server's close; all that
// the download still touches then must be its own.
TEST(HostileStream, OpensThatTheServerHoldsUp) {
    const Bytes body = MakeMp3({.kilobits = 128, .seconds = 2});
    std::atomic<bool> release = false;
    // WinINet's first use and the first guarded thread start threads that stay for the process.
    {
        ComPtr<INetMp3Source> source;
        CheckedPlugin().Create<INetMp3Factory>()->OpenUrl(&source, LoopbackServer(body).Url().c_str(), 0);
    }
    // At once, since some take half a minute.
    const std::set<unsigned long> before = ThreadIds();
    const std::vector<StallingServer> servers = StallingServers(body, release);
    std::vector<HRESULT> results(servers.size(), S_OK);
    std::vector<std::thread> hosts;
    std::atomic<size_t> failed = 0;
    for (size_t i = 0; i < servers.size(); ++i) {
        hosts.emplace_back([&, i] {
            const LoopbackServer server(servers[i].script);
            {
                const auto factory = CheckedPlugin().Create<INetMp3Factory>();
                ComPtr<INetMp3Source> source;
                results[i] = factory->OpenUrl(&source, server.Url().c_str(), 0);
            }
            ++failed;
            // The first to finish mustn't let the others' servers go.
            while (!release) Sleep(10);
        });
    }
    WaitUntil([&] { return failed == servers.size(); }, "the opens");
    std::set<unsigned long> started;
    std::ranges::set_difference(ThreadIds(), before, std::inserter(started, started.end()));
    Sleep(500);
    release = true;
    for (std::thread& host : hosts) host.join();
    WaitUntil([&] { return HaveEnded(started); }, "the downloads to end");
    for (size_t i = 0; i < servers.size(); ++i) EXPECT_TRUE(FAILED(results[i])) << servers[i].name;
}

// A source that found nothing may be opened again, and its host may let go of it from a status of that open.
// It may also close it there, as when its user gives up on a station that is slow to answer: the open then
// fails as cancelled, and hands out no stream that runs on.
TEST(HostileStream, ReleasedOrClosedFromAStatusOfItsOwnOpen) {
    const LoopbackServer nothing(Bytes{});
    // The body comes a while after the head, so that the open waits for it and says that it is buffering.
    const Bytes body = Id3TagBytes(Id3TextBytes("TIT2", "Title")) + MakeMp3({.seconds = 0.3});
    const LoopbackServer station([&](const Connection& client) {
        client.SendHead();
        Sleep(1000);
        client.Send(body);
    });
    for (const bool closes : {false, true}) {
        for (const NetStatus code : {NET_STATUS_CONNECTING, NET_STATUS_CONNECTED, NET_STATUS_OPENED,
                                     NET_STATUS_BUFFERING, NET_STATUS_BUFFER_READY}) {
            const auto factory = CheckedPlugin().Create<INetMp3Factory>();
            ComPtr<INetMp3Source> source;
            ASSERT_EQ(factory->OpenUrl(&source, nothing.Url().c_str(), 0), S_FALSE);
            INetMp3Source* const held = closes ? source.Get() : source.Detach();
            bool left = false;
            const auto sink = MakeComObject<host::StatusSink>([&](NetStatus status) {
                if (status == code && !std::exchange(left, true)) closes ? held->Close() : held->Release();
            });
            held->SetStatusSink(sink.Get());
            held->SetUrl(station.Url().c_str());
            EXPECT_EQ(held->Open(0, 0), closes ? E_CANCELLED : S_OK) << code;
            EXPECT_TRUE(left) << code;
            if (closes) {
                int64_t duration = 0;
                EXPECT_EQ(held->GetDuration(&duration), E_FAIL) << code;
                EXPECT_EQ(held->StartDecode(0, 0, 0, 0, nullptr), E_FILE_OPEN) << code;
                source.Reset();
            }
            // What the source held of the host's is given back with it.
            sink->AddRef();
            EXPECT_EQ(sink->Release(), 1u) << code;
        }
    }
}

// A host may also close the source from another thread while it opens, as when its user gives up on a
// station that is slow to answer, or that sends its name and then keeps back its audio: the open ends then,
// as cancelled, however long the server would still take.
TEST(HostileStream, ClosedFromAnotherThreadWhileItOpens) {
    const LoopbackServer nothing(Bytes{});
    std::atomic<bool> release = false;
    const auto holdOn = [&release] {
        for (int waited = 0; !release && waited < 20000; waited += 10) Sleep(10);
    };
    const Bytes mp3 = MakeMp3({.seconds = 0.3});
    const std::pair<const char*, LoopbackServer::Script> stations[] = {
        {"keeps back its audio",
         [&](const Connection& client) {
             client.Send("ICY 200 OK\r\nicy-name:Radio\r\n");
             holdOn();
             client.Send("\r\n");
             client.Send(mp3);
         }},
        {"takes the request and answers nothing", [&](const Connection&) { holdOn(); }},
        {"sends its head a line a second",
         [&](const Connection& client) {
             client.Send("HTTP/1.0 200 OK\r\n");
             for (int line = 0; !release && line < 20 && client.Send("icy-notice" + std::to_string(line) + ":x\r\n");
                  ++line)
                 for (int waited = 0; !release && waited < 1000; waited += 10) Sleep(10);
             client.Send("\r\n");
             client.Send(mp3);
         }},
    };
    for (const auto& [name, script] : stations) {
        for (const DWORD after : {300, 1000, 3000}) {
            const test::CaseTrace traced(name + (", closed after " + std::to_string(after) + " ms"));
            release = false;
            // It answers one listener at a time.
            const LoopbackServer station(script);
            const auto factory = CheckedPlugin().Create<INetMp3Factory>();
            ComPtr<INetMp3Source> source;
            ASSERT_EQ(factory->OpenUrl(&source, nothing.Url().c_str(), 0), S_FALSE);
            source->SetUrl(station.Url().c_str());
            std::thread closer([&] {
                Sleep(after);
                source->Close();
            });
            const DWORD start = GetTickCount();
            EXPECT_EQ(source->Open(0, 0), E_CANCELLED) << after;
            EXPECT_LT(GetTickCount() - start, after + 1000) << after;
            closer.join();
            int64_t duration = 0;
            EXPECT_EQ(source->GetDuration(&duration), E_FAIL) << after;
            EXPECT_EQ(source->StartDecode(0, 0, 0, 0, nullptr), E_FILE_OPEN) << after;
            release = true;
        }
    }
}

}  // namespace
