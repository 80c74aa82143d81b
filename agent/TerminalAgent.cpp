// SPDX-License-Identifier: MIT
#include "agent/TerminalAgent.h"

#include "agent/CommandAge.h"
#include "agent/ReplaySpeed.h"
#include "agent/StopRules.h"

#include "protocol/Numbers.h"
#include "protocol/TerminalMessages.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace agent {
namespace {

using protocol::Line;
using protocol::LineAction;

// Where a shown or reset line is drawn, in points from the bid: TP above the price, SL below
// it, the pending open price a little above it.
constexpr int TpLineDistance = 200;
constexpr int SlLineDistance = 200;
constexpr int PdLineDistance = 100;

// Orders, closes, modifications and group closes: the commands whose result depends on the
// price at which they are carried out. Line, speed and reset commands only set the panel's
// state and are applied however late they come.
bool isTradeCommand(const protocol::Command &command)
{
    return std::holds_alternative<protocol::MarketOrder>(command)
        || std::holds_alternative<protocol::PendingOrder>(command)
        || std::holds_alternative<protocol::CloseOrder>(command)
        || std::holds_alternative<protocol::ModifyOrder>(command)
        || std::holds_alternative<protocol::GroupClose>(command)
        || std::holds_alternative<protocol::GroupPendingClose>(command);
}

std::string staleReason(std::chrono::steady_clock::duration waited)
{
    const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() / 100;
    return "it waited " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s, longer than "
        + std::to_string(CommandAgeLimit.count())
        + " s (was the strategy tester paused?); not carried out at a later price";
}

std::string money(double value)
{
    return protocol::fixedText(value, 2);
}

// A text as a word of an order line or a field of a message: no separators, never empty.
std::string wordOf(std::string_view text)
{
    std::string word(text);
    for (char &c : word) {
        if (c == ',' || c == '\r' || c == '\n' || c == '\0')
            c = '_';
    }
    return word.empty() ? std::string("-") : word;
}

// A message as it may be quoted in the journal: control characters become '?'.
std::string printable(std::string_view text)
{
    std::string out(text.substr(0, 200));
    for (char &c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            c = '?';
    }
    return out;
}

const char *lineName(Line line)
{
    switch (line) {
    case Line::TP: return "TP";
    case Line::SL: return "SL";
    case Line::PD: return "PD";
    }
    return "?";
}

OrderType pendingType(protocol::PendingKind kind)
{
    switch (kind) {
    case protocol::PendingKind::BuyStop: return OrderType::BuyStop;
    case protocol::PendingKind::BuyLimit: return OrderType::BuyLimit;
    case protocol::PendingKind::SellLimit: return OrderType::SellLimit;
    case protocol::PendingKind::SellStop: return OrderType::SellStop;
    }
    return OrderType::BuyStop;
}

} // namespace

