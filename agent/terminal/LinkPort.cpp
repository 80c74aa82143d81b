// SPDX-License-Identifier: MIT
// The terminal agent's messages over the link: its own server (commands on slot 0, fetch
// requests on slot 1) and a client aimed at the panel. Set as the port of AgentOpen when the
// DLL loads.
#include "agent/terminal/AgentExports.h"
#include "agent/terminal/ModuleHold.h"

#include "Endpoint.h"

#include <cstdio>
#include <deque>
#include <map>
#include <mutex>

using namespace korvel::link;

namespace terminal {
namespace {

using Clock = std::chrono::steady_clock;

void logLine(void *, const char *line)
{
    std::fprintf(stderr, "%s\n", line);
}

class LinkPort : public MessagePort
{
public:
    LinkPort(int ownId, int panelId)
        : m_server(ownId, Logger(logLine, nullptr),
            [this](ServerHooks hooks, Logger log) {
                return makeServerTransport(stamped(std::move(hooks)), log, kAllTransports);
            })
        , m_client(panelId, Logger(logLine, nullptr))
        , m_panelId(panelId)
    {
        m_server.slots().setReadSlots(0, 1);
        m_listening = m_server.setActive(true);
    }
    ~LinkPort() override { m_server.shutdown(); }

    bool listening() const override { return m_listening; }
    std::optional<Received> take(int slot) override
    {
        const std::lock_guard lock(m_mutex);
        auto text = m_server.slots().takeHead(slot);
        if (!text)
            return std::nullopt;
        Received received { std::move(*text), {} };
        auto &arrivals = m_arrivals[slot];
        if (!arrivals.empty()) {
            received.waited = Clock::now() - arrivals.front();
            arrivals.pop_front();
        }
        return received;
    }
    void send(int slot, std::string_view text) override { m_client.post(m_panelId, slot, text); }

private:
    // The server's hooks with the arrival time of every stored message noted beside it, in
    // the order of its slot, so take() knows how long a message waited: the terminal may
    // not have read its endpoint for seconds (no ticks while the strategy tester is paused).
    ServerHooks stamped(ServerHooks hooks)
    {
        hooks.frame = [this, store = std::move(hooks.frame)](std::int32_t slot, std::string &&text) {
            const Clock::time_point now = Clock::now();
            const bool kept = !text.empty() && text.front() != '\0'; // an empty text is not stored
            const std::lock_guard lock(m_mutex);
            const Verdict verdict = store(slot, std::move(text));
            if (kept && verdict == Verdict::Taken)
                m_arrivals[slot].push_back(now);
            return verdict;
        };
        return hooks;
    }

    // Declared first: released last, once the threads are stopped.
    ModuleHold m_hold;
    // Before the server: its receiving thread uses them from its start.
    std::mutex m_mutex;
    std::map<int, std::deque<Clock::time_point>> m_arrivals;
    Server m_server;
    Client m_client;
    int m_panelId;
    bool m_listening = false;
};

const bool registered = [] {
    setPortFactory([](int ownId, int panelId) { return std::make_unique<LinkPort>(ownId, panelId); });
    return true;
}();

} // namespace
} // namespace terminal
