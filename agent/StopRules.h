// SPDX-License-Identifier: MIT
#pragma once

#include "agent/AgentTypes.h"

#include <functional>
#include <optional>
#include <string>

// Where a take profit and a stop loss may lie against the reference price an order is
// judged at: for a buy the TP above and the SL below, for a sell the other way round; 0
// means "not set". The reason in words when they do not fit, with prices written by price().
std::optional<std::string> stopsProblem(
    bool buySide, double reference, double tp, double sl, const std::function<std::string(double)> &price);

// Where a pending order's open price may lie against the market price of its side (the ask
// for the buys, the bid for the sells): a buy stop and a sell limit above it, a buy limit
// and a sell stop below it, and never at or below 0. The reason in words when it does not.
std::optional<std::string> pendingPriceProblem(
    agent::OrderType type, double openPrice, double bid, double ask, const std::function<std::string(double)> &price);
