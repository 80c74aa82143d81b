// SPDX-License-Identifier: MIT
// What the agent decides for an MT5 terminal: which filling policy a request takes, how a
// trade server return code reads, the symbol's price and volume grid, netting, and the closed
// positions put together from the deal history. Plain functions over the terminal's numbers.
#pragma once

#include "agent/AgentTypes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace terminal::mql5 {

// The trade server return codes that mean the request was carried out.
inline constexpr int RetcodePlaced = 10008;
inline constexpr int RetcodeDone = 10009;
inline constexpr int RetcodeDonePartial = 10010;

bool tradeDone(int retcode);
// The error a failed request reports: its return code, or the runtime error when the request
// came back without one.
int tradeError(int retcode, int lastError);

// ENUM_ORDER_TYPE_FILLING for a request of an order type (ORDER_TYPE_*), from the symbol's
// SYMBOL_FILLING_MODE flags and SYMBOL_TRADE_EXEMODE: a pending order waits (Return); a
// market deal takes Fill or Kill where the symbol allows it, else Immediate or Cancel, else
// Return, which market execution never takes.
int fillingMode(int fillingFlags, int executionMode, int orderType);

// ACCOUNT_MARGIN_MODE: only a retail hedging account keeps positions apart.
bool netting(int marginMode);

// The symbol's grid: prices on multiples of the tick size, volumes on steps from the minimum.
struct SymbolTerms
{
    double tickSize = 0;
    double volumeMin = 0;
    double volumeStep = 0;
    double volumeMax = 0;
};
double onTick(double price, double tickSize, int digits);
// The volume rounded down to the step; none when it is below the minimum or above the maximum.
std::optional<double> onVolumeStep(double lots, const SymbolTerms &terms);

// One deal of the history, as HistoryDealGet* reads it. entry: DEAL_ENTRY_IN 0, OUT 1,
// INOUT 2, OUT_BY 3; type: DEAL_TYPE_BUY 0, SELL 1, others (balance, ...) are no trade.
struct Deal
{
    std::int64_t position = 0;
    int entry = 0;
    int type = 0;
    double volume = 0;
    double price = 0;
    std::string time;
    double profit = 0;
    double swap = 0;
    double commission = 0;
    double stopLoss = 0;
    double takeProfit = 0;
};

// The positions' deals, told once each in the history's order: a position opens with its
// entry deal and is closed once exit deals took all its volume. Profit, swap and commission
// are summed over all its deals. A reversal (INOUT) is not a close the order list can show:
// its position is dropped.
class PositionBook
{
public:
    std::optional<agent::ClosedOrder> add(const Deal &deal);
    // The commission the position's entry deals charged so far; 0 for a position not known.
    double entryCommission(std::int64_t position) const;

private:
    struct Open
    {
        agent::ClosedOrder closing; // the entry, and the sums so far
        double volumeLeft = 0;
    };
    std::map<std::int64_t, Open> m_open;
};

} // namespace terminal::mql5
