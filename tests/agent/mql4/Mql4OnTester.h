// SPDX-License-Identifier: MIT
// The terminal functions KorvelAgent.mq4 uses, mapped onto the tester's engine, so the
// Expert Advisor's own file compiles as C++ and trades for real in the tests. Its DLL calls
// go to the same agent functions the terminal DLL exports. Include this, then the .mq4.
#pragma once

#include "agent/terminal/korvel_terminal.h"
#include "protocol/Commands.h"
#include "tester/AgentHost.h"
#include "tester/TesterEngine.h"
#include "tester/TextFormat.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mql4 {

// The terminal's string: UTF-16, handed to DLL functions as a pointer to its text.
class String
{
public:
    String() = default;
    String(const char *text)
        : m_text(text, text + std::char_traits<char>::length(text))
    { }
    String(std::u16string text)
        : m_text(std::move(text))
    { }
    operator const char16_t *() const { return m_text.c_str(); }
    bool operator==(const String &other) const { return m_text == other.m_text; }
    const std::u16string &text() const { return m_text; }
    std::string narrow() const { return std::string(m_text.begin(), m_text.end()); }

private:
    std::u16string m_text;
};

// The terminal as the Expert Advisor sees it: one engine, one chart with its objects, the
// journal the EA prints.
struct Terminal
{
    std::unique_ptr<TesterEngine> engine;
    std::map<std::u16string, double> objects; // horizontal lines by name
    std::vector<std::string> journal;
    bool dllsAllowed = true;
    bool visualMode = false;
    bool testing = true; // in the strategy tester
    int historySelects = 0; // OrderSelect calls on the history
    int lastError = 0;
    // OrderSelect's choice.
    const Order *selected = nullptr;
    const ClosedOrder *selectedClosed = nullptr;
};
inline Terminal terminal;

} // namespace mql4

// ---- The language's types, constants and predefined variables ----
#define input
using string = mql4::String;
// Text buffers go to the DLL as UTF-16 (a macro: the C library has its own ushort).
#define ushort char16_t
using datetime = long long;
using color = int;

inline constexpr int INIT_SUCCEEDED = 0;
inline constexpr int INIT_FAILED = 1;
inline constexpr int SELECT_BY_POS = 0;
inline constexpr int MODE_TRADES = 0;
inline constexpr int MODE_HISTORY = 1;
inline constexpr int TIME_DATE = 1;
inline constexpr int TIME_MINUTES = 2;
inline constexpr int TIME_SECONDS = 4;
inline constexpr int OBJ_HLINE = 1;
inline constexpr int OBJPROP_PRICE = 20;
inline constexpr int OBJPROP_SELECTABLE = 1000;
inline constexpr int OBJPROP_SELECTED = 17;
inline constexpr color clrNONE = -1;

inline double Bid = 0;
inline double Ask = 0;
inline int Digits = 5;

inline string operator+(const string &a, const string &b)
{
    return string(a.text() + b.text());
}

// ---- Common functions ----
inline bool IsDllsAllowed()
{
    return mql4::terminal.dllsAllowed;
}
inline bool IsVisualMode()
{
    return mql4::terminal.visualMode;
}
inline bool IsTesting()
{
    return mql4::terminal.testing;
}
inline void ResetLastError()
{
    mql4::terminal.lastError = 0;
}
inline int GetLastError()
{
    const int error = mql4::terminal.lastError;
    mql4::terminal.lastError = 0;
    return error;
}

namespace mql4 {
inline void appendText(std::string &line, const string &s)
{
    line += s.narrow();
}
inline void appendText(std::string &line, const char *s)
{
    line += s;
}
inline void appendText(std::string &line, int v)
{
    line += std::to_string(v);
}
} // namespace mql4

template <typename... Parts> void Print(const Parts &...parts)
{
    std::string line;
    (mql4::appendText(line, parts), ...);
    mql4::terminal.journal.push_back(std::move(line));
}

inline string ShortArrayToString(const ushort *array, int start, int count)
{
    return string(std::u16string(array + start, array + start + count));
}

inline string TimeToString(datetime time, int)
{
    const std::string text = TextFormat::dateTime(time);
    return string(text.c_str());
}

// ---- Market and account ----
inline bool RefreshRates()
{
    Bid = mql4::terminal.engine->bid();
    Ask = mql4::terminal.engine->ask();
    Digits = mql4::terminal.engine->symbol().digits;
    return true;
}
inline string Symbol()
{
    return string(mql4::terminal.engine->symbol().name.c_str());
}
inline datetime TimeCurrent()
{
    return mql4::terminal.engine->time();
}
inline double AccountBalance()
{
    return mql4::terminal.engine->balance();
}
inline double AccountEquity()
{
    return mql4::terminal.engine->equity();
}
inline double AccountMargin()
{
    return mql4::terminal.engine->margin();
}
inline double AccountFreeMargin()
{
    return mql4::terminal.engine->freeMargin();
}

