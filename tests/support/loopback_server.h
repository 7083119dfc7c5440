// A real HTTP server on 127.0.0.1 that sends whatever a test tells it to.
#pragma once

#include "tests/support/files.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace test {

class Connection {
public:
    explicit Connection(uintptr_t socket);

    // False when the client has gone, or the connection has lasted two minutes: a script that sends until
    // its client goes ends by then, even where the client is held up and never goes.
    bool Send(std::span<const uint8_t> bytes) const;
    bool Send(std::string_view text) const;
    // A head without a length: the body ends with the connection.
    bool SendHead(const std::string& status = "200 OK", const std::string& moreLines = "") const;

private:
    uintptr_t socket_;
    uint64_t since_;
};

// Serves one connection at a time, and closes each when the script returns. Under Wine nothing but that
// ends a client's read.
class LoopbackServer {
public:
    using Script = std::function<void(const Connection&)>;

    explicit LoopbackServer(Script script);
    // Answers every request with this body, whose length the head states when it is to.
    explicit LoopbackServer(Bytes body, bool statesLength = false);
    ~LoopbackServer();

    std::wstring Url() const;

private:
    void Serve(const Script& script) const;

    uintptr_t listener_;
    int port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

// Scripts of servers that hold a client up, each until `release` is set or a minute has passed: one that
// takes the request and answers nothing, one that sends header lines without end, as fast as it may or a line
// a second, one that falls silent
// after its head and 3000 bytes of `body`, one that sends a byte of it every 100 ms, and one that sends a
// tag of almost 32 MB at 100 KB/s.
struct StallingServer {
    const char* name;
    bool sendsHead;
    bool fallsSilent;  // To the client, which hears nothing of header lines beyond a head's length.
    LoopbackServer::Script script;
};
std::vector<StallingServer> StallingServers(const Bytes& body, const std::atomic<bool>& release);

}  // namespace test
