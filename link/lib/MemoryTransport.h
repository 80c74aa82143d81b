// SPDX-License-Identifier: MIT
#pragma once

#include "FrameIntake.h"
#include "Transport.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace korvel::link {

// A server transport inside the process: peers are connections opened by calls, and the
// bytes written to one go through the same frame intake as a socket's, on the caller's
// thread. When write() returns, every whole frame it completed has been stored or refused.
// For tests and fuzzing that want the server's frame handling without sockets, threads
// or waiting.
class MemoryServerTransport final : public ServerTransport
{
public:
    MemoryServerTransport(ServerHooks hooks, Logger log);

    bool listen(std::int32_t id, std::string &error, bool &nameTaken) override;
    void close() override;
    ServerCounters counters() const override;

    // A new connection, or -1 while the server is not listening.
    int connect();
    // Writes bytes on a connection; false when the server has hung up on it (it broke the
    // protocol, or the server stopped listening), after which the connection is gone.
    bool write(int connection, std::string_view bytes);
    // Takes the sync replies the server wrote on a connection.
    std::string takeReplies(int connection);
    // The peer hangs up; a half-sent frame is dropped.
    void disconnect(int connection);

private:
    ServerHooks m_hooks;
    Logger m_log;
    bool m_listening = false;
    int m_nextConnection = 0;
    std::map<int, std::unique_ptr<FrameIntake>> m_connections;
    std::size_t m_partialTotal = 0;
};

} // namespace korvel::link
