// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct korvel_link_server;
struct korvel_link_client;

// What a call on the link did: the library's code (0 when it worked) and its text.
struct LinkResult
{
    std::int32_t code = 0;

    bool ok() const { return code == 0; }
    bool notRunning() const;
    std::string text() const;
};

// One program's side of the link over the library's handles: a server that listens under
// an ID and holds what arrives in numbered slots, and a client that sends to any running
// endpoint, each send naming its peer. Plain C++ (no Qt), owned by whoever uses it: no
// state is shared with the rest of the process, and closing happens in the destructor.
// The link's diagnostics go to standard output, one line at a time.
//
// Every member is called on the owner's thread, except waitForMessage, which any thread
// may call while the owner goes on.
class LinkEndpoint
{
public:
    LinkEndpoint();
    ~LinkEndpoint();
    LinkEndpoint(const LinkEndpoint &) = delete;
    LinkEndpoint &operator=(const LinkEndpoint &) = delete;

    // Listens under id (after closing a server listening already), reading slots
    // first..last only: frames for any other slot are refused at once.
    LinkResult listen(std::int32_t id, std::int32_t firstSlot, std::int32_t lastSlot);
    // Gives the ID back at once: waits for a waitForMessage under way to end (within its
    // timeout), then closes the server, taking in what had already arrived.
    void stopListening();
    bool listening() const;
    // The oldest message of a slot, taken out of it (up to its first NUL, as the link
    // carries texts); nullopt when the slot is empty or nothing listens.
    std::optional<std::string> take(std::int32_t slot);

    enum class Wait
    {
        Arrived, // a message waits in a slot
        Quiet, // none came within the time
        NoServer, // nothing listens: returned at once
    };
    // Waits up to timeoutMs for a message in any slot; takes nothing.
    Wait waitForMessage(int timeoutMs) const;

    // Opens the client (nothing happens when it is open); sends before that fail with
    // KORVEL_LINK_E_NOT_RUNNING.
    void openClient();
    // Delivers what is still queued (each frame within its second), then closes the client.
    void closeClient();
    bool running(std::int32_t id) const;
    // Queues text (up to its first NUL) for a slot of endpoint id and returns at once.
    // Nothing is queued for an endpoint that is not running (KORVEL_LINK_E_NOT_RUNNING);
    // KORVEL_LINK_E_DROPPED when the link dropped the frame at once.
    LinkResult post(std::int32_t id, std::int32_t slot, std::string_view text);
    // Frames the client gave up on since it was opened (see korvel_link_client_dropped).
    std::uint64_t dropped() const;

private:
    // Written on the owner's thread under the mutex, and closed only once no waiter uses it.
    korvel_link_server *m_server = nullptr;
    mutable std::mutex m_serverMutex;
    mutable std::condition_variable m_waitEnded;
    mutable int m_waiters = 0;
    std::unique_ptr<korvel_link_client, std::int32_t (*)(korvel_link_client *)> m_client;
    std::vector<char> m_buffer; // reused by take
};
