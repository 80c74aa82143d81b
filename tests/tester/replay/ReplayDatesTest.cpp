// SPDX-License-Identifier: MIT
// Jumps and rewinds to a date and time: where they stop on one-minute, four-hour and daily
// data, what is refused (with the data's range when outside it) and what does nothing.
#include "replay/ReplayDates.h"
#include "data/TextFormat.h"
#include "loop/LinkLoop.h"
#include "replay/ReplaySession.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace korvel::tester;

namespace {

// The result of toEpoch is dereferenced without a check, so pass only real calendar dates and
// times.
std::int64_t at(int year, int month, int day, int hour, int minute)
{
    return *TextFormat::toEpoch(year, month, day, hour, minute);
}

// Bars of `period` seconds from Monday 2019.02.25 00:00, on weekdays only, as a broker's
// four-hour and daily data come.
std::shared_ptr<const std::vector<Bar>> weekdayBars(std::int64_t period, std::size_t count)
{
    // The generator supplies the prices only. The start time of 0 given here is overwritten bar by
    // bar below.
    std::vector<Bar> bars = generateBars(11, count, 1.13500, 5, 0);
    std::int64_t time = at(2019, 2, 25, 0, 0);
    for (Bar &bar : bars) {
        bar.time = time;
        time += period;
        // Adding 3 makes Monday 0, so 5 and 6 are Saturday and Sunday. With four-hour bars the one
        // after Friday 20:00 would open on Saturday 00:00, and the loop steps on until Monday
        // 00:00. A week is thus 30 bars: of 200 bars, number 180 opens on Monday 2019.04.08 and
        // the last, number 199, on 2019.04.11 04:00.
        while ((time / 86400 + 3) % 7 >= 5) // 1970.01.01 was a Thursday: 5 and 6 are the weekend
            time += period;
    }
    return std::make_shared<const std::vector<Bar>>(std::move(bars));
}

std::shared_ptr<const std::vector<Bar>> minuteBars()
{
    // One bar for each minute of the day, so a bar's index is its minute: 12:07 is bar 727.
    return std::make_shared<const std::vector<Bar>>(generateBars(7, 1440, 1.08500, 5, at(2024, 1, 15, 0, 0)));
}

// A session with the loop that drives it and the lines the loop prints. The print callback
// captures this, so a Replay has to stay where it was built and must not be copied or moved.
struct Replay
{
    explicit Replay(std::shared_ptr<const std::vector<Bar>> bars)
        : session(std::move(bars), SymbolSpec {}, AccountSettings {})
        , loop(session, false, [this](const std::string &line) { printed.push_back(line); })
    { }

    // Asks for the jump and then drives the loop by hand until it is done. When jumping() is false
    // straight after the request, as for a refusal, no pass runs.
    void jump(std::int64_t time)
    {
        // Discards notices left from earlier steps, so that what a test takes afterwards comes
        // from this jump alone.
        session.engine().takeNotices();
        loop.jumpTo(time);
        // The limit on passes turns a jump that does not end into a failed check instead of a
        // hanging test.
        for (int pass = 0; pass < 100000 && loop.jumping(); ++pass)
            loop.runOnce();
    }

