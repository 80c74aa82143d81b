// SPDX-License-Identifier: MIT
#include "agent/terminal/Mql5Rules.h"

#include <cmath>

namespace terminal::mql5 {
namespace {
// SYMBOL_FILLING_MODE flags, ENUM_ORDER_TYPE_FILLING and SYMBOL_TRADE_EXEMODE values.
constexpr int FlagFok = 1;
constexpr int FlagIoc = 2;
constexpr int FillingFok = 0;
constexpr int FillingIoc = 1;
constexpr int FillingReturn = 2;
constexpr int ExecutionMarket = 2;
constexpr int MarginRetailHedging = 2;
constexpr int EntryIn = 0;
constexpr int EntryOut = 1;
constexpr int EntryInOut = 2;
constexpr int EntryOutBy = 3;
// A tolerance for lots and prices that are whole steps but not exactly so as doubles.
constexpr double Slack = 1e-7;
} // namespace

bool tradeDone(int retcode)
{
    return retcode == RetcodePlaced || retcode == RetcodeDone || retcode == RetcodeDonePartial;
}

int tradeError(int retcode, int lastError)
{
    return retcode != 0 ? retcode : lastError;
}

int fillingMode(int fillingFlags, int executionMode, int orderType)
{
    const bool marketDeal = orderType == 0 || orderType == 1;
    if (!marketDeal)
        return FillingReturn;
    if (fillingFlags & FlagFok)
        return FillingFok;
    if ((fillingFlags & FlagIoc) || executionMode == ExecutionMarket)
        return FillingIoc;
    return FillingReturn;
}

bool netting(int marginMode)
{
    return marginMode != MarginRetailHedging;
}

double onTick(double price, double tickSize, int digits)
{
    const double scale = std::pow(10.0, digits);
    const double ticked = tickSize > 0 ? std::round(price / tickSize) * tickSize : price;
    return std::round(ticked * scale) / scale;
}

std::optional<double> onVolumeStep(double lots, const SymbolTerms &terms)
{
    double volume = lots;
    if (terms.volumeStep > 0) {
        const double steps = std::floor((lots - terms.volumeMin) / terms.volumeStep + Slack);
        volume = terms.volumeMin + steps * terms.volumeStep;
        volume = std::round(volume * 1e8) / 1e8;
    }
    if (volume < terms.volumeMin - Slack || (terms.volumeMax > 0 && volume > terms.volumeMax + Slack))
        return std::nullopt;
    return volume;
}

std::optional<agent::ClosedOrder> PositionBook::add(const Deal &deal)
{
    if (deal.type != 0 && deal.type != 1)
        return std::nullopt;
    if (deal.entry == EntryIn) {
        Open &open = m_open[deal.position];
        agent::Order &order = open.closing.order;
        if (open.volumeLeft <= 0) {
            order.ticket = deal.position;
            order.type = deal.type == 0 ? agent::OrderType::Buy : agent::OrderType::Sell;
            order.openPrice = deal.price;
            order.openTime = deal.time;
        }
        order.lots += deal.volume;
        open.volumeLeft += deal.volume;
        order.profit += deal.profit;
        order.swap += deal.swap;
        order.commission += deal.commission;
        return std::nullopt;
    }
    const auto found = m_open.find(deal.position);
    if (found == m_open.end())
        return std::nullopt;
    if (deal.entry == EntryInOut) {
        m_open.erase(found);
        return std::nullopt;
    }
    if (deal.entry != EntryOut && deal.entry != EntryOutBy)
        return std::nullopt;
    Open &open = found->second;
    agent::ClosedOrder &closing = open.closing;
    closing.order.profit += deal.profit;
    closing.order.swap += deal.swap;
    closing.order.commission += deal.commission;
    closing.order.stopLoss = deal.stopLoss;
    closing.order.takeProfit = deal.takeProfit;
    closing.closePrice = deal.price;
    closing.closeTime = deal.time;
    open.volumeLeft -= deal.volume;
    if (open.volumeLeft > Slack)
        return std::nullopt;
    agent::ClosedOrder closed = std::move(closing);
    m_open.erase(found);
    return closed;
}

double PositionBook::entryCommission(std::int64_t position) const
{
    const auto found = m_open.find(position);
    return found == m_open.end() ? 0 : found->second.closing.order.commission;
}

} // namespace terminal::mql5
