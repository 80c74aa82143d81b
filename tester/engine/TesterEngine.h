// SPDX-License-Identifier: MIT
#pragma once

#include "data/PriceSeries.h"
#include "engine/HostedAgent.h"
#include "engine/Order.h"
#include "engine/Statistics.h"
#include "engine/TesterEngineLevels.h"
#include "engine/TradingCosts.h"

#include "protocol/Commands.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvel::tester {

// How an amount in the symbol's quote currency becomes an amount in the account currency.
enum class QuoteConversion
{
    None, // the quote currency is the account currency (EURUSD in a USD account)
    DivideByPrice, // the base currency is the account currency (USDJPY in a USD account)
    FixedRate, // neither: a given rate, account currency per unit of the quote currency
};

struct SymbolSpec
{
    std::string name = "EURUSD";
    int digits = 5;
    int spreadPoints = 10;
    double contractSize = 100000;
    QuoteConversion conversion = QuoteConversion::None;
    double conversionRate = 1;
    TradingCosts costs = {};
};

// An amount in the symbol's quote currency in the account currency, at a price of the symbol.
double toAccountCurrency(const SymbolSpec &symbol, double amount, double atPrice);
// An open order's own profit at the quote, in the account currency, without swap and
// commission: a buy closes on the bid, a sell on the ask; a pending order has none.
double floatingProfit(const SymbolSpec &symbol, const Order &order, double bid, double ask);

struct AccountSettings
{
    double startBalance = 10000;
    int leverage = 100;
    double marginCallLevel = 100; // margin level in percent at which the trader is warned
    double stopOutLevel = 50; // margin level in percent at which losing positions are closed; 0 = never
};

// What became of a command: accepted, or refused with a journal line saying why; the order
// it opened, closed, deleted or modified, and how many orders it touched.
struct TradeResult
{
    bool accepted = false;
    std::int64_t ticket = 0;
    int count = 0;
};

using TradeReport = TradeStatistics;

// Something the trader should see at once, in plain words: a refusal, a margin call or a
// stop-out, the end of the data.
struct Notice
{
    enum Kind
    {
        Refusal,
        Warning,
        EndOfData,
    } kind
        = Refusal;
    std::string text;
};

enum class LineKind
{
    TakeProfit,
    StopLoss,
    PendingOpen,
};

// The trading side of the tester: account, orders, triggers and the panel's commands, as
// typed values (the tester's host of the terminal agent reads the texts and composes the
// answers to the fetch requests). No input or output; the journal lines it writes are
// collected and handed out by takeJournal().
class TesterEngine
{
public:
    TesterEngine(SymbolSpec symbol, AccountSettings settings, int speed = 10);

    // Moves the market to the tick's quotes and time and runs every trigger, TP and SL.
    void onTick(const Tick &tick);

    // The spread in points: of the last tick, and the mean and widest of every tick played.
    struct SpreadFigures
    {
        double now = 0;
        double average = 0;
        double widest = 0;

        bool operator==(const SpreadFigures &) const = default;
    };
    SpreadFigures spread() const;

    // The terminal's trade operations, which carry out the trade requests of the terminal
    // agent the tester hosts (AgentHost), as the terminal's own carry out the Expert
    // Advisor's. Each is done, or fails with the terminal's error code and changes nothing;
    // the agent writes the journal line of either. A failure may come with the tester's own
    // words for the trader: the reason, or a whole sentence.
    struct Operation
    {
        int error = 0; // 0: done
        std::int64_t ticket = 0; // of the order opened
        std::string reason;
        std::string plainWords;
        bool done() const { return error == 0; }
    };
    // A market order fills at the current price of its side; a pending one waits at `price`.
    Operation sendOrder(OrderType type, double lots, double price, double tp, double sl);
    Operation modifyOrder(std::int64_t ticket, double tp, double sl);
    // Closes a position at the current price; deletes a pending order. `reason` goes with
    // the trade into the history ("by the panel", "group close").
    Operation closeOrder(std::int64_t ticket, const char *reason);
    Operation deleteOrder(std::int64_t ticket, const char *reason);
    // The chart's lines as the agent draws or removes them.
    void drawLine(LineKind line, double price);
    void removeLine(LineKind line);
    // The panel's ticked field should get the lines' prices now (a line command came).
    void tradeInfoDueNow() { m_tradeInfoDue = true; }

