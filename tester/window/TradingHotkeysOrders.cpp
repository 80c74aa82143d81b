// SPDX-License-Identifier: MIT
#include "window/TradingHotkeysOrders.h"

#include "core/rules/OrderChecks.h"
#include "protocol/Numbers.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace korvel::tester {

namespace HotkeyOrders {

namespace {

// Works out what a hotkey would send, as encoded protocol messages with a sentence describing
// them. It sends nothing itself and keeps no state: the functions take the orders or the quote as
// values and return an Outcome. Refusal and success share that type, and an empty message list is
// what marks a refusal, its text then being the reason. The functions on open positions first pass
// the orders through marketOrders, which drops the pending ones.
QString tr(const char *text)
{
    return QCoreApplication::translate("HotkeyOrders", text);
}

QString priceWords(double price, int digits)
{
    return price > 0 ? QString::fromStdString(protocol::priceText(price, digits)) : tr("none");
}

QString lotWords(double lots)
{
    return QString::fromStdString(protocol::lotText(lots));
}

QString pendingWords(protocol::PendingKind kind)
{
    switch (kind) {
    case protocol::PendingKind::BuyStop: return tr("Buy stop");
    case protocol::PendingKind::BuyLimit: return tr("Buy limit");
    case protocol::PendingKind::SellLimit: return tr("Sell limit");
    case protocol::PendingKind::SellStop: return tr("Sell stop");
    }
    return {};
}

Outcome refusal(const QString &reason)
{
    return Outcome { {}, reason };
}

// The pointers lead into the caller's vector and hold only while it lives unchanged.
std::vector<const Order *> marketOrders(const std::vector<Order> &orders)
{
    std::vector<const Order *> open;
    for (const Order &order : orders)
        if (!isPending(order.type))
            open.push_back(&order);
    return open;
}

std::string closeMessage(std::int64_t ticket)
{
    return protocol::encode(protocol::CloseOrder { std::to_string(ticket) });
}

} // namespace

Outcome marketOrder(protocol::Side side, double lots, const Market &market)
{
    // Both sides are checked against the bid. No price goes into the message, only side, lots,
    // levels and digits.
    if (auto refused = marketOrderRefusal(side, market.tp, market.sl, market.bid, market.digits))
        return refusal(*refused);
    const QString words = side == protocol::Side::Buy ? tr("Buy %1 lots at market, TP %2, SL %3")
                                                      : tr("Sell %1 lots at market, TP %2, SL %3");
    return Outcome { { protocol::encode(protocol::MarketOrder { side, lots, market.tp, market.sl, market.digits }) },
        words.arg(lotWords(lots), priceWords(market.tp, market.digits), priceWords(market.sl, market.digits)) };
}

Outcome pendingOrder(protocol::PendingKind kind, double lots, double price, const Market &market)
{
    if (auto refused = pendingOrderRefusal(kind, market.tp, market.sl, price, market.bid))
        return refusal(*refused);
    return Outcome { { protocol::encode(
                         protocol::PendingOrder { kind, price, lots, market.tp, market.sl, market.digits }) },
        tr("%1 %2 lots at %3, TP %4, SL %5")
            .arg(pendingWords(kind), lotWords(lots), priceWords(price, market.digits),
                priceWords(market.tp, market.digits), priceWords(market.sl, market.digits)) };
}

Outcome closeLast(const std::vector<Order> &orders)
{
    const std::vector<const Order *> open = marketOrders(orders);
    if (open.empty())
        return refusal(tr("There is no open position to close."));
    // Tickets settle equal times: with 7 and 9 filled together, 9 is the last, and a ticket 12
    // filled earlier loses to both. The list is not empty here, so max_element has an element to
    // return.
    const Order *last = *std::max_element(open.begin(), open.end(),
        [](const Order *a, const Order *b) { return std::pair(a->openTime, a->id) < std::pair(b->openTime, b->id); });
    return Outcome {
        { closeMessage(last->id) },
        tr("Close #%1 (%2 %3 lots)").arg(last->id).arg(QString::fromLatin1(typeWord(last->type)), lotWords(last->lots))
    };
}

Outcome closeAll(const std::vector<Order> &orders)
{
    const std::size_t count = marketOrders(orders).size();
    if (count == 0)
        return refusal(tr("There is no open position to close."));
    // Buys and sells, whatever their result: the panel's "all" boxes of the result would
    // leave an order at exactly no profit open.
    return Outcome { { protocol::encode(protocol::GroupClose { true, true, false, false }) },
        tr("Close all %1 open positions").arg(count) };
}

Outcome reverse(const std::vector<Order> &orders, int digits)
{
    const std::vector<const Order *> open = marketOrders(orders);
    if (open.empty())
        return refusal(tr("There is no open position to reverse."));
    double net = 0; // in hundredths of a lot, so that 0.1 + 0.2 is exactly 0.3
    // Buys of 0.10 and 0.20 and a sell of 0.05 give 10 + 20 - 5 = 25, which becomes a sell of
    // 0.25. Rounding each order to whole hundredths is also what lets equal sides meet at exactly
    // 0 in the test below.
    for (const Order *order : open)
        net += std::round(order->lots * 100) * (order->type == OrderType::Buy ? 1 : -1);
    if (net == 0)
        return refusal(tr("The open buys and sells are equal: there is no net position to reverse."));
    const protocol::Side side = net > 0 ? protocol::Side::Sell : protocol::Side::Buy;
    const double lots = std::abs(net) / 100;
    // The close has to go first: it covers buys and sells alike and would take the new order with
    // them if that were already open.
    return Outcome { { protocol::encode(protocol::GroupClose { true, true, false, false }),
                         protocol::encode(protocol::MarketOrder { side, lots, 0, 0, digits }) },
        (side == protocol::Side::Sell ? tr("Close all %1 open positions and sell %2 lots at market")
                                      : tr("Close all %1 open positions and buy %2 lots at market"))
            .arg(open.size())
            .arg(lotWords(lots)) };
}

Outcome breakeven(const std::vector<Order> &orders, const Market &market)
{
    Outcome outcome;
    QStringList tickets;
    for (const Order *order : marketOrders(orders)) {
        const bool buy = order->type == OrderType::Buy;
        // In profit: a buy closes at the bid, a sell at the ask.
        const bool inProfit = buy ? market.bid > order->price : market.ask < order->price;
        // A stop of 0 means none is set; without the sl > 0 test a sell's 0 would lie below its
        // entry and pass as beyond it. A buy at 1.1000 with its stop at 1.0950 is moved once the
        // bid is above 1.1000; with the stop at 1.1000 or higher it is left alone.
        const bool stopAtEntryOrBeyond = order->sl > 0 && (buy ? order->sl >= order->price : order->sl <= order->price);
        if (!inProfit || stopAtEntryOrBeyond)
            continue;
        outcome.messages.push_back(protocol::encode(protocol::ModifyOrder {
            protocol::ModifyOrder::Levels::SL, std::to_string(order->id), 0, order->price, market.digits }));
        tickets << QStringLiteral("#%1").arg(order->id);
    }
    // No message was added when every order was skipped or none was open, so the same test picks
    // the text.
    outcome.text = outcome.refused()
        ? tr("No open position is in profit with its stop loss short of its entry: no stop loss is moved.")
        : tr("Move the stop loss of %1 to the entry price").arg(tickets.join(QStringLiteral(", ")));
    return outcome;
}

} // namespace HotkeyOrders

} // namespace korvel::tester
