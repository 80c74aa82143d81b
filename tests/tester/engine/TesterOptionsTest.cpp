// SPDX-License-Identifier: MIT
#include "engine/options/TesterOptions.h"
#include "data/TextFormat.h"
#include "engine/ReportText.h"

#include "agent/ReplaySpeed.h"
#include "agent/TerminalAgent.h"

#include <gtest/gtest.h>

using namespace korvel::tester;

namespace {

TEST(TesterOptions, DefaultsNeedNoArguments)
{
    // An empty error marks success; the options are looked at only after that is asserted.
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
    // The values differ from the defaults tested above, so an option that is read but not stored
    // would show.
    const OptionsResult result = parseOptions({ "--id", "7", "--panel-id", "8", "--symbol", "USDJPY", "--digits", "3",
        "--spread", "15", "--contract", "1000", "--leverage", "500", "--balance", "2500.50", "--from", "2024.01.15",
        "--to", "2024.01.16", "--data", "h.csv", "--no-wait", "--headless" });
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
    // `from` is the start of its day while `to` is an exclusive end, so naming the 16th gives
    // midnight at the start of the 17th.
    EXPECT_EQ(o.from, *TextFormat::parseDate("2024.01.15"));
    EXPECT_EQ(o.to, *TextFormat::parseDate("2024.01.17")); // the last day is included
    EXPECT_EQ(o.dataFile, "h.csv");
    EXPECT_FALSE(o.waitForPanel);
    EXPECT_TRUE(o.headless);

    // Each row is parsed on its own and must be refused: among them an id of zero, an option
    // without its value, two equal ids, a month 13 and an unknown option.
    const std::vector<std::vector<std::string>> bad = {
        { "--id", "0" },
        { "--id", "x" },
        { "--panel-id" },
        { "--id", "100", "--panel-id", "100" },
        { "--speed", "10" }, // the panel's knob sets the speed
        { "--currency", "usd" },
        { "--rate", "0" },
        { "--from", "2024.13.01" },
        { "--balance", "-5" },
        { "--symbol", "EUR/USD" },
        { "--frobnicate" },
    };
    // The first argument labels a failure, so a row must not be empty.
    for (const auto &arguments : bad)
        EXPECT_NE(parseOptions(arguments).error, "") << arguments[0];
}

TEST(TesterOptions, RemovedSpeedOptionSaysWhatSetsTheSpeed)
{
    EXPECT_NE(parseOptions({ "--speed", "5" }).error.find("speed knob"), std::string::npos);
}

TEST(TesterOptions, AccountCurrencyDecidesHowProfitsAreConverted)
{
    struct Case
    {
        std::vector<std::string> arguments;
        QuoteConversion conversion;
        double rate;
        const char *error; // start of the error, or "" when accepted
    };
    // The account is in USD unless --currency says otherwise. If that is the pair's second
    // currency, profits need no conversion; if it is the first, as in USDJPY, they are divided by
    // the price; if it is neither, --rate must give the factor. "EURUSD.m" shows that letters
    // after the pair do not hide it.
    const Case cases[] = {
        { {}, QuoteConversion::None, 1, "" },
        { { "--symbol", "USDJPY", "--digits", "3" }, QuoteConversion::DivideByPrice, 1, "" },
        { { "--symbol", "EURJPY" }, QuoteConversion::None, 1, "EURJPY has neither side in USD: give --rate" },
        { { "--symbol", "EURGBP", "--rate", "1.27" }, QuoteConversion::FixedRate, 1.27, "" },
        { { "--symbol", "EURGBP", "--currency", "GBP" }, QuoteConversion::None, 1, "" },
        { { "--symbol", "EURUSD.m", "--currency", "EUR" }, QuoteConversion::DivideByPrice, 1, "" },
        { { "--symbol", "US30" }, QuoteConversion::None, 1, "" }, // no pair in the name
    };
    for (const Case &c : cases) {
        // Element 1 is the value of the first option, here the symbol; the defaults row has no
        // arguments to index.
        SCOPED_TRACE(c.arguments.empty() ? "defaults" : c.arguments[1]);
        const OptionsResult result = parseOptions(c.arguments);
        EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << result.error;
        if (*c.error)
            continue;
        // Rows that expect an error have left the loop body by now, so the conversion and rate
        // written in the EURJPY row are not compared.
        EXPECT_EQ(result.options.symbol.conversion, c.conversion);
        EXPECT_DOUBLE_EQ(result.options.symbol.conversionRate, c.rate);
    }
}

// The tester plays a tick after agent::tickPause; the terminal agent pauses the terminal's
// tick by the same rule in whole milliseconds, the fastest and the slowest speed included.
TEST(TesterOptions, BothHostsPauseATickByTheOneSpeedRule)
{
    struct Case
    {
        const char *command;
        int speed;
        long long testerMicroseconds;
        int agentMilliseconds;
    };
    // The agent's figure is the tester's rounded to the nearest millisecond: 6300 microseconds
    // become 6 and 2510 become 3. Speed 30 pauses 250 ms a tick, which over four ticks makes the
    // one second a bar.
    const Case cases[] = {
        { "Speed,0", 0, 1000, 1 }, // the fastest: four ticks a bar, 250 bars a second
        { "Speed,30", 30, 250000, 250 }, // the slowest: one bar a second
        { "ResetTradePanel,10", 10, 6300, 6 },
        { "Speed,5", 5, 2510, 3 },
    };
    // One agent serves all the rows, so each command must replace the speed the one before it
    // left.
    agent::TerminalAgent terminal;
    terminal.setMarket({ "EURUSD", 5, 1.1, 1.1001, "" });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        terminal.handleMessage(c.command);
        EXPECT_EQ(agent::tickPause(c.speed).count(), c.testerMicroseconds);
        EXPECT_EQ(terminal.pauseMilliseconds(), c.agentMilliseconds);
        // Adding 500 before the integer division rounds to nearest: (2510 + 500) / 1000 = 3, where
        // cutting off would give 2.
        EXPECT_EQ(terminal.pauseMilliseconds(), (c.testerMicroseconds + 500) / 1000);
    }
}

