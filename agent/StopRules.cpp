// SPDX-License-Identifier: MIT
#include "agent/StopRules.h"

std::optional<std::string> stopsProblem(
    bool buySide, double reference, double tp, double sl, const std::function<std::string(double)> &price)
{
    if (tp < 0 || sl < 0)
        return "negative TP or SL";
    if (buySide) {
        if (tp != 0 && tp <= reference)
            return "TP " + price(tp) + " must be above " + price(reference);
        if (sl != 0 && sl >= reference)
            return "SL " + price(sl) + " must be below " + price(reference);
    } else {
        if (tp != 0 && tp >= reference)
            return "TP " + price(tp) + " must be below " + price(reference);
        if (sl != 0 && sl <= reference)
            return "SL " + price(sl) + " must be above " + price(reference);
    }
    return std::nullopt;
}

std::optional<std::string> pendingPriceProblem(
    agent::OrderType type, double openPrice, double bid, double ask, const std::function<std::string(double)> &price)
{
    const bool above = type == agent::OrderType::BuyStop || type == agent::OrderType::SellLimit;
    const double market = agent::isBuySide(type) ? ask : bid;
    if (openPrice > 0 && (above ? openPrice > market : openPrice < market))
        return std::nullopt;
    return std::string("the open price ") + price(openPrice) + " of a " + agent::typeWord(type) + " must be "
        + (above ? "above " : "below ") + price(market);
}
