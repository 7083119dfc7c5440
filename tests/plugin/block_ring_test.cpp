/*
 * Runs a NetBlockRing against a web server on the loopback address. Open starts a download that
 * fills blocks of the given size; the test's thread takes them with PopBlock and hands them back
 * with ReleaseBlock until PopBlock gives something other than S_OK. Server scripts run beside the
 * test and keep in step with it through atomics that both sides poll. Where the server can't show
 * a case, an ImportHook replaces a system call, so what the replacement needs is static or reached
 * through its arguments.
 */
#include "plugin/network/block_ring.h"

#include <gtest/gtest.h>

#include "host/net_sinks.h"
#include "sdk/status_codes.h"
#include "tests/support/import_hook.h"
#include "tests/support/loopback_server.h"
#include "tests/support/window_driver.h"
#include "ui/message_box.h"

#include <map>

namespace {

using test::Bytes;
using test::ImportHook;
using test::LoopbackServer;

Bytes CountingBytes(size_t size) {
    Bytes bytes(size);
    // 251 is prime, so the pattern doesn't line up with blocks of 10 or 1000 bytes: byte 1000 is
    // 247, not 0 again. A lost, doubled or swapped block therefore shows.
    for (size_t i = 0; i < size; ++i) bytes[i] = i % 251;
    return bytes;
}

// Gives each block back twice, which must count once.
Bytes ReadAll(NetBlockRing& ring) {
    // An error ends the loop just as the end of the data does; GetResult tells the two apart. The
    // bytes are copied before the release, after which the download may fill the block again.
    Bytes all;
    for (MutableByteSpan block; ring.PopBlock(block) == S_OK; ring.ReleaseBlock(), ring.ReleaseBlock())
        all.insert(all.end(), block.begin(), block.end());
    return all;
}

TEST(BlockRing, ThousandsOfSmallBlocksArriveInOrderWithNoWakeUpLost) {
    const Bytes body = CountingBytes(20001);
    const LoopbackServer server(body);
    const auto ring = std::make_shared<NetBlockRing>();
    // 20001 bytes make 2000 full blocks of 10 and a last one of a single byte.
    ASSERT_EQ(ring->Open(server.Url().c_str(), 10, false), S_OK);
    EXPECT_TRUE(ReadAll(*ring) == body);
    // Without the temporary copy, which the third argument of Open asks for, there is nothing to
    // seek in.
    EXPECT_EQ(ring->SeekTempCopy(0), E_NOTIMPL);
}

TEST(BlockRing, TheConsumerHearsOfEachWait) {
    // The server sends only while the consumer waits.
    std::atomic<int> waits = 0;
    const LoopbackServer server([&](const test::Connection& client) {
        client.SendHead();
        // The first 200 bytes go out after the first wait and the next 200 after the second, so
        // the consumer finds the ring empty each time.
        for (const int wait : {1, 2}) {
            test::WaitUntil([&] { return waits >= wait; }, "the consumer");
            client.Send(CountingBytes(200));
        }
        // Holds the connection until the third wait. Otherwise the end of the data could overtake
        // the consumer, and the last wait would be missing from the list.
        test::WaitUntil([&] { return waits >= 3; }, "the consumer");
    });
    std::vector<int> statuses;
    const auto record = [&](NetStatus status) {
        statuses.push_back(status);
        waits += status == NET_STATUS_BUFFERING || status == NET_STATUS_REBUFFERING;
    };
    const auto ring = std::make_shared<NetBlockRing>();
    // Set before Open, so that the first statuses are heard too. The temporary pointer is gone
    // after this statement; from then on the ring's own reference keeps the sink alive.
    ring->SetStatusSink(MakeComObject<host::StatusSink>(record).Get());
    ASSERT_EQ(ring->Open(server.Url().c_str(), 100, false), S_OK);
    EXPECT_EQ(ReadAll(*ring).size(), 400u);
    EXPECT_EQ(statuses, (std::vector{6, 1, 2, 0, 5, 0, 5}));
}

TEST(BlockRing, TheTemporaryCopyStaysWholeAcrossASeekAndGoesWithTheRing) {
    static test::Path copy;
    // The real function, looked up in kernel32 itself: a call by name would go through the
    // replaced import and back into the hook.
    static const auto getName =
        FindExport<decltype(&GetTempFileNameW)>(GetModuleHandleW(L"kernel32"), "GetTempFileNameW");
    const ImportHook hook(
        GetModuleHandleW(nullptr), "GetTempFileNameW",
        +[](const wchar_t* folder, const wchar_t* prefix, UINT number, wchar_t* name) WINAPI {
            const UINT result = getName(folder, prefix, number, name);
            copy = name;
            return result;
        });
    const Bytes body = CountingBytes(3000);
    const LoopbackServer server(body);
    const auto ring = std::make_shared<NetBlockRing>();
    ASSERT_EQ(ring->Open(server.Url().c_str(), 100, true), S_OK);
    // No block is taken yet, so the download stops at 1000 bytes, which is ten blocks of 100.
    test::WaitUntil([] { return std::filesystem::file_size(copy) == 1000; }, "the ring to fill");

    EXPECT_EQ(ring->SeekTempCopy(5), S_OK);
    // The seek drops the ten blocks that were waiting, so PopBlock goes on at byte 1000. The copy
    // still gets all 3000 bytes.
    EXPECT_TRUE(ReadAll(*ring) == Bytes(body.begin() + 1000, body.end()));
    EXPECT_TRUE(test::ReadBytes(copy) == body);
    MutableByteSpan block;
    EXPECT_EQ(ring->ReadTempCopyBlock(block), E_FAIL);
    ring->Close();
    EXPECT_FALSE(std::filesystem::exists(copy));
}

// Under Wine nothing but the server's close ends a read that waits for it.
TEST(BlockRing, CloseLeavesAWaitingReadToEndWithTheServersClose) {
    std::atomic<bool> mayClose = false;
    const LoopbackServer server([&](const test::Connection& client) {
        client.SendHead();
        client.Send(CountingBytes(100));
        // Gives up after 20 s, so that a test that fails before it sets mayClose doesn't hang on
        // its server.
        for (int waited = 0; !mayClose && waited < 20000; waited += 10) Sleep(10);
    });
    auto ring = std::make_shared<NetBlockRing>();
    ASSERT_EQ(ring->Open(server.Url().c_str(), 50, false), S_OK);
    // Both blocks, so that the download has gone on to the read that waits for the server.
    for (int blocks = 0; blocks < 2; ++blocks) {
        MutableByteSpan block;
        ASSERT_EQ(ring->PopBlock(block), S_OK);
        ring->ReleaseBlock();
    }
    // Time for the download to enter its third read, the one that finds no more data.
    Sleep(200);

    // Watches the ring without keeping it alive: once the test's share is reset, only another
    // owner can keep this from expiring.
    const std::weak_ptr<NetBlockRing> left = ring;
    const DWORD start = GetTickCount();
    ring->Close();
    ring.reset();
    // The unsigned difference stays right even if the tick count wraps in between.
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_FALSE(left.expired()) << "the download has no share of its own";
    mayClose = true;
    test::WaitUntil([&] { return left.expired(); }, "the download to end");
}

// Wine ignores WinINet's receive time-out, so the ring keeps it itself: a server is silent from the last
// byte that came, not from when the download began to wait for a block.
TEST(BlockRing, AServerSilentForTheReceiveTimeOutEndsTheDownloadWithAReadError) {
    std::atomic<bool> release = false;
    const struct {
        const char* name;
        LoopbackServer::Script script;
        size_t bytes;
        HRESULT result;
    } cases[] = {
        {"falls silent",
         [&](const test::Connection& client) {
             client.SendHead();
             client.Send(CountingBytes(100));
             for (int waited = 0; !release && waited < 20000; waited += 10) Sleep(10);
         },
         100, E_FILE_READ},
        {"sends a byte a second for longer than the time-out",
         [](const test::Connection& client) {
             client.SendHead();
             // Eight bytes a second apart take longer than the 5 s time-out and don't fill one
             // block of 50. A clock started with the wait for the block would run out; one
             // restarted by each byte doesn't.
             for (int sent = 0; sent < 8 && client.Send(CountingBytes(1)); ++sent) Sleep(1000);
         },
         8, S_OK},
    };
    for (const auto& c : cases) {
        // The case before left this true, which would let a silent server close at once.
        release = false;
        const LoopbackServer server(c.script);
        const auto ring = std::make_shared<NetBlockRing>();
        ASSERT_EQ(ring->Open(server.Url().c_str(), 50, false), S_OK) << c.name;
        EXPECT_EQ(ReadAll(*ring).size(), c.bytes) << c.name;
        EXPECT_EQ(ring->GetResult(), c.result) << c.name;
        release = true;
    }
}

// No secure server is at hand, so the plain one on the loopback address stands in for one: the ring asks
// for https, and its request is made for http. What was asked for in secret mustn't go on in the clear.
TEST(BlockRing, ARedirectFromASecureAddressLeadsOnlyToAnotherSecureOne) {
    static const auto openUrl =
        FindExport<decltype(&InternetOpenUrlW)>(GetModuleHandleW(L"wininet"), "InternetOpenUrlW");
    const ImportHook hook(
        GetModuleHandleW(nullptr), "InternetOpenUrlW",
        +[](HINTERNET internet, const wchar_t* url, const wchar_t* headers, DWORD length, DWORD flags,
            DWORD_PTR context) WINAPI {
            std::wstring plain = url;
            // Takes out the "s" at index 4, so "https:" becomes "http:". A plain address passes
            // unchanged.
            if (plain.starts_with(L"https:")) plain.erase(4, 1);
            return openUrl(internet, plain.c_str(), headers, length, flags, context);
        });
    const Bytes body = CountingBytes(3000);
    for (const bool toSecure : {true, false}) {
        std::atomic<int> requests = 0;
        // The script reads this by reference, because the server's address is known only once the
        // server exists. It must be set before Open makes the first request.
        std::wstring next;
        const LoopbackServer server([&](const test::Connection& client) {
            if (requests++ > 0) {
                client.SendHead();
                client.Send(body);
            } else {
                client.SendHead("302 Found", "Location: " + std::string(next.begin(), next.end()) + "\r\n");
            }
        });
        const std::wstring plain = server.Url();
        const std::wstring secure = L"https" + plain.substr(4);
        next = (toSecure ? secure : plain) + L"?next";
        const auto ring = std::make_shared<NetBlockRing>();
        if (toSecure) {
            ASSERT_EQ(ring->Open(secure.c_str(), 1000, false), S_OK);
            EXPECT_TRUE(ReadAll(*ring) == body);
        } else {
            EXPECT_EQ(ring->Open(secure.c_str(), 1000, false), E_FILE_OPEN);
            // The count shows that the ring refused before it asked: had it followed the redirect
            // and failed later, there would be two requests.
            EXPECT_EQ(requests, 1);
        }
    }
}

// Wine takes the options and ignores them, so all that can be seen is that they are set.
TEST(BlockRing, BothReceiveTimeOutsAreSet) {
    static std::map<DWORD, DWORD> options;
    const ImportHook hook(
        GetModuleHandleW(nullptr), "InternetSetOptionW", +[](HINTERNET, DWORD option, void* value, DWORD) WINAPI {
            // Every option that is set while the hook is in place is read as a DWORD and goes no
            // further than this map.
            options[option] = *static_cast<DWORD*>(value);
            return TRUE;
        });
    // The braces matter: with round brackets this line would declare a function.
    const LoopbackServer server{Bytes()};
    const auto ring = std::make_shared<NetBlockRing>();
    ring->Open(server.Url().c_str(), 100, false);
    ring->Close();
    // An option that was never set reads as 0 here and fails the check.
    EXPECT_EQ(options[INTERNET_OPTION_RECEIVE_TIMEOUT], 5000u);
    EXPECT_EQ(options[INTERNET_OPTION_DATA_RECEIVE_TIMEOUT], 5000u);
}

TEST(BlockRing, ACrashOfTheDownloadIsReportedAndEndsTheConsumersWait) {
    std::wstring report;
    const auto keepReport = [](void* data, HWND, const wchar_t* text, const wchar_t*, UINT) {
        *static_cast<std::wstring*>(data) = text;
        return IDOK;
    };
    ASSERT_TRUE(SetMessageBoxHandler(keepReport, &report));
    // The instruction traps before the function could return, so it doesn't matter that its
    // parameters are left out.
    const ImportHook hook(
        GetModuleHandleW(nullptr), "InternetReadFile", +[]() WINAPI { asm volatile("ud2"); });
    const LoopbackServer server(CountingBytes(100));
    const auto ring = std::make_shared<NetBlockRing>();
    EXPECT_EQ(ring->Open(server.Url().c_str(), 100, false), S_OK);
    // If the crash left the consumer waiting, this call would not return.
    EXPECT_TRUE(ReadAll(*ring).empty());
    EXPECT_NE(report.find(L"Thread: FileIO - MP3_StrmRead "), std::wstring::npos);
    // The handler holds a pointer to the local report, so it must go before the test ends.
    SetMessageBoxHandler(nullptr, nullptr);
}

}  // namespace
