// SPDX-License-Identifier: MIT
// The sorted trigger levels the engine looks at on every tick, and the engine keeping them
// in step with orders that are added, modified, filled and removed.
#include "EngineFixture.h"
#include "engine/TesterEngineLevels.h"

#include <optional>
#include <vector>

using namespace korvel::tester;

namespace {

constexpr double spread = 0.00010;
constexpr double scale = 100000;

Order order(OrderType type, double price, double tp = 0, double sl = 0)
{
    Order o;
    o.type = type;
    o.price = price;
    o.tp = tp;
    o.sl = sl;
    return o;
}

struct FireCase
{
    const char *name;
    Order order;
    double quietBid; // the level is not reached at this bid (ask = bid + spread)
    double firingBid; // reached here
};

TEST(TriggerLevels, EachLevelFiresOnItsOwnPriceFromItsOwnSide)
{
    const FireCase cases[] = {
        { "buy stop on the ask from below", order(OrderType::BuyStop, 1.10100), 1.10089, 1.10090 },
        { "buy limit on the ask from above", order(OrderType::BuyLimit, 1.09900), 1.09891, 1.09890 },
        { "sell stop on the bid from above", order(OrderType::SellStop, 1.09900), 1.09901, 1.09900 },
        { "sell limit on the bid from below", order(OrderType::SellLimit, 1.10100), 1.10099, 1.10100 },
        { "buy TP on the bid from below", order(OrderType::Buy, 1.1, 1.10100, 0), 1.10099, 1.10100 },
        { "buy SL on the bid from above", order(OrderType::Buy, 1.1, 0, 1.09900), 1.09901, 1.09900 },
        { "sell TP on the ask from above", order(OrderType::Sell, 1.1, 1.09900, 0), 1.09891, 1.09890 },
        { "sell SL on the ask from below", order(OrderType::Sell, 1.1, 0, 1.10100), 1.10089, 1.10090 },
    };
    for (const FireCase &c : cases) {
        TriggerLevels levels;
        levels.rebuild({ c.order }, spread, scale);
        EXPECT_FALSE(levels.anyFires(c.quietBid, roundToScale(c.quietBid + spread, scale))) << c.name;
        EXPECT_TRUE(levels.anyFires(c.firingBid, roundToScale(c.firingBid + spread, scale))) << c.name;
        // The way to it, in bid terms, from the quiet side: the firing bid itself.
        EXPECT_EQ(levels.nextOnTheWay(c.quietBid, c.firingBid > c.quietBid ? 2.0 : 0.5), c.firingBid) << c.name;
        EXPECT_EQ(levels.nextOnTheWay(c.firingBid, c.quietBid), std::nullopt) << c.name; // the other way
    }
}

TEST(TriggerLevels, TheNearestLevelOnTheWayIsFoundAmongMany)
{
    std::vector<Order> orders;
    for (int i = 1; i <= 50; ++i) {
        orders.push_back(order(OrderType::SellLimit, roundToScale(1.10000 + i * 0.00100, scale))); // above, moving up
        orders.push_back(order(OrderType::SellStop, roundToScale(1.10000 - i * 0.00100, scale))); // below, moving down
    }
    orders.push_back(order(OrderType::Buy, 1.1, 0, 0)); // no levels set: none taken
    TriggerLevels levels;
    levels.rebuild(orders, spread, scale);
    EXPECT_EQ(levels.nextOnTheWay(1.10000, 1.20000), 1.10100);
    EXPECT_EQ(levels.nextOnTheWay(1.10100, 1.20000), 1.10200); // the one at `from` is behind
    EXPECT_EQ(levels.nextOnTheWay(1.10000, 1.10100), 1.10100); // the one at `to` is on the way
    EXPECT_EQ(levels.nextOnTheWay(1.10000, 1.10099), std::nullopt);
    EXPECT_EQ(levels.nextOnTheWay(1.10000, 1.00000), 1.09900);
    EXPECT_EQ(levels.nextOnTheWay(1.09900, 1.00000), 1.09800);
    EXPECT_EQ(levels.nextOnTheWay(1.10000, 1.09901), std::nullopt);
    EXPECT_FALSE(levels.anyFires(1.10000, 1.10010));
    EXPECT_TRUE(levels.anyFires(1.15000, 1.15010));
}

using EngineLevels = EngineFixture;

TEST_F(EngineLevels, AModifiedLevelFiresWhereItWasMovedAndNotWhereItWas)
{
    ASSERT_TRUE(send("OP_Buy,0.10,1.10500,0")); // 1, filled at 1.10010
    ASSERT_TRUE(send("Modify_TP,1,1.10200"));
    tick(1.10300);
    ASSERT_EQ(engine.history().size(), 1u);
    EXPECT_EQ(engine.history()[0].closePrice, 1.10200); // swept to the new TP on the way up
}

TEST_F(EngineLevels, ARemovedOrFilledOrderLeavesNoLevelBehind)
{
    ASSERT_TRUE(send("OP_BuyStop,1.10100,0.10,1.10300,0")); // 1
    ASSERT_TRUE(send("OP_SellStop,1.09900,0.10,0,0")); // 2
    ASSERT_TRUE(send("Close_Order,2"));
    tick(1.10150); // fills 1 at 1.10100 on the way
    ASSERT_NE(order(1), nullptr);
    EXPECT_EQ(order(1)->type, OrderType::Buy);
    EXPECT_EQ(order(1)->price, 1.10100);
    tick(1.09000); // through the deleted sell stop's price: nothing opens
    EXPECT_EQ(engine.openOrders().size(), 1u);
    tick(1.10400); // the filled order's TP, taken after the fill
    ASSERT_EQ(engine.history().size(), 1u);
    EXPECT_EQ(engine.history()[0].reason, "take profit");
    EXPECT_EQ(engine.history()[0].closePrice, 1.10300);
    EXPECT_TRUE(engine.openOrders().empty());
}

} // namespace
