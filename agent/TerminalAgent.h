// SPDX-License-Identifier: MIT
#pragma once

#include "agent/AgentTypes.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace agent {

// A message for the panel server: the slot and the text.
struct Reply
{
    int slot = 0;
    std::string text;
    bool operator==(const Reply &) const = default;
};

// The terminal agent's decisions, without a host: it is told the market, the account, the
// orders and the chart lines, reads the panel's messages, answers the fetch requests and turns
// commands into trade requests that the host carries out. Each refusal and each outcome leaves
// one journal line. Nothing here places an order the panel did not ask for: a text that is not
// exactly a command the panel writes is refused.
// A terminal's trade error code in words: "error 134: not enough money".
std::string tradeErrorText(int error);

class TerminalAgent
{
public:
    void setMarket(Market market) { m_market = std::move(market); }
    void setAccount(const Account &account) { m_account = account; }
    void setOrders(std::vector<Order> open, std::vector<ClosedOrder> history);
    // The same, kept in place for a host that tells the open orders every time and each closed
    // one once: a closed order whose ticket is known already is left out, and each closed
    // order's line of the order list is composed once, not per answer.
    void clearOpenOrders() { m_open.clear(); }
    void addOpenOrder(Order order) { m_open.push_back(std::move(order)); }
    // The same for a host whose positions and pending orders come apart (MT5): kept in ticket
    // order, as a terminal that lists them together would.
    void addOpenOrderByTicket(Order order);
    const std::vector<Order> &openOrders() const { return m_open; }
    void addClosedOrder(ClosedOrder closed);
    void setLine(protocol::Line line, ChartLine state) { m_lines[std::size_t(line)] = state; }

    // One message from the panel, which waited `waited` since it reached the agent. A fetch
    // request gives its answer; a command gives the trade requests that carry it out (none
    // when refused). A trade command that waited too long is refused (CommandAge.h).
    struct Outcome
    {
        std::optional<Reply> reply;
        std::vector<TradeRequest> requests;
        std::optional<std::string> refusal; // why the command was refused, as its journal line says
    };
    Outcome handleMessage(std::string_view text, std::chrono::steady_clock::duration waited = {});
    // The same for a command its host has read already (a host that also takes what a trader
    // types); `asSent` is its text as it came, for the journal.
    Outcome handleCommand(
        const protocol::Command &command, std::string_view asSent, std::chrono::steady_clock::duration waited = {});

    // The host says how a request went: ok, or the terminal's error code; for an opened order
    // its ticket. Leaves the journal line.
    void requestDone(const TradeRequest &request, bool ok, int error, std::int64_t ticket = 0);

    std::string tradeInformation() const;
    std::string orderList(); // encodes only the closed orders added since the last call
    static std::string startStatus(); // "MT4_Status,OnInit"

    // The pause per tick in visual mode for the panel's tester speed, in whole milliseconds:
    // the tester's pause per tick (ReplaySpeed), so a bar of four ticks runs as in the tester,
    // from 1 ms at the fastest (250 bars a second, every bar still shown) to 250 ms at speed 30.
    // Outside visual mode the host does not pause, and the terminal runs at its own pace.
    int pauseMilliseconds() const;
    int speed() const { return m_speed; }

    std::vector<std::string> takeJournal();

    const Market &market() const { return m_market; }

private:
    std::vector<TradeRequest> orderRequests(const protocol::MarketOrder &order);
    std::vector<TradeRequest> orderRequests(const protocol::PendingOrder &order);
    std::vector<TradeRequest> closeRequests(const protocol::CloseOrder &close);
    std::vector<TradeRequest> modifyRequests(const protocol::ModifyOrder &modify);
    std::vector<TradeRequest> groupRequests(const protocol::GroupClose &group);
    std::vector<TradeRequest> groupRequests(const protocol::GroupPendingClose &group);
    std::vector<TradeRequest> lineRequests(const protocol::LineCommand &command);
    std::vector<TradeRequest> speedRequests(int speed, const char *what);

    std::optional<std::string> stopsProblem(bool buySide, double reference, double tp, double sl) const;
    const Order *findOrder(std::string_view ticket) const;
    TradeRequest closeOf(const Order &order) const;
    double normalize(double price) const;
    double defaultLinePrice(protocol::Line line) const;
    std::string price(double value) const;
    std::string historyLine(const ClosedOrder &closed) const;
    void encodeHistory();
    std::vector<TradeRequest> refuse(std::string_view why);
    Outcome refused(std::string_view why);
    void journal(std::string line);

    Market m_market;
    Account m_account;
    std::vector<Order> m_open;
    std::vector<ClosedOrder> m_history;
    std::unordered_set<std::int64_t> m_closedTickets;
    double m_realized = 0; // the history's profit, summed in its order
    // The history lines of the order list, encoded with these digits, for the first
    // m_encodedHistory closed orders.
    std::string m_historySection;
    int m_historyDigits = -1;
    std::size_t m_encodedHistory = 0;
    std::array<ChartLine, 3> m_lines {};
    int m_speed = 10;
    std::string m_current; // the message being handled, for the journal
    std::optional<std::string> m_refusal; // why the message being handled was refused
    std::vector<std::string> m_journal;
};

} // namespace agent
