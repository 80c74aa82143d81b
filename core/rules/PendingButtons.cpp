// SPDX-License-Identifier: MIT
#include "core/rules/PendingButtons.h"

namespace {

constexpr PendingButtonStates NoneEnabled { false, false, false, false };
constexpr PendingButtonStates OnlyBuyStop { true, false, false, false };
constexpr PendingButtonStates OnlyBuyLimit { false, true, false, false };
constexpr PendingButtonStates OnlySellLimit { false, false, true, false };
constexpr PendingButtonStates OnlySellStop { false, false, false, true };

} // namespace

std::optional<PendingButtonStates> pendingButtonStates(double p, double tp, double sl, double pd)
{
    if (pd == 0)
        return NoneEnabled;
    // Without TP and SL the direction is still open, so one buy and one sell kind stay enabled,
    // chosen by the side of the price pd lies on.
    if (p < pd && tp + sl == 0)
        return PendingButtonStates { true, false, true, false };
    if (p > pd && tp + sl == 0)
        return PendingButtonStates { false, true, false, true };

    const bool bothSet = tp > 0 && sl > 0;
    const bool onlyTp = tp > 0 && sl == 0;
    const bool onlySl = tp == 0 && sl > 0;
    if (!bothSet && !onlyTp && !onlySl)
        return NoneEnabled;

    // A level that is not set takes no part in the tests.
    const bool tpAbove = !onlySl && tp > pd;
    const bool tpBelow = !onlySl && tp < pd;
    const bool slAbove = !onlyTp && sl > pd;
    const bool slBelow = !onlyTp && sl < pd;

    // TP and SL on the same side of pd fit neither a buy nor a sell. This must precede the tests
    // below, where one matching level is enough.
    if (bothSet && ((tpAbove && slAbove) || (tpBelow && slBelow)))
        return NoneEnabled;
    if (p < pd && (tpAbove || slBelow))
        return OnlyBuyStop;
    if (p < pd && (tpBelow || slAbove))
        return OnlySellLimit;
    if (p > pd && (tpAbove || slBelow))
        return OnlyBuyLimit;
    if (p > pd && (tpBelow || slAbove))
        return OnlySellStop;
    // Reached when p equals pd, or when no set level lies above or below pd.
    return std::nullopt;
}
