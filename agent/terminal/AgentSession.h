// SPDX-License-Identifier: MIT
#pragma once

#include "agent/TerminalAgent.h"
#include "agent/terminal/MessagePort.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace terminal {

// One terminal agent with its messages: the Expert Advisor's calls, in order, on one
// thread. Reads the panel's commands and fetch requests from the port, hands the trade
// requests out one at a time, answers the fetches once the trades are done and collects the
// journal.
class AgentSession
{
public:
    explicit AgentSession(std::unique_ptr<MessagePort> port);

    agent::TerminalAgent &agent() { return m_agent; }
    bool listening() const { return m_port->listening(); }

    // Announces the agent's start to the panel.
    void announceStart();

    // The open orders are told again before every poll; each closed order once, kept.
    void clearOpenOrders() { m_agent.clearOpenOrders(); }
    void addOrder(agent::Order order) { m_agent.addOpenOrder(std::move(order)); }
    void addClosedOrder(agent::ClosedOrder order) { m_agent.addClosedOrder(std::move(order)); }

    int poll();
    std::optional<agent::TradeRequest> nextRequest();
    void requestDone(bool ok, int error, std::int64_t ticket);
    void answer();
    std::optional<std::string> nextJournalLine();
    void note(std::string line) { m_journal.push_back(std::move(line)); }

private:
    std::unique_ptr<MessagePort> m_port;
    agent::TerminalAgent m_agent;
    std::deque<agent::TradeRequest> m_requests;
    std::optional<agent::TradeRequest> m_current; // handed out, not yet answered
    std::deque<agent::Reply> m_answers;
    std::deque<std::string> m_journal;
};

} // namespace terminal
