// SPDX-License-Identifier: MIT
// The terminal functions KorvelAgent.mq5 uses, mapped onto the tester's engine, so the
// Expert Advisor's own file compiles as C++ and trades for real in the tests. Its DLL calls
// go to the same agent functions the terminal DLL exports. Include this, then the .mq5.
//
// The stand-in is as strict as the MQL5 reference says: OrderSend checks the request's action,
// symbol, type, volume (minimum, step, maximum), prices and levels (on the symbol's tick, the
// levels at least the stops level away), filling policy, lifetime, position and order, and
// answers with the trade server's return codes; OrderSend's true only means the request
// passed the terminal's checks, the server (the engine) may still refuse it. Positions, orders
// and deals are apart as in MT5: a position's ticket is that of the order that opened it, each
// close is an order and a deal of their own, and the deal history is read only after
// HistorySelect. Whatever the engine cannot do (a partial close, netting, moving a pending
// order's open price) fails too, so a mistake in the .mq5 shows as a failed request.
//
// The symbol is not a plain forex one, so that a request must take its terms from it: its
// tick is 5 points, its volume step 0.10 lots, it fills Immediate or Cancel only, by market
// execution.
#pragma once

#include "TerminalOnTester.h"
#include "agent/terminal/korvel_terminal.h"
#include "engine/AgentHost.h"
#include "engine/TesterEngine.h"
#include "protocol/Commands.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace korvel::tester;

namespace mql5 {

using String = standin::String;
using ChartObject = standin::ChartObject;

// A deal of the history: a position's entry or exit.
struct Deal
{
    std::uint64_t ticket = 0;
    std::uint64_t order = 0; // the order that made it
    std::int64_t time = 0;
    int type = 0; // DEAL_TYPE_BUY 0, SELL 1
    int entry = 0; // DEAL_ENTRY_IN 0, OUT 1
    std::int64_t position = 0;
    double volume = 0;
    double price = 0;
    double profit = 0;
    double sl = 0;
    double tp = 0;
    double commission = 0; // the side this deal paid
    double swap = 0; // on the exit deal: the swap the position paid
};

// The symbol's terms as SymbolInfo* reads them.
struct SymbolTerms
{
    double tickSize = 0.00005;
    double volumeMin = 0.10;
    double volumeStep = 0.10;
    double volumeMax = 50;
    int stopsLevel = 10; // points
    int fillingFlags = 2; // SYMBOL_FILLING_IOC
    int execution = 2; // SYMBOL_TRADE_EXECUTION_MARKET
};

// The terminal as the Expert Advisor sees it: one engine, one chart (ID 0, no subwindows
// beyond the main window 0) with its objects, the account's margin mode, the deal history,
// the journal the EA prints.
struct Terminal : standin::TerminalState
{
    int marginMode = 2; // ACCOUNT_MARGIN_MODE_RETAIL_HEDGING
    SymbolTerms terms;
    // The deal history as the server keeps it, and what HistorySelect chose of it.
    std::vector<Deal> deals;
    std::set<std::int64_t> entered; // positions with their entry deal
    std::size_t closedSynced = 0; // engine history entries with their exit deal
    std::map<std::int64_t, std::uint64_t> closingOrders; // position -> the order that closed it
    std::uint64_t lastOrderTicket = 1000000; // orders that close, numbered apart from the engine's
    std::uint64_t lastDealTicket = 2000000;
    std::vector<Deal> selectedDeals;
    bool historySelected = false;
    int dealReads = 0; // HistoryDealGetTicket calls
    // PositionGetTicket's and OrderGetTicket's choice: an engine order ID.
    std::int64_t selectedPosition = 0;
    std::int64_t selectedOrder = 0;
    std::vector<std::pair<int, int>> sentActions; // OrderSend's requests: action, filling
};
inline Terminal terminal;

} // namespace mql5

inline std::vector<std::string> &standinJournal()
{
    return mql5::terminal.journal;
}

// ---- The language's types, constants and predefined variables ----
#define input
using string = mql5::String;
#define uint std::uint32_t
#define ulong std::uint64_t
using color = int;

inline constexpr int INIT_SUCCEEDED = 0;
inline constexpr int INIT_FAILED = 1;
inline constexpr int TIME_DATE = 1;
inline constexpr int TIME_MINUTES = 2;
inline constexpr int TIME_SECONDS = 4;
inline constexpr color clrNONE = -1;

