// SPDX-License-Identifier: MIT
// Blind sessions: the one rule by which times are shown with their dates hidden, the random
// start at least 30 days into the data, what the panel is told, the session that keeps the
// seed and the reveal, and the report that keeps the real dates.
#include "engine/BlindDates.h"
#include "data/PriceSeries.h"
#include "data/TextFormat.h"
#include "engine/AgentHost.h"
#include "engine/ReportCsv.h"
#include "engine/options/TesterOptions.h"
#include "replay/ReplaySession.h"
#include "session/SessionFile.h"
#include "session/SessionKeeper.h"
#include "session/report/HtmlReport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace korvel::tester;

namespace {

using BlindDates::Detail;

// Checks how real times are turned into hidden ones and where each kind may appear. The first
// tests take the rules on fixed dates: day texts, dates inside a line, the shift to a made-up
// week, the way back from a day number, and the drawing of a start from a seed. Later ones build a
// run with BlindRun, give its session a Shield and follow it through the panel's texts, the
// session file and the report. The seed ties these together, since the start is drawn again from
// it. Once revealed, a Shield gives real dates and a shift of 0.
std::int64_t at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return *TextFormat::toEpoch(year, month, day, hour, minute, second);
}

bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// Hourly bars from Monday 2024.01.01 for `days` days.
std::vector<Bar> hourlyBars(int days)
{
    std::vector<Bar> bars = generateBars(7, std::size_t(days) * 24, 1.08500, 5, at(2024, 1, 1));
    // The generated times are overwritten with one bar every hour and no gap at weekends, so day
    // counts are plain: 30 days are 720 bars, the last one 29 days and 23 hours after the first.
    for (std::size_t i = 0; i < bars.size(); ++i)
        bars[i].time = at(2024, 1, 1) + std::int64_t(i) * 3600;
    return bars;
}

TEST(BlindDates, TheHiddenTextCountsDaysFromTheStartAndKeepsWeekdayAndTimeOfDay)
{
    // The start: Wednesday 2024.03.13 09:30.
    const std::int64_t start = at(2024, 3, 13, 9, 30);
    // Days change at midnight, not 24 hours after the start: 2024.03.14 00:00:07 is Day 2 though
    // less than 15 hours have passed. The number is the difference of the dates plus 1, so it runs
    // through 0 without a gap: 2024.03.03 is ten days before the start, and 1 - 10 = -9.
    const struct
    {
        std::int64_t time;
        Detail detail;
        const char *text;
    } cases[] = {
        { at(2024, 3, 13, 9, 30), Detail::Minute, "Day 1 Wed 09:30" },
        { at(2024, 3, 13, 0, 0), Detail::Minute, "Day 1 Wed 00:00" }, // before the start, the same day
        { at(2024, 3, 13, 23, 59, 59), Detail::Second, "Day 1 Wed 23:59:59" },
        { at(2024, 3, 14, 0, 0, 7), Detail::Second, "Day 2 Thu 00:00:07" },
        { at(2024, 3, 18, 14, 35), Detail::Minute, "Day 6 Mon 14:35" }, // over a weekend
        { at(2024, 4, 2, 14, 35), Detail::Day, "Day 21 Tue" }, // over a month's end
        { at(2024, 3, 12, 22, 0), Detail::Minute, "Day 0 Tue 22:00" }, // the history before the start
        { at(2024, 3, 3, 8, 0), Detail::Day, "Day -9 Sun" },
        { at(2025, 3, 13, 9, 30), Detail::Minute, "Day 366 Thu 09:30" }, // over a leap day
    };
    for (const auto &c : cases)
        EXPECT_EQ(BlindDates::hiddenText(c.time, start, c.detail), c.text) << TextFormat::dateTime(c.time);

    const BlindDates::Shield plain; // not blind
    // Not const, since reveal() changes the shield in place; the same time is asked before and
    // after it.
    BlindDates::Shield blind(start);
    const std::int64_t time = at(2024, 3, 18, 14, 35, 7);
    EXPECT_EQ(plain.text(time, Detail::Second), "2024.03.18 14:35:07");
    EXPECT_EQ(plain.text(time, Detail::Minute), "2024.03.18 14:35");
    EXPECT_EQ(plain.text(time, Detail::Day), "2024.03.18");
    EXPECT_EQ(blind.text(time, Detail::Second), "Day 6 Mon 14:35:07");
    blind.reveal();
    EXPECT_EQ(blind.text(time, Detail::Second), "2024.03.18 14:35:07");
}

