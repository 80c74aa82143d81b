// SPDX-License-Identifier: MIT
#include "TesterEngine.h"

#include "agent/StopRules.h"
#include "protocol/TextPieces.h"

#include "PlainWords.h"
#include "SpeedKnob.h"
#include "TextFormat.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double minLots = 0.01;
constexpr double maxLots = 100.0;
constexpr int maxSpeed = 30;

// Distances in points from the bid at which a shown or reset chart line is placed:
// TP above the price, SL below it, the pending open price a little above it.
constexpr int tpLineDistance = 200;
constexpr int slLineDistance = 200;
constexpr int pdLineDistance = 100;

// Message text as it may be echoed on a terminal: control characters become '?'.
std::string printable(std::string_view text)
{
    std::string out(text.substr(0, 200));
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            c = '?';
    return out;
}

std::string money(double value)
{
    return TextFormat::fixed(value, 2);
}

double roundCents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

std::string_view lineName(LineKind line)
{
    switch (line) {
    case LineKind::TakeProfit: return "TP";
    case LineKind::StopLoss: return "SL";
    case LineKind::PendingOpen: return "PD";
    }
    return "?";
}

} // namespace

TesterEngine::TesterEngine(SymbolSpec symbol, AccountSettings settings, int speed)
    : m_symbol(std::move(symbol))
    , m_settings(settings)
    , m_speed(std::clamp(speed, 0, maxSpeed))
    , m_balance(settings.startBalance)
    , m_peakEquity(settings.startBalance)
    , m_lowestBalance(settings.startBalance)
{ }

double TesterEngine::point() const
{
    return std::pow(10.0, -m_symbol.digits);
}

double TesterEngine::maxPrice() const
{
    // 2^53 units of the last digit: every whole number of points up to it is exact.
    return std::min(1e9, 9007199254740992.0 / std::pow(10.0, m_symbol.digits));
}

bool TesterEngine::isSanePrice(double normalized) const
{
    // Negative levels are left to the stop checks, which say so in their own words.
    return std::isfinite(normalized) && std::abs(normalized) <= maxPrice();
}

double TesterEngine::toAccount(double amount, double atPrice) const
{
    switch (m_symbol.conversion) {
    case QuoteConversion::None: return amount;
    case QuoteConversion::DivideByPrice: return atPrice > 0 ? amount / atPrice : 0.0;
    case QuoteConversion::FixedRate: return amount * m_symbol.conversionRate;
    }
    return amount;
}

double TesterEngine::normalize(double value) const
{
    const double scale = std::pow(10.0, m_symbol.digits);
    return std::round(value * scale) / scale;
}

std::string TesterEngine::price(double value) const
{
    return TextFormat::fixed(value, m_symbol.digits);
}

void TesterEngine::journal(std::string line)
{
    m_journal.push_back(TextFormat::dateTime(m_time) + "  " + std::move(line));
}

std::vector<std::string> TesterEngine::takeJournal()
{
    return std::exchange(m_journal, {});
}

void TesterEngine::notify(Notice::Kind kind, std::string text)
{
    // Notices are for the eye: only the newest few are kept for whoever shows them.
    constexpr std::size_t kept = 8;
    if (m_notices.size() >= kept)
        m_notices.erase(m_notices.begin());
    m_notices.push_back(Notice { kind, std::move(text) });
}

std::vector<Notice> TesterEngine::takeNotices()
{
    return std::exchange(m_notices, {});
}

bool TesterEngine::refuse(std::string_view message, const std::string &reason, std::string plainWords)
{
    journal("refused \"" + printable(message) + "\": " + reason);
    notify(Notice::Refusal, plainWords.empty() ? PlainWords::refusal(message, reason) : std::move(plainWords));
    return false;
}

double TesterEngine::requiredMargin(double lots, double atPrice) const
{
    return toAccount(lots * m_symbol.contractSize * atPrice / m_settings.leverage, atPrice);
}

double TesterEngine::profitOf(const Order &order) const
{
    if (order.type == OrderType::Buy)
        return toAccount((m_bid - order.price) * order.lots * m_symbol.contractSize, m_bid);
    if (order.type == OrderType::Sell)
        return toAccount((order.price - m_ask) * order.lots * m_symbol.contractSize, m_ask);
    return 0;
}