enum ENUM_MQL_INFO_INTEGER
{
    MQL_DLLS_ALLOWED,
    MQL_TESTER,
    MQL_VISUAL_MODE,
    MQL_TRADE_ALLOWED
};
enum ENUM_SYMBOL_INFO_INTEGER
{
    SYMBOL_DIGITS,
    SYMBOL_TRADE_STOPS_LEVEL,
    SYMBOL_FILLING_MODE,
    SYMBOL_TRADE_EXEMODE
};
enum ENUM_SYMBOL_INFO_DOUBLE
{
    SYMBOL_BID,
    SYMBOL_ASK,
    SYMBOL_POINT,
    SYMBOL_TRADE_TICK_SIZE,
    SYMBOL_VOLUME_MIN,
    SYMBOL_VOLUME_STEP,
    SYMBOL_VOLUME_MAX
};
enum ENUM_ACCOUNT_INFO_DOUBLE
{
    ACCOUNT_BALANCE,
    ACCOUNT_EQUITY,
    ACCOUNT_MARGIN,
    ACCOUNT_MARGIN_FREE
};
enum ENUM_ACCOUNT_INFO_INTEGER
{
    ACCOUNT_MARGIN_MODE,
    ACCOUNT_LEVERAGE
};
inline constexpr int ACCOUNT_MARGIN_MODE_RETAIL_NETTING = 0;
inline constexpr int ACCOUNT_MARGIN_MODE_EXCHANGE = 1;
inline constexpr int ACCOUNT_MARGIN_MODE_RETAIL_HEDGING = 2;
inline constexpr int SYMBOL_FILLING_FOK = 1;
inline constexpr int SYMBOL_FILLING_IOC = 2;

enum ENUM_ORDER_TYPE
{
    ORDER_TYPE_BUY,
    ORDER_TYPE_SELL,
    ORDER_TYPE_BUY_LIMIT,
    ORDER_TYPE_SELL_LIMIT,
    ORDER_TYPE_BUY_STOP,
    ORDER_TYPE_SELL_STOP,
    ORDER_TYPE_BUY_STOP_LIMIT,
    ORDER_TYPE_SELL_STOP_LIMIT,
    ORDER_TYPE_CLOSE_BY
};
enum ENUM_TRADE_REQUEST_ACTIONS
{
    TRADE_ACTION_DEAL = 1,
    TRADE_ACTION_PENDING = 5,
    TRADE_ACTION_SLTP = 6,
    TRADE_ACTION_MODIFY = 7,
    TRADE_ACTION_REMOVE = 8,
    TRADE_ACTION_CLOSE_BY = 10
};
enum ENUM_ORDER_TYPE_FILLING
{
    ORDER_FILLING_FOK,
    ORDER_FILLING_IOC,
    ORDER_FILLING_RETURN,
    ORDER_FILLING_BOC
};
enum ENUM_ORDER_TYPE_TIME
{
    ORDER_TIME_GTC,
    ORDER_TIME_DAY,
    ORDER_TIME_SPECIFIED,
    ORDER_TIME_SPECIFIED_DAY
};

enum ENUM_POSITION_PROPERTY_INTEGER
{
    POSITION_TICKET,
    POSITION_TIME,
    POSITION_TYPE,
    POSITION_IDENTIFIER
};
enum ENUM_POSITION_PROPERTY_DOUBLE
{
    POSITION_VOLUME,
    POSITION_PRICE_OPEN,
    POSITION_SL,
    POSITION_TP,
    POSITION_PRICE_CURRENT,
    POSITION_SWAP,
    POSITION_PROFIT
};
enum ENUM_POSITION_PROPERTY_STRING
{
    POSITION_SYMBOL,
    POSITION_COMMENT
};
enum ENUM_ORDER_PROPERTY_INTEGER
{
    ORDER_TICKET,
    ORDER_TIME_SETUP,
    ORDER_TYPE,
    ORDER_STATE,
    ORDER_POSITION_ID
};
enum ENUM_ORDER_PROPERTY_DOUBLE
{
    ORDER_VOLUME_INITIAL,
    ORDER_VOLUME_CURRENT,
    ORDER_PRICE_OPEN,
    ORDER_SL,
    ORDER_TP
};
enum ENUM_ORDER_PROPERTY_STRING
{
    ORDER_SYMBOL,
    ORDER_COMMENT
};
enum ENUM_DEAL_PROPERTY_INTEGER
{
    DEAL_TICKET,
    DEAL_ORDER,
    DEAL_TIME,
    DEAL_TYPE,
    DEAL_ENTRY,
    DEAL_POSITION_ID
};
enum ENUM_DEAL_PROPERTY_DOUBLE
{
    DEAL_VOLUME,
    DEAL_PRICE,
    DEAL_COMMISSION,
    DEAL_SWAP,
    DEAL_PROFIT,
    DEAL_SL,
    DEAL_TP
};
inline constexpr int DEAL_ENTRY_IN = 0;
inline constexpr int DEAL_ENTRY_OUT = 1;