    ReplaySession session;
    std::vector<std::string> printed;
    // Declared last because it is built on the session and its callback writes to printed: members
    // are constructed in this order and destroyed in reverse, so both outlive the loop.
    LinkLoop loop;
};

// Each case checks the same thing from several sides: the tick index, the engine's time, the
// forming bar, the pause and the printed line must all agree on the bar that comes next.
TEST(ReplayDates, AJumpStopsBeforeTheFirstTickOfTheBarItNamesOnEveryTimeframe)
{
    struct Case
    {
        const char *data;
        std::int64_t period;
        std::int64_t target;
        std::int64_t barOpen; // the bar the replay then stands before
    };
    // A time inside a bar stands for that bar: 13:30 on four-hour data means the 12:00 bar. A time
    // that no bar covers stands for the next one: Saturday 2019.03.02 leads to Monday 2019.03.04
    // 00:00.
    const Case cases[] = {
        { "M1", 60, at(2024, 1, 15, 12, 0), at(2024, 1, 15, 12, 0) },
        { "M1", 60, at(2024, 1, 15, 12, 7), at(2024, 1, 15, 12, 7) },
        { "H4", 4 * 3600, at(2019, 3, 1, 12, 0), at(2019, 3, 1, 12, 0) },
        { "H4 within a bar", 4 * 3600, at(2019, 3, 1, 13, 30), at(2019, 3, 1, 12, 0) },
        { "H4 on a Saturday", 4 * 3600, at(2019, 3, 2, 10, 0), at(2019, 3, 4, 0, 0) },
        { "D1", 86400, at(2019, 3, 1, 0, 0), at(2019, 3, 1, 0, 0) },
        { "D1 within a day", 86400, at(2019, 3, 1, 15, 0), at(2019, 3, 1, 0, 0) },
        { "D1 on a Sunday", 86400, at(2019, 3, 3, 12, 0), at(2019, 3, 4, 0, 0) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.data) + " to " + TextFormat::dateTime(c.target));
        Replay replay(c.period == 60 ? minuteBars() : weekdayBars(c.period, 200));
        replay.jump(c.target);
        const ReplaySession &session = replay.session;
        // A bar is played as four ticks and tickIndex() counts the ticks played, so a multiple of
        // four means that whole bars are done. Friday 12:00 is bar 27 of the four-hour data (4
        // days of 6 bars, plus 3), which gives index 108.
        ASSERT_EQ(session.tickIndex() % 4, 0u) << "between two bars";
        // Fatal, because the next check uses this quotient as an index into the bars.
        ASSERT_LT(session.tickIndex() / 4, session.bars().size());
        EXPECT_EQ(session.bars()[session.tickIndex() / 4].time, c.barOpen) << "the named bar has not started";
        EXPECT_LT(session.engine().time(), c.barOpen);
        EXPECT_FALSE(session.point().forming) << "no bar half played";
        EXPECT_TRUE(replay.loop.paused());
        const std::string said = "jumped to the open of the bar of " + ReplayDates::minuteText(c.barOpen);
        // Counts the lines that begin with the expected text. What follows it in the line is left
        // open, but the jump must be reported exactly once.
        EXPECT_EQ(std::count_if(replay.printed.begin(), replay.printed.end(),
                      [&](const std::string &line) { return line.rfind(said, 0) == 0; }),
            1);
    }
}

TEST(ReplayDates, JumpsOutsideTheDataOrBehindAreRefusedAndTheCurrentTimeDoesNothing)
{
    Replay replay(weekdayBars(4 * 3600, 200)); // 2019.02.25 00:00 to 2019.04.11 04:00
    replay.jump(at(2019, 3, 1, 12, 0));
    // Plays the opening tick of the bar, which takes the index from 108 to 109. A jump to any
    // later time within this bar would then have to stop before a tick that is already played.
    replay.session.stepTick(); // the 12:00 bar has begun
    const std::int64_t now = replay.session.engine().time();
    const std::size_t tick = replay.session.tickIndex();
    const std::string range = "the data runs from 2019.02.25 00:00 to 2019.04.11 04:00";
    struct Case
    {
        const char *name;
        std::int64_t target;
        const char *refusal; // empty: nothing is done, and nothing refused
    };
    // Named strings rather than temporaries: the cases below hold only the pointers from c_str(),
    // which stay valid as long as these strings do.
    const std::string afterTheEnd = "2020.01.01 00:00 is outside the data: " + range;
    const std::string beforeTheStart = "2019.02.24 23:59 is outside the data: " + range;
    // The current time lies in the bar that has begun, just as 14:00 does, yet it must give the
    // "already" line and not the refusal. The two cases together fix which answer wins.
    const Case cases[] = {
        { "a year past the end", at(2020, 1, 1, 0, 0), afterTheEnd.c_str() },
        { "a minute before the first bar", at(2019, 2, 24, 23, 59), beforeTheStart.c_str() },
        { "behind the replay", at(2019, 2, 28, 8, 0),
            "2019.02.28 08:00 is behind the replay (2019.03.01 12:00); Rewind goes back" },
        { "later in the bar that has begun", at(2019, 3, 1, 14, 0),
            "the bar of 2019.03.01 14:00 opened at 2019.03.01 12:00 and has begun" },
        { "the current time", now, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        replay.printed.clear();
        replay.jump(c.target);
        EXPECT_EQ(replay.session.tickIndex(), tick) << "nothing played";
        ASSERT_EQ(replay.printed.size(), 1u);
        const auto notices = replay.session.engine().takeNotices();
        // The case without a refusal prints its own line and leaves no notice.
        if (*c.refusal == 0) {
            EXPECT_EQ(replay.printed[0], "jump: the replay is at " + TextFormat::dateTime(now) + " already");
            EXPECT_TRUE(notices.empty()) << "not a refusal";
            continue;
        }
        // A refusal is told twice with the same reason, as a printed line and as a notice. The two
        // prefixes differ only in their capital letter.
        EXPECT_EQ(replay.printed[0], std::string("jump refused: ") + c.refusal);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].text, std::string("Jump refused: ") + c.refusal);
    }
}

