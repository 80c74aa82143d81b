#pragma once

#include "Order.h"
#include "PriceSeries.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SymbolSpec
{
    std::string name = "EURUSD";
    int digits = 5;
    int spreadPoints = 10;
    double contractSize = 100000;
};

struct AccountSettings
{
    double startBalance = 10000;
    int leverage = 100;
};

// A message the engine wants sent to the panel.
struct Reply
{
    int slot = 0;
    std::string text;
};

struct MessageResult
{
    bool accepted = false;
    std::optional<Reply> reply; // set for the fetch requests
};

struct TradeReport
{
    int trades = 0;
    int wins = 0;
    double netProfit = 0;
    double grossProfit = 0;
    double grossLoss = 0; // positive
    double maxDrawdown = 0;
    double maxDrawdownPercent = 0;
    int openOrders = 0;
};

enum class LineKind
{
    TakeProfit,
    StopLoss,
    PendingOpen,
};

// The trading side of the tester: account, orders, triggers, the panel's commands and the
// messages answering its fetch requests. No input or output; the journal lines it writes
// are collected and handed out by takeJournal().
class TesterEngine
{
public:
    TesterEngine(SymbolSpec symbol, AccountSettings settings, int speed = 10);

    // Moves the market to the tick's price and time and runs every trigger, TP and SL.
    void onTick(const Tick &tick);

    // Handles one message from the panel (command or fetch request). A refused command
    // changes nothing and leaves one journal line saying why.
    MessageResult handleMessage(std::string_view message);

    // The trader moves a chart line by hand (the tester has no chart).
    bool moveLine(LineKind line, double price);

    std::string tradeInfoMessage() const;
    std::string orderListMessage() const;

    std::vector<std::string> takeJournal();
    TradeReport report() const;
    std::string statusText() const;

    int speed() const { return m_speed; }
    bool hasPrice() const { return m_hasPrice; }
    double bid() const { return m_bid; }
    double ask() const { return m_ask; }
    std::int64_t time() const { return m_time; }

    double balance() const { return m_balance; }
    double equity() const { return m_balance + unrealizedProfit(); }
    double margin() const { return m_margin; }
    double freeMargin() const { return equity() - m_margin; }
    double realizedProfit() const { return m_balance - m_settings.startBalance; }
    double unrealizedProfit() const;
    double profitOf(const Order &order) const;

    const std::vector<Order> &openOrders() const { return m_orders; }
    const std::vector<ClosedOrder> &history() const { return m_history; }
    const SymbolSpec &symbol() const { return m_symbol; }

private:
    using Fields = std::vector<std::string_view>;

    bool placeOrder(OrderType type, const Fields &fields);
    bool closeOrderCommand(const Fields &fields);
    bool modifyCommand(std::string_view literal, const Fields &fields);
    bool groupCommand(const Fields &fields);
    bool groupPendingCommand(const Fields &fields);
    bool lineCommand(LineKind line, const Fields &fields);
    bool speedCommand(const Fields &fields);

    std::string checkStops(OrderType type, double reference, double tp, double sl) const;
    double requiredMargin(double lots, double price) const;
    void closeOrderAt(std::size_t index, double price, const char *reason);
    void deleteOrderAt(std::size_t index, const char *reason);
    bool fillPending(Order &order, double fillPrice);
    void recomputeExposure();
    void trackDrawdown();
    std::optional<std::size_t> findOrder(std::string_view ticket) const;
    double defaultLinePrice(LineKind line) const;
    double normalize(double price) const;
    double point() const;
    std::string price(double value) const;

    bool refuse(std::string_view message, const std::string &reason);
    void journal(std::string line);

    SymbolSpec m_symbol;
    AccountSettings m_settings;
    int m_speed;

    bool m_hasPrice = false;
    double m_bid = 0;
    double m_ask = 0;
    std::int64_t m_time = 0;

    double m_balance;
    double m_margin = 0;
    // Sums over the open market orders, so the open P/L costs the same for any count.
    double m_buyVolume = 0;
    double m_buyCost = 0;
    double m_sellVolume = 0;
    double m_sellCost = 0;

    double m_peakEquity;
    double m_maxDrawdown = 0;
    double m_maxDrawdownPercent = 0;

    struct Line
    {
        bool shown = false;
        double price = 0;
    };
    Line m_lines[3];

    std::int64_t m_nextId = 1;
    std::vector<Order> m_orders;
    std::vector<ClosedOrder> m_history;
    std::vector<std::string> m_journal;
};
