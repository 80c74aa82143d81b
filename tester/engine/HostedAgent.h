// SPDX-License-Identifier: MIT
#pragma once

#include "agent/TerminalAgent.h"

#include <cstddef>
#include <cstdint>

namespace korvel::tester {

// The terminal agent the tester hosts over its engine, as the Expert Advisor hosts it over the
// terminal. It lives as long as the engine and keeps what it was told: each answer tells it
// the market, the account, the lines and the open orders as they stand, and only the trades
// closed since the last answer, so each closed trade is converted and its line of the order
// list composed once, not on every fetch.
struct HostedAgent
{
    agent::TerminalAgent agent;
    std::size_t closedTold = 0; // how many of the engine's closed trades, in their order, it was told
    std::int64_t timeShift = 0; // seconds every time it was told is moved by (a blind session's dates)
};

} // namespace korvel::tester