// The value printed after a figure's name in the report, or "" when the figure is missing.
std::string figure(const std::string &report, const std::string &name)
{
    // The two spaces in front and the colon behind tie the match to the whole name, so "trades" is
    // not found at the end of a longer figure's name.
    const std::size_t at = report.find("  " + name + ":");
    if (at == std::string::npos)
        return {};
    // The 3 covers the two spaces and the colon around the name; the search then skips the padding
    // before the value.
    const std::size_t start = report.find_first_not_of(' ', at + name.size() + 3);
    // If no newline follows, find gives npos and substr cuts the oversized count at the end of the
    // text.
    return report.substr(start, report.find('\n', start) - start);
}

TEST(TesterOptions, ReportShowsTheFigures)
{
    // Three of four trades win. The wins sum to 200 and the loss is 50, so the net is 150, the
    // factor 200 / 50 = 4 and the expectancy 150 / 4 = 37.50. The last two trades form the longest
    // streak.
    TradeReport report = statisticsOf({ 100, -50, 60, 40 });
    // The drawdown is filled in by hand, so for this figure only the formatting is tested.
    report.maxDrawdown = 75.5;
    report.maxDrawdownPercent = 0.75;
    const std::string text = formatReport(report);
    EXPECT_EQ(figure(text, "trades"), "4");
    EXPECT_EQ(figure(text, "net profit"), "150.00");
    EXPECT_EQ(figure(text, "win rate"), "75.0 %");
    EXPECT_EQ(figure(text, "profit factor"), "4.00");
    EXPECT_EQ(figure(text, "expectancy"), "37.50");
    EXPECT_EQ(figure(text, "largest loss"), "-50.00");
    EXPECT_EQ(figure(text, "longest win streak"), "2");
    EXPECT_EQ(figure(text, "maximum drawdown"), "75.50 (0.75 %)");
    // Without trades the ratios have nothing to divide by, so words stand in place of numbers.
    const std::string empty = formatReport(TradeReport {});
    EXPECT_EQ(figure(empty, "win rate"), "n/a");
    EXPECT_EQ(figure(empty, "profit factor"), "n/a");
    // With wins but no loss the factor would divide by zero; the report tells this apart from
    // having no trades.
    EXPECT_EQ(figure(formatReport(statisticsOf({ 5 })), "profit factor"), "no losing trade");
}

} // namespace
