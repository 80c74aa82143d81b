// SPDX-License-Identifier: MIT
#include "replay/ReplaySession.h"
#include "data/TextFormat.h"
#include "engine/ReportCsv.h"

#include <gtest/gtest.h>

using namespace korvel::tester;

namespace {

// Each bar opens at the close of the one before, and each has a low and a high at different
// distances from its open, which decides the order of its ticks.
std::shared_ptr<const std::vector<Bar>> threeBars()
{
    const std::int64_t t = *TextFormat::toEpoch(2024, 1, 15, 9, 0);
    return std::make_shared<const std::vector<Bar>>(std::vector<Bar> { { t, 1.1000, 1.1015, 1.0995, 1.1005, 1 },
        { t + 60, 1.1005, 1.1030, 1.1000, 1.1020, 1 }, { t + 120, 1.1020, 1.1025, 1.0980, 1.0990, 1 } });
}

TEST(ReplaySession, StepsByTickAndBarAndEndsTheTest)
{
    // Creating the session plays one tick, so there is a price to trade on before the first step.
    ReplaySession session(threeBars(), SymbolSpec {}, AccountSettings {});
    // The first tick (the first bar's open) is played before the run starts.
    EXPECT_EQ(session.tickIndex(), 1u);
    EXPECT_DOUBLE_EQ(session.engine().bid(), 1.1000);
    ChartMath::ReplayPoint point = session.point();
    EXPECT_EQ(point.replayed, 0u);
    ASSERT_TRUE(point.forming);
    EXPECT_DOUBLE_EQ(point.forming->high, 1.1000) << "the forming bar knows only the ticks played";

    session.stepTick(); // the extreme nearer the open: 1.0995
    EXPECT_DOUBLE_EQ(session.point().forming->low, 1.0995);
    EXPECT_DOUBLE_EQ(session.point().forming->high, 1.1000);

    // From within a bar this plays only what is left of it, here the high and the close, and not a
    // full bar's worth of ticks. The index goes from 2 to 4.
    session.stepBar(); // the rest of the first bar
    point = session.point();
    EXPECT_EQ(point.replayed, 1u);
    EXPECT_FALSE(point.forming);
    // The curve gains one point for each closed bar; the ticks before that add none.
    ASSERT_EQ(session.curve().size(), 1u);
    EXPECT_DOUBLE_EQ(session.curve()[0].balance, 10000);

    ASSERT_TRUE(AgentHost::handleMessage(session.engine(), "OP_Buy,0.10,0,0").accepted);
    // The two steps play bars 1 and 2, up to tick 12, the last of the data.
    session.stepBar();
    session.stepBar();
    EXPECT_TRUE(session.finished());
    EXPECT_TRUE(session.engine().ended());
    EXPECT_EQ(session.curve().size(), 3u);
    // Equity below balance means the buy was still open when this point was taken: the last point
    // of the curve shows the account before the closing at the end of the test.
    EXPECT_LT(session.curve()[2].equity, session.curve()[2].balance); // the buy lost from 1.1006 to 1.0990
    EXPECT_FALSE(AgentHost::handleMessage(session.engine(), "OP_Sell,0.10,0,0").accepted);

    session.stepTick(); // past the end: nothing moves
    EXPECT_EQ(session.tickIndex(), 12u);
}

TEST(ReportCsv, TradesAndReportHaveAHeaderAndOneLineEach)
{
    ClosedOrder trade;
    // In this list the commission of -1.75 comes before the swap of -0.6, while the row below has
    // the swap first. The different values would reveal two columns that were mixed up.
    trade.order = Order { 7, OrderType::Sell, 1.10000, 1.09500, 1.10500, 0.25, 1705305600, 0, -1.75, -0.6 };
    trade.closePrice = 1.09500;
    trade.closeTime = 1705309200;
    trade.profit = 125;
    trade.reason = "take profit";
    EXPECT_EQ(ReportCsv::trades({ trade }, 5),
        "ticket,type,lots,open time,open price,close time,close price,tp,sl,profit,swap,commission,closed by\n"
        "7,Sell,0.25,2024.01.15 08:00:00,1.10000,2024.01.15 09:00:00,1.09500,1.09500,1.10500,125.00,-0.60,-1.75,take "
        "profit\n");

    // Net profit is 125 - 25 = 100.00 and profit factor 125 / 25 = 5.00. The first check also
    // fixes the order of the opening rows, as the text must begin with them.
    const std::string report = ReportCsv::report(statisticsOf({ 125, -25 }));
    EXPECT_EQ(report.rfind("figure,value\ntrades,2\nnet profit,100.00\n", 0), 0u) << report;
    EXPECT_NE(report.find("\nprofit factor,5.00\n"), std::string::npos);
    // Without trades there is no win rate, so the line break has to follow the comma directly,
    // with no 0.00 in between.
    EXPECT_NE(ReportCsv::report(TradeStatistics {}).find("\nwin rate %,\n"), std::string::npos)
        << "a figure that does not apply is left empty";
}

} // namespace
