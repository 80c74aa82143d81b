// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace korvel::link {

// What the link needs from the operating system. Everything above this interface (slots,
// activation, the C functions) is the same on every platform; a platform supplies one
// server transport and one client transport.

using FrameHandler = std::function<void(std::int32_t slot, std::string &&text)>;

// Receives frames for one endpoint name. Frames are handed to the handler on the
// transport's own thread.
class ServerTransport
{
public:
    virtual ~ServerTransport() = default;

    // Takes the name of endpoint id and accepts peers under it. On failure returns false
    // with a one-line reason in error; the transport then holds no name.
    virtual bool listen(std::int32_t id, std::string &error) = 0;
    // Releases the name and drops every peer. When it returns, no further frame is handed
    // to the handler.
    virtual void close() = 0;
};

// A frame not handed to its endpoint within this time of being queued is dropped, so a
// peer that runs but does not read never holds messages, memory or a caller for long.
inline constexpr std::chrono::milliseconds kSendBound { 1000 };

// Told once, on the sender's thread, whether a queued frame was handed over whole.
using SendDone = std::function<void(bool delivered)>;

// Reaches other endpoints. No call waits for a peer.
class ClientTransport
{
public:
    // Delivers or drops what is still queued (within kSendBound), then returns.
    virtual ~ClientTransport() = default;

    // Whether endpoint id is running: someone of this user listens under its name. One
    // that listens but does not accept for now is busy, and counts as running.
    virtual bool isRunning(std::int32_t id) = 0;
    // Queues one frame for endpoint id and returns at once. Frames to one endpoint leave
    // in the order queued; a busy endpoint never delays frames to another one.
    virtual void post(std::int32_t id, std::int32_t slot, std::string_view text, SendDone done = {}) = 0;
};

std::unique_ptr<ServerTransport> makeServerTransport(FrameHandler handler);
std::unique_ptr<ClientTransport> makeClientTransport();

} // namespace korvel::link