TEST(BlindDates, EveryDateInALineIsHiddenAndNothingElse)
{
    const BlindDates::Shield blind(at(2024, 3, 13, 9, 30));
    // Only the date is replaced, the time of day after it stays. 2024.01.01 is 72 days before the
    // start, so it becomes 1 - 72 = -71. The line of near misses has a month 13, a digit right
    // before the year and a digit right after the day.
    const struct
    {
        const char *line;
        const char *hidden;
    } cases[] = {
        { "2024.03.14 10:00:00  #1 buy 0.10 opened at 1.08500", "Day 2 Thu 10:00:00  #1 buy 0.10 opened at 1.08500" },
        { "jump refused: 2024.05.01 00:00 is outside the data: the data runs from 2024.01.01 00:00 to 2024.04.30 23:00",
            "jump refused: Day 50 Wed 00:00 is outside the data: the data runs from Day -71 Mon 00:00 to Day 49 Tue "
            "23:00" },
        { "the replay starts at 2024.03.13", "the replay starts at Day 1 Wed" },
        // Prices, tickets and things that are no date stay as they are.
        { "price 1.08500 ticket 12345678 lots 0.10", "price 1.08500 ticket 12345678 lots 0.10" },
        { "2024.13.40 is no date, nor 12024.03.14 or 2024.03.145",
            "2024.13.40 is no date, nor 12024.03.14 or 2024.03.145" },
        { "", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(blind.hideIn(c.line), c.hidden) << c.line;
    BlindDates::Shield revealed = blind;
    revealed.reveal();
    EXPECT_EQ(revealed.hideIn(cases[0].line), cases[0].line);
}

TEST(BlindDates, ThePanelTimeMovesByWholeWeeksToAMadeUpWeek)
{
    // Two of the starts stand at the edges of a week: 2019.12.30 00:00 is a Monday midnight and
    // lands exactly on 1971.01.04 00:00, the lower bound; 2024.03.17 23:00 is a Sunday and lands
    // on 1971.01.10 23:00, still below the upper one.
    const struct
    {
        std::int64_t start;
    } starts[] = { { at(2024, 3, 13, 9, 30) }, { at(2019, 12, 30, 0, 0) }, { at(2024, 3, 17, 23, 0) } };
    for (const auto &s : starts) {
        const BlindDates::Shield blind(s.start);
        const std::int64_t shift = blind.panelShift();
        // A whole number of weeks is what keeps the weekday and the time of day. The shift is
        // negative for these starts, and the remainder is 0 all the same.
        EXPECT_EQ(shift % (7 * 86400), 0);
        // The start's week is the week of Monday 1971.01.04; weekday and time of day stay.
        const std::string told = TextFormat::dateTime(s.start + shift);
        EXPECT_GE(s.start + shift, at(1971, 1, 4)) << told;
        EXPECT_LT(s.start + shift, at(1971, 1, 11)) << told;
        // Each time is its own start here, so both texts say Day 1 and the comparison comes down
        // to weekday and time of day.
        EXPECT_EQ(BlindDates::hiddenText(s.start + shift, s.start + shift, Detail::Second),
            BlindDates::hiddenText(s.start, s.start, Detail::Second));
    }
    BlindDates::Shield blind(at(2024, 3, 13, 9, 30));
    EXPECT_EQ(TextFormat::dateTime(at(2024, 3, 13, 9, 30) + blind.panelShift()), "1971.01.06 09:30:00");
    blind.reveal();
    // A shift of 0 leaves times real, so it can be added without asking whether dates are hidden.
    EXPECT_EQ(blind.panelShift(), 0);
    EXPECT_EQ(BlindDates::Shield().panelShift(), 0);
}

TEST(BlindDates, ADayNumberAndTimeOfDayGoBackToTheTime)
{
    const BlindDates::Shield blind(at(2024, 3, 13, 9, 30));
    for (const std::int64_t time : { at(2024, 3, 13, 9, 30), at(2024, 3, 12, 23, 59), at(2024, 4, 2, 0, 0) }) {
        // Seconds since midnight; with the day number they have to give the exact time back, also
        // on Day 0 and at a midnight.
        const std::int64_t ofDay = time % 86400;
        EXPECT_EQ(blind.timeOf(blind.dayOf(time), ofDay), time) << TextFormat::dateTime(time);
    }
    EXPECT_EQ(blind.dayOf(at(2024, 3, 13)), 1);
    EXPECT_EQ(blind.dayOf(at(2024, 3, 12, 23, 59)), 0);
}

TEST(BlindDates, TheStartLiesAtLeastThirtyDaysInAndFollowsTheSeed)
{
    // 120 days give 2880 bars; the first 720 are out of reach, which leaves 2160 to draw from.
    const std::vector<Bar> bars = hourlyBars(120);
    std::set<std::int64_t> starts;
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        const BlindDates::Start start = BlindDates::pickStart(bars, seed);
        ASSERT_TRUE(start.error.empty()) << start.error;
        EXPECT_GE(start.time, bars.front().time + 30 * 86400);
        EXPECT_LE(start.time, bars.back().time);
        EXPECT_TRUE(std::any_of(bars.begin(), bars.end(), [&](const Bar &b) { return b.time == start.time; }));
        EXPECT_EQ(BlindDates::pickStart(bars, seed).time, start.time); // the same seed, the same start
        starts.insert(start.time);
    }
    EXPECT_GT(starts.size(), 150u); // spread over the data, not a few favourite bars
    // Fixed for a seed on every system: a resumed or repeated session starts there again.
    EXPECT_EQ(TextFormat::dateTime(BlindDates::pickStart(bars, 42).time),
        TextFormat::dateTime(BlindDates::pickStart(bars, 42).time));

    // --from and --to narrow the data first: 30 days after --from.
    const std::int64_t from = at(2024, 2, 1);
    // 2024.02.01 plus 30 days is 2024.03.02, so the draw is left with the 13 days up to
    // 2024.03.15, which is itself outside: the end is exclusive.
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        const BlindDates::Start start = BlindDates::pickStart(bars, seed, from, at(2024, 3, 15));
        ASSERT_TRUE(start.error.empty()) << start.error;
        EXPECT_GE(start.time, from + 30 * 86400);
        EXPECT_LT(start.time, at(2024, 3, 15));
    }
}