enum ENUM_OBJECT
{
    OBJ_VLINE,
    OBJ_HLINE
};
// The object properties ObjectSetInteger, ObjectSetString and ObjectGetDouble take.
enum ENUM_OBJECT_PROPERTY
{
    OBJPROP_COLOR,
    OBJPROP_STYLE,
    OBJPROP_WIDTH,
    OBJPROP_BACK,
    OBJPROP_SELECTED,
    OBJPROP_SELECTABLE,
    OBJPROP_TIME,
    OBJPROP_PRICE,
    OBJPROP_LEVELVALUE,
    OBJPROP_TEXT,
    OBJPROP_TOOLTIP
};
inline constexpr int STYLE_SOLID = 0;
inline constexpr int STYLE_DASH = 1;

// The trade server return codes.
inline constexpr int TRADE_RETCODE_REQUOTE = 10004;
inline constexpr int TRADE_RETCODE_PLACED = 10008;
inline constexpr int TRADE_RETCODE_DONE = 10009;
inline constexpr int TRADE_RETCODE_INVALID = 10013;
inline constexpr int TRADE_RETCODE_INVALID_VOLUME = 10014;
inline constexpr int TRADE_RETCODE_INVALID_PRICE = 10015;
inline constexpr int TRADE_RETCODE_INVALID_STOPS = 10016;
inline constexpr int TRADE_RETCODE_NO_MONEY = 10019;
inline constexpr int TRADE_RETCODE_INVALID_EXPIRATION = 10022;
inline constexpr int TRADE_RETCODE_NO_CHANGES = 10025;
inline constexpr int TRADE_RETCODE_INVALID_FILL = 10030;
inline constexpr int TRADE_RETCODE_INVALID_ORDER = 10035;
inline constexpr int TRADE_RETCODE_POSITION_CLOSED = 10036;
inline constexpr int TRADE_RETCODE_INVALID_CLOSE_VOLUME = 10038;
// Runtime errors.
inline constexpr int ERR_CHART_WRONG_ID = 4101;
inline constexpr int ERR_CHART_WINDOW_NOT_FOUND = 4112;
inline constexpr int ERR_OBJECT_ERROR = 4201;
inline constexpr int ERR_OBJECT_NOT_FOUND = 4202;
inline constexpr int ERR_OBJECT_WRONG_PROPERTY = 4203;
inline constexpr int ERR_TRADE_POSITION_NOT_FOUND = 4753;
inline constexpr int ERR_TRADE_ORDER_NOT_FOUND = 4754;
inline constexpr int ERR_TRADE_DEAL_NOT_FOUND = 4755;
inline constexpr int ERR_TRADE_SEND_FAILED = 4756;

struct MqlTick
{
    datetime time = 0;
    double bid = 0;
    double ask = 0;
    double last = 0;
    ulong volume = 0;
};

struct MqlTradeRequest
{
    ENUM_TRADE_REQUEST_ACTIONS action {};
    ulong magic = 0;
    ulong order = 0;
    string symbol;
    double volume = 0;
    double price = 0;
    double stoplimit = 0;
    double sl = 0;
    double tp = 0;
    ulong deviation = 0;
    ENUM_ORDER_TYPE type {};
    ENUM_ORDER_TYPE_FILLING type_filling {};
    ENUM_ORDER_TYPE_TIME type_time {};
    datetime expiration = 0;
    string comment;
    ulong position = 0;
    ulong position_by = 0;
};

struct MqlTradeResult
{
    uint retcode = 0;
    ulong deal = 0;
    ulong order = 0;
    double volume = 0;
    double price = 0;
    double bid = 0;
    double ask = 0;
    string comment;
    uint request_id = 0;
    int retcode_external = 0;
};

// ---- Common functions ----
inline long MQLInfoInteger(ENUM_MQL_INFO_INTEGER property)
{
    const auto &t = mql5::terminal;
    switch (property) {
    case MQL_DLLS_ALLOWED: return t.dllsAllowed;
    case MQL_TESTER: return t.testing;
    case MQL_VISUAL_MODE: return t.visualMode;
    case MQL_TRADE_ALLOWED: return 1;
    }
    return 0;
}
inline void ResetLastError()
{
    mql5::terminal.lastError = 0;
}
inline int GetLastError()
{
    return mql5::terminal.lastError;
}

