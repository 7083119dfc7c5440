// A real HTTP server on 127.0.0.1 that sends whatever a test tells it to.
#pragma once

#include "tests/support/files.h"

#include <atomic>
#include <functional>
#include <thread>

namespace test {

class Connection {
public:
    explicit Connection(uintptr_t socket) : socket_(socket) {}

    // False when the client has gone.
    bool Send(std::span<const uint8_t> bytes) const;
    bool Send(std::string_view text) const;
    // A head without a length: the body ends with the connection.
    bool SendHead(const std::string& status = "200 OK", const std::string& moreLines = "") const;

private:
    uintptr_t socket_;
};

// Serves one connection at a time, and closes each when the script returns. Under Wine nothing but that
// ends a client's read.
class LoopbackServer {
public:
    using Script = std::function<void(const Connection&)>;

    explicit LoopbackServer(Script script);
    // Answers every request with this body.
    explicit LoopbackServer(Bytes body);
    ~LoopbackServer();

    std::wstring Url() const;

private:
    void Serve(const Script& script) const;

    uintptr_t listener_;
    int port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

}  // namespace test
