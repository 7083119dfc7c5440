/*
 * Runs a small HTTP server on a thread of its own, which accepts a client, reads its request and
 * hands the connection to a script that sends the answer. Both the listening socket and the
 * client's socket are polled, so the thread notices the stop flag between clients and a send can
 * give up. The destructor waits for a running script, which therefore has to end by itself,
 * through a failed Send or a condition of its own. The stalling scripts at the end watch a shared
 * release flag for that.
 */
#include "tests/support/loopback_server.h"

#include <winsock2.h>

#include <stdexcept>

namespace test {
namespace {

constexpr DWORD kPollMs = 5;
constexpr size_t kLargestSend = 16384;
constexpr uint64_t kLongestConnectionMs = 120000;

// The server polls, because under Wine a blocked send doesn't always learn that its client has gone.
void SetBlocking(SOCKET socket, bool blocking) {
    u_long nonBlocking = !blocking;
    ioctlsocket(socket, FIONBIO, &nonBlocking);
}

// Closing a socket with unread bytes would reset the connection.
void ReadRequest(SOCKET client) {
    std::string request;
    char piece[1024];
    // The blank line ends the head of a request. A body is not expected.
    while (!request.ends_with("\r\n\r\n")) {
        const int count = recv(client, piece, sizeof piece, 0);
        if (count <= 0) return;
        request.append(piece, count);
    }
}

}  // namespace

// The two minutes count from here, which is after the request has been read.
Connection::Connection(uintptr_t socket) : socket_(socket), since_(GetTickCount64()) {}

bool Connection::Send(std::span<const uint8_t> bytes) const {
    return Send(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool Connection::Send(std::string_view text) const {
    while (!text.empty()) {
        // Checked before each piece, so a client that takes a few bytes now and then can't prolong
        // the connection.
        if (GetTickCount64() - since_ > kLongestConnectionMs) return false;
        // A send may take only part of the piece; the loop then goes on with the rest.
        const int count = send(socket_, text.data(), std::min(text.size(), kLargestSend), 0);
        if (count > 0)
            text.remove_prefix(count);
        else if (WSAGetLastError() == WSAEWOULDBLOCK)
            Sleep(kPollMs);
        else
            return false;
    }
    return true;
}

// Each of `moreLines` needs its own line end, as the last "\r\n" here is the blank line that
// closes the head.
bool Connection::SendHead(const std::string& status, const std::string& moreLines) const {
    return Send("HTTP/1.1 " + status + "\r\nConnection: close\r\n" + moreLines + "\r\n");
}

LoopbackServer::LoopbackServer(Script script) {
    WSADATA library;
    WSAStartup(MAKEWORD(2, 2), &library);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);

    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    int size = sizeof address;
    // The port is still 0, so the system picks a free one, and getsockname writes it into
    // `address`. Servers of several tests can thus run at once.
    if (bind(listener_, generic, size) != 0 || listen(listener_, SOMAXCONN) != 0 ||
        getsockname(listener_, generic, &size) != 0)
        throw std::runtime_error("can't listen on the loopback address");
    port_ = ntohs(address.sin_port);
    // With a blocking accept, the thread would not see `stopping_` until another client came.
    SetBlocking(listener_, false);
    // The thread starts last, because Serve uses the listener and Url() needs the port.
    thread_ = std::thread(&LoopbackServer::Serve, this, std::move(script));
}

LoopbackServer::LoopbackServer(Bytes body, bool statesLength)
    : LoopbackServer([body = std::move(body), statesLength](const Connection& client) {
          client.SendHead("200 OK", statesLength ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : "");
          client.Send(body);
      }) {}

LoopbackServer::~LoopbackServer() {
    // The order matters: the flag ends the loop, the join waits for the thread, and only then is
    // the listener that it polls closed.
    stopping_ = true;
    thread_.join();
    closesocket(listener_);
}

std::wstring LoopbackServer::Url() const { return L"http://127.0.0.1:" + std::to_wstring(port_) + L"/stream.mp3"; }

void LoopbackServer::Serve(const Script& script) const {
    while (!stopping_) {
        const SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) {
            Sleep(kPollMs);
            continue;
        }
        const BOOL sendAtOnce = TRUE;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&sendAtOnce), sizeof sendAtOnce);
        // An accepted socket takes over the listener's non-blocking mode. Reading the request is
        // simpler when blocking, and Send needs the other mode again for its WSAEWOULDBLOCK
        // branch.
        SetBlocking(client, true);
        ReadRequest(client);
        SetBlocking(client, false);
        script(Connection(client));
        closesocket(client);
    }
}

