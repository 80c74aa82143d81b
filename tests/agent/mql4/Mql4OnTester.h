// SPDX-License-Identifier: MIT
// The terminal functions KorvelAgent.mq4 uses, mapped onto the tester's engine, so the
// Expert Advisor's own file compiles as C++ and trades for real in the tests. Its DLL calls
// go to the same agent functions the terminal DLL exports. Include this, then the .mq4.
//
// The stand-in is as strict as the terminal's reference says: the trade functions check the
// symbol, the lots, the prices and the ticket and fail with the documented error codes; the
// object functions check the chart, the subwindow, the object and the property. Whatever
// the reference leaves open, or the engine cannot do (a partial close, moving a pending
// order's open price), fails too, so a mistake in the .mq4 shows as a failed request.
#pragma once

#include "TerminalOnTester.h"
#include "agent/terminal/korvel_terminal.h"
#include "data/TextFormat.h"
#include "engine/AgentHost.h"
#include "engine/TesterEngine.h"
#include "protocol/Commands.h"

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using korvel::tester::ClosedOrder;
using korvel::tester::isPending;
using korvel::tester::Order;
using korvel::tester::OrderType;
using korvel::tester::TesterEngine;

namespace mql4 {

using String = standin::String;
using ChartObject = standin::ChartObject;

// The terminal as the Expert Advisor sees it: one engine, one chart (ID 0, no subwindows
// beyond the main window 0) with its objects, the journal the EA prints.
struct Terminal : standin::TerminalState
{
    int historySelects = 0; // OrderSelect calls on the history
    // OrderSelect's choice.
    const Order *selected = nullptr;
    const ClosedOrder *selectedClosed = nullptr;
};
inline Terminal terminal;

} // namespace mql4

// ---- The language's types, constants and predefined variables ----
#define input
using string = mql4::String;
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
// The object properties by the reference's numbers: the old anchor-point ones (OBJPROP_PRICE1
// is what ObjectGet reads) and the ones of ObjectGetDouble and ObjectSetInteger/String.
inline constexpr int OBJPROP_TIME1 = 0;
inline constexpr int OBJPROP_PRICE1 = 1;
inline constexpr int OBJPROP_COLOR = 6;
inline constexpr int OBJPROP_STYLE = 7;
inline constexpr int OBJPROP_WIDTH = 8;
inline constexpr int OBJPROP_BACK = 9;
inline constexpr int OBJPROP_SELECTED = 17;
inline constexpr int OBJPROP_PRICE = 20;
inline constexpr int OBJPROP_TEXT = 999;
inline constexpr int OBJPROP_SELECTABLE = 1000;
inline constexpr int STYLE_SOLID = 0;
inline constexpr int STYLE_DASH = 1;
inline constexpr color clrNONE = -1;

// The error codes of the reference (trade server return codes and runtime errors).
inline constexpr int ERR_NO_RESULT = 1;
inline constexpr int ERR_INVALID_TRADE_PARAMETERS = 3;
inline constexpr int ERR_INVALID_PRICE = 129;
inline constexpr int ERR_INVALID_STOPS = 130;
inline constexpr int ERR_INVALID_TRADE_VOLUME = 131;
inline constexpr int ERR_NOT_ENOUGH_MONEY = 134;
inline constexpr int ERR_REQUOTE = 138;
inline constexpr int ERR_INVALID_FUNCTION_PARAMVALUE = 4051;
inline constexpr int ERR_UNKNOWN_SYMBOL = 4106;
inline constexpr int ERR_INVALID_TICKET = 4108;
inline constexpr int ERR_OBJECT_ALREADY_EXISTS = 4200;
inline constexpr int ERR_UNKNOWN_OBJECT_PROPERTY = 4201;
inline constexpr int ERR_OBJECT_DOES_NOT_EXIST = 4202;
inline constexpr int ERR_UNKNOWN_OBJECT_TYPE = 4203;
inline constexpr int ERR_OBJECT_COORDINATES_ERROR = 4205;
inline constexpr int ERR_NO_SPECIFIED_SUBWINDOW = 4206;
inline constexpr int ERR_CHART_NOT_FOUND = 4211;

inline double Bid = 0;
inline double Ask = 0;
inline int Digits = 5;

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