    // "Speed," and "ResetTradePanel,": the replay's speed, 0 to 30.
    TradeResult setSpeed(int speed, std::string_view asSent = {});
    // The journal lines of the hosted terminal agent, written with the replay's time before
    // the engine's own lines from `from` on (the lines an operation wrote: its details come
    // after the agent's line that says what was done).
    std::size_t journalLength() const { return m_journal.size(); }
    void journalLines(std::vector<std::string> lines, std::size_t from);

    // The trader moves a chart line by hand (dragged on the chart or typed). A quiet move
    // (each step of a drag) writes no journal line unless it is refused.
    bool moveLine(LineKind line, double price, bool quiet = false);

    // The data has run out: open positions are closed at the last price ("end of test"),
    // pending orders deleted, and later orders are refused, as the market is closed.
    void endTest();
    bool ended() const { return m_ended; }

    struct LineState
    {
        bool shown = false;
        double price = 0;
    };
    LineState line(LineKind kind) const { return m_lines[static_cast<int>(kind)]; }

    // The largest price the symbol takes: far above any market, yet its price text at the
    // symbol's digits is still exact.
    double maxPrice() const;

    std::vector<std::string> takeJournal();
    // The newest notices since the last take (a few at most: they are for the eye).
    std::vector<Notice> takeNotices();
    void notify(Notice::Kind kind, std::string text);
    // Refuses a command without looking at it further (it came too late to be executed),
    // with a journal line quoting it and a notice.
    void refuseCommand(std::string_view message, const std::string &reason) { refuse(message, reason); }
    // True once after a chart line was shown, hidden, reset or moved: the panel's ticked
    // field should get the line's price now, not with its next fetch.
    bool takeTradeInfoDue() { return std::exchange(m_tradeInfoDue, false); }
    TradeReport report() const;
    std::string statusText() const;

    int speed() const { return m_speed; }
    bool hasPrice() const { return m_hasPrice; }
    double bid() const { return m_bid; }
    double ask() const { return m_ask; }
    std::int64_t time() const { return m_time; }

    double balance() const { return m_balance; }
    // The swap and commission charged to the open positions count as soon as they are charged.
    double equity() const { return m_balance + unrealizedProfit() + m_openCosts; }
    double margin() const { return m_margin; }
    double freeMargin() const { return equity() - m_margin; }
    double realizedProfit() const { return m_balance - m_settings.startBalance; }
    double unrealizedProfit() const;
    double profitOf(const Order &order) const; // the trade's own, without swap and commission
    // What the order stands at: its profit, swap and commission, as a terminal reports it.
    double resultOf(const Order &order) const { return profitOf(order) + order.swap + order.commission; }
    // Equity over margin in percent; 0 while no margin is held.
    double marginLevel() const;

    const std::vector<Order> &openOrders() const { return m_orders; }
    const std::vector<ClosedOrder> &history() const { return m_history; }
    const SymbolSpec &symbol() const { return m_symbol; }
    const AccountSettings &settings() const { return m_settings; }

    // The terminal agent hosted over this engine (AgentHost): what it keeps is a cache of the
    // engine's own state, so answering a fetch changes nothing the engine shows. Answering
    // writes that cache, so only the thread that runs the engine may answer.
    HostedAgent &hostedAgent() const { return m_hostedAgent; }

private:
    Operation failed(int error, std::string reason, std::string plainWords = {}) const;
    std::string checkStops(OrderType type, double reference, double tp, double sl) const;
    double requiredMargin(double lots, double price) const;
    void closeOrderAt(std::size_t index, double price, const char *reason);
    void deleteOrderAt(std::size_t index, const char *reason);
    bool fillPending(Order &order, double fillPrice);
    void recomputeExposure();
    void trackDrawdown();
    std::optional<std::size_t> findOrder(std::int64_t ticket) const;
    double normalize(double price) const;
    bool isSanePrice(double normalized) const;
    double toAccount(double amount, double atPrice) const;
    double point() const { return m_point; }
    // The trigger levels of the orders as they stand, sorted again after any change.
    const TriggerLevels &levels() const;
    std::string price(double value) const;