// ---- Market and account ----
inline string Symbol()
{
    return string(mql5::terminal.engine->symbol().name.c_str());
}
inline datetime TimeCurrent()
{
    return mql5::terminal.engine->time();
}
inline bool SymbolInfoTick(const string &symbol, MqlTick &tick)
{
    const TesterEngine &engine = *mql5::terminal.engine;
    if (!(symbol == Symbol()))
        return false;
    tick = { engine.time(), engine.bid(), engine.ask(), 0, 0 };
    return true;
}
inline long SymbolInfoInteger(const string &symbol, ENUM_SYMBOL_INFO_INTEGER property)
{
    const auto &t = mql5::terminal;
    if (!(symbol == Symbol()))
        return 0;
    switch (property) {
    case SYMBOL_DIGITS: return t.engine->symbol().digits;
    case SYMBOL_TRADE_STOPS_LEVEL: return t.terms.stopsLevel;
    case SYMBOL_FILLING_MODE: return t.terms.fillingFlags;
    case SYMBOL_TRADE_EXEMODE: return t.terms.execution;
    }
    return 0;
}
namespace mql5 {
inline double point()
{
    return std::pow(10.0, -terminal.engine->symbol().digits);
}
} // namespace mql5
inline double SymbolInfoDouble(const string &symbol, ENUM_SYMBOL_INFO_DOUBLE property)
{
    const auto &t = mql5::terminal;
    if (!(symbol == Symbol()))
        return 0;
    switch (property) {
    case SYMBOL_BID: return t.engine->bid();
    case SYMBOL_ASK: return t.engine->ask();
    case SYMBOL_POINT: return mql5::point();
    case SYMBOL_TRADE_TICK_SIZE: return t.terms.tickSize;
    case SYMBOL_VOLUME_MIN: return t.terms.volumeMin;
    case SYMBOL_VOLUME_STEP: return t.terms.volumeStep;
    case SYMBOL_VOLUME_MAX: return t.terms.volumeMax;
    }
    return 0;
}
inline double AccountInfoDouble(ENUM_ACCOUNT_INFO_DOUBLE property)
{
    const TesterEngine &engine = *mql5::terminal.engine;
    switch (property) {
    case ACCOUNT_BALANCE: return engine.balance();
    case ACCOUNT_EQUITY: return engine.equity();
    case ACCOUNT_MARGIN: return engine.margin();
    case ACCOUNT_MARGIN_FREE: return engine.freeMargin();
    }
    return 0;
}
inline long AccountInfoInteger(ENUM_ACCOUNT_INFO_INTEGER property)
{
    return property == ACCOUNT_MARGIN_MODE ? mql5::terminal.marginMode : 100;
}

// ---- Positions, orders and the deal history over the engine's orders ----
namespace mql5 {
inline int typeNumber(OrderType type)
{
    switch (type) {
    case OrderType::Buy: return ORDER_TYPE_BUY;
    case OrderType::Sell: return ORDER_TYPE_SELL;
    case OrderType::BuyLimit: return ORDER_TYPE_BUY_LIMIT;
    case OrderType::SellLimit: return ORDER_TYPE_SELL_LIMIT;
    case OrderType::BuyStop: return ORDER_TYPE_BUY_STOP;
    case OrderType::SellStop: return ORDER_TYPE_SELL_STOP;
    }
    return -1;
}
inline const Order *engineOrder(std::int64_t id, bool pending)
{
    for (const Order &order : terminal.engine->openOrders()) {
        if (order.id == id && isPending(order.type) == pending)
            return &order;
    }
    return nullptr;
}
inline std::vector<const Order *> engineOrders(bool pending)
{
    std::vector<const Order *> found;
    for (const Order &order : terminal.engine->openOrders()) {
        if (isPending(order.type) == pending)
            found.push_back(&order);
    }
    return found;
}
// `openingCommission`: the entry's side of the order's commission.
inline void enter(const Order &order, double openingCommission)
{
    if (!terminal.entered.insert(order.id).second)
        return;
    terminal.deals.push_back(
        { ++terminal.lastDealTicket, std::uint64_t(order.id), order.openTime, order.type == OrderType::Buy ? 0 : 1,
            DEAL_ENTRY_IN, order.id, order.lots, order.price, 0, order.sl, order.tp, openingCommission, 0 });
}
inline const Deal *entryOf(std::int64_t position)
{
    for (const Deal &deal : terminal.deals) {
        if (deal.position == position && deal.entry == DEAL_ENTRY_IN)
            return &deal;
    }
    return nullptr;
}
// Brings the server's deal history up to the engine: an entry deal for each position, an
// exit deal, by its closing order, for each one closed.
inline void syncDeals()
{
    Terminal &t = terminal;
    const auto &history = t.engine->history();
    for (; t.closedSynced < history.size(); ++t.closedSynced) {
        const ClosedOrder &closed = history[t.closedSynced];
        if (isPending(closed.order.type))
            continue;
        // Both sides of a commission are the same amount: a trade opened and closed between
        // two looks paid half of its commission at the entry.
        enter(closed.order, closed.order.commission / 2);
        const std::int64_t id = closed.order.id;
        const double entryCommission = entryOf(id)->commission;
        if (!t.closingOrders.count(id))
            t.closingOrders[id] = ++t.lastOrderTicket;
        t.deals.push_back(
            { ++t.lastDealTicket, t.closingOrders[id], closed.closeTime, closed.order.type == OrderType::Buy ? 1 : 0,
                DEAL_ENTRY_OUT, id, closed.order.lots, closed.closePrice, closed.profit, closed.order.sl,
                closed.order.tp, closed.order.commission - entryCommission, closed.order.swap });
    }
    for (const Order *order : engineOrders(false))
        enter(*order, order->commission);
}
inline const Deal *selectedDeal(ulong ticket)
{
    for (const Deal &deal : terminal.selectedDeals) {
        if (deal.ticket == ticket)
            return &deal;
    }
    terminal.lastError = ERR_TRADE_DEAL_NOT_FOUND;
    return nullptr;
}
} // namespace mql5