TEST(BlindDates, DataTooShortForABlindStartIsRefusedClearly)
{
    const struct
    {
        std::vector<Bar> bars;
        // A bound of 0 leaves that side of the data open.
        std::int64_t from;
        std::int64_t to;
        const char *says;
    } cases[] = {
        { hourlyBars(30), 0, 0, "spans only 29 days" }, // the last bar is 29 days 23 hours in
        { hourlyBars(2), 0, 0, "spans only 1 day" },
        { hourlyBars(120), at(2024, 3, 1), at(2024, 3, 20), "in the chosen date range spans only 18 days" },
        { {}, 0, 0, "no bars" },
    };
    // Only whole days from the first bar to the last count. Between 2024.03.01 and 2024.03.20 the
    // last bar is 2024.03.19 23:00, 18 days and 23 hours in, so the message says 18.
    for (const auto &c : cases) {
        const BlindDates::Start start = BlindDates::pickStart(c.bars, 1, c.from, c.to);
        EXPECT_TRUE(has(start.error, c.says)) << start.error;
        if (!c.bars.empty()) {
            EXPECT_TRUE(has(start.error, "at least 30 days into the data")) << start.error;
        }
    }
    // With 31 days the last bar lies 30 days and 23 hours in, so the 24 bars of the last day can
    // be drawn.
    EXPECT_TRUE(BlindDates::pickStart(hourlyBars(31), 1).error.empty());
}