// The terminal's trade error codes a trader meets most, in words.
std::string tradeErrorText(int error)
{
    static const std::pair<int, const char *> known[] = {
        { TradeError::NoChange, "nothing changed" },
        { 2, "common error" },
        { 3, "invalid trade parameters" },
        { 4, "trade server is busy" },
        { 6, "no connection with trade server" },
        { 8, "too frequent requests" },
        { TradeError::InvalidPrice, "invalid price" },
        { TradeError::InvalidStops, "invalid stops" },
        { TradeError::InvalidVolume, "invalid trade volume" },
        { TradeError::MarketClosed, "market is closed" },
        { 133, "trade is disabled" },
        { TradeError::NotEnoughMoney, "not enough money" },
        { 135, "price changed" },
        { TradeError::OffQuotes, "off quotes" },
        { 138, "requote" },
        { 139, "order is locked" },
        { 145, "modification denied because the order is too close to market" },
        { 146, "trade context is busy" },
        { 147, "expirations are denied by broker" },
        { 148, "too many open and pending orders" },
        { 4051, "invalid function parameter value" },
        { TradeError::InvalidTicket, "invalid ticket" },
        { 4109, "trade is not allowed: enable \"Allow live trading\" in the Expert Advisor's properties" },
        { 4111, "short positions only" },
        // The trade server return codes of MT5.
        { 10004, "requote" },
        { 10006, "request rejected" },
        { 10007, "request canceled by trader" },
        { 10011, "request processing error" },
        { 10012, "request canceled by timeout" },
        { 10013, "invalid request" },
        { 10014, "invalid volume in the request" },
        { 10015, "invalid price in the request" },
        { 10016, "invalid stops in the request" },
        { 10017, "trade is disabled" },
        { 10018, "market is closed" },
        { 10019, "there is not enough money to complete the request" },
        { 10020, "prices changed" },
        { 10021, "there are no quotes to process the request" },
        { 10022, "invalid order expiration date in the request" },
        { 10023, "order state changed" },
        { 10024, "too frequent requests" },
        { 10025, "no changes in request" },
        { 10026, "autotrading disabled by server" },
        { 10027, "autotrading disabled by client terminal: enable \"Algo Trading\"" },
        { 10028, "request locked for processing" },
        { 10029, "order or position frozen" },
        { 10030, "invalid order filling type" },
        { 10031, "no connection with the trade server" },
        { 10033, "the number of pending orders has reached the limit" },
        { 10034, "the volume of orders and positions for the symbol has reached the limit" },
        { 10035, "incorrect or prohibited order type" },
        { 10036, "position with the specified identifier has already been closed" },
        { 10038, "a close volume exceeds the current position volume" },
        { 10040, "the number of open positions has reached the limit" },
        { 10042, "only long positions are allowed" },
        { 10043, "only short positions are allowed" },
        { 10044, "only position closing is allowed" },
        { 10045, "position closing is allowed only by FIFO rule" },
        { 10046, "opposite positions on a single symbol are disabled" },
        { 4756, "trade request sending failed" },
    };
    for (const auto &[code, text] : known) {
        if (code == error)
            return "error " + std::to_string(error) + ": " + text;
    }
    return "error " + std::to_string(error);
}

const char *typeWord(OrderType type)
{
    switch (type) {
    case OrderType::Buy: return "Buy";
    case OrderType::Sell: return "Sell";
    case OrderType::BuyLimit: return "BuyLimit";
    case OrderType::SellLimit: return "SellLimit";
    case OrderType::BuyStop: return "BuyStop";
    case OrderType::SellStop: return "SellStop";
    }
    return "?";
}

void TerminalAgent::setOrders(std::vector<Order> open, std::vector<ClosedOrder> history)
{
    m_open = std::move(open);
    m_history.clear();
    m_closedTickets.clear();
    m_realized = 0;
    m_historySection.clear();
    m_encodedHistory = 0;
    m_history.reserve(history.size());
    for (ClosedOrder &closed : history)
        addClosedOrder(std::move(closed));
}

void TerminalAgent::addOpenOrderByTicket(Order order)
{
    const auto after = std::upper_bound(m_open.begin(), m_open.end(), order.ticket,
        [](std::int64_t ticket, const Order &open) { return ticket < open.ticket; });
    m_open.insert(after, std::move(order));
}

void TerminalAgent::addClosedOrder(ClosedOrder closed)
{
    // The terminal's history also holds deleted pending orders: only trades were closed.
    if (!isMarket(closed.order.type) || !m_closedTickets.insert(closed.order.ticket).second)
        return;
    m_realized += result(closed.order);
    m_history.push_back(std::move(closed));
}

std::string TerminalAgent::historyLine(const ClosedOrder &closed) const
{
    const Order &order = closed.order;
    return protocol::encodeHistoryLine({ std::to_string(order.ticket), typeWord(order.type), price(order.openPrice),
        price(order.takeProfit), price(order.stopLoss), price(closed.closePrice), wordOf(order.openTime),
        wordOf(closed.closeTime), protocol::lotText(order.lots), money(result(order)) });
}

