// SPDX-License-Identifier: MIT
#include "agent/terminal/AgentSession.h"

#include "protocol/Commands.h"
#include "protocol/Numbers.h"
#include "protocol/TerminalMessages.h"

#include <algorithm>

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
    while (!m_requests.empty()) {
        agent::TradeRequest request = m_requests.front();
        m_requests.pop_front();
        if (const auto problem = fitToTerminal(request)) {
            m_journal.push_back("refused: " + *problem);
            continue;
        }
        m_current = request;
        return m_current;
    }
    return std::nullopt;
}

void AgentSession::setNetting(bool netting)
{
    if (netting && !m_netting) {
        m_journal.push_back("this account nets positions: one position per symbol, so a market order is refused "
                            "while a position is open (close it first); a pending order that fills while a "
                            "position is open adds to it or reduces it, and the order list shows the position "
                            "as one order");
    }
    m_netting = netting;
}

void AgentSession::addDeal(const mql5::Deal &deal)
{
    if (auto closed = m_positions.add(deal))
        m_agent.addClosedOrder(std::move(*closed));
}

void AgentSession::addPosition(agent::Order order)
{
    order.commission = m_positions.entryCommission(order.ticket);
    m_agent.addOpenOrderByTicket(std::move(order));
}

std::optional<std::string> AgentSession::nettingProblem(const agent::TradeRequest &request) const
{
    if (!m_netting || !agent::isMarket(request.type))
        return std::nullopt;
    const std::string &symbol = m_agent.market().symbol;
    const auto &open = m_agent.openOrders();
    const auto position = std::find_if(open.begin(), open.end(),
        [&](const agent::Order &order) { return agent::isMarket(order.type) && order.symbol == symbol; });
    if (position == open.end() && !m_openedSinceTold)
        return std::nullopt;
    std::string text = "this account nets positions and the position ";
    if (position != open.end())
        text += '#' + std::to_string(position->ticket) + ' ';
    return text + "is open; a second order would add to it or reduce it, so close it first";
}

std::optional<std::string> AgentSession::fitToTerminal(agent::TradeRequest &request)
{
    if (request.kind != agent::TradeRequest::Kind::Open)
        return std::nullopt;
    const std::string &symbol = m_agent.market().symbol;
    const std::string what
        = std::string(agent::typeWord(request.type)) + " " + protocol::lotText(request.lots) + " " + symbol;
    if (const auto problem = nettingProblem(request))
        return what + ": " + *problem;
    if (!m_terms)
        return std::nullopt;
    const auto volume = mql5::onVolumeStep(request.lots, *m_terms);
    if (!volume) {
        return what + ": " + symbol + " trades from " + protocol::lotText(m_terms->volumeMin) + " to "
            + protocol::lotText(m_terms->volumeMax) + " lots";
    }
    if (*volume != request.lots) {
        m_journal.push_back(what + ": " + protocol::lotText(*volume) + " lots, as " + symbol + " trades in steps of "
            + protocol::lotText(m_terms->volumeStep));
    }
    request.lots = *volume;
    const int digits = m_agent.market().digits;
    const auto fit = [&](double price) { return price > 0 ? mql5::onTick(price, m_terms->tickSize, digits) : 0.0; };
    request.price = fit(request.price);
    request.stopLoss = fit(request.stopLoss);
    request.takeProfit = fit(request.takeProfit);
    return std::nullopt;
}

void AgentSession::requestDone(bool ok, int error, std::int64_t ticket)
{
    if (!m_current)
        return;
    m_agent.requestDone(*m_current, ok, error, ticket);
    if (ok && m_current->kind == agent::TradeRequest::Kind::Open && agent::isMarket(m_current->type))
        m_openedSinceTold = true;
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