TEST(BlindDates, TheOptionsTakeBlindAndItsSeed)
{
    const auto parse = [](std::vector<std::string> arguments) { return parseOptions(arguments); };
    EXPECT_FALSE(parse({}).options.blind);
    const OptionsResult blind = parse({ "--blind" });
    EXPECT_TRUE(blind.error.empty()) << blind.error;
    EXPECT_TRUE(blind.options.blind);
    EXPECT_FALSE(blind.options.blindSeed);
    // The largest signed 64-bit number is the largest seed taken; one more is refused below, as
    // are a minus sign, letters and an empty text.
    const OptionsResult seeded = parse({ "--blind-seed", "9223372036854775807" });
    EXPECT_TRUE(seeded.options.blind); // the seed implies --blind
    EXPECT_EQ(seeded.options.blindSeed, 9223372036854775807ULL);
    for (const char *bad : { "-1", "x", "", "9223372036854775808" })
        EXPECT_FALSE(parse({ "--blind-seed", bad }).error.empty()) << bad;
    EXPECT_FALSE(parse({ "--blind-seed" }).error.empty());
    EXPECT_LE(BlindDates::freshSeed(), 9223372036854775807ULL); // can be given to --blind-seed again
}

// A blind session over ten weeks of hourly bars, started as main starts it.
struct BlindRun
{
    std::shared_ptr<const std::vector<Bar>> bars;
    // Also the index of the first bar played, as the bars before it are history.
    std::size_t historyBars = 0;
    TesterOptions options;

    // The seed goes into the options too, because a session described from them has to carry it.
    // The start is drawn before the bars are moved into replayBars, as the vector must not be read
    // after that.
    explicit BlindRun(std::uint64_t seed)
    {
        options.blind = true;
        options.blindSeed = seed;
        std::vector<Bar> all = hourlyBars(70);
        options.from = BlindDates::pickStart(all, seed).time;
        const ReplayBars replay = replayBars(std::move(all), options.from, 0, 300);
        bars = replay.bars;
        historyBars = replay.historyBars;
    }
    // The tests build their shields from this time, so Day 1 is the day of the first bar played.
    std::int64_t start() const { return (*bars)[historyBars].time; }
};

TEST(BlindDates, ThePanelIsToldMadeUpDatesInTheSameFormat)
{
    const BlindRun run(5);
    ReplaySession session(run.bars, SymbolSpec {}, AccountSettings {}, run.historyBars);
    session.setDates(BlindDates::Shield(run.start()));
    for (int i = 0; i < 9; ++i)
        session.stepTick();
    // One closed and one open order are needed, so that the list holds open times of both kinds
    // and a close time.
    session.handleMessage("OP_Buy,0.10,0,0"); // #1, closed below
    for (int i = 0; i < 30; ++i)
        session.stepTick();
    session.handleMessage("Close_Order,1");
    session.handleMessage("OP_Sell,0.20,0,0"); // #2, open
    session.stepTick();
    const TesterEngine &engine = session.engine();
    const std::int64_t shift = session.dates().panelShift();
    // With a shift of 0 the comparisons below would hold without showing anything.
    ASSERT_NE(shift, 0);

    // The texts with the made-up dates, each put back to its real date, are the real texts:
    // only the dates differ, and every one of them lies in the made-up weeks.
    const auto realAgain = [&](std::string text) {
        // Each made-up time is 19 characters, as in 1971.01.06 09:30:00, with its fields at
        // offsets 0, 5, 8, 11, 14 and 17. The real time put in its place is just as long, and
        // moving 19 on keeps the search from reading it again.
        for (std::size_t i = 0; (i = text.find("1971.", i)) != std::string::npos;) {
            const std::int64_t told = at(std::stoi(text.substr(i, 4)), std::stoi(text.substr(i + 5, 2)),
                std::stoi(text.substr(i + 8, 2)), std::stoi(text.substr(i + 11, 2)), std::stoi(text.substr(i + 14, 2)),
                std::stoi(text.substr(i + 17, 2)));
            text.replace(i, 19, TextFormat::dateTime(told - shift));
            i += 19;
        }
        return text;
    };
    const std::string list = AgentHost::orderList(engine, shift);
    const std::string info = AgentHost::tradeInformation(engine, shift);
    // The bars run for 70 days from 2024.01.01, so a real date left in the text would show here.
    EXPECT_FALSE(has(list, "2024.")) << list;
    EXPECT_FALSE(has(info, "2024.")) << info;
    EXPECT_TRUE(has(list, TextFormat::dateTime(engine.history().front().order.openTime + shift))) << list;
    EXPECT_TRUE(has(list, TextFormat::dateTime(engine.history().front().closeTime + shift))) << list;
    EXPECT_TRUE(has(list, TextFormat::dateTime(engine.openOrders().front().openTime + shift))) << list;
    EXPECT_TRUE(has(info, TextFormat::dateTime(engine.time() + shift))) << info;
    // Called without a shift, both functions give real times; equality then shows that nothing but
    // the dates was changed.
    EXPECT_EQ(realAgain(list), AgentHost::orderList(engine));
    EXPECT_EQ(realAgain(info), AgentHost::tradeInformation(engine));

    // Revealed, the panel is told the real dates again.
    session.revealDates();
    EXPECT_EQ(AgentHost::orderList(engine, session.dates().panelShift()), AgentHost::orderList(engine));
}

