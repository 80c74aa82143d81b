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
// activation, the C functions) is the same on every platform. A server listens on every
// transport it is given; a client reaches an endpoint over the first one that answers.
enum Transports : unsigned
{
    kUnixTransport = 1, // a socket file in the user's runtime folder (POSIX only)
    kTcpTransport = 2, // loopback TCP found through a rendezvous file, with a handshake
    kAllTransports = 3,
};

// Where an endpoint's diagnostics go: one line at a time, never a secret.
class Logger
{
public:
    using Function = void (*)(void *user, const char *line);
    Logger() = default;
    Logger(Function function, void *user)
        : m_function(function)
        , m_user(user)
    { }
    void operator()(const std::string &line) const
    {
        if (m_function)
            m_function(m_user, line.c_str());
    }

private:
    Function m_function = nullptr;
    void *m_user = nullptr;
};

enum class Verdict
{
    Taken, // stored, or an empty text that means nothing
    Refused, // no room, or a slot the endpoint does not read
};

struct ServerHooks
{
    // Called on the transport's thread for every whole frame.
    std::function<Verdict(std::int32_t slot, std::string &&text)> frame;
    // Whether the store can take this many more bytes of half-received frames.
    std::function<bool(std::size_t partialBytes)> mayBuffer;
    // Whether frames for the slot are read at all; others are skipped unkept.
    std::function<bool(std::int32_t slot)> reads;
    // A frame skipped, as its slot is not read or it did not fit while it arrived; it
    // counts as refused.
    std::function<void(std::int32_t slot)> skipped;
};

struct ServerCounters
{
    std::uint64_t failedHandshakes = 0;
    std::uint64_t refusedConnections = 0; // over the cap, or of another user
    std::uint64_t closedIdle = 0; // sent no whole frame in time
    std::size_t connections = 0;
};

// Receives frames for one endpoint ID.
class ServerTransport
{
public:
    virtual ~ServerTransport() = default;

    // Takes the endpoint's names and accepts peers under them. On failure returns false
    // with a one-line reason in error (nameTaken when another live endpoint holds it); the
    // transport then holds no name.
    virtual bool listen(std::int32_t id, std::string &error, bool &nameTaken) = 0;
    // Releases the names and drops every peer, after taking in what already arrived.
    // When it returns, no further frame is handed to the hooks.
    virtual void close() = 0;
    virtual ServerCounters counters() const = 0;
    // Serves the peers on the calling thread until ready() holds or until passes, so a
    // reader that waits for a message reads it off the socket itself. False, at once, when
    // this transport cannot (or another reader serves): the caller then waits for what the
    // transport stores.
    virtual bool serveHere(std::chrono::steady_clock::time_point until, const std::function<bool()> &ready)
    {
        (void)until;
        (void)ready;
        return false;
    }
};

// A frame not handed to its endpoint within this time of being queued is dropped, so a
// peer that runs but does not read never holds messages, memory or a caller for long.
inline constexpr std::chrono::milliseconds kSendBound { 1000 };

enum class SendOutcome
{
    Delivered, // handed over whole (and, when asked for, taken by the receiver)
    Refused, // the receiver refused it: its slot is full or not read there
    NotRunning,
    Dropped, // not handed over within the send bound, or no room in the queue
};

// Told once, on the sender's thread or the caller's, what became of a frame.
using SendDone = std::function<void(SendOutcome)>;

// Reaches other endpoints. No call waits for a peer.
class ClientTransport
{
public:
    // Delivers or drops what is still queued (within kSendBound), then returns.
    virtual ~ClientTransport() = default;

    // Whether endpoint id is running: its socket file takes a connection from a listener
    // of this user (or its listener is busy), or the listener its rendezvous file names
    // proves the secret.
    virtual bool isRunning(std::int32_t id) = 0;
    // Sends one frame to endpoint id, at once when its connection takes it without
    // blocking, else through the sender thread; frames to one endpoint keep their order.
    // With confirm, done hears whether the receiver took the frame. False when the frame
    // was dropped at once (longer than a frame may be, or no room in the send queue).
    virtual bool post(
        std::int32_t id, std::int32_t slot, std::string_view text, SendDone done = {}, bool confirm = false)
        = 0;
    // Frames given up on so far: dropped (at once or after the send bound) or not
    // delivered because their endpoint was not running.
    virtual std::uint64_t lost() const = 0;
};

std::unique_ptr<ServerTransport> makeServerTransport(ServerHooks hooks, Logger log, unsigned transports);
std::unique_ptr<ClientTransport> makeClientTransport(Logger log, unsigned transports);

} // namespace korvel::link