double TesterEngine::unrealizedProfit() const
{
    // Buys close on the bid and sells on the ask, so each side converts at its own price.
    return toAccount(m_bid * m_buyVolume - m_buyCost, m_bid) + toAccount(m_sellCost - m_ask * m_sellVolume, m_ask);
}

void TesterEngine::recomputeExposure()
{
    m_margin = m_buyVolume = m_buyCost = m_sellVolume = m_sellCost = 0;
    for (const Order &order : m_orders) {
        if (isPending(order.type))
            continue;
        const double volume = order.lots * m_symbol.contractSize;
        m_margin += order.margin;
        if (order.type == OrderType::Buy) {
            m_buyVolume += volume;
            m_buyCost += volume * order.price;
        } else {
            m_sellVolume += volume;
            m_sellCost += volume * order.price;
        }
    }
}

void TesterEngine::trackDrawdown()
{
    const double current = equity();
    if (current > m_peakEquity) {
        m_peakEquity = current;
        return;
    }
    const double drawdown = m_peakEquity - current;
    if (drawdown > m_maxDrawdown) {
        m_maxDrawdown = drawdown;
        m_maxDrawdownPercent = m_peakEquity > 0 ? drawdown / m_peakEquity * 100.0 : 0.0;
    }
}

void TesterEngine::onTick(const Tick &tick)
{
    m_time = tick.time;
    // Between two ticks of a bar the price moves through every level on the way, in order.
    if (m_hasPrice && !tick.gap)
        sweepTo(tick.bid);
    setBid(tick.bid);
    m_hasPrice = true;
    runTriggers(tick.gap);
    enforceMargin(tick.gap);
    trackDrawdown();
}

void TesterEngine::runTriggers(bool gap)
{
    for (std::size_t i = 0; i < m_orders.size();) {
        Order &order = m_orders[i];
        if (isPending(order.type)) {
            bool triggered = false;
            double current = 0;
            switch (order.type) {
            case OrderType::BuyStop: triggered = m_ask >= order.price, current = m_ask; break;
            case OrderType::BuyLimit: triggered = m_ask <= order.price, current = m_ask; break;
            case OrderType::SellStop: triggered = m_bid <= order.price, current = m_bid; break;
            case OrderType::SellLimit: triggered = m_bid >= order.price, current = m_bid; break;
            default: break;
            }
            if (!triggered) {
                ++i;
                continue;
            }
            if (!fillPending(order, gap ? current : order.price)) {
                deleteOrderAt(i, "not enough free margin to fill it");
                continue;
            }
        }
        const bool buy = order.type == OrderType::Buy;
        const double closing = buy ? m_bid : m_ask;
        const bool tpHit = order.tp != 0 && (buy ? closing >= order.tp : closing <= order.tp);
        const bool slHit = order.sl != 0 && (buy ? closing <= order.sl : closing >= order.sl);
        if (tpHit || slHit) {
            const double level = tpHit ? order.tp : order.sl;
            closeOrderAt(i, gap ? closing : level, tpHit ? "take profit" : "stop loss");
            continue;
        }
        ++i;
    }
}

bool TesterEngine::fillPending(Order &order, double fillPrice)
{
    const double needed = requiredMargin(order.lots, fillPrice);
    if (needed > freeMargin())
        return false;
    const OrderType from = order.type;
    order.type = isBuySide(from) ? OrderType::Buy : OrderType::Sell;
    order.price = fillPrice;
    order.openTime = m_time;
    order.margin = needed;
    recomputeExposure();
    journal("order #" + std::to_string(order.id) + " " + typeWord(from) + " filled at " + price(fillPrice));
    return true;
}