TEST(BlindDates, TheSessionKeepsTheSeedAndTheRevealAndResumesAtTheSameStart)
{
    const BlindRun run(77);
    ReplaySession session(run.bars, SymbolSpec {}, AccountSettings {}, run.historyBars);
    session.setDates(BlindDates::Shield(run.start()));
    // The session is given only a start, not the seed, so the seed reaches the saved file through
    // these described options. The reveal is read from the session at each save: this keeper is
    // made before it and still reports it later.
    SessionKeeper keeper(SessionFile::describe(run.options, SessionFile::barsChecksum(*run.bars)), {});
    for (int i = 0; i < 20; ++i)
        session.stepTick();
    session.handleMessage("OP_Buy,0.10,0,0");

    SessionFile::Session saved = keeper.current(session);
    EXPECT_EQ(saved.blindSeed, 77u);
    EXPECT_FALSE(saved.datesRevealed);
    SessionFile::ReadResult read = SessionFile::fromJson(SessionFile::toJson(saved));
    ASSERT_TRUE(read.error.empty()) << read.error;
    EXPECT_EQ(read.session.blindSeed, 77u);
    EXPECT_FALSE(read.session.datesRevealed);
    EXPECT_TRUE(SessionFile::sameRun(read.session, saved));

    // Resumed: the same start, from the session's own options, still hidden.
    const TesterOptions resumed = SessionFile::optionsOf(read.session, TesterOptions {});
    EXPECT_TRUE(resumed.blind);
    EXPECT_EQ(resumed.blindSeed, 77u);
    EXPECT_EQ(resumed.from, run.start());
    const BlindRun again(77);
    EXPECT_EQ(again.start(), run.start());

    // Revealed, and kept so.
    session.revealDates();
    saved = keeper.current(session);
    read = SessionFile::fromJson(SessionFile::toJson(saved));
    ASSERT_TRUE(read.error.empty()) << read.error;
    EXPECT_TRUE(read.session.datesRevealed);

    // Another seed is another run; a session that is not blind writes no blind entry.
    SessionFile::Session other = saved;
    other.blindSeed = 78;
    EXPECT_FALSE(SessionFile::sameRun(other, saved));
    // Without a seed the session counts as not blind, in the file as well as in the options read
    // from it.
    other.blindSeed.reset();
    EXPECT_FALSE(has(SessionFile::toJson(other).toStdString(), "\"blind\""));
    EXPECT_FALSE(SessionFile::optionsOf(other, TesterOptions {}).blind);

    // A faulty blind entry is a damaged file, not a session that shows its dates.
    QJsonObject root = QJsonDocument::fromJson(SessionFile::toJson(saved)).object();
    // The first entry has a seed that is no number, the second has no revealed field; each refusal
    // has to name the field at fault.
    root["blind"] = QJsonObject { { "seed", "seven" }, { "revealed", false } };
    EXPECT_TRUE(has(SessionFile::fromJson(SessionFile::sealed(root)).error, "seed")) << "seed";
    root["blind"] = QJsonObject { { "seed", "7" } };
    EXPECT_TRUE(has(SessionFile::fromJson(SessionFile::sealed(root)).error, "revealed"));
}