// Encodes the closed orders added since the last time; all of them again when the market's
// digits changed (once per run in practice).
void TerminalAgent::encodeHistory()
{
    if (m_historyDigits != m_market.digits) {
        m_historyDigits = m_market.digits;
        m_historySection.clear();
        m_encodedHistory = 0;
    }
    for (; m_encodedHistory < m_history.size(); ++m_encodedHistory)
        protocol::appendHistoryLine(m_historySection, historyLine(m_history[m_encodedHistory]));
}

std::vector<std::string> TerminalAgent::takeJournal()
{
    return std::exchange(m_journal, {});
}

void TerminalAgent::journal(std::string line)
{
    m_journal.push_back(std::move(line));
}

std::vector<TradeRequest> TerminalAgent::refuse(std::string_view why)
{
    journal("refused \"" + m_current + "\": " + std::string(why));
    m_refusal = std::string(why);
    return {};
}

TerminalAgent::Outcome TerminalAgent::refused(std::string_view why)
{
    refuse(why);
    return { {}, {}, m_refusal };
}

double TerminalAgent::normalize(double value) const
{
    const double scale = std::pow(10.0, std::clamp(m_market.digits, 0, protocol::MaxPriceDigits));
    return std::round(value * scale) / scale;
}

std::string TerminalAgent::price(double value) const
{
    return protocol::priceText(value, std::clamp(m_market.digits, 0, protocol::MaxPriceDigits));
}

int TerminalAgent::pauseMilliseconds() const
{
    return int(std::lround(double(tickPause(m_speed).count()) / 1000));
}

std::string TerminalAgent::startStatus()
{
    return protocol::encode(protocol::TerminalStatus::OnInit);
}

TerminalAgent::Outcome TerminalAgent::handleMessage(std::string_view text, std::chrono::steady_clock::duration waited)
{
    const std::optional<protocol::Command> command = protocol::decodeCommand(text);
    if (!command) {
        m_current = printable(text);
        return refused("not a command of the panel");
    }
    return handleCommand(*command, text, waited);
}

TerminalAgent::Outcome TerminalAgent::handleCommand(
    const protocol::Command &command, std::string_view asSent, std::chrono::steady_clock::duration waited)
{
    m_current = printable(asSent);
    m_refusal.reset();
    if (std::holds_alternative<protocol::FetchTradeInfo>(command))
        return { Reply { protocol::TradeInfoSlot, tradeInformation() }, {}, {} };
    if (std::holds_alternative<protocol::FetchOrderList>(command))
        return { Reply { protocol::OrderListSlot, orderList() }, {}, {} };

    const bool trades = !std::holds_alternative<protocol::SetSpeed>(command)
        && !std::holds_alternative<protocol::ResetTradePanel>(command);
    if (trades && (m_market.bid <= 0 || m_market.ask <= 0))
        return refused("no price yet");
    if (isTradeCommand(command) && isStale(waited))
        return refused(staleReason(waited));
    Outcome outcome;
    outcome.requests = std::visit(
        [this](const auto &c) -> std::vector<TradeRequest> {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, protocol::SetSpeed>)
                return speedRequests(c.speed, "speed");
            else if constexpr (std::is_same_v<T, protocol::ResetTradePanel>)
                return speedRequests(c.speed, "panel connected, speed");
            else if constexpr (std::is_same_v<T,
                                   protocol::FetchTradeInfo> || std::is_same_v<T, protocol::FetchOrderList>)
                return {};
            else if constexpr (std::is_same_v<T, protocol::MarketOrder> || std::is_same_v<T, protocol::PendingOrder>)
                return orderRequests(c);
            else if constexpr (std::is_same_v<T, protocol::CloseOrder>)
                return closeRequests(c);
            else if constexpr (std::is_same_v<T, protocol::ModifyOrder>)
                return modifyRequests(c);
            else if constexpr (std::is_same_v<T, protocol::LineCommand>)
                return lineRequests(c);
            else
                return groupRequests(c);
        },
        command);
    outcome.refusal = m_refusal;
    return outcome;
}