inline int PositionsTotal()
{
    return int(mql5::engineOrders(false).size());
}
inline ulong PositionGetTicket(int index)
{
    const auto positions = mql5::engineOrders(false);
    mql5::terminal.selectedPosition
        = index >= 0 && index < int(positions.size()) ? positions[std::size_t(index)]->id : 0;
    return ulong(mql5::terminal.selectedPosition);
}
inline long PositionGetInteger(ENUM_POSITION_PROPERTY_INTEGER property)
{
    const Order *position = mql5::engineOrder(mql5::terminal.selectedPosition, false);
    if (!position) {
        mql5::terminal.lastError = ERR_TRADE_POSITION_NOT_FOUND;
        return 0;
    }
    switch (property) {
    case POSITION_TICKET:
    case POSITION_IDENTIFIER: return position->id;
    case POSITION_TIME: return position->openTime;
    case POSITION_TYPE: return mql5::typeNumber(position->type);
    }
    return 0;
}
inline double PositionGetDouble(ENUM_POSITION_PROPERTY_DOUBLE property)
{
    const Order *position = mql5::engineOrder(mql5::terminal.selectedPosition, false);
    if (!position) {
        mql5::terminal.lastError = ERR_TRADE_POSITION_NOT_FOUND;
        return 0;
    }
    const TesterEngine &engine = *mql5::terminal.engine;
    switch (property) {
    case POSITION_VOLUME: return position->lots;
    case POSITION_PRICE_OPEN: return position->price;
    case POSITION_SL: return position->sl;
    case POSITION_TP: return position->tp;
    case POSITION_PRICE_CURRENT: return position->type == OrderType::Buy ? engine.bid() : engine.ask();
    case POSITION_SWAP: return position->swap;
    case POSITION_PROFIT: return engine.profitOf(*position);
    }
    return 0;
}
inline string PositionGetString(ENUM_POSITION_PROPERTY_STRING property)
{
    return property == POSITION_SYMBOL && mql5::engineOrder(mql5::terminal.selectedPosition, false) ? Symbol()
                                                                                                    : string();
}

inline int OrdersTotal()
{
    return int(mql5::engineOrders(true).size());
}
inline ulong OrderGetTicket(int index)
{
    const auto orders = mql5::engineOrders(true);
    mql5::terminal.selectedOrder = index >= 0 && index < int(orders.size()) ? orders[std::size_t(index)]->id : 0;
    return ulong(mql5::terminal.selectedOrder);
}
inline long OrderGetInteger(ENUM_ORDER_PROPERTY_INTEGER property)
{
    const Order *order = mql5::engineOrder(mql5::terminal.selectedOrder, true);
    if (!order) {
        mql5::terminal.lastError = ERR_TRADE_ORDER_NOT_FOUND;
        return 0;
    }
    switch (property) {
    case ORDER_TICKET: return order->id;
    case ORDER_TIME_SETUP: return order->openTime;
    case ORDER_TYPE: return mql5::typeNumber(order->type);
    case ORDER_STATE: return 1; // ORDER_STATE_PLACED
    case ORDER_POSITION_ID: return 0;
    }
    return 0;
}
inline double OrderGetDouble(ENUM_ORDER_PROPERTY_DOUBLE property)
{
    const Order *order = mql5::engineOrder(mql5::terminal.selectedOrder, true);
    if (!order) {
        mql5::terminal.lastError = ERR_TRADE_ORDER_NOT_FOUND;
        return 0;
    }
    switch (property) {
    case ORDER_VOLUME_INITIAL:
    case ORDER_VOLUME_CURRENT: return order->lots;
    case ORDER_PRICE_OPEN: return order->price;
    case ORDER_SL: return order->sl;
    case ORDER_TP: return order->tp;
    }
    return 0;
}
inline string OrderGetString(ENUM_ORDER_PROPERTY_STRING property)
{
    return property == ORDER_SYMBOL && mql5::engineOrder(mql5::terminal.selectedOrder, true) ? Symbol() : string();
}

