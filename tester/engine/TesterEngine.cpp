// SPDX-License-Identifier: MIT
#include "engine/TesterEngine.h"

#include "agent/ReplaySpeed.h"
#include "agent/StopRules.h"

#include "data/TextFormat.h"
#include "engine/PlainWords.h"
#include "engine/SpeedText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace korvel::tester {

namespace {

// Plays ticks against an account: each tick moves the quote, fires pending orders, take profits
// and stop losses, then checks the margin and the drawdown. Commands to open, modify, close or
// delete check everything first and change the orders only once nothing can fail. Closing and
// deleting go through the same private helpers whether a trigger, a command or the end of the test
// asks for it. Equity and margin are read from sums over the open positions, so a change to those
// positions has to be followed by recomputeExposure.
constexpr double minLots = 0.01;
constexpr double maxLots = 100.0;

// Message text as it may be echoed on a terminal: control characters become '?'.
std::string printable(std::string_view text)
{
    // At most the first 200 bytes are kept. Bytes from 0x7f up are replaced as well, so a UTF-8
    // letter of two bytes turns into two question marks.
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

// The initialisers read m_symbol, not the moved-from parameter, which works because m_symbol is
// declared before the members derived from it. A speed out of range is clamped here, whereas
// setSpeed refuses it.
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

// With 5 digits the cap of 1e9 applies; from 7 digits on the exactness bound, about 9.007e8, is
// the smaller one.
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

// With DivideByPrice, 15000 at a price of 150 becomes 100. A price of 0 or below yields 0 instead
// of a division by zero.
double toAccountCurrency(const SymbolSpec &symbol, double amount, double atPrice)
{
    switch (symbol.conversion) {
    case QuoteConversion::None: return amount;
    case QuoteConversion::DivideByPrice: return atPrice > 0 ? amount / atPrice : 0.0;
    case QuoteConversion::FixedRate: return amount * symbol.conversionRate;
    }
    return amount;
}

// A buy of 0.1 lots at 1.10000 with the bid at 1.10050 and a contract of 100000 earns 0.0005 *
// 10000 = 5 in the quote currency, before conversion.
double floatingProfit(const SymbolSpec &symbol, const Order &order, double bid, double ask)
{
    if (order.type == OrderType::Buy)
        return toAccountCurrency(symbol, (bid - order.price) * order.lots * symbol.contractSize, bid);
    if (order.type == OrderType::Sell)
        return toAccountCurrency(symbol, (order.price - ask) * order.lots * symbol.contractSize, ask);
    return 0;
}

double TesterEngine::toAccount(double amount, double atPrice) const
{
    return toAccountCurrency(m_symbol, amount, atPrice);
}

// Take profits and stop losses pass through here before they are stored, which lets modifyOrder
// compare old and new ones with ==.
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

// An index noted before takeJournal emptied the journal may lie past its end, so it is clamped and
// the lines are then appended.
void TesterEngine::journalLines(std::vector<std::string> lines, std::size_t from)
{
    const std::string time = TextFormat::dateTime(m_time) + "  ";
    for (std::string &line : lines)
        line.insert(0, time);
    m_journal.insert(m_journal.begin() + static_cast<std::ptrdiff_t>(std::min(from, m_journal.size())),
        std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

std::vector<std::string> TesterEngine::takeJournal()
{
    // The exchange leaves an empty journal behind, so each line is handed out once.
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

// 0.1 lots of 100000 at 1.10000 with a leverage of 100 need 110 in the quote currency. With
// DivideByPrice the price cancels out, and the same lots need 100 at any price above 0.
double TesterEngine::requiredMargin(double lots, double atPrice) const
{
    return toAccount(lots * m_symbol.contractSize * atPrice / m_settings.leverage, atPrice);
}

double TesterEngine::profitOf(const Order &order) const
{
    return floatingProfit(m_symbol, order, m_bid, m_ask);
}

// Adding up volume * (bid - price) over the buys equals bid * m_buyVolume - m_buyCost, so no order
// is visited. Two buys of 10000 units at 1.10 and 1.12 with the bid at 1.12 give 22400 - 22200 =
// 200.
double TesterEngine::unrealizedProfit() const
{
    // Buys close on the bid and sells on the ask, so each side converts at its own price.
    return toAccount(m_bid * m_buyVolume - m_buyCost, m_bid) + toAccount(m_sellCost - m_ask * m_sellVolume, m_ask);
}

// Rebuilds lazily, on the first read after a change. Code that changes m_orders or an order's
// levels must set m_levelsStale, or runTriggers would go by the old levels and miss a fill or a
// stop.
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
    // Summing from zero each time keeps rounding errors from piling up and leaves exactly 0 once
    // no position is open.
    m_margin = m_buyVolume = m_buyCost = m_sellVolume = m_sellCost = m_openCosts = 0;
    for (const Order &order : m_orders) {
        if (isPending(order.type))
            continue;
        const double volume = order.lots * m_symbol.contractSize;
        // The margin was fixed when the position opened, so it does not move with the quote.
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

// The percent belongs to the fall that was deepest in money. After 10000 to 9000 (10 percent), a
// fall from 20000 to 18500 replaces it with 1500 and 7.5 percent.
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
    // Kept before m_time moves on, because the rollovers to charge lie between the two times.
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
    // The first tick has no earlier price to come from, so it goes straight to its quote.
    if (m_hasPrice && !gap)
        sweepTo(tick.bid);
    setQuote(tick.bid, m_tickAsk);
    noteSpread();
    m_hasPrice = true;
    // Triggers come before the margin check, so a position that reaches its stop loss closes there
    // and frees its margin before a stop-out is considered. The drawdown then sees the equity left
    // after both.
    runTriggers(gap);
    enforceMargin(gap);
    trackDrawdown();
}

void TesterEngine::runTriggers(bool gap)
{
    // Most ticks reach no level: then no order needs a look.
    if (!levels().anyFires(m_bid, m_ask))
        return;
    // The index moves on only past an order that stays; after a removal the next order has slid
    // into the same place.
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
            // A buy stop at 1.10500 with the ask at 1.10530 fills at 1.10530 on a gap and at
            // 1.10500 otherwise. Filling changes the order in place, so the reference stays valid
            // for the checks below.
            if (!fillPending(order, gap ? current : order.price)) {
                deleteOrderAt(i, "not enough free margin to fill it");
                continue;
            }
        }
        // An order filled just above falls through to here, so its own take profit and stop loss
        // can close it on the same tick.
        const bool buy = order.type == OrderType::Buy;
        const double closing = buy ? m_bid : m_ask;
        // A level of 0 means none is set; without that test a buy with no take profit would close
        // at once, since any positive bid is above 0.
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
    // Pending orders hold no margin while they wait, so the money is checked only now. On failure
    // the order is left untouched and the caller deletes it.
    const double needed = requiredMargin(order.lots, fillPrice);
    if (needed > freeMargin())
        return false;
    // Remembered because the type is overwritten next, while the journal line names the pending
    // kind that filled.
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
    // A copy, because the original is erased below while its values are still needed for the
    // journal and the history.
    closed.order = m_orders[index];
    closed.closePrice = closePrice;
    closed.closeTime = m_time;
    closed.reason = reason;
    // Has to come before bookedResult, so that the closing commission reaches the balance together
    // with the profit.
    chargeClosingCommission(closed.order);
    const double difference
        = closed.order.type == OrderType::Buy ? closePrice - closed.order.price : closed.order.price - closePrice;
    // A sell of 0.1 lots from 1.10000 to 1.09950 with a contract of 100000 gives 5.00 when no
    // conversion applies. Swap and commission stay out of this figure and are kept on the order.
    closed.profit = roundCents(toAccount(difference * closed.order.lots * m_symbol.contractSize, closePrice));
    m_balance += bookedResult(closed);
    m_lowestBalance = std::min(m_lowestBalance, m_balance);
    m_orders.erase(m_orders.begin() + static_cast<std::ptrdiff_t>(index));
    // The result is in the balance now, so the position must leave the sums as well, or equity
    // would count it twice.
    recomputeExposure();
    const bool costs = closed.order.swap != 0 || closed.order.commission != 0;
    journal("order #" + std::to_string(closed.order.id) + " closed (" + reason + ") at " + price(closePrice)
        + ", profit " + money(closed.profit)
        + (costs ? ", swap " + money(closed.order.swap) + ", commission " + money(closed.order.commission) : ""));
    // Moved only here, since the journal line above still reads it.
    m_history.push_back(std::move(closed));
}

void TesterEngine::deleteOrderAt(std::size_t index, const char *reason)
{
    const Order order = m_orders[index];
    m_orders.erase(m_orders.begin() + static_cast<std::ptrdiff_t>(index));
    // Used for pending orders, which have no share in the margin or volume sums, so only the
    // trigger levels go stale.
    m_levelsStale = true;
    journal("order #" + std::to_string(order.id) + " " + typeWord(order.type) + " deleted (" + reason + ")");
}

// An empty string means the levels are acceptable.
std::string TesterEngine::checkStops(OrderType type, double reference, double tp, double sl) const
{
    return stopsProblem(isBuySide(type), reference, tp, sl, [this](double value) {
        return price(value);
    }).value_or(std::string());
}

TesterEngine::Operation TesterEngine::failed(int error, std::string reason, std::string plainWords) const
{
    return Operation { error, 0, std::move(reason), std::move(plainWords) };
}

TesterEngine::Operation TesterEngine::sendOrder(OrderType type, double lots, double pendingPrice, double tp, double sl)
{
    const bool pending = isPending(type);
    if (!m_hasPrice)
        return failed(agent::TradeError::OffQuotes, "no price yet");
    if (m_ended)
        return failed(agent::TradeError::MarketClosed, "the test has ended (no more data)");
    // Lots such as 0.07 have no exact binary form, so they are compared with the nearest step
    // within a tolerance: 0.07 passes, 0.015 is about 0.005 away from any step and fails.
    const double roundedLots = std::round(lots * 100.0) / 100.0;
    // The range test is negated as a whole so that NaN, which fails every comparison, is refused
    // too.
    if (!(lots >= minLots && lots <= maxLots) || std::abs(roundedLots - lots) > 1e-9)
        return failed(agent::TradeError::InvalidVolume, "lots must be 0.01 to 100 in steps of 0.01");

    Order order;
    order.type = type;
    order.lots = roundedLots;
    order.tp = normalize(tp);
    order.sl = normalize(sl);
    order.openTime = m_time;
    if (pending)
        order.price = normalize(pendingPrice);
    const std::string range = "price out of range (0 to " + price(maxPrice()) + ")";
    if (!isSanePrice(order.price))
        return failed(agent::TradeError::InvalidPrice, range);
    if (!isSanePrice(order.tp) || !isSanePrice(order.sl))
        return failed(agent::TradeError::InvalidStops, range);
    double reference = 0;
    if (pending) {
        if (const auto problem
            = pendingPriceProblem(type, order.price, m_bid, m_ask, [this](double value) { return price(value); }))
            return failed(agent::TradeError::InvalidStops, *problem);
        // A pending order's stops are measured from the price it will open at, wherever the market
        // stands now.
        reference = order.price;
    } else {
        // A market order opens on one side of the spread and closes on the other, so its stops are
        // measured from the closing side. With a quote of 1.10000/1.10010 a buy opens at 1.10010
        // and its stops are checked against 1.10000.
        order.price = type == OrderType::Buy ? m_ask : m_bid;
        reference = type == OrderType::Buy ? m_bid : m_ask;
    }
    if (const std::string problem = checkStops(type, reference, order.tp, order.sl); !problem.empty())
        return failed(agent::TradeError::InvalidStops, problem);
    if (!pending) {
        order.margin = requiredMargin(order.lots, order.price);
        chargeOpeningCommission(order);
        if (order.margin > freeMargin())
            return failed(agent::TradeError::NotEnoughMoney,
                "not enough free margin (needs " + money(order.margin) + ", free " + money(freeMargin()) + ")",
                "Not enough free margin for " + TextFormat::fixed(order.lots, 2) + " lots: needs "
                    + PlainWords::money(order.margin) + ", free " + PlainWords::money(freeMargin()));
    }
    // The number is taken only after all checks, so a failed request uses up no ticket.
    order.id = m_nextId++;
    m_orders.push_back(order);
    // Needed for a pending order too: it adds nothing to the sums, but this also marks the trigger
    // levels stale.
    recomputeExposure();
    return Operation { 0, order.id, {}, {} };
}

// The index holds only until an order is removed, so callers use it at once and look up again next
// time.
std::optional<std::size_t> TesterEngine::findOrder(std::int64_t ticket) const
{
    for (std::size_t i = 0; i < m_orders.size(); ++i)
        if (m_orders[i].id == ticket)
            return i;
    return std::nullopt;
}

TesterEngine::Operation TesterEngine::closeOrder(std::int64_t ticket, const char *reason)
{
    const auto index = findOrder(ticket);
    // A pending order's ticket is refused here just as deleteOrder refuses that of an open
    // position.
    if (!index || isPending(m_orders[*index].type))
        return failed(agent::TradeError::InvalidTicket, "no open position " + std::to_string(ticket));
    closeOrderAt(*index, m_orders[*index].type == OrderType::Buy ? m_bid : m_ask, reason);
    return Operation { 0, ticket, {}, {} };
}

TesterEngine::Operation TesterEngine::deleteOrder(std::int64_t ticket, const char *reason)
{
    const auto index = findOrder(ticket);
    if (!index || !isPending(m_orders[*index].type))
        return failed(agent::TradeError::InvalidTicket, "no pending order " + std::to_string(ticket));
    deleteOrderAt(*index, reason);
    return Operation { 0, ticket, {}, {} };
}

TesterEngine::Operation TesterEngine::modifyOrder(std::int64_t ticket, double tp, double sl)
{
    const auto index = findOrder(ticket);
    if (!index)
        return failed(agent::TradeError::InvalidTicket, "no open order " + std::to_string(ticket));
    Order &order = m_orders[*index];
    tp = normalize(tp);
    sl = normalize(sl);
    if (!isSanePrice(tp) || !isSanePrice(sl))
        return failed(agent::TradeError::InvalidStops, "price out of range (0 to " + price(maxPrice()) + ")");
    if (tp == order.tp && sl == order.sl)
        return failed(agent::TradeError::NoChange, "nothing changed");
    // A pending order keeps its own price as the reference; an open position is measured from the
    // side it would close on, as in sendOrder.
    double reference = order.price;
    if (order.type == OrderType::Buy)
        reference = m_bid;
    else if (order.type == OrderType::Sell)
        reference = m_ask;
    // Only the levels that change are checked: one left as it is cannot make the change fail.
    if (const std::string problem = checkStops(order.type, reference, tp != order.tp ? tp : 0, sl != order.sl ? sl : 0);
        !problem.empty())
        return failed(agent::TradeError::InvalidStops, problem);
    order.tp = tp;
    order.sl = sl;
    // Take profit and stop loss have no part in margin or volume, so the sums can stay.
    m_levelsStale = true;
    return Operation { 0, ticket, {}, {} };
}

void TesterEngine::drawLine(LineKind kind, double linePrice)
{
    // Indexed by the value of LineKind, so m_lines needs one entry for each enumerator.
    m_lines[static_cast<int>(kind)] = LineState { true, normalize(linePrice) };
    m_tradeInfoDue = true;
}

void TesterEngine::removeLine(LineKind kind)
{
    m_lines[static_cast<int>(kind)] = LineState {};
    m_tradeInfoDue = true;
}

bool TesterEngine::moveLine(LineKind kind, double linePrice, bool quiet)
{
    const double normalized = normalize(linePrice);
    // Written as a negated comparison so that NaN is refused along with 0 and negative prices.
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
    // Set before the orders are cleared; a second call returns above, so the closing and its
    // notice happen once.
    m_ended = true;
    int closed = 0;
    int deleted = 0;
    double profit = 0;
    // Works from the newest order back, each step removing the last element, so the loop ends when
    // none is left.
    while (!m_orders.empty()) {
        // This reference dies with the removal below, so the type is read before the helper is
        // called and not afterwards.
        const Order &order = m_orders.back();
        if (isPending(order.type)) {
            deleteOrderAt(m_orders.size() - 1, "end of test");
            ++deleted;
            continue;
        }
        // The change in balance is measured rather than the trade's profit, so the notice includes
        // swap and commission.
        const double before = m_balance;
        closeOrderAt(m_orders.size() - 1, order.type == OrderType::Buy ? m_bid : m_ask, "end of test");
        profit += m_balance - before;
        ++closed;
    }
    // Closing can lower the equity through the closing commission, and no further tick would
    // record that.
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

// An accepted result has a count of 1 when a speed is journalled and 0 when it merely repeats the
// current one.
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
    journal("speed " + SpeedText::text(m_speed));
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
        // Assigning a fresh result resets commission and swap to 0, so the sums below do not add
        // to those of an earlier call.
        m_tradeStatistics = statisticsOf(profits);
        for (const ClosedOrder &entry : m_history) {
            m_tradeStatistics.commission += entry.order.commission;
            m_tradeStatistics.swap += entry.order.swap;
        }
        // Adding many amounts in binary leaves tiny remainders, which rounding to cents removes.
        m_tradeStatistics.commission = roundCents(m_tradeStatistics.commission);
        m_tradeStatistics.swap = roundCents(m_tradeStatistics.swap);
        m_tradeStatisticsOf = m_history.size();
    }
    // A copy, so the figures that change between trades, such as open orders and spread, do not
    // end up in the cached statistics.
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
    // Pending orders are counted first, and the number of open positions is what remains of the
    // list.
    const auto pending
        = std::count_if(m_orders.begin(), m_orders.end(), [](const Order &order) { return isPending(order.type); });
    const SpreadFigures spreads = spread();
    return TextFormat::dateTime(m_time) + "  bid " + price(m_bid) + " ask " + price(m_ask) + " spread "
        + TextFormat::fixed(spreads.now, 0) + " (average " + TextFormat::fixed(spreads.average, 1) + ", widest "
        + TextFormat::fixed(spreads.widest, 0) + ")  balance " + money(m_balance) + " equity " + money(equity())
        + " margin " + money(m_margin) + " free " + money(freeMargin()) + "  open "
        + std::to_string(m_orders.size() - static_cast<std::size_t>(pending)) + " pending " + std::to_string(pending)
        + "  speed " + SpeedText::text(m_speed);
}

} // namespace korvel::tester
