// SPDX-License-Identifier: MIT
#include "data/TextFormat.h"
#include "engine/AgentHost.h"
#include "engine/TesterEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace korvel::tester;

namespace {

// A few thousand random commands, good and bad, between random ticks (some of them gaps)
// `tickSeconds` apart. After every step the books must balance, and a refused command
// must change nothing.
void playRandomSession(const SymbolSpec &symbol, std::int64_t tickSeconds)
{
    TesterEngine engine(symbol, AccountSettings { 10000, 100 });
    // The fixed seed makes a run repeatable, so a failing command can be reached again. Adding or
    // removing a draw changes the whole session after it.
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double bid = 1.10000;
    std::int64_t time = 1705305600;
    // A first tick comes before the commands, since orders need a market price.
    engine.onTick(Tick { time, bid, true });

    const auto priceText = [](double value) { return TextFormat::fixed(value, 5); };
    // Three times in ten the level is 0, meaning none; otherwise it lies within 0.005 of the price
    // on either side, so many levels are on the wrong side for their order.
    const auto randomLevel
        = [&](double around) { return unit(random) < 0.3 ? 0.0 : around + (unit(random) - 0.5) * 0.01; };
    // One time in ten the ticket is a random number below 500, which usually names no open order.
    // With no open orders the test for empty comes first and avoids a remainder by zero.
    const auto randomTicket = [&]() {
        const auto &orders = engine.openOrders();
        if (orders.empty() || unit(random) < 0.1)
            return std::to_string(random() % 500);
        const std::string id = std::to_string(orders[random() % orders.size()].id);
        // Half the tickets are padded to three digits, 7 becoming "007". The min keeps 3 - size
        // from wrapping around, as the sizes are unsigned: an id of four digits gets no zeros.
        return unit(random) < 0.5 ? std::string(3 - std::min<std::size_t>(3, id.size()), '0') + id : id;
    };
    // The two market orders must stay in front: kinds from 2 on are given a price of their own
    // below.
    static const char *orderLiterals[]
        = { "OP_Buy", "OP_Sell", "OP_BuyStop", "OP_BuyLimit", "OP_SellLimit", "OP_SellStop" };
    static const char *groups[] = { "Group_Order,AllBuy,none,none,none", "Group_Order,none,none,AllProfit,none",
        "Group_Order,none,AllSell,none,AllLoss", "Group_Pending_Order,AllBS,none,AllSS,none",
        "Group_Pending_Order,none,AllBL,none,AllSL", "Group_Order,AllSell,none,none,none" };

    int accepted = 0, refused = 0;
    for (int step = 0; step < 5000; ++step) {
        std::string command;
        const double roll = unit(random);
        // Whole hundredths from 0.01 to 3.00: the floor gives 0 to 299, divided by 100 and raised
        // by 0.01.
        const std::string lots = TextFormat::fixed(0.01 + std::floor(unit(random) * 300) / 100, 2);
        // One roll picks the step: 45 % orders, 15 % closes, 15 % changes of levels, 5 % groups
        // and 5 % malformed. The remaining 15 % leave the command empty, which makes the step a
        // tick.
        if (roll < 0.45) {
            const int kind = static_cast<int>(random() % 6);
            command = std::string(orderLiterals[kind]) + ",";
            if (kind >= 2)
                command += priceText(bid + (unit(random) - 0.5) * 0.006) + ",";
            command += lots + "," + priceText(randomLevel(bid)) + "," + priceText(randomLevel(bid));
        } else if (roll < 0.6) {
            command = "Close_Order," + randomTicket();
        } else if (roll < 0.75) {
            command = "Modify_Both_TP_SL," + randomTicket() + "," + priceText(randomLevel(bid)) + ","
                + priceText(randomLevel(bid));
        } else if (roll < 0.8) {
            command = groups[random() % 6];
        } else if (roll < 0.85) {
            command = "OP_Buy," + lots + ",x,0"; // malformed
        }
        if (!command.empty()) {
            // Taken before the command, so a refusal can be compared with the state it met. The
            // text covers the account's figures, the copy every open order with its fields.
            const std::string infoBefore = AgentHost::tradeInformation(engine);
            const std::vector<Order> ordersBefore = engine.openOrders();
            const std::size_t historyBefore = engine.history().size();
            if (AgentHost::handleMessage(engine, command).accepted) {
                ++accepted;
            } else {
                ++refused;
                ASSERT_EQ(AgentHost::tradeInformation(engine), infoBefore) << command;
                ASSERT_EQ(engine.openOrders(), ordersBefore) << command;
                ASSERT_EQ(engine.history().size(), historyBefore) << command;
            }
        } else {
            const bool gap = unit(random) < 0.25;
            bid = std::max(0.5, bid + (unit(random) - 0.5) * (gap ? 0.004 : 0.001));
            // Rounds to whole points of 0.00001, so that the price is one a five-digit symbol can
            // quote.
            bid = std::round(bid * 100000) / 100000;
            // Time moves on only here; commands between two ticks share the same moment.
            engine.onTick(Tick { time += tickSeconds, bid, gap });
        }

        // The sums are rebuilt from the history and the open orders at each step, independently of
        // the totals the engine reports.
        double closed = 0;
        for (const ClosedOrder &entry : engine.history())
            closed += bookedResult(entry);
        double open = 0, margin = 0;
        for (const Order &order : engine.openOrders()) {
            open += engine.resultOf(order);
            margin += order.margin;
            if (isPending(order.type)) {
                EXPECT_EQ(order.margin, 0.0);
            }
        }
        ASSERT_NEAR(engine.balance(), 10000 + closed, 1e-6) << "after " << command;
        ASSERT_NEAR(engine.equity(), engine.balance() + open, 1e-6) << "after " << command;
        ASSERT_NEAR(engine.margin(), margin, 1e-6) << "after " << command;
        engine.takeJournal();
    }
    // The mix must exercise both outcomes to mean anything.
    EXPECT_GT(accepted, 500);
    EXPECT_GT(refused, 500);
    EXPECT_GT(engine.history().size(), 100u);
    // Only a symbol with costs can show them. Without this check the second test could pass with
    // nothing charged.
    if (symbol.costs != TradingCosts {}) {
        EXPECT_LT(engine.report().commission, 0);
        EXPECT_NE(engine.report().swap, 0);
    }
}

TEST(TesterSession, RandomCommandsKeepTheBooksBalanced)
{
    playRandomSession(SymbolSpec {}, 15);
}

// The same with commission and swap, ticks three hours apart: a rollover every eight
// ticks, each charged to the positions open then.
TEST(TesterSession, RandomCommandsKeepTheBooksBalancedWithCommissionAndSwap)
{
    SymbolSpec symbol;
    // The buy swap is negative and the sell swap positive, so both directions of booking are
    // exercised.
    symbol.costs = TradingCosts { 3.5, -6.1, 2.3, 3 };
    playRandomSession(symbol, 3 * 3600);
}

} // namespace