void TesterEngine::closeOrderAt(std::size_t index, double closePrice, const char *reason)
{
    ClosedOrder closed;
    closed.order = m_orders[index];
    closed.closePrice = closePrice;
    closed.closeTime = m_time;
    closed.reason = reason;
    const double difference
        = closed.order.type == OrderType::Buy ? closePrice - closed.order.price : closed.order.price - closePrice;
    closed.profit = roundCents(toAccount(difference * closed.order.lots * m_symbol.contractSize, closePrice));
    m_balance += closed.profit;
    m_lowestBalance = std::min(m_lowestBalance, m_balance);
    m_orders.erase(m_orders.begin() + static_cast<std::ptrdiff_t>(index));
    recomputeExposure();
    journal("order #" + std::to_string(closed.order.id) + " closed (" + reason + ") at " + price(closePrice)
        + ", profit " + money(closed.profit));
    m_history.push_back(std::move(closed));
}

void TesterEngine::deleteOrderAt(std::size_t index, const char *reason)
{
    const Order order = m_orders[index];
    m_orders.erase(m_orders.begin() + static_cast<std::ptrdiff_t>(index));
    journal("order #" + std::to_string(order.id) + " " + typeWord(order.type) + " deleted (" + reason + ")");
}

std::string TesterEngine::checkStops(OrderType type, double reference, double tp, double sl) const
{
    return stopsProblem(isBuySide(type), reference, tp, sl, [this](double value) {
        return price(value);
    }).value_or(std::string());
}

MessageResult TesterEngine::handleMessage(std::string_view message)
{
    const Fields fields = protocol::fieldsOf(message);
    const std::string_view literal = fields[0];
    MessageResult result;
    if (literal == "Fetch_MT4_Data" && fields.size() == 2 && fields[1] == "TradeInfo") {
        result.accepted = true;
        result.reply = Reply { 0, tradeInfoMessage() };
    } else if (literal == "Fetch_MT4_Data" && fields.size() == 2 && fields[1] == "OrderList") {
        result.accepted = true;
        result.reply = Reply { 1, orderListMessage() };
    } else if (literal == "OP_Buy") {
        result.accepted = placeOrder(OrderType::Buy, fields);
    } else if (literal == "OP_Sell") {
        result.accepted = placeOrder(OrderType::Sell, fields);
    } else if (literal == "OP_BuyStop") {
        result.accepted = placeOrder(OrderType::BuyStop, fields);
    } else if (literal == "OP_BuyLimit") {
        result.accepted = placeOrder(OrderType::BuyLimit, fields);
    } else if (literal == "OP_SellLimit") {
        result.accepted = placeOrder(OrderType::SellLimit, fields);
    } else if (literal == "OP_SellStop") {
        result.accepted = placeOrder(OrderType::SellStop, fields);
    } else if (literal == "Close_Order") {
        result.accepted = closeOrderCommand(fields);
    } else if (literal == "Modify_TP" || literal == "Modify_SL" || literal == "Modify_Both_TP_SL") {
        result.accepted = modifyCommand(literal, fields);
    } else if (literal == "Group_Order") {
        result.accepted = groupCommand(fields);
    } else if (literal == "Group_Pending_Order") {
        result.accepted = groupPendingCommand(fields);
    } else if (literal == "SetTP_Line") {
        result.accepted = lineCommand(LineKind::TakeProfit, fields);
    } else if (literal == "SetSL_Line") {
        result.accepted = lineCommand(LineKind::StopLoss, fields);
    } else if (literal == "SetPD_Line") {
        result.accepted = lineCommand(LineKind::PendingOpen, fields);
    } else if (literal == "Speed" || literal == "ResetTradePanel") {
        result.accepted = speedCommand(fields);
    } else {
        refuse(message, "unknown command");
    }
    return result;
}

namespace {

std::string joinFields(const std::vector<std::string_view> &fields)
{
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += ',';
        text += fields[i];
    }
    return text;
}

// Reads the four places of a group close: each holds its own token or "none". Returns
// what is wrong with them, or an empty text when they read well.
std::string readGroupTokens(
    const std::vector<std::string_view> &fields, const std::string_view (&tokens)[4], bool (&ticked)[4])
{
    if (fields.size() != 5)
        return "expected four group tokens";
    for (int i = 0; i < 4; ++i) {
        ticked[i] = fields[1 + i] == tokens[i];
        if (!ticked[i] && fields[1 + i] != "none")
            return "token " + std::to_string(i + 1) + " must be " + std::string(tokens[i]) + " or none";
    }
    return {};
}

} // namespace