std::vector<TradeRequest> TerminalAgent::speedRequests(int speed, const char *what)
{
    if (speed > SlowestSpeed)
        return refuse("speed must be a whole number from 0 to 30");
    m_speed = speed;
    journal(std::string(what) + " " + std::to_string(speed));
    return {};
}

std::optional<std::string> TerminalAgent::stopsProblem(bool buySide, double reference, double tp, double sl) const
{
    return ::stopsProblem(buySide, reference, tp, sl, [this](double value) { return price(value); });
}

std::vector<TradeRequest> TerminalAgent::orderRequests(const protocol::MarketOrder &order)
{
    if (!(order.lots > 0))
        return refuse("the lot size must be above 0");
    TradeRequest request;
    request.kind = TradeRequest::Kind::Open;
    request.type = order.side == protocol::Side::Buy ? OrderType::Buy : OrderType::Sell;
    request.lots = order.lots;
    request.price = order.side == protocol::Side::Buy ? m_market.ask : m_market.bid;
    request.takeProfit = normalize(order.tp);
    request.stopLoss = normalize(order.sl);
    // A buy closes at the bid and a sell at the ask: its levels are checked against that price.
    const double closing = order.side == protocol::Side::Buy ? m_market.bid : m_market.ask;
    if (auto problem = stopsProblem(order.side == protocol::Side::Buy, closing, request.takeProfit, request.stopLoss))
        return refuse(*problem);
    return { request };
}

std::vector<TradeRequest> TerminalAgent::orderRequests(const protocol::PendingOrder &order)
{
    if (!(order.lots > 0))
        return refuse("the lot size must be above 0");
    TradeRequest request;
    request.kind = TradeRequest::Kind::Open;
    request.type = pendingType(order.kind);
    request.lots = order.lots;
    request.price = normalize(order.price);
    request.takeProfit = normalize(order.tp);
    request.stopLoss = normalize(order.sl);
    if (auto problem = pendingPriceProblem(
            request.type, request.price, m_market.bid, m_market.ask, [this](double value) { return price(value); }))
        return refuse(*problem);
    if (auto problem = stopsProblem(isBuySide(request.type), request.price, request.takeProfit, request.stopLoss))
        return refuse(*problem);
    return { request };
}

const Order *TerminalAgent::findOrder(std::string_view ticket) const
{
    // The panel sends the ticket as its table shows it, padded with zeros ("007").
    const auto number = protocol::parseDigits(ticket);
    if (!number)
        return nullptr;
    const auto found = std::find_if(
        m_open.begin(), m_open.end(), [&](const Order &order) { return order.ticket == std::int64_t(*number); });
    return found == m_open.end() ? nullptr : &*found;
}

TradeRequest TerminalAgent::closeOf(const Order &order) const
{
    TradeRequest request;
    request.ticket = order.ticket;
    request.type = order.type;
    if (!isMarket(order.type)) {
        request.kind = TradeRequest::Kind::Delete;
        return request;
    }
    request.kind = TradeRequest::Kind::Close;
    request.lots = order.lots;
    request.price = order.type == OrderType::Buy ? m_market.bid : m_market.ask;
    return request;
}

std::vector<TradeRequest> TerminalAgent::closeRequests(const protocol::CloseOrder &close)
{
    const Order *order = findOrder(close.ticket);
    if (!order)
        return refuse("no open order " + close.ticket);
    return { closeOf(*order) };
}

