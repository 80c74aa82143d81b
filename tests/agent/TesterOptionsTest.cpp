#include "TesterOptions.h"
#include "TextFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(TesterOptions, DefaultsNeedNoArguments)
{
    const OptionsResult result = parseOptions({});
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.options.ownId, 100);
    EXPECT_EQ(result.options.panelId, 200);
    EXPECT_EQ(result.options.account.leverage, 100);
    EXPECT_EQ(result.options.account.startBalance, 10000);
    EXPECT_EQ(result.options.symbol.digits, 5);
    EXPECT_TRUE(result.options.dataFile.empty());
    EXPECT_TRUE(result.options.waitForPanel);
}

TEST(TesterOptions, ValuesAndErrors)
{
    const OptionsResult result = parseOptions({ "--id", "7", "--panel-id", "8", "--symbol", "USDJPY", "--digits", "3",
        "--spread", "15", "--contract", "1000", "--leverage", "500", "--balance", "2500.50", "--from", "2024.01.15",
        "--to", "2024.01.16", "--data", "h.csv", "--speed", "0", "--no-wait" });
    ASSERT_EQ(result.error, "");
    const TesterOptions &o = result.options;
    EXPECT_EQ(o.ownId, 7);
    EXPECT_EQ(o.panelId, 8);
    EXPECT_EQ(o.symbol.name, "USDJPY");
    EXPECT_EQ(o.symbol.digits, 3);
    EXPECT_EQ(o.symbol.spreadPoints, 15);
    EXPECT_EQ(o.symbol.contractSize, 1000);
    EXPECT_EQ(o.account.leverage, 500);
    EXPECT_EQ(o.account.startBalance, 2500.5);
    EXPECT_EQ(o.from, *TextFormat::parseDate("2024.01.15"));
    EXPECT_EQ(o.to, *TextFormat::parseDate("2024.01.17")); // the last day is included
    EXPECT_EQ(o.dataFile, "h.csv");
    EXPECT_EQ(o.speed, 0);
    EXPECT_FALSE(o.waitForPanel);

    const std::vector<std::vector<std::string>> bad = {
        { "--id", "0" },
        { "--id", "x" },
        { "--panel-id" },
        { "--id", "100", "--panel-id", "100" },
        { "--speed", "31" },
        { "--from", "2024.13.01" },
        { "--balance", "-5" },
        { "--symbol", "EUR/USD" },
        { "--frobnicate" },
    };
    for (const auto &arguments : bad)
        EXPECT_NE(parseOptions(arguments).error, "") << arguments[0];
}

TEST(TesterOptions, SpeedMapsToAPauseBetweenTicks)
{
    EXPECT_EQ(pauseForSpeed(0).count(), 0);
    EXPECT_EQ(pauseForSpeed(10).count(), 750000);
    EXPECT_EQ(pauseForSpeed(30).count(), 6750000);
    EXPECT_LT(pauseForSpeed(5), pauseForSpeed(10));
}

TEST(TesterOptions, ReportShowsTheFigures)
{
    TradeReport report;
    report.trades = 4;
    report.wins = 3;
    report.netProfit = 150;
    report.grossProfit = 200;
    report.grossLoss = 50;
    report.maxDrawdown = 75.5;
    report.maxDrawdownPercent = 0.75;
    const std::string text = formatReport(report);
    EXPECT_NE(text.find("trades:           4"), std::string::npos);
    EXPECT_NE(text.find("net profit:       150.00"), std::string::npos);
    EXPECT_NE(text.find("win rate:         75.0 %"), std::string::npos);
    EXPECT_NE(text.find("profit factor:    4.00"), std::string::npos);
    EXPECT_NE(text.find("maximum drawdown: 75.50 (0.75 %)"), std::string::npos);
    EXPECT_NE(formatReport(TradeReport {}).find("win rate:         n/a"), std::string::npos);
}

} // namespace
