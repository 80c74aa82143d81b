// SPDX-License-Identifier: MIT
#include "TesterEngine.h"

#include "agent/ReplaySpeed.h"
#include "agent/StopRules.h"

#include "PlainWords.h"
#include "SpeedKnob.h"
#include "TextFormat.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double minLots = 0.01;
constexpr double maxLots = 100.0;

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
    , m_scale(std::pow(10.0, m_symbol.digits))
    , m_point(std::pow(10.0, -m_symbol.digits))
    , m_speed(std::clamp(speed, agent::FastestSpeed, agent::SlowestSpeed))
    , m_balance(settings.startBalance)
    , m_peakEquity(settings.startBalance)
    , m_lowestBalance(settings.startBalance)
{ }

double TesterEngine::maxPrice() const
{
    // 2^53 units of the last digit: every whole number of points up to it is exact.
    return std::min(1e9, 9007199254740992.0 / m_scale);
}

bool TesterEngine::isSanePrice(double normalized) const
{
    // Negative levels are left to the stop checks, which say so in their own words.
    return std::isfinite(normalized) && std::abs(normalized) <= maxPrice();
}

double toAccountCurrency(const SymbolSpec &symbol, double amount, double atPrice)
{
    switch (symbol.conversion) {
    case QuoteConversion::None: return amount;
    case QuoteConversion::DivideByPrice: return atPrice > 0 ? amount / atPrice : 0.0;
    case QuoteConversion::FixedRate: return amount * symbol.conversionRate;
    }
    return amount;
}

double TesterEngine::toAccount(double amount, double atPrice) const
{
    return toAccountCurrency(m_symbol, amount, atPrice);
}

