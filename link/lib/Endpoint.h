// SPDX-License-Identifier: MIT
#pragma once

// The engine: servers and clients as plain objects. Nothing here is shared between
// objects, so a process may hold as many as it likes.

#include "SlotStore.h"
#include "Transport.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::link {

// A receiving endpoint. Only an active server holds its names, so peers see an inactive
// one as not running and anything they try to send is refused.
class Server
{
public:
    Server(std::int32_t id, Logger log, unsigned transports = kAllTransports);
    // A server over a transport of the caller's making (an in-process one in tests), with
    // the store's bounds.
    using TransportMaker = std::function<std::unique_ptr<ServerTransport>(ServerHooks hooks, Logger log)>;
    Server(std::int32_t id, Logger log, const TransportMaker &makeTransport, SlotStore::Limits limits = {});
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    void setId(std::int32_t id);
    // Starts or stops listening. Starting gives the outcome: true when listening.
    bool setActive(bool active);
    bool listening() const { return m_listening.load(); }
    bool nameTaken() const { return m_nameTaken; }
    void shutdown();

    SlotStore &slots() { return m_slots; }
    ServerCounters counters() const;
    // Waits until some slot holds a message; gives the slot of the oldest one. The waiting
    // thread serves the peers itself when it can, so a message reaches it with no hand-over
    // between threads. May be called from any thread, also while another one shuts down.
    bool wait(std::chrono::milliseconds timeout, std::int32_t &slot);

private:
    Verdict store(std::int32_t slot, std::string &&text);
    void logRefusal(std::int32_t slot, std::optional<SlotStore::RefusalReason> runStarted);
    void startListening();
    void stopListening();

    std::atomic<std::int32_t> m_id; // also read by the receiving thread
    Logger m_log;
    bool m_active = false;
    bool m_nameTaken = false;
    std::atomic<bool> m_listening { false };
    SlotStore m_slots;
    // Shared with a waiter, which may still serve through it while the server shuts down.
    mutable std::mutex m_transportMutex;
    std::shared_ptr<ServerTransport> m_transport;
};

// A sender with a current target.
class Client
{
public:
    Client(std::int32_t target, Logger log, unsigned transports = kAllTransports);

    void setTarget(std::int32_t id) { m_target = id; }
    std::int32_t target() const { return m_target; }
    bool isRunning(std::int32_t id) { return m_transport->isRunning(id); }
    // Never waits for the peer. False when the frame was dropped at once.
    bool post(std::int32_t id, std::int32_t slot, std::string_view text, SendDone done = {}, bool confirm = false)
    {
        return m_transport->post(id, slot, text, std::move(done), confirm);
    }
    // Frames given up on so far (see ClientTransport::lost).
    std::uint64_t lost() const { return m_transport->lost(); }
    // Waits for the receiver's verdict (the send bound at most).
    SendOutcome send(std::int32_t id, std::int32_t slot, std::string_view text);

private:
    std::atomic<std::int32_t> m_target;
    std::unique_ptr<ClientTransport> m_transport;
};

} // namespace korvel::link