// File > New blind session starts the program again on the same run: the options it is
// given read back into the same data, symbol, account, costs and range.
TEST(BlindDates, ANewStartTakesTheSameRun)
{
    TesterOptions options;
    options.dataFile = "/data/EURGBP_H1.csv";
    options.symbol.name = "EURGBP";
    options.symbol.digits = 4;
    options.symbol.spreadPoints = 17;
    // Fractions and a negative cost are among the values, since they have to survive being written
    // as arguments and read back.
    options.symbol.contractSize = 1000.5;
    options.symbol.costs = TradingCosts { 3.5, -7.25, 1.5, 5 };
    options.account = AccountSettings { 2500.25, 30, 80, 40 };
    options.currency = "USD";
    options.rate = 1.27;
    options.from = at(2024, 1, 15);
    options.to = at(2024, 3, 1);
    // EURGBP earns in GBP while the account is in USD, so the conversion is settled before the run
    // is described; an empty text means it worked.
    ASSERT_TRUE(resolveConversion(options.symbol, options.currency, options.rate).empty());
    const SessionFile::Session run = SessionFile::describe(options, "x");
    // Both descriptions get the same checksum text, so sameRun turns on the options alone.
    const OptionsResult again = parseOptions(SessionFile::startArguments(run));
    ASSERT_TRUE(again.error.empty()) << again.error;
    EXPECT_TRUE(SessionFile::sameRun(SessionFile::describe(again.options, "x"), run));

    // A blind run's start is its own: the new start draws another.
    options.blind = true;
    // The range set above is still in the options, so --from is left out because the run is blind
    // and not for want of a value.
    options.blindSeed = 3;
    const std::vector<std::string> blind = SessionFile::startArguments(SessionFile::describe(options, "x"));
    EXPECT_EQ(std::find(blind.begin(), blind.end(), "--from"), blind.end());
    // The generated series by its seed.
    TesterOptions generated;
    // No data file is set, so the seed is what names the data, and the path has to come back
    // empty.
    generated.seed = 99;
    const std::vector<std::string> seeded = SessionFile::startArguments(SessionFile::describe(generated, "x"));
    EXPECT_EQ(parseOptions(seeded).options.seed, 99u);
    EXPECT_TRUE(parseOptions(seeded).options.dataFile.empty());
}

TEST(BlindDates, TheDatesAreRevealedWhenTheDataEnds)
{
    const BlindRun run(3);
    ReplaySession session(run.bars, SymbolSpec {}, AccountSettings {}, run.historyBars);
    session.setDates(BlindDates::Shield(run.start()));
    // Checked before each step, so the dates stay hidden up to the last one. Nothing here calls
    // revealDates(): the step that ends the data does the revealing.
    while (!session.finished()) {
        EXPECT_TRUE(session.dates().hides());
        session.stepTick();
    }
    EXPECT_FALSE(session.dates().hides());
    // blind() still tells that the session was a blind one, while hides() tells whether its dates
    // are hidden now.
    EXPECT_TRUE(session.dates().blind());
}

TEST(BlindDates, TheReportShowsTheRealDates)
{
    const BlindRun run(11);
    ReplaySession session(run.bars, SymbolSpec {}, AccountSettings {}, run.historyBars);
    session.setDates(BlindDates::Shield(run.start()));
    for (int i = 0; i < 8; ++i)
        session.stepTick();
    session.handleMessage("OP_Buy,0.10,0,0");
    for (int i = 0; i < 12; ++i)
        session.stepTick();
    session.handleMessage("Close_Order,1");
    // The report is made while the dates are still hidden; after a reveal, real dates in it would
    // show nothing.
    ASSERT_TRUE(session.dates().hides());
    const SessionFile::Session described = SessionFile::describe(run.options, "x");
    const std::string page = HtmlReport::page({ session, described, {}, {} });
    const ClosedOrder &trade = session.engine().history().front();
    EXPECT_TRUE(has(page, TextFormat::dateTime(trade.order.openTime))) << "open time";
    EXPECT_TRUE(has(page, TextFormat::dateTime(trade.closeTime))) << "close time";
    EXPECT_FALSE(has(page, "Day ")) << "no hidden text";
    EXPECT_FALSE(has(page, "1971.")) << "no made-up date";
    // The CSV is given only the closed orders and the digits, no shield, so it writes the times as
    // the engine holds them.
    const std::string csv = ReportCsv::trades(session.engine().history(), 5);
    EXPECT_TRUE(has(csv, TextFormat::dateTime(trade.order.openTime))) << csv;
}

} // namespace
