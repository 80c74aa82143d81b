// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>

// Where a take profit and a stop loss may lie against the reference price an order is
// judged at: for a buy the TP above and the SL below, for a sell the other way round; 0
// means "not set". The reason in words when they do not fit, with prices written by price().
std::optional<std::string> stopsProblem(
    bool buySide, double reference, double tp, double sl, const std::function<std::string(double)> &price);