// The deals between two times become the selected history; nothing is read without it.
inline bool HistorySelect(datetime from, datetime to)
{
    auto &t = mql5::terminal;
    mql5::syncDeals();
    t.selectedDeals.clear();
    for (const mql5::Deal &deal : t.deals) {
        if (deal.time >= from && deal.time <= to)
            t.selectedDeals.push_back(deal);
    }
    t.historySelected = true;
    return true;
}
inline int HistoryDealsTotal()
{
    return int(mql5::terminal.selectedDeals.size());
}
inline ulong HistoryDealGetTicket(int index)
{
    auto &t = mql5::terminal;
    ++t.dealReads;
    if (index < 0 || index >= HistoryDealsTotal()) {
        t.lastError = ERR_TRADE_DEAL_NOT_FOUND;
        return 0;
    }
    return t.selectedDeals[std::size_t(index)].ticket;
}
inline long HistoryDealGetInteger(ulong ticket, ENUM_DEAL_PROPERTY_INTEGER property)
{
    const mql5::Deal *deal = mql5::selectedDeal(ticket);
    if (!deal)
        return 0;
    switch (property) {
    case DEAL_TICKET: return long(deal->ticket);
    case DEAL_ORDER: return long(deal->order);
    case DEAL_TIME: return deal->time;
    case DEAL_TYPE: return deal->type;
    case DEAL_ENTRY: return deal->entry;
    case DEAL_POSITION_ID: return deal->position;
    }
    return 0;
}
inline double HistoryDealGetDouble(ulong ticket, ENUM_DEAL_PROPERTY_DOUBLE property)
{
    const mql5::Deal *deal = mql5::selectedDeal(ticket);
    if (!deal)
        return 0;
    switch (property) {
    case DEAL_VOLUME: return deal->volume;
    case DEAL_PRICE: return deal->price;
    case DEAL_COMMISSION: return deal->commission;
    case DEAL_SWAP: return deal->swap;
    case DEAL_PROFIT: return deal->profit;
    case DEAL_SL: return deal->sl;
    case DEAL_TP: return deal->tp;
    }
    return 0;
}