std::vector<TradeRequest> TerminalAgent::modifyRequests(const protocol::ModifyOrder &modify)
{
    const Order *order = findOrder(modify.ticket);
    if (!order)
        return refuse("no open order " + modify.ticket);
    using Levels = protocol::ModifyOrder::Levels;
    TradeRequest request;
    request.kind = TradeRequest::Kind::Modify;
    request.ticket = order->ticket;
    request.type = order->type;
    request.price = order->openPrice;
    request.takeProfit = modify.levels == Levels::SL ? order->takeProfit : normalize(modify.tp);
    request.stopLoss = modify.levels == Levels::TP ? order->stopLoss : normalize(modify.sl);
    if (request.takeProfit == order->takeProfit && request.stopLoss == order->stopLoss)
        return refuse("the order already has TP " + price(order->takeProfit) + " and SL " + price(order->stopLoss));
    double reference = order->openPrice;
    if (order->type == OrderType::Buy)
        reference = m_market.bid;
    else if (order->type == OrderType::Sell)
        reference = m_market.ask;
    // Only the levels that change are checked: one left as it is cannot make the change fail here.
    const double tp = request.takeProfit != order->takeProfit ? request.takeProfit : 0;
    const double sl = request.stopLoss != order->stopLoss ? request.stopLoss : 0;
    if (auto problem = stopsProblem(isBuySide(order->type), reference, tp, sl))
        return refuse(*problem);
    return { request };
}

std::vector<TradeRequest> TerminalAgent::groupRequests(const protocol::GroupClose &group)
{
    // Within the type places and within the result places the ticked choices add up; across
    // them they narrow ("AllBuy" with "AllProfit" closes the buys in profit). Nothing ticked
    // closes nothing.
    const bool anyType = !group.buys && !group.sells;
    const bool anyResult = !group.profitable && !group.losing;
    std::vector<TradeRequest> requests;
    if (anyType && anyResult) {
        journal("group close: nothing ticked");
        return requests;
    }
    for (const Order &order : m_open) {
        if (!isMarket(order.type))
            continue;
        const bool typeMatches = anyType || (order.type == OrderType::Buy ? group.buys : group.sells);
        const bool resultMatches
            = anyResult || (group.profitable && result(order) > 0) || (group.losing && result(order) < 0);
        if (typeMatches && resultMatches)
            requests.push_back(closeOf(order));
    }
    journal("group close: " + std::to_string(requests.size()) + " orders to close");
    return requests;
}

std::vector<TradeRequest> TerminalAgent::groupRequests(const protocol::GroupPendingClose &group)
{
    std::vector<TradeRequest> requests;
    for (const Order &order : m_open) {
        const bool ticked = (order.type == OrderType::BuyStop && group.buyStops)
            || (order.type == OrderType::BuyLimit && group.buyLimits)
            || (order.type == OrderType::SellLimit && group.sellLimits)
            || (order.type == OrderType::SellStop && group.sellStops);
        if (ticked)
            requests.push_back(closeOf(order));
    }
    journal("pending group close: " + std::to_string(requests.size()) + " orders to delete");
    return requests;
}

double TerminalAgent::defaultLinePrice(Line line) const
{
    const double point = std::pow(10.0, -std::clamp(m_market.digits, 0, protocol::MaxPriceDigits));
    switch (line) {
    case Line::TP: return normalize(m_market.bid + TpLineDistance * point);
    case Line::SL: return normalize(m_market.bid - SlLineDistance * point);
    case Line::PD: return normalize(m_market.bid + PdLineDistance * point);
    }
    return 0;
}

// Each line command is judged against the state the one before it left, not the state the
// host last told: the panel's first show sends Show then Hide in one batch, which must leave
// no line. So a request sets the line as it will be once carried out; the host tells the
// chart's real state again after carrying the requests out.
std::vector<TradeRequest> TerminalAgent::lineRequests(const protocol::LineCommand &command)
{
    ChartLine &state = m_lines[std::size_t(command.line)];
    TradeRequest request;
    request.line = command.line;
    switch (command.action) {
    case LineAction::Hide:
        if (!state.drawn)
            return {};
        request.kind = TradeRequest::Kind::RemoveLine;
        state = {};
        return { request };
    case LineAction::Show:
        // A line already drawn stays where the trader left it.
        if (state.drawn)
            return {};
        break;
    case LineAction::Reset: break;
    }
    request.kind = TradeRequest::Kind::DrawLine;
    request.price = defaultLinePrice(command.line);
    if (!(request.price > 0))
        return refuse("no room below the price for the line");
    state = { true, request.price };
    return { request };
}