bool TesterEngine::placeOrder(OrderType type, const Fields &fields)
{
    const std::string message = joinFields(fields);
    const bool pending = isPending(type);
    if (fields.size() != (pending ? 5u : 4u))
        return refuse(message, pending ? "expected pending price, lots, TP and SL" : "expected lots, TP and SL");
    const std::size_t first = pending ? 2 : 1;
    const auto pendingPrice = pending ? TextFormat::parseDecimal(fields[1]) : std::optional<double>(0.0);
    const auto lots = TextFormat::parseDecimal(fields[first]);
    const auto tp = TextFormat::parseDecimal(fields[first + 1]);
    const auto sl = TextFormat::parseDecimal(fields[first + 2]);
    if (!pendingPrice || !lots || !tp || !sl)
        return refuse(message, "malformed number");
    if (!m_hasPrice)
        return refuse(message, "no price yet");
    if (m_ended)
        return refuse(message, "the test has ended (no more data)");
    const double roundedLots = std::round(*lots * 100.0) / 100.0;
    if (*lots < minLots || *lots > maxLots || std::abs(roundedLots - *lots) > 1e-9)
        return refuse(message, "lots must be 0.01 to 100 in steps of 0.01");

    Order order;
    order.type = type;
    order.lots = roundedLots;
    order.tp = normalize(*tp);
    order.sl = normalize(*sl);
    order.openTime = m_time;
    if (pending)
        order.price = normalize(*pendingPrice);
    if (!isSanePrice(order.price) || !isSanePrice(order.tp) || !isSanePrice(order.sl))
        return refuse(message, "price out of range (0 to " + price(maxPrice()) + ")");
    double reference = 0;
    if (pending) {
        const bool stopSide = type == OrderType::BuyStop || type == OrderType::SellLimit;
        const double market = isBuySide(type) ? m_ask : m_bid;
        if (order.price <= 0 || (stopSide ? order.price <= market : order.price >= market))
            return refuse(message,
                std::string("pending price ") + price(order.price) + " must be " + (stopSide ? "above " : "below ")
                    + price(market));
        reference = order.price;
    } else {
        order.price = type == OrderType::Buy ? m_ask : m_bid;
        reference = type == OrderType::Buy ? m_bid : m_ask;
    }
    if (const std::string problem = checkStops(type, reference, order.tp, order.sl); !problem.empty())
        return refuse(message, problem);
    if (!pending) {
        order.margin = requiredMargin(order.lots, order.price);
        if (order.margin > freeMargin())
            return refuse(message,
                "not enough free margin (needs " + money(order.margin) + ", free " + money(freeMargin()) + ")",
                "Not enough free margin for " + TextFormat::fixed(order.lots, 2) + " lots: needs "
                    + PlainWords::money(order.margin) + ", free " + PlainWords::money(freeMargin()));
    }
    order.id = m_nextId++;
    m_orders.push_back(order);
    recomputeExposure();
    journal("order #" + std::to_string(order.id) + " " + typeWord(type) + " " + TextFormat::fixed(order.lots, 2) + " "
        + m_symbol.name + " at " + price(order.price) + " tp " + price(order.tp) + " sl " + price(order.sl));
    return true;
}

std::optional<std::size_t> TesterEngine::findOrder(std::string_view ticket) const
{
    const auto id = TextFormat::parseUnsigned(ticket);
    if (!id)
        return std::nullopt;
    for (std::size_t i = 0; i < m_orders.size(); ++i)
        if (m_orders[i].id == *id)
            return i;
    return std::nullopt;
}

bool TesterEngine::closeOrderCommand(const Fields &fields)
{
    const std::string message = joinFields(fields);
    if (fields.size() != 2)
        return refuse(message, "expected an order ID");
    const auto index = findOrder(fields[1]);
    if (!index)
        return refuse(message, "unknown order ID");
    const Order &order = m_orders[*index];
    if (isPending(order.type))
        deleteOrderAt(*index, "by the panel");
    else
        closeOrderAt(*index, order.type == OrderType::Buy ? m_bid : m_ask, "by the panel");
    return true;
}