// ---- Trading: OrderSend checked as the reference says ----
namespace mql5 {
inline bool onGrid(double value, double step)
{
    const double steps = value / step;
    return std::abs(steps - std::round(steps)) < 1e-6;
}
inline bool validPrice(double price)
{
    return price > 0 && onGrid(price, terminal.terms.tickSize);
}
inline bool validVolume(double volume)
{
    const SymbolTerms &terms = terminal.terms;
    return volume >= terms.volumeMin - 1e-9 && volume <= terms.volumeMax + 1e-9
        && onGrid(volume - terms.volumeMin, terms.volumeStep);
}
// A level: 0 (none) or on the tick and at least the stops level from the reference price.
inline bool validLevel(double level, double reference)
{
    if (level == 0)
        return true;
    return validPrice(level) && std::abs(level - reference) >= terminal.terms.stopsLevel * point() - 1e-9;
}
inline bool marketFilling(int filling)
{
    const SymbolTerms &terms = terminal.terms;
    if (filling == ORDER_FILLING_FOK)
        return terms.fillingFlags & SYMBOL_FILLING_FOK;
    if (filling == ORDER_FILLING_IOC)
        return terms.fillingFlags & SYMBOL_FILLING_IOC;
    return filling == ORDER_FILLING_RETURN && terms.execution != 2; // no Return in market execution
}
// The engine's terminal operations carry out what the terminal's checks let through.
inline TesterEngine &engineOfTheTerminal()
{
    return *terminal.engine;
}

// One request's outcome: what the terminal's checks found (OrderSend false), or the server's.
struct Outcome
{
    bool checked = true;
    int retcode = 0;
    ulong order = 0;
    ulong deal = 0;
};
inline Outcome refused(int retcode)
{
    return { false, retcode, 0, 0 };
}
inline Outcome server(bool done, int doneCode, int refusedCode, ulong order = 0)
{
    return { true, done ? doneCode : refusedCode, done ? order : 0, 0 };
}

inline Outcome marketDeal(const MqlTradeRequest &request)
{
    const TesterEngine &engine = *terminal.engine;
    if (request.type != ORDER_TYPE_BUY && request.type != ORDER_TYPE_SELL)
        return refused(TRADE_RETCODE_INVALID_ORDER);
    if (!marketFilling(request.type_filling))
        return refused(TRADE_RETCODE_INVALID_FILL);
    if (!validVolume(request.volume))
        return refused(TRADE_RETCODE_INVALID_VOLUME);
    const bool buy = request.type == ORDER_TYPE_BUY;
    const double market = buy ? engine.ask() : engine.bid();
    if (!validPrice(request.price))
        return refused(TRADE_RETCODE_INVALID_PRICE);
    if (std::abs(request.price - market) > double(request.deviation) * point() + 1e-9)
        return refused(TRADE_RETCODE_REQUOTE);
    if (request.position != 0) {
        const Order *position = engineOrder(std::int64_t(request.position), false);
        if (!position)
            return refused(TRADE_RETCODE_POSITION_CLOSED);
        if (buy != (position->type == OrderType::Sell))
            return refused(TRADE_RETCODE_INVALID);
        if (request.volume > position->lots + 1e-9)
            return refused(TRADE_RETCODE_INVALID_CLOSE_VOLUME);
        if (std::abs(request.volume - position->lots) > 1e-9)
            return refused(TRADE_RETCODE_INVALID_VOLUME); // a partial close the engine cannot do
        const std::int64_t id = position->id;
        const ulong closing = ++terminal.lastOrderTicket;
        terminal.closingOrders[id] = closing;
        if (!engineOfTheTerminal().closeOrder(id, "by the panel").done())
            return server(false, 0, TRADE_RETCODE_INVALID);
        syncDeals();
        return { true, TRADE_RETCODE_DONE, closing, terminal.lastDealTicket };
    }
    // A new position; on a netting account it would join the open one, which the engine cannot.
    if (terminal.marginMode != ACCOUNT_MARGIN_MODE_RETAIL_HEDGING && !engineOrders(false).empty())
        return refused(TRADE_RETCODE_INVALID);
    const double closingPrice = buy ? engine.bid() : engine.ask();
    if (!validLevel(request.sl, closingPrice) || !validLevel(request.tp, closingPrice))
        return refused(TRADE_RETCODE_INVALID_STOPS);
    const TesterEngine::Operation sent = engineOfTheTerminal().sendOrder(
        buy ? OrderType::Buy : OrderType::Sell, request.volume, 0.0, request.tp, request.sl);
    if (!sent.done())
        return server(false, 0, TRADE_RETCODE_NO_MONEY);
    syncDeals();
    return { true, TRADE_RETCODE_DONE, ulong(sent.ticket), terminal.lastDealTicket };
}

inline Outcome pendingOrder(const MqlTradeRequest &request)
{
    const TesterEngine &engine = *terminal.engine;
    static const std::map<int, OrderType> kinds = {
        { ORDER_TYPE_BUY_LIMIT, OrderType::BuyLimit },
        { ORDER_TYPE_SELL_LIMIT, OrderType::SellLimit },
        { ORDER_TYPE_BUY_STOP, OrderType::BuyStop },
        { ORDER_TYPE_SELL_STOP, OrderType::SellStop },
    };
    const auto kind = kinds.find(request.type);
    if (kind == kinds.end())
        return refused(TRADE_RETCODE_INVALID_ORDER);
    if (request.type_filling != ORDER_FILLING_RETURN)
        return refused(TRADE_RETCODE_INVALID_FILL);
    if (request.type_time != ORDER_TIME_GTC || request.expiration != 0)
        return refused(TRADE_RETCODE_INVALID_EXPIRATION);
    if (!validVolume(request.volume))
        return refused(TRADE_RETCODE_INVALID_VOLUME);
    const bool buy = request.type == ORDER_TYPE_BUY_LIMIT || request.type == ORDER_TYPE_BUY_STOP;
    if (!validLevel(request.price, buy ? engine.ask() : engine.bid()))
        return refused(TRADE_RETCODE_INVALID_PRICE);
    if (!validLevel(request.sl, request.price) || !validLevel(request.tp, request.price))
        return refused(TRADE_RETCODE_INVALID_STOPS);
    const TesterEngine::Operation placed
        = engineOfTheTerminal().sendOrder(kind->second, request.volume, request.price, request.tp, request.sl);
    return server(placed.done(), TRADE_RETCODE_PLACED, TRADE_RETCODE_INVALID_PRICE, ulong(placed.ticket));
}

// New levels of an open order, which the engine sets both at once.
inline Outcome newLevels(const Order &order, const MqlTradeRequest &request, double reference)
{
    if (!validLevel(request.sl, reference) || !validLevel(request.tp, reference))
        return refused(TRADE_RETCODE_INVALID_STOPS);
    if (request.sl == order.sl && request.tp == order.tp)
        return refused(TRADE_RETCODE_NO_CHANGES);
    const std::int64_t ticket = order.id;
    const bool done = engineOfTheTerminal().modifyOrder(ticket, request.tp, request.sl).done();
    return server(done, TRADE_RETCODE_DONE, TRADE_RETCODE_INVALID_STOPS, ulong(ticket));
}

inline Outcome positionLevels(const MqlTradeRequest &request)
{
    const Order *position = engineOrder(std::int64_t(request.position), false);
    if (request.position == 0 || !position)
        return refused(TRADE_RETCODE_INVALID);
    const TesterEngine &engine = *terminal.engine;
    return newLevels(*position, request, position->type == OrderType::Buy ? engine.bid() : engine.ask());
}

// A pending order's levels; its open price the engine cannot move.
inline Outcome orderLevels(const MqlTradeRequest &request)
{
    const Order *order = engineOrder(std::int64_t(request.order), true);
    if (request.order == 0 || !order)
        return refused(TRADE_RETCODE_INVALID);
    if (request.type_time != ORDER_TIME_GTC || request.expiration != 0)
        return refused(TRADE_RETCODE_INVALID_EXPIRATION);
    if (!validPrice(request.price))
        return refused(TRADE_RETCODE_INVALID_PRICE);
    if (std::abs(request.price - order->price) > 1e-9)
        return refused(TRADE_RETCODE_INVALID_PRICE);
    return newLevels(*order, request, order->price);
}

inline Outcome removal(const MqlTradeRequest &request)
{
    const Order *order = engineOrder(std::int64_t(request.order), true);
    if (request.order == 0 || !order)
        return refused(TRADE_RETCODE_INVALID);
    return server(engineOfTheTerminal().deleteOrder(order->id, "by the panel").done(), TRADE_RETCODE_DONE,
        TRADE_RETCODE_INVALID, request.order);
}
} // namespace mql5