// ---- Orders ----
namespace mql4 {
// The terminal's numbers of the order types (OP_BUY .. OP_SELLSTOP).
inline int typeNumber(OrderType type)
{
    switch (type) {
    case OrderType::Buy: return 0;
    case OrderType::Sell: return 1;
    case OrderType::BuyLimit: return 2;
    case OrderType::SellLimit: return 3;
    case OrderType::BuyStop: return 4;
    case OrderType::SellStop: return 5;
    }
    return -1;
}
// The engine refuses with a journal line; the terminal says 130 (invalid stops) or the like.
inline bool run(const protocol::Command &command)
{
    const bool accepted = AgentHost::execute(*terminal.engine, command).accepted;
    if (!accepted)
        terminal.lastError = 130;
    return accepted;
}
inline const Order &order()
{
    return terminal.selectedClosed ? terminal.selectedClosed->order : *terminal.selected;
}
} // namespace mql4

inline int OrdersTotal()
{
    return int(mql4::terminal.engine->openOrders().size());
}
inline int OrdersHistoryTotal()
{
    return int(mql4::terminal.engine->history().size());
}
inline bool OrderSelect(int index, int, int pool)
{
    auto &t = mql4::terminal;
    t.selected = nullptr;
    t.selectedClosed = nullptr;
    t.historySelects += pool == MODE_HISTORY ? 1 : 0;
    if (pool == MODE_TRADES && index >= 0 && index < OrdersTotal())
        t.selected = &t.engine->openOrders()[std::size_t(index)];
    else if (pool == MODE_HISTORY && index >= 0 && index < OrdersHistoryTotal())
        t.selectedClosed = &t.engine->history()[std::size_t(index)];
    return t.selected || t.selectedClosed;
}
inline int OrderTicket()
{
    return int(mql4::order().id);
}
inline int OrderType()
{
    return mql4::typeNumber(mql4::order().type);
}
inline double OrderLots()
{
    return mql4::order().lots;
}
inline double OrderOpenPrice()
{
    return mql4::order().price;
}
inline double OrderStopLoss()
{
    return mql4::order().sl;
}
inline double OrderTakeProfit()
{
    return mql4::order().tp;
}
inline datetime OrderOpenTime()
{
    return mql4::order().openTime;
}
inline double OrderProfit()
{
    const auto &t = mql4::terminal;
    return t.selectedClosed ? t.selectedClosed->profit : t.engine->profitOf(*t.selected);
}
inline double OrderSwap()
{
    return 0;
}
inline double OrderCommission()
{
    return 0;
}
inline string OrderSymbol()
{
    return Symbol();
}
inline double OrderClosePrice()
{
    return mql4::terminal.selectedClosed ? mql4::terminal.selectedClosed->closePrice : 0;
}
inline datetime OrderCloseTime()
{
    return mql4::terminal.selectedClosed ? mql4::terminal.selectedClosed->closeTime : 0;
}

inline int OrderSend(const string &, int cmd, double volume, double price, int, double stoploss, double takeprofit,
    const string &, int, datetime, color)
{
    auto &engine = *mql4::terminal.engine;
    const int digits = engine.symbol().digits;
    bool ok = false;
    if (cmd == 0 || cmd == 1) {
        ok = mql4::run(protocol::MarketOrder {
            cmd == 0 ? protocol::Side::Buy : protocol::Side::Sell, volume, takeprofit, stoploss, digits });
    } else {
        static constexpr protocol::PendingKind kinds[] = { protocol::PendingKind::BuyLimit,
            protocol::PendingKind::SellLimit, protocol::PendingKind::BuyStop, protocol::PendingKind::SellStop };
        if (cmd >= 2 && cmd <= 5)
            ok = mql4::run(protocol::PendingOrder { kinds[cmd - 2], price, volume, takeprofit, stoploss, digits });
        else
            mql4::terminal.lastError = 3;
    }
    return ok ? int(engine.openOrders().back().id) : -1;
}
inline bool OrderClose(int ticket, double, double, int, color)
{
    return mql4::run(protocol::CloseOrder { std::to_string(ticket) });
}
inline bool OrderDelete(int ticket, color)
{
    return mql4::run(protocol::CloseOrder { std::to_string(ticket) });
}
inline bool OrderModify(int ticket, double, double stoploss, double takeprofit, datetime, color)
{
    return mql4::run(protocol::ModifyOrder { protocol::ModifyOrder::Levels::Both, std::to_string(ticket), takeprofit,
        stoploss, mql4::terminal.engine->symbol().digits });
}

// ---- Chart objects: horizontal lines ----
inline int ObjectFind(long long, const string &name)
{
    return mql4::terminal.objects.count(name.text()) ? 0 : -1;
}
inline bool ObjectCreate(long long, const string &name, int type, int, datetime, double price)
{
    if (type != OBJ_HLINE || mql4::terminal.objects.count(name.text()))
        return false;
    mql4::terminal.objects[name.text()] = price;
    return true;
}
inline bool ObjectMove(long long, const string &name, int, datetime, double price)
{
    auto found = mql4::terminal.objects.find(name.text());
    if (found == mql4::terminal.objects.end())
        return false;
    found->second = price;
    return true;
}
inline bool ObjectDelete(long long, const string &name)
{
    return mql4::terminal.objects.erase(name.text()) > 0;
}
inline double ObjectGetDouble(long long, const string &name, int, int)
{
    const auto found = mql4::terminal.objects.find(name.text());
    return found == mql4::terminal.objects.end() ? 0.0 : found->second;
}
inline bool ObjectSetInteger(long long, const string &, int, long long)
{
    return true;
}