bool TesterEngine::modifyCommand(std::string_view literal, const Fields &fields)
{
    const std::string message = joinFields(fields);
    const bool both = literal == "Modify_Both_TP_SL";
    if (fields.size() != (both ? 4u : 3u))
        return refuse(message, both ? "expected an order ID, TP and SL" : "expected an order ID and a price");
    const auto first = TextFormat::parseDecimal(fields[2]);
    const auto second = both ? TextFormat::parseDecimal(fields[3]) : std::optional<double>(0.0);
    if (!first || !second)
        return refuse(message, "malformed number");
    const auto index = findOrder(fields[1]);
    if (!index)
        return refuse(message, "unknown order ID");
    Order &order = m_orders[*index];
    const bool setTp = literal != "Modify_SL";
    const bool setSl = literal != "Modify_TP";
    const double tp = setTp ? normalize(*first) : order.tp;
    const double sl = setSl ? normalize(both ? *second : *first) : order.sl;
    if (!isSanePrice(tp) || !isSanePrice(sl))
        return refuse(message, "price out of range (0 to " + price(maxPrice()) + ")");
    double reference = order.price;
    if (order.type == OrderType::Buy)
        reference = m_bid;
    else if (order.type == OrderType::Sell)
        reference = m_ask;
    if (const std::string problem = checkStops(order.type, reference, setTp ? tp : 0, setSl ? sl : 0); !problem.empty())
        return refuse(message, problem);
    order.tp = tp;
    order.sl = sl;
    journal("order #" + std::to_string(order.id) + " modified: tp " + price(tp) + " sl " + price(sl));
    return true;
}

bool TesterEngine::groupCommand(const Fields &fields)
{
    // Places: 1 AllBuy, 2 AllSell, 3 AllProfit, 4 AllLoss, each "none" when not ticked.
    // Within the type places and within the profit places the ticked choices add up; across
    // them they narrow ("AllBuy" with "AllProfit" closes the buys in profit). Nothing ticked
    // closes nothing.
    static constexpr std::string_view tokens[] = { "AllBuy", "AllSell", "AllProfit", "AllLoss" };
    const std::string message = joinFields(fields);
    bool ticked[4] = {};
    if (const std::string error = readGroupTokens(fields, tokens, ticked); !error.empty())
        return refuse(message, error);
    const bool anyType = !ticked[0] && !ticked[1];
    const bool anyResult = !ticked[2] && !ticked[3];
    int closed = 0;
    if (!(anyType && anyResult)) {
        for (std::size_t i = 0; i < m_orders.size();) {
            const Order &order = m_orders[i];
            const double profit = profitOf(order);
            const bool typeMatches = anyType || (order.type == OrderType::Buy ? ticked[0] : ticked[1]);
            const bool resultMatches = anyResult || (ticked[2] && profit > 0) || (ticked[3] && profit < 0);
            if (!isPending(order.type) && typeMatches && resultMatches) {
                closeOrderAt(i, order.type == OrderType::Buy ? m_bid : m_ask, "group close");
                ++closed;
                continue;
            }
            ++i;
        }
    }
    journal("group close " + message.substr(12) + ": " + std::to_string(closed) + " orders closed");
    return true;
}

