#pragma once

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

// Reaches other endpoints. Calls never block for longer than kSendTimeout.
class ClientTransport
{
public:
    virtual ~ClientTransport() = default;

    // Whether endpoint id is running: it accepts a connection and belongs to this user.
    virtual bool isRunning(std::int32_t id) = 0;
    // Delivers one frame to endpoint id; true when the whole frame was handed over.
    virtual bool send(std::int32_t id, std::int32_t slot, std::string_view text) = 0;
};

std::unique_ptr<ServerTransport> makeServerTransport(FrameHandler handler);
std::unique_ptr<ClientTransport> makeClientTransport();

} // namespace korvel::link
