// SPDX-License-Identifier: MIT
// The refusals of the six order buttons of the trade panel.
#pragma once
#include "protocol/Commands.h"
#include <QString>
#include <optional>
// The refusal text to show, or nullopt when the order may be sent. Exact texts and order of checks as
// designed; market texts carry the TP/SL/current-price texts in the price pattern of `digits`.
std::optional<QString> marketOrderRefusal(protocol::Side side, double tp, double sl, double currentPrice, int digits);
std::optional<QString> pendingOrderRefusal(
    protocol::PendingKind kind, double tp, double sl, double pd, double currentPrice);
