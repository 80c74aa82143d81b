// SPDX-License-Identifier: MIT
#include "Endpoint.h"

#include <algorithm>
#include <chrono>
#include <future>

namespace korvel::link {

Server::Server(std::int32_t id, Logger log, unsigned transports)
    : Server(id, log,
        [transports](ServerHooks hooks, Logger l) { return makeServerTransport(std::move(hooks), l, transports); })
{ }

Server::Server(std::int32_t id, Logger log, const TransportMaker &makeTransport, SlotStore::Limits limits)
    : m_id(id)
    , m_log(log)
    , m_slots(limits)
{
    ServerHooks hooks;
    hooks.frame = [this](std::int32_t slot, std::string &&text) { return store(slot, std::move(text)); };
    hooks.mayBuffer
        = [this](std::size_t partial) { return m_slots.storedBytes() + partial <= m_slots.limits().maxStoredBytes; };
    hooks.reads = [this](std::int32_t slot) { return m_slots.reads(slot); };
    hooks.skipped = [this](std::int32_t slot) {
        SlotStore::RefusalReason reason {};
        if (m_slots.refuseSkipped(slot, reason))
            logRefusal(slot, reason);
    };
    m_transport = makeTransport(std::move(hooks), log);
}

Server::~Server()
{
    shutdown();
}

void Server::setId(std::int32_t id)
{
    if (id == m_id && (!m_active || m_listening))
        return;
    m_id = id;
    if (m_active) {
        stopListening();
        startListening();
    }
}

bool Server::setActive(bool active)
{
    m_active = active;
    if (active && !m_listening)
        startListening();
    else if (!active)
        stopListening();
    return m_listening;
}

void Server::shutdown()
{
    stopListening();
    std::shared_ptr<ServerTransport> transport;
    {
        const std::lock_guard lock(m_transportMutex);
        transport.swap(m_transport);
    }
}

bool Server::wait(std::chrono::milliseconds timeout, std::int32_t &slot)
{
    if (m_slots.waitForMessage(std::chrono::milliseconds(0), slot))
        return true;
    if (timeout.count() <= 0)
        return false;
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::shared_ptr<ServerTransport> transport;
    {
        const std::lock_guard lock(m_transportMutex);
        transport = m_transport;
    }
    std::int32_t found = 0;
    const auto ready = [&] { return m_slots.waitForMessage(std::chrono::milliseconds(0), found); };
    if (transport && transport->serveHere(until, ready) && ready()) {
        slot = found;
        return true;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return m_slots.waitForMessage(std::max(left, std::chrono::milliseconds(0)), slot);
}

ServerCounters Server::counters() const
{
    return m_transport ? m_transport->counters() : ServerCounters {};
}

// Runs on the receiving thread.
Verdict Server::store(std::int32_t slot, std::string &&text)
{
    if (!m_listening.load())
        return Verdict::Refused;
    SlotStore::RefusalReason reason {};
    const SlotStore::PushResult result = m_slots.push(slot, std::move(text), &reason);
    if (result == SlotStore::PushResult::Stored || result == SlotStore::PushResult::Ignored)
        return Verdict::Taken;
    if (result == SlotStore::PushResult::RefusalRunStarted)
        logRefusal(slot, reason);
    return Verdict::Refused;
}

void Server::logRefusal(std::int32_t slot, std::optional<SlotStore::RefusalReason> runStarted)
{
    // One line per run of refusals: a reader that has stopped reading would otherwise
    // flood the console.
    if (runStarted) {
        const SlotStore::RefusalReason reason = *runStarted;
        const char *why = reason == SlotStore::RefusalReason::UnreadSlot ? " that it does not read"
            : reason == SlotStore::RefusalReason::SlotFull ? " that holds its full share of unread messages"
                                                           : "; it holds 64 MiB of unread messages";
        m_log("Link: server ID " + std::to_string(m_id.load()) + " refuses messages for slot " + std::to_string(slot)
            + why + " (" + std::to_string(m_slots.refusedCount()) + " refused so far)");
    }
}

void Server::startListening()
{
    if (!m_transport)
        return;
    // Set first: a peer may send the moment the name is taken.
    m_listening = true;
    std::string error;
    bool taken = false;
    if (m_transport->listen(m_id, error, taken)) {
        m_nameTaken = false;
        return;
    }
    m_listening = false;
    // Shown in the debug console, so a second panel with the same ID is noticed; said
    // once per cause, as a caller may retry every second.
    if (!m_nameTaken || !taken)
        m_log("Link: server ID " + std::to_string(m_id.load()) + " is not listening: " + error);
    m_nameTaken = taken;
}

void Server::stopListening()
{
    if (m_transport)
        m_transport->close();
    m_listening = false;
}

Client::Client(std::int32_t target, Logger log, unsigned transports)
    : m_target(target)
    , m_transport(makeClientTransport(log, transports))
{ }

SendOutcome Client::send(std::int32_t id, std::int32_t slot, std::string_view text)
{
    auto outcome = std::make_shared<std::promise<SendOutcome>>();
    std::future<SendOutcome> result = outcome->get_future();
    post(
        id, slot, text, [outcome](SendOutcome o) { outcome->set_value(o); }, true);
    // The sender settles every frame within the send bound, or when it is destroyed.
    return result.get();
}

} // namespace korvel::link