inline std::vector<std::string> &standinJournal()
{
    return mql4::terminal.journal;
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
// Fails a terminal function with the error code GetLastError gives.
inline bool fail(int error)
{
    terminal.lastError = error;
    return false;
}
// The engine's terminal operation, which fails with the terminal's codes: levels on the wrong
// side (130, invalid stops) or a margin the account cannot hold (134); the stand-in's caller
// has checked all else.
inline bool done(const TesterEngine::Operation &operation)
{
    return operation.done() || fail(operation.error);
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
    return mql4::order().swap;
}
inline double OrderCommission()
{
    return mql4::order().commission;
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

// ---- Trading: checked as the reference says ----
namespace mql4 {
// The symbol's lot limits (the terminal's MODE_MINLOT, MODE_MAXLOT and MODE_LOTSTEP).
inline constexpr double MinLot = 0.01;
inline constexpr double MaxLot = 100;
inline constexpr double LotStep = 0.01;

inline double point()
{
    return std::pow(10.0, -terminal.engine->symbol().digits);
}
// A price as the terminal takes it: above 0 and normalized to the symbol's digits; a
// calculated, unnormalized price is refused.
inline bool normalized(double price)
{
    const double scaled = price / point();
    return std::abs(scaled - std::round(scaled)) < 1e-6;
}
inline bool validPrice(double price)
{
    return price > 0 && normalized(price);
}
// A stop level: 0 (none) or a normalized price.
inline bool validLevel(double level)
{
    return level == 0 || validPrice(level);
}
inline bool validLots(double lots)
{
    const double steps = lots / LotStep;
    return lots >= MinLot - 1e-9 && lots <= MaxLot + 1e-9 && std::abs(steps - std::round(steps)) < 1e-6;
}
// A market price: normalized (129) and no further than the slippage from the current one
// (138, requote).
inline bool checkMarketPrice(double price, double current, int slippage)
{
    if (!validPrice(price))
        return fail(ERR_INVALID_PRICE);
    if (std::abs(price - current) > slippage * point() + 1e-9)
        return fail(ERR_REQUOTE);
    return true;
}
inline const Order *openOrder(int ticket)
{
    for (const Order &order : terminal.engine->openOrders()) {
        if (order.id == ticket)
            return &order;
    }
    return nullptr;
}
} // namespace mql4

inline int OrderSend(const string &symbol, int cmd, double volume, double price, int slippage, double stoploss,
    double takeprofit, const string &, int, datetime expiration, color)
{
    auto &engine = *mql4::terminal.engine;
    bool ok = true;
    if (!(symbol == Symbol()))
        ok = mql4::fail(ERR_UNKNOWN_SYMBOL);
    else if (cmd < 0 || cmd > 5 || expiration != 0)
        ok = mql4::fail(ERR_INVALID_TRADE_PARAMETERS);
    else if (!mql4::validLots(volume))
        ok = mql4::fail(ERR_INVALID_TRADE_VOLUME);
    else if (cmd <= 1 && !mql4::checkMarketPrice(price, cmd == 0 ? engine.ask() : engine.bid(), slippage))
        ok = false;
    else if (cmd > 1 && !mql4::validPrice(price))
        ok = mql4::fail(ERR_INVALID_PRICE);
    else if (!mql4::validLevel(stoploss) || !mql4::validLevel(takeprofit))
        ok = mql4::fail(ERR_INVALID_STOPS);
    if (!ok)
        return -1;
    // The order types are numbered as the terminal numbers them. A pending open price on the
    // wrong side of the market is, too, "invalid stops".
    const TesterEngine::Operation sent
        = engine.sendOrder(static_cast<agent::OrderType>(cmd), volume, cmd <= 1 ? 0.0 : price, takeprofit, stoploss);
    return mql4::done(sent) ? int(sent.ticket) : -1;
}

// Closes a market order, whole: the lots its own (a partial close the engine cannot do), at
// the bid for a buy and the ask for a sell.
inline bool OrderClose(int ticket, double lots, double price, int slippage, color)
{
    const Order *order = mql4::openOrder(ticket);
    if (!order || isPending(order->type))
        return mql4::fail(ERR_INVALID_TICKET);
    if (!mql4::validLots(lots) || std::abs(lots - order->lots) > 1e-9)
        return mql4::fail(ERR_INVALID_TRADE_VOLUME);
    const TesterEngine &engine = *mql4::terminal.engine;
    if (!mql4::checkMarketPrice(price, order->type == OrderType::Buy ? engine.bid() : engine.ask(), slippage))
        return false;
    return mql4::done(mql4::terminal.engine->closeOrder(ticket, "by the panel"));
}

inline bool OrderDelete(int ticket, color)
{
    const Order *order = mql4::openOrder(ticket);
    if (!order || !isPending(order->type))
        return mql4::fail(ERR_INVALID_TICKET);
    return mql4::done(mql4::terminal.engine->deleteOrder(ticket, "by the panel"));
}

// Changes the levels. The price is the order's open price: for a market order it cannot
// change, and moving a pending order's open price the engine cannot do.
inline bool OrderModify(int ticket, double price, double stoploss, double takeprofit, datetime expiration, color)
{
    const Order *order = mql4::openOrder(ticket);
    if (!order)
        return mql4::fail(ERR_INVALID_TICKET);
    if (!mql4::validPrice(price) || expiration != 0)
        return mql4::fail(ERR_INVALID_FUNCTION_PARAMVALUE);
    if (std::abs(price - order->price) > 1e-9)
        return mql4::fail(isPending(order->type) ? ERR_INVALID_TRADE_PARAMETERS : ERR_INVALID_FUNCTION_PARAMVALUE);
    if (!mql4::validLevel(stoploss) || !mql4::validLevel(takeprofit))
        return mql4::fail(ERR_INVALID_STOPS);
    if (stoploss == order->sl && takeprofit == order->tp)
        return mql4::fail(ERR_NO_RESULT);
    return mql4::done(mql4::terminal.engine->modifyOrder(ticket, takeprofit, stoploss));
}

// ---- Chart objects: horizontal lines on the one chart ----
namespace mql4 {
inline const standin::ObjectRules objectRules { OBJ_HLINE, OBJPROP_PRICE, OBJPROP_TEXT,
    { OBJPROP_COLOR, OBJPROP_STYLE, OBJPROP_WIDTH, OBJPROP_BACK, OBJPROP_SELECTED, OBJPROP_SELECTABLE },
    ERR_CHART_NOT_FOUND, ERR_NO_SPECIFIED_SUBWINDOW, ERR_UNKNOWN_OBJECT_TYPE, ERR_OBJECT_ALREADY_EXISTS,
    ERR_OBJECT_DOES_NOT_EXIST, ERR_OBJECT_COORDINATES_ERROR, ERR_UNKNOWN_OBJECT_PROPERTY };
inline standin::Chart chart()
{
    return { terminal.objects, terminal.lastError, objectRules };
}
} // namespace mql4

// The subwindow the object is in, or -1.
inline int ObjectFind(long long chart, const string &name)
{
    return mql4::chart().find(chart, name);
}
// The chart has its main window only: subwindow 0.
inline bool ObjectCreate(long long chart, const string &name, int type, int subwindow, datetime, double price)
{
    return mql4::chart().create(chart, name, type, subwindow, price);
}
inline bool ObjectMove(long long chart, const string &name, int point, datetime, double price)
{
    return mql4::chart().move(chart, name, point, price);
}
inline bool ObjectDelete(long long chart, const string &name)
{
    return mql4::chart().remove(chart, name);
}
inline double ObjectGetDouble(long long chart, const string &name, int property, int point)
{
    return mql4::chart().price(chart, name, property, point);
}
inline bool ObjectSetInteger(long long chart, const string &name, int property, long long value)
{
    return mql4::chart().setInteger(chart, name, property, value);
}
inline bool ObjectSetString(long long chart, const string &name, int property, const string &value)
{
    return mql4::chart().setString(chart, name, property, value);
}

// ---- The agent's pause per tick, counted ----
namespace mql4 {
template <typename... Handle> void pauseOfTick(Handle... handle)
{
    terminal.pauses.push_back(AgentPauseMilliseconds(handle...));
    ::AgentPause(handle...);
}
} // namespace mql4
// Every AgentPause the .mq4 calls is counted on its way to the DLL's.
#define AgentPause(...) mql4::pauseOfTick(__VA_ARGS__)