bool TesterEngine::groupPendingCommand(const Fields &fields)
{
    // The panel's pending boxes in the order of the places: "All BS" (buy stops), "All BL"
    // (buy limits), "All SL" (sell limits) and "All SS" (sell stops). Their tokens are
    // AllBS, AllBL, AllSS, AllSL, so the third and fourth token names read the other way
    // round; the place decides, so each box deletes the orders its caption names.
    static constexpr std::string_view tokens[] = { "AllBS", "AllBL", "AllSS", "AllSL" };
    static constexpr OrderType kinds[]
        = { OrderType::BuyStop, OrderType::BuyLimit, OrderType::SellLimit, OrderType::SellStop };
    static constexpr std::string_view kindNames[] = { "buy stops", "buy limits", "sell limits", "sell stops" };
    const std::string message = joinFields(fields);
    bool ticked[4] = {};
    if (const std::string error = readGroupTokens(fields, tokens, ticked); !error.empty())
        return refuse(message, error);
    int deleted = 0;
    for (std::size_t i = 0; i < m_orders.size();) {
        const auto kind = std::find(std::begin(kinds), std::end(kinds), m_orders[i].type);
        if (kind != std::end(kinds) && ticked[kind - std::begin(kinds)]) {
            deleteOrderAt(i, "group close");
            ++deleted;
            continue;
        }
        ++i;
    }
    // Named by what it deletes: the tokens of the last two places read the other way round.
    std::string named;
    for (int i = 0; i < 4; ++i)
        if (ticked[i])
            named += (named.empty() ? "" : ", ") + std::string(kindNames[i]);
    journal("pending group close (" + (named.empty() ? std::string("nothing ticked") : named)
        + "): " + std::to_string(deleted) + " pending orders deleted");
    return true;
}

double TesterEngine::defaultLinePrice(LineKind line) const
{
    switch (line) {
    case LineKind::TakeProfit: return normalize(m_bid + tpLineDistance * point());
    case LineKind::StopLoss: return normalize(m_bid - slLineDistance * point());
    case LineKind::PendingOpen: return normalize(m_bid + pdLineDistance * point());
    }
    return 0;
}

bool TesterEngine::lineCommand(LineKind kind, const Fields &fields)
{
    const std::string message = joinFields(fields);
    LineState &line = m_lines[static_cast<int>(kind)];
    const std::string_view action = fields.size() == 2 ? fields[1] : std::string_view();
    if (action != "Show" && action != "Hide" && action != "Reset")
        return refuse(message, "expected Show, Hide or Reset");
    if (action == "Hide") {
        line = LineState {};
        m_tradeInfoDue = true;
        journal(std::string(lineName(kind)) + " line hidden");
        return true;
    }
    if (!m_hasPrice)
        return refuse(message, "no price yet");
    if (action == "Reset" || !line.shown)
        line = LineState { true, defaultLinePrice(kind) };
    m_tradeInfoDue = true;
    journal(std::string(lineName(kind)) + " line at " + price(line.price));
    return true;
}

bool TesterEngine::moveLine(LineKind kind, double linePrice, bool quiet)
{
    const double normalized = normalize(linePrice);
    if (!(normalized > 0) || !isSanePrice(normalized)) {
        journal(std::string(lineName(kind)) + " line not moved: the price must be above 0 and at most "
            + price(maxPrice()));
        return false;
    }
    m_lines[static_cast<int>(kind)] = LineState { true, normalized };
    m_tradeInfoDue = true;
    if (!quiet)
        journal(std::string(lineName(kind)) + " line moved to " + price(normalized));
    return true;
}

void TesterEngine::endTest()
{
    if (m_ended)
        return;
    m_ended = true;
    int closed = 0;
    int deleted = 0;
    double profit = 0;
    while (!m_orders.empty()) {
        const Order &order = m_orders.back();
        if (isPending(order.type)) {
            deleteOrderAt(m_orders.size() - 1, "end of test");
            ++deleted;
            continue;
        }
        const double before = m_balance;
        closeOrderAt(m_orders.size() - 1, order.type == OrderType::Buy ? m_bid : m_ask, "end of test");
        profit += m_balance - before;
        ++closed;
    }
    trackDrawdown();
    journal("end of data: the test has ended; new orders are refused");
    std::string text = "End of data: the test has ended";
    if (closed > 0)
        text += "; " + std::to_string(closed) + (closed == 1 ? " position" : " positions")
            + " closed at the last price (" + PlainWords::money(profit) + ")";
    if (deleted > 0)
        text += "; " + std::to_string(deleted) + (deleted == 1 ? " pending order" : " pending orders") + " deleted";
    notify(Notice::EndOfData, text);
}

