// SPDX-License-Identifier: MIT
#include "agent/terminal/AgentSession.h"

#include "protocol/Commands.h"
#include "protocol/TerminalMessages.h"

namespace terminal {
namespace {
// Most messages one poll takes, so a flood cannot hold the terminal's tick.
constexpr int MaxMessagesPerPoll = 256;
} // namespace

AgentSession::AgentSession(std::unique_ptr<MessagePort> port)
    : m_port(std::move(port))
{ }

void AgentSession::announceStart()
{
    m_port->send(protocol::StatusSlot, agent::TerminalAgent::startStatus());
}

int AgentSession::poll()
{
    // Commands first, in the order sent; of the fetch requests only the newest of each kind
    // counts, as the panel applies only the newest answer.
    for (int i = 0; i < MaxMessagesPerPoll; ++i) {
        const auto received = m_port->take(protocol::CommandSlot);
        if (!received)
            break;
        auto outcome = m_agent.handleMessage(received->text, received->waited);
        for (auto &request : outcome.requests)
            m_requests.push_back(std::move(request));
        if (outcome.reply)
            m_answers.push_back(std::move(*outcome.reply));
    }
    bool tradeInfo = false;
    bool orderList = false;
    for (int i = 0; i < MaxMessagesPerPoll; ++i) {
        const auto received = m_port->take(protocol::FetchSlot);
        if (!received)
            break;
        // Only noted here: the answer is composed once, by answer().
        const auto command = protocol::decodeCommand(received->text);
        if (command && std::holds_alternative<protocol::FetchTradeInfo>(*command))
            tradeInfo = true;
        else if (command && std::holds_alternative<protocol::FetchOrderList>(*command))
            orderList = true;
        else
            m_agent.handleMessage(received->text); // not carried out here; a text that is no command is journalled
    }
    // Answered by answer(), once the trades of this poll are done and the state is fresh.
    if (tradeInfo)
        m_answers.push_back({ protocol::TradeInfoSlot, {} });
    if (orderList)
        m_answers.push_back({ protocol::OrderListSlot, {} });
    for (auto &line : m_agent.takeJournal())
        m_journal.push_back(std::move(line));
    return int(m_requests.size());
}

std::optional<agent::TradeRequest> AgentSession::nextRequest()
{
    if (m_current) // handed out and never answered: counted as failed
        requestDone(false, 0, 0);
    if (m_requests.empty())
        return std::nullopt;
    m_current = m_requests.front();
    m_requests.pop_front();
    return m_current;
}

void AgentSession::requestDone(bool ok, int error, std::int64_t ticket)
{
    if (!m_current)
        return;
    m_agent.requestDone(*m_current, ok, error, ticket);
    m_current.reset();
    for (auto &line : m_agent.takeJournal())
        m_journal.push_back(std::move(line));
}

void AgentSession::answer()
{
    for (const agent::Reply &reply : m_answers) {
        const std::string text
            = reply.slot == protocol::TradeInfoSlot ? m_agent.tradeInformation() : m_agent.orderList();
        m_port->send(reply.slot, text);
    }
    m_answers.clear();
}

std::optional<std::string> AgentSession::nextJournalLine()
{
    if (m_journal.empty())
        return std::nullopt;
    std::string line = std::move(m_journal.front());
    m_journal.pop_front();
    return line;
}

} // namespace terminal