inline bool OrderSend(const MqlTradeRequest &request, MqlTradeResult &result)
{
    mql5::terminal.sentActions.emplace_back(request.action, request.type_filling);
    mql5::Outcome outcome;
    if (!(request.symbol == Symbol()))
        outcome = mql5::refused(TRADE_RETCODE_INVALID);
    else if (request.action == TRADE_ACTION_DEAL)
        outcome = mql5::marketDeal(request);
    else if (request.action == TRADE_ACTION_PENDING)
        outcome = mql5::pendingOrder(request);
    else if (request.action == TRADE_ACTION_SLTP)
        outcome = mql5::positionLevels(request);
    else if (request.action == TRADE_ACTION_MODIFY)
        outcome = mql5::orderLevels(request);
    else if (request.action == TRADE_ACTION_REMOVE)
        outcome = mql5::removal(request);
    else
        outcome = mql5::refused(TRADE_RETCODE_INVALID);
    result = {};
    result.retcode = uint(outcome.retcode);
    result.order = outcome.order;
    result.deal = outcome.deal;
    result.bid = mql5::terminal.engine->bid();
    result.ask = mql5::terminal.engine->ask();
    if (!outcome.checked)
        mql5::terminal.lastError = ERR_TRADE_SEND_FAILED;
    return outcome.checked;
}

// ---- Chart objects: horizontal lines on the one chart ----
namespace mql5 {
inline const standin::ObjectRules objectRules { OBJ_HLINE, OBJPROP_PRICE, OBJPROP_TEXT,
    { OBJPROP_COLOR, OBJPROP_STYLE, OBJPROP_WIDTH, OBJPROP_BACK, OBJPROP_SELECTED, OBJPROP_SELECTABLE },
    ERR_CHART_WRONG_ID, ERR_CHART_WINDOW_NOT_FOUND, ERR_OBJECT_ERROR, ERR_OBJECT_ERROR, ERR_OBJECT_NOT_FOUND,
    ERR_OBJECT_ERROR, ERR_OBJECT_WRONG_PROPERTY };
inline standin::Chart chart()
{
    return { terminal.objects, terminal.lastError, objectRules };
}
} // namespace mql5

inline int ObjectFind(long chart, const string &name)
{
    return mql5::chart().find(chart, name);
}
inline bool ObjectCreate(long chart, const string &name, ENUM_OBJECT type, int subwindow, datetime, double price)
{
    return mql5::chart().create(chart, name, type, subwindow, price);
}
inline bool ObjectMove(long chart, const string &name, int point, datetime, double price)
{
    return mql5::chart().move(chart, name, point, price);
}
inline bool ObjectDelete(long chart, const string &name)
{
    return mql5::chart().remove(chart, name);
}
inline double ObjectGetDouble(long chart, const string &name, ENUM_OBJECT_PROPERTY property, int modifier = 0)
{
    return mql5::chart().price(chart, name, property, modifier);
}
inline bool ObjectSetInteger(long chart, const string &name, ENUM_OBJECT_PROPERTY property, long value)
{
    return mql5::chart().setInteger(chart, name, property, value);
}
inline bool ObjectSetString(long chart, const string &name, ENUM_OBJECT_PROPERTY property, const string &value)
{
    return mql5::chart().setString(chart, name, property, value);
}

// ---- The agent's pause per tick, counted ----
namespace mql5 {
template <typename... Handle> void pauseOfTick(Handle... handle)
{
    terminal.pauses.push_back(AgentPauseMilliseconds(handle...));
    ::AgentPause(handle...);
}
} // namespace mql5
// Every AgentPause the .mq5 calls is counted on its way to the DLL's.
#define AgentPause(...) mql5::pauseOfTick(__VA_ARGS__)
