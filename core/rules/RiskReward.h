// SPDX-License-Identifier: MIT
// Reward-to-risk ratio of an order and the caption of its display.
#pragma once
#include <QString>
inline constexpr double NoRatio = 99999999;
double RiskRewardRatio(double entry, double tp, double sl); // signed ratio, or +/-NoRatio
// The caption of the reward-to-risk display: "---", "[BUY] 1.50:1", "[SELL][Limit] 2.00:1", "[BUY][Stop] Error".
QString riskRewardCaption(bool marketMode, double currentPrice, double tp, double sl, double pd);