TEST(ReplayDates, ARewindOnTheCurrentTimeDoesNothingAndOneOutsideTheDataNamesItsRange)
{
    Replay replay(minuteBars()); // 2024.01.15 00:00 to 23:59
    // Plays the 60 bars from 00:00 to 00:59, so the replay stands at tick 240, at the close of the
    // 00:59 bar. That is why 00:59 counts as the current time below.
    replay.jump(at(2024, 1, 15, 1, 0));
    // The buy is given at tick 240 itself. A rewind drops the commands given at its target tick,
    // so a needless replay to 240 would lose this order, and the check for one open order would
    // show it.
    replay.session.handleMessage("OP_Buy,0.10,0,0");
    const std::size_t tick = replay.session.tickIndex();
    // Compared after each call to show that no replay took place; an unchanged tick index alone
    // would not prove it.
    const std::size_t generation = replay.session.generation();

    // The toolbar's field starts at the replay's time: Go there replays nothing.
    for (const std::int64_t here : { replay.session.engine().time(), at(2024, 1, 15, 0, 59) }) {
        SCOPED_TRACE(TextFormat::dateTime(here));
        const LinkLoop::Rewound rewound = replay.loop.rewindToTime(here);
        EXPECT_EQ(rewound.error, "");
        EXPECT_FALSE(rewound.moved);
        EXPECT_EQ(replay.session.tickIndex(), tick);
        EXPECT_EQ(replay.session.generation(), generation) << "no replay";
        EXPECT_EQ(replay.session.engine().openOrders().size(), 1u);
    }
    const LinkLoop::Rewound outside = replay.loop.rewindToTime(at(2025, 1, 15, 0, 30));
    EXPECT_EQ(
        outside.error, "2025.01.15 00:30 is outside the data: the data runs from 2024.01.15 00:00 to 2024.01.15 23:59");
    // 02:00 is inside the data but its bar has not been played, and a rewind goes only to bars
    // that have closed.
    EXPECT_FALSE(replay.loop.rewindToTime(at(2024, 1, 15, 2, 0)).error.empty()) << "ahead of the replay";
    EXPECT_EQ(replay.session.tickIndex(), tick);

    const LinkLoop::Rewound back = replay.loop.rewindToTime(at(2024, 1, 15, 0, 30));
    EXPECT_EQ(back.error, "");
    EXPECT_TRUE(back.moved);
    // The 00:30 bar is bar 30, and the rewind stops after its last tick: 31 bars of four ticks
    // make 124. The buy came at tick 240, so it is gone.
    EXPECT_EQ(replay.session.tickIndex(), replay.session.tickAfterBar(30));
    EXPECT_TRUE(replay.session.engine().openOrders().empty());
}

TEST(ReplayDates, TheDataRangeIsToTheMinute)
{
    // The function gets only the opening times of the first and last bar, not the bar length. The
    // range therefore ends with the minute in which the last bar opens, whatever the timeframe.
    const std::int64_t first = at(2007, 9, 4, 4, 0);
    const std::int64_t last = at(2019, 12, 31, 20, 0);
    EXPECT_EQ(ReplayDates::outsideData(first, last, first), "");
    EXPECT_EQ(ReplayDates::outsideData(first, last, last + 59), "") << "within the last bar's minute";
    EXPECT_EQ(ReplayDates::outsideData(first, last, last + 60),
        "2019.12.31 20:01 is outside the data: the data runs from 2007.09.04 04:00 to 2019.12.31 20:00");
    // The lower bound has no such allowance: one second before the first bar is already outside.
    EXPECT_NE(ReplayDates::outsideData(first, last, first - 1), "");
}

} // namespace