void TerminalAgent::requestDone(const TradeRequest &request, bool ok, int error, std::int64_t ticket)
{
    using Kind = TradeRequest::Kind;
    const std::string what = [&]() -> std::string {
        switch (request.kind) {
        case Kind::Open:
            return std::string(typeWord(request.type)) + " " + protocol::lotText(request.lots) + " " + m_market.symbol
                + " at " + price(request.price) + " tp " + price(request.takeProfit) + " sl " + price(request.stopLoss);
        case Kind::Close: return "close of order #" + std::to_string(request.ticket) + " at " + price(request.price);
        case Kind::Delete: return "deletion of order #" + std::to_string(request.ticket);
        case Kind::Modify:
            return "order #" + std::to_string(request.ticket) + " to tp " + price(request.takeProfit) + " sl "
                + price(request.stopLoss);
        case Kind::DrawLine: return std::string(lineName(request.line)) + " line at " + price(request.price);
        case Kind::RemoveLine: return std::string(lineName(request.line)) + " line removed";
        }
        return {};
    }();
    if (!ok) {
        journal("failed: " + what + " (" + tradeErrorText(error) + ")");
        return;
    }
    switch (request.kind) {
    case Kind::Open: journal("order #" + std::to_string(ticket) + " " + what); break;
    case Kind::Close: journal(what); break;
    case Kind::Delete: journal(what); break;
    case Kind::Modify: journal("modified " + what); break;
    case Kind::DrawLine:
    case Kind::RemoveLine: journal(what); break;
    }
}

std::string TerminalAgent::tradeInformation() const
{
    double unrealized = 0;
    for (const Order &order : m_open)
        unrealized += isMarket(order.type) ? result(order) : 0;
    const double realized = m_realized;

    protocol::TradeInfo info;
    info.digits = std::clamp(m_market.digits, 0, protocol::MaxPriceDigits);
    info.currentPrice = m_market.bid;
    info.balance = money(m_account.balance);
    info.equity = money(m_account.equity);
    info.margin = money(m_account.margin);
    info.freeMargin = money(m_account.freeMargin);
    info.marginLevel = money(m_account.margin > 0 ? m_account.equity / m_account.margin * 100.0 : 0.0);
    info.unrealizedPL = money(unrealized);
    info.realizedPL = money(realized);
    info.symbol = wordOf(m_market.symbol);
    info.bid = price(m_market.bid);
    info.ask = price(m_market.ask);
    double *const lines[] = { &info.tpLine, &info.slLine, &info.pdLine };
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        *lines[i] = m_lines[i].drawn ? m_lines[i].price : 0.0;
    // Never empty: an empty last field would read as a message without it.
    info.terminalTime = wordOf(m_market.time);
    return protocol::encode(info);
}

std::string TerminalAgent::orderList()
{
    double total = 0;
    for (const Order &order : m_open)
        total += isMarket(order.type) ? result(order) : 0;

    std::vector<protocol::OpenOrderLine> opened;
    opened.reserve(m_open.size());
    for (const Order &order : m_open) {
        const double current = isBuySide(order.type) ? m_market.bid : m_market.ask;
        opened.push_back({ std::to_string(order.ticket), typeWord(order.type), price(order.openPrice),
            price(order.takeProfit), price(order.stopLoss), wordOf(order.openTime), protocol::lotText(order.lots),
            money(isMarket(order.type) ? result(order) : 0.0),
            wordOf(order.symbol.empty() ? m_market.symbol : order.symbol), price(current), money(total) });
    }
    encodeHistory();
    return protocol::encodeOrderList(opened, m_historySection);
}

} // namespace agent
