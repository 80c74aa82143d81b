// SPDX-License-Identifier: MIT
#pragma once

#include "engine/AgentHost.h"
#include "engine/TesterEngine.h"

#include <gtest/gtest.h>

#include <string>

using namespace korvel::tester;

// An EURUSD-like account: 5 digits, 10-point spread, 100000 a lot, 1:100, 10000 balance.
// The market starts at bid 1.10000 / ask 1.10010.
struct Market
{
    // Sends the first quote here, so a test can trade at once; it is stamped 15 seconds after the
    // start value of time.
    Market()
        : engine(SymbolSpec { "EURUSD", 5, 10, 100000 }, AccountSettings { 10000, 100 })
    {
        tick(1.10000);
    }

    void tick(double bid, bool gap = false) { engine.onTick(Tick { time += 15, bid, gap }); }

    bool send(const std::string &message) { return AgentHost::handleMessage(engine, message).accepted; }

    // Looks only among the open orders, so a closed order or an unknown id gives null.
    const Order *order(std::int64_t id) const
    {
        for (const Order &o : engine.openOrders())
            if (o.id == id)
                return &o;
        return nullptr;
    }

    std::int64_t time = 1705305600; // 2024.01.15 08:00:00
    TesterEngine engine;
};

// gtest builds a new fixture for each test, so no order or clock reading carries over.
class EngineFixture : public ::testing::Test, public Market
{
};
