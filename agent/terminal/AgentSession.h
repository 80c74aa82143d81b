// SPDX-License-Identifier: MIT
#pragma once

#include "agent/TerminalAgent.h"
#include "agent/terminal/MessagePort.h"
#include "agent/terminal/Mql5Rules.h"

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
    void clearOpenOrders()
    {
        m_agent.clearOpenOrders();
        m_openedSinceTold = false;
    }
    void addOrder(agent::Order order) { m_agent.addOpenOrder(std::move(order)); }
    void addClosedOrder(agent::ClosedOrder order) { m_agent.addClosedOrder(std::move(order)); }

    // An MT5 terminal's terms: the symbol's price and volume grid the requests are put on, a
    // netting account (one position per symbol), and the deal history the closed positions
    // are read from. A host that tells none of them (MT4) gets the requests as they are.
    void setSymbolTerms(const mql5::SymbolTerms &terms) { m_terms = terms; }
    void setNetting(bool netting);
    void addDeal(const mql5::Deal &deal);
    // An open position, with the commission its entry deals charged.
    void addPosition(agent::Order order);
    void addPendingOrder(agent::Order order) { m_agent.addOpenOrderByTicket(std::move(order)); }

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
    std::optional<mql5::SymbolTerms> m_terms;
    bool m_netting = false;
    bool m_openedSinceTold = false; // a position opened since the open orders were told
    mql5::PositionBook m_positions;

    // The request put on the symbol's grid, or the reason it cannot be carried out here.
    std::optional<std::string> fitToTerminal(agent::TradeRequest &request);
    // Why a market order cannot open on a netting account now, if it cannot.
    std::optional<std::string> nettingProblem(const agent::TradeRequest &request) const;
};

} // namespace terminal