bool TesterEngine::speedCommand(const Fields &fields)
{
    const std::string message = joinFields(fields);
    const auto value = fields.size() == 2 ? TextFormat::parseUnsigned(fields[1]) : std::nullopt;
    if (!value || *value > maxSpeed)
        return refuse(message, "speed must be a whole number from 0 to 30");
    // A knob turned by the wheel past its end sends the same speed again: journal changes only.
    if (m_speedJournalled && m_speed == *value)
        return true;
    m_speed = static_cast<int>(*value);
    m_speedJournalled = true;
    journal("speed " + SpeedKnob::text(m_speed));
    return true;
}

std::string TesterEngine::tradeInfoMessage() const
{
    const double currentEquity = equity();
    const double level = m_margin > 0 ? currentEquity / m_margin * 100.0 : 0.0;
    std::string text;
    text.reserve(200);
    const auto add = [&text](const std::string &field) {
        if (!text.empty())
            text += ',';
        text += field;
    };
    add(price(m_bid));
    add(money(m_balance));
    add(money(currentEquity));
    add(money(m_margin));
    add(money(currentEquity - m_margin));
    add(money(level));
    add(money(unrealizedProfit()));
    add(money(realizedProfit()));
    add(std::to_string(m_symbol.digits));
    add(m_symbol.name);
    add(price(m_bid));
    add(price(m_ask));
    for (const LineState &line : m_lines)
        add(price(line.shown ? line.price : 0.0));
    add(TextFormat::dateTime(m_time));
    return text;
}

std::string TesterEngine::orderListMessage() const
{
    std::string opened;
    const std::string total = money(unrealizedProfit());
    for (const Order &order : m_orders) {
        if (!opened.empty())
            opened += '\n';
        const double current = isBuySide(order.type) ? m_bid : m_ask;
        opened += std::to_string(order.id) + ',' + typeWord(order.type) + ',' + price(order.price) + ','
            + price(order.tp) + ',' + price(order.sl) + ',' + TextFormat::dateTime(order.openTime) + ','
            + TextFormat::fixed(order.lots, 2) + ',' + money(profitOf(order)) + ',' + m_symbol.name + ','
            + price(current) + ',' + total;
    }
    std::string closed;
    for (const ClosedOrder &entry : m_history) {
        if (!closed.empty())
            closed += '\n';
        const Order &order = entry.order;
        closed += std::to_string(order.id) + ',' + typeWord(order.type) + ',' + price(order.price) + ','
            + price(order.tp) + ',' + price(order.sl) + ',' + price(entry.closePrice) + ','
            + TextFormat::dateTime(order.openTime) + ',' + TextFormat::dateTime(entry.closeTime) + ','
            + TextFormat::fixed(order.lots, 2) + ',' + money(entry.profit);
    }
    return (opened.empty() ? "none" : opened) + "\n---\n" + (closed.empty() ? "none" : closed);
}

TradeReport TesterEngine::report() const
{
    std::vector<double> profits;
    profits.reserve(m_history.size());
    for (const ClosedOrder &entry : m_history)
        profits.push_back(entry.profit);
    TradeReport report = statisticsOf(profits);
    // The engine follows the equity on every tick, which the trades alone cannot show.
    report.maxDrawdown = m_maxDrawdown;
    report.maxDrawdownPercent = m_maxDrawdownPercent;
    report.lowestBalance = m_lowestBalance;
    report.negativeBalanceThroughGap = m_negativeThroughGap;
    report.openOrders = static_cast<int>(
        std::count_if(m_orders.begin(), m_orders.end(), [](const Order &order) { return !isPending(order.type); }));
    return report;
}

std::string TesterEngine::statusText() const
{
    const auto pending
        = std::count_if(m_orders.begin(), m_orders.end(), [](const Order &order) { return isPending(order.type); });
    return TextFormat::dateTime(m_time) + "  bid " + price(m_bid) + " ask " + price(m_ask) + "  balance "
        + money(m_balance) + " equity " + money(equity()) + " margin " + money(m_margin) + " free "
        + money(freeMargin()) + "  open " + std::to_string(m_orders.size() - static_cast<std::size_t>(pending))
        + " pending " + std::to_string(pending) + "  speed " + SpeedKnob::text(m_speed);
}