    TradeResult refuse(std::string_view message, const std::string &reason, std::string plainWords = {});
    void journal(std::string line);

    // The tick's quotes (TesterEngineQuotes.cpp): its own ask, or the bid plus the fixed spread.
    double askOf(const Tick &tick) const;
    void setQuote(double bid, double ask);
    void noteSpread();

    // Swap and commission (TesterEngineCosts.cpp).
    void chargeOpeningCommission(Order &order) const;
    void chargeClosingCommission(Order &order) const;
    // Charges the swap of every open position for the rollovers after `fromTime` up to and
    // with `toTime`.
    void chargeRollovers(std::int64_t fromTime, std::int64_t toTime);
    // A tick at or past the next rollover: charges those since `previous`, the last tick's
    // time, and sets the next.
    void passRollovers(std::int64_t previous);

    // Margin call and stop-out (TesterEngineMargin.cpp).
    void runTriggers(bool gap);
    void sweepTo(double bid);
    void setBid(double bid);
    std::optional<double> nextLevelOnTheWay(double from, double to) const;
    // The first price from `from` towards `to` at which the margin level is at or below
    // `percent`; nullopt when the move does not reach it.
    std::optional<double> marginLevelOnTheWay(double from, double to, double percent) const;
    double equityAtBid(double bid) const;
    void enforceMargin(bool gap);
    void warnMarginCall();
    void stopOut(double level);
    void noteNegativeBalance(bool gap);

    SymbolSpec m_symbol;
    AccountSettings m_settings;
    // 10^digits and its inverse, worked out once: rounding runs several times a tick.
    double m_scale;
    double m_point;
    int m_speed;
    bool m_speedJournalled = false; // the first speed command is journalled even if unchanged

    bool m_hasPrice = false;
    double m_bid = 0;
    double m_ask = 0;
    std::int64_t m_time = 0;
    // The quote of the tick being played, which the chart shows once the tick is done, while
    // m_bid and m_ask walk the way to it.
    double m_tickBid = 0;
    double m_tickAsk = 0;
    // Of the ticks played, in points: summed for the mean, and the widest.
    double m_spreadNow = 0;
    double m_spreadSum = 0;
    double m_spreadWidest = 0;
    std::size_t m_spreadTicks = 0;

    double m_balance;
    double m_margin = 0;
    // Sums over the open market orders, so the open P/L costs the same for any count.
    double m_buyVolume = 0;
    double m_buyCost = 0;
    double m_sellVolume = 0;
    double m_sellCost = 0;
    double m_openCosts = 0; // the swap and commission charged to the open positions
    std::int64_t m_nextRollover = 0; // 00:00 of the day after the last tick's

    double m_peakEquity;
    double m_maxDrawdown = 0;
    double m_maxDrawdownPercent = 0;

    LineState m_lines[3];
    bool m_ended = false;
    bool m_tradeInfoDue = false;
    bool m_marginCallArmed = true;
    double m_lowestBalance;
    bool m_negativeThroughGap = false;
    std::vector<Notice> m_notices;

    std::int64_t m_nextId = 1;
    std::vector<Order> m_orders;
    mutable TriggerLevels m_levels;
    mutable bool m_levelsStale = false; // set whenever an order is added, changed or removed
    std::vector<ClosedOrder> m_history;
    // The statistics of the closed trades, worked out again only when a trade closed.
    mutable TradeStatistics m_tradeStatistics;
    mutable std::size_t m_tradeStatisticsOf = 0;
    std::vector<std::string> m_journal;
    mutable HostedAgent m_hostedAgent;
};

} // namespace korvel::tester