double TesterEngine::normalize(double value) const
{
    return roundToScale(value, m_scale);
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

TradeResult TesterEngine::refuse(std::string_view message, const std::string &reason, std::string plainWords)
{
    journal("refused \"" + printable(message) + "\": " + reason);
    notify(Notice::Refusal, plainWords.empty() ? PlainWords::refusal(message, reason) : std::move(plainWords));
    return TradeResult {};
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

const TriggerLevels &TesterEngine::levels() const
{
    if (m_levelsStale) {
        m_levels.rebuild(m_orders, m_symbol.spreadPoints * point(), m_scale);
        m_levelsStale = false;
    }
    return m_levels;
}

void TesterEngine::recomputeExposure()
{
    m_levelsStale = true;
    m_margin = m_buyVolume = m_buyCost = m_sellVolume = m_sellCost = m_openCosts = 0;
    for (const Order &order : m_orders) {
        if (isPending(order.type))
            continue;
        const double volume = order.lots * m_symbol.contractSize;
        m_margin += order.margin;
        m_openCosts += order.swap + order.commission;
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
    const std::int64_t previous = m_time;
    m_time = tick.time;
    // The rollovers since the last tick were passed before this tick's price came.
    if (tick.time >= m_nextRollover)
        passRollovers(previous);
    m_tickBid = tick.bid;
    m_tickAsk = askOf(tick);
    // Between two ticks of a bar the price moves through every level on the way, in order;
    // a real tick is the market's next quote, and a level it passed fills at that quote.
    const bool gap = tick.gap || tick.ask != 0;
    if (m_hasPrice && !gap)
        sweepTo(tick.bid);
    setQuote(tick.bid, m_tickAsk);
    noteSpread();
    m_hasPrice = true;
    runTriggers(gap);
    enforceMargin(gap);
    trackDrawdown();
}

void TesterEngine::runTriggers(bool gap)
{
    // Most ticks reach no level: then no order needs a look.
    if (!levels().anyFires(m_bid, m_ask))
        return;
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
    chargeOpeningCommission(order);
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
    chargeClosingCommission(closed.order);
    const double difference
        = closed.order.type == OrderType::Buy ? closePrice - closed.order.price : closed.order.price - closePrice;
    closed.profit = roundCents(toAccount(difference * closed.order.lots * m_symbol.contractSize, closePrice));
    m_balance += bookedResult(closed);
    m_lowestBalance = std::min(m_lowestBalance, m_balance);
    m_orders.erase(m_orders.begin() + static_cast<std::ptrdiff_t>(index));
    recomputeExposure();
    const bool costs = closed.order.swap != 0 || closed.order.commission != 0;
    journal("order #" + std::to_string(closed.order.id) + " closed (" + reason + ") at " + price(closePrice)
        + ", profit " + money(closed.profit)
        + (costs ? ", swap " + money(closed.order.swap) + ", commission " + money(closed.order.commission) : ""));
    m_history.push_back(std::move(closed));
}

void TesterEngine::deleteOrderAt(std::size_t index, const char *reason)
{
    const Order order = m_orders[index];
    m_orders.erase(m_orders.begin() + static_cast<std::ptrdiff_t>(index));
    m_levelsStale = true;
    journal("order #" + std::to_string(order.id) + " " + typeWord(order.type) + " deleted (" + reason + ")");
}

std::string TesterEngine::checkStops(OrderType type, double reference, double tp, double sl) const
{
    return stopsProblem(isBuySide(type), reference, tp, sl, [this](double value) {
        return price(value);
    }).value_or(std::string());
}

std::string TesterEngine::quoted(std::string_view asSent, const protocol::Command &command)
{
    return asSent.empty() ? protocol::encode(command) : std::string(asSent);
}

TradeResult TesterEngine::marketOrder(const protocol::MarketOrder &order, std::string_view asSent)
{
    const OrderType type = order.side == protocol::Side::Buy ? OrderType::Buy : OrderType::Sell;
    return placeOrder(type, 0.0, order.lots, order.tp, order.sl, quoted(asSent, order));
}

TradeResult TesterEngine::pendingOrder(const protocol::PendingOrder &order, std::string_view asSent)
{
    // In the order of protocol::PendingKind.
    static constexpr OrderType types[]
        = { OrderType::BuyStop, OrderType::BuyLimit, OrderType::SellLimit, OrderType::SellStop };
    return placeOrder(types[static_cast<std::size_t>(order.kind)], order.price, order.lots, order.tp, order.sl,
        quoted(asSent, order));
}

TradeResult TesterEngine::placeOrder(
    OrderType type, double pendingPrice, double lots, double tp, double sl, const std::string &message)
{
    const bool pending = isPending(type);
    if (!m_hasPrice)
        return refuse(message, "no price yet");
    if (m_ended)
        return refuse(message, "the test has ended (no more data)");
    const double roundedLots = std::round(lots * 100.0) / 100.0;
    if (lots < minLots || lots > maxLots || std::abs(roundedLots - lots) > 1e-9)
        return refuse(message, "lots must be 0.01 to 100 in steps of 0.01");

    Order order;
    order.type = type;
    order.lots = roundedLots;
    order.tp = normalize(tp);
    order.sl = normalize(sl);
    order.openTime = m_time;
    if (pending)
        order.price = normalize(pendingPrice);
    if (!isSanePrice(order.price) || !isSanePrice(order.tp) || !isSanePrice(order.sl))
        return refuse(message, "price out of range (0 to " + price(maxPrice()) + ")");
    double reference = 0;
    if (pending) {
        if (const auto problem
            = pendingPriceProblem(type, order.price, m_bid, m_ask, [this](double value) { return price(value); }))
            return refuse(message, *problem);
        reference = order.price;
    } else {
        order.price = type == OrderType::Buy ? m_ask : m_bid;
        reference = type == OrderType::Buy ? m_bid : m_ask;
    }
    if (const std::string problem = checkStops(type, reference, order.tp, order.sl); !problem.empty())
        return refuse(message, problem);
    if (!pending) {
        order.margin = requiredMargin(order.lots, order.price);
        chargeOpeningCommission(order);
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
    return TradeResult { true, order.id, 1 };
}

std::optional<std::size_t> TesterEngine::findOrder(std::string_view ticket) const
{
    // The panel sends the ticket as its table shows it, padded with zeros ("007").
    const auto id = TextFormat::parseUnsigned(ticket);
    if (!id)
        return std::nullopt;
    for (std::size_t i = 0; i < m_orders.size(); ++i)
        if (m_orders[i].id == *id)
            return i;
    return std::nullopt;
}

TradeResult TesterEngine::closeOrder(const protocol::CloseOrder &close, std::string_view asSent)
{
    const auto index = findOrder(close.ticket);
    if (!index)
        return refuse(quoted(asSent, close), "unknown order ID");
    const Order &order = m_orders[*index];
    const std::int64_t ticket = order.id;
    if (isPending(order.type))
        deleteOrderAt(*index, "by the panel");
    else
        closeOrderAt(*index, order.type == OrderType::Buy ? m_bid : m_ask, "by the panel");
    return TradeResult { true, ticket, 1 };
}

TradeResult TesterEngine::modifyOrder(const protocol::ModifyOrder &modify, std::string_view asSent)
{
    const std::string message = quoted(asSent, modify);
    const auto index = findOrder(modify.ticket);
    if (!index)
        return refuse(message, "unknown order ID");
    Order &order = m_orders[*index];
    const bool setTp = modify.levels != protocol::ModifyOrder::Levels::SL;
    const bool setSl = modify.levels != protocol::ModifyOrder::Levels::TP;
    const double tp = setTp ? normalize(modify.tp) : order.tp;
    const double sl = setSl ? normalize(modify.sl) : order.sl;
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
    m_levelsStale = true;
    journal("order #" + std::to_string(order.id) + " modified: tp " + price(tp) + " sl " + price(sl));
    return TradeResult { true, order.id, 1 };
}

TradeResult TesterEngine::groupClose(const protocol::GroupClose &group)
{
    // Within the type places and within the profit places the ticked choices add up; across
    // them they narrow ("AllBuy" with "AllProfit" closes the buys in profit). Nothing ticked
    // closes nothing.
    const bool anyType = !group.buys && !group.sells;
    const bool anyResult = !group.profitable && !group.losing;
    int closed = 0;
    if (!(anyType && anyResult)) {
        for (std::size_t i = 0; i < m_orders.size();) {
            const Order &order = m_orders[i];
            const double profit = resultOf(order);
            const bool typeMatches = anyType || (order.type == OrderType::Buy ? group.buys : group.sells);
            const bool resultMatches = anyResult || (group.profitable && profit > 0) || (group.losing && profit < 0);
            if (!isPending(order.type) && typeMatches && resultMatches) {
                closeOrderAt(i, order.type == OrderType::Buy ? m_bid : m_ask, "group close");
                ++closed;
                continue;
            }
            ++i;
        }
    }
    // The four places as the panel sends them: "AllBuy,none,AllProfit,none".
    const std::string places = protocol::encode(group).substr(std::string_view("Group_Order,").size());
    journal("group close " + places + ": " + std::to_string(closed) + " orders closed");
    return TradeResult { true, 0, closed };
}

TradeResult TesterEngine::groupPendingClose(const protocol::GroupPendingClose &group)
{
    // The panel's pending boxes in the order of the places: "All BS" (buy stops), "All BL"
    // (buy limits), "All SL" (sell limits) and "All SS" (sell stops); their tokens name the
    // last two the other way round, but the place decides what is deleted.
    static constexpr OrderType kinds[]
        = { OrderType::BuyStop, OrderType::BuyLimit, OrderType::SellLimit, OrderType::SellStop };
    static constexpr std::string_view kindNames[] = { "buy stops", "buy limits", "sell limits", "sell stops" };
    const bool ticked[] = { group.buyStops, group.buyLimits, group.sellLimits, group.sellStops };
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
    return TradeResult { true, 0, deleted };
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

TradeResult TesterEngine::lineCommand(const protocol::LineCommand &command, std::string_view asSent)
{
    const auto kind = static_cast<LineKind>(command.line); // TP, SL, PD in both
    LineState &line = m_lines[static_cast<int>(kind)];
    if (command.action == protocol::LineAction::Hide) {
        line = LineState {};
        m_tradeInfoDue = true;
        journal(std::string(lineName(kind)) + " line hidden");
        return TradeResult { true, 0, 1 };
    }
    if (!m_hasPrice)
        return refuse(quoted(asSent, command), "no price yet");
    if (command.action == protocol::LineAction::Reset || !line.shown)
        line = LineState { true, defaultLinePrice(kind) };
    m_tradeInfoDue = true;
    journal(std::string(lineName(kind)) + " line at " + price(line.price));
    return TradeResult { true, 0, 1 };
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

TradeResult TesterEngine::setSpeed(int speed, std::string_view asSent)
{
    if (speed < agent::FastestSpeed || speed > agent::SlowestSpeed)
        return refuse(asSent.empty() ? "Speed," + std::to_string(speed) : std::string(asSent),
            "speed must be a whole number from 0 to 30");
    // A knob turned by the wheel past its end sends the same speed again: journal changes only.
    if (m_speedJournalled && m_speed == speed)
        return TradeResult { true, 0, 0 };
    m_speed = speed;
    m_speedJournalled = true;
    journal("speed " + SpeedKnob::text(m_speed));
    return TradeResult { true, 0, 1 };
}

TradeReport TesterEngine::report() const
{
    // Trades are only ever added, so their count tells whether the statistics still hold.
    if (m_tradeStatisticsOf != m_history.size() || m_history.empty()) {
        std::vector<double> profits;
        profits.reserve(m_history.size());
        for (const ClosedOrder &entry : m_history)
            profits.push_back(bookedResult(entry));
        m_tradeStatistics = statisticsOf(profits);
        for (const ClosedOrder &entry : m_history) {
            m_tradeStatistics.commission += entry.order.commission;
            m_tradeStatistics.swap += entry.order.swap;
        }
        m_tradeStatistics.commission = roundCents(m_tradeStatistics.commission);
        m_tradeStatistics.swap = roundCents(m_tradeStatistics.swap);
        m_tradeStatisticsOf = m_history.size();
    }
    TradeReport report = m_tradeStatistics;
    // The engine follows the equity on every tick, which the trades alone cannot show.
    report.maxDrawdown = m_maxDrawdown;
    report.maxDrawdownPercent = m_maxDrawdownPercent;
    report.lowestBalance = m_lowestBalance;
    report.negativeBalanceThroughGap = m_negativeThroughGap;
    report.averageSpread = spread().average;
    report.widestSpread = spread().widest;
    report.openOrders = static_cast<int>(
        std::count_if(m_orders.begin(), m_orders.end(), [](const Order &order) { return !isPending(order.type); }));
    return report;
}

std::string TesterEngine::statusText() const
{
    const auto pending
        = std::count_if(m_orders.begin(), m_orders.end(), [](const Order &order) { return isPending(order.type); });
    const SpreadFigures spreads = spread();
    return TextFormat::dateTime(m_time) + "  bid " + price(m_bid) + " ask " + price(m_ask) + " spread "
        + TextFormat::fixed(spreads.now, 0) + " (average " + TextFormat::fixed(spreads.average, 1) + ", widest "
        + TextFormat::fixed(spreads.widest, 0) + ")  balance " + money(m_balance) + " equity " + money(equity())
        + " margin " + money(m_margin) + " free " + money(freeMargin()) + "  open "
        + std::to_string(m_orders.size() - static_cast<std::size_t>(pending)) + " pending " + std::to_string(pending)
        + "  speed " + SpeedKnob::text(m_speed);
}
