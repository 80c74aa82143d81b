// SPDX-License-Identifier: MIT
// Which pending-order buttons may be pressed for the entered price levels.
#pragma once
#include <optional>
struct PendingButtonStates
{
    bool buyStop;
    bool buyLimit;
    bool sellLimit;
    bool sellStop;
    bool operator==(const PendingButtonStates &) const = default;
};
// The enabled states of Buy Stop, Buy Limit, Sell Limit, Sell Stop for current price p and the TP, SL, PD
// fields; nullopt when the buttons keep their states.
std::optional<PendingButtonStates> pendingButtonStates(double p, double tp, double sl, double pd);