// The scripts keep references to `body` and `release`, so both must outlive the servers that run
// them.
std::vector<StallingServer> StallingServers(const Bytes& body, const std::atomic<bool>& release) {
    constexpr int kMostMs = 60000;
    constexpr DWORD kTrickleMs = 100;
    // Sleeping in steps of 10 ms lets a script end soon after `release` is set, which the server's
    // destructor waits for.
    const auto holdOn = [&release] {
        for (int waited = 0; !release && waited < kMostMs; waited += 10) Sleep(10);
    };
    // Paced, so that what the client keeps of it stays within reason.
    const auto sendFor = [&release](const Connection& client, auto piece) {
        // With pieces of 1000 bytes this is at most 100 KB/s, and 6000 pieces or 6 MB in the whole
        // minute.
        for (int waited = 0; !release && waited < kMostMs && client.Send(piece(waited)); waited += 10) Sleep(10);
    };
    return {
        {"takes the request and answers nothing", false, true, [holdOn](const Connection&) { holdOn(); }},
        {"sends header lines without end", false, true,
         [sendFor](const Connection& client) {
             // No blank line follows, so for the client the head never ends.
             client.Send("HTTP/1.1 200 OK\r\n");
             sendFor(client, [](int) { return "X-Filler: " + std::string(1000, 'x') + "\r\n"; });
         }},
        {"sends a header line a second without end", false, false,
         [&release](const Connection& client) {
             client.Send("HTTP/1.1 200 OK\r\n");
             for (int line = 0;
                  !release && line < kMostMs / 1000 && client.Send("X-Line: " + std::to_string(line) + "\r\n"); ++line)
                 for (int waited = 0; !release && waited < 1000; waited += 10) Sleep(10);
         }},
        {"falls silent after 3000 bytes", true, true,
         [&body, holdOn](const Connection& client) {
             client.SendHead();
             client.Send(std::span(body).first(std::min<size_t>(body.size(), 3000)));
             holdOn();
         }},
        {"sends a byte every 100 ms", true, false,
         [&body, &release](const Connection& client) {
             client.SendHead();
             // The limit is 60000 / 100 = 600 bytes, which takes a minute.
             for (size_t sent = 0; !release && sent < std::min<size_t>(body.size(), kMostMs / kTrickleMs) &&
                                   client.Send(std::span(body).subspan(sent, 1));
                  ++sent)
                 Sleep(kTrickleMs);
         }},
        {"sends a tag of almost 32 MB at 100 KB/s", true, false,
         [sendFor](const Connection& client) {
             // The size, 33553408, becomes the bytes 15, 127, 120 and 0. Since sendFor stops after
             // 6 MB, the client never gets the whole tag.
             constexpr uint32_t kTagBytes = (32 << 20) - 1024;
             client.SendHead();
             // ID3v2.3, no flags, and the size in seven bits a byte.
             client.Send(std::string("ID3\3\0\0", 6) + char(kTagBytes >> 21 & 0x7F) + char(kTagBytes >> 14 & 0x7F) +
                         char(kTagBytes >> 7 & 0x7F) + char(kTagBytes & 0x7F));
             sendFor(client, [](int) { return std::string(1000, '\0'); });
         }},
    };
}

}  // namespace test
