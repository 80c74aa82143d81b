// SPDX-License-Identifier: MIT
// The loop's own journal lines: pausing and playing carry the replay's time as the engine's
// lines do (and a blind session hides it like theirs), and a session resumed before the
// replay started reads in order: started, paused, resumed at.
#include "data/TextFormat.h"
#include "engine/BlindDates.h"
#include "loop/LinkLoop.h"
#include "replay/ReplaySession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korvel::tester;

namespace {

std::int64_t at(int year, int month, int day, int hour, int minute)
{
    return *TextFormat::toEpoch(year, month, day, hour, minute);
}

// One-minute bars from Monday 2024.01.15 00:00; what the loop prints is kept as a blind
// session's printer would show it when `blind`.
struct Journal
{
    explicit Journal(bool blind, bool waitForPanel = false)
        : session(std::make_shared<const std::vector<Bar>>(generateBars(7, 600, 1.08500, 5, at(2024, 1, 15, 0, 0))),
            SymbolSpec {}, AccountSettings {})
        , loop(session, waitForPanel,
              [this](const std::string &line) { printed.push_back(session.dates().hideIn(line)); })
    {
        if (blind)
            session.setDates(BlindDates::Shield(at(2024, 1, 15, 0, 0)));
    }

    // Until the replay stands paused before the bar of `time`.
    void jump(std::int64_t time)
    {
        loop.jumpTo(time);
        for (int pass = 0; pass < 100000 && loop.jumping(); ++pass)
            loop.runOnce();
    }

    std::vector<std::string> since(std::size_t from) const { return { printed.begin() + from, printed.end() }; }

    ReplaySession session;
    std::vector<std::string> printed;
    LinkLoop loop;
};

} // namespace

TEST(ReplayJournal, PausingAndPlayingCarryTheReplayTimeHiddenInABlindSession)
{
    const struct
    {
        bool blind;
        const char *time;
    } cases[] = { { false, "2024.01.15 01:59:59" }, { true, "Day 1 Mon 01:59:59" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time);
        Journal journal(c.blind);
        journal.loop.runOnce();
        journal.jump(at(2024, 1, 15, 2, 0));
        ASSERT_EQ(journal.session.engine().time(), at(2024, 1, 15, 2, 0) - 1) << "the last tick before the bar";
        const std::size_t from = journal.printed.size();
        journal.loop.setPaused(true); // paused already: nothing to say
        journal.loop.setPaused(false);
        journal.loop.setPaused(true);
        const std::string time = c.time;
        EXPECT_EQ(
            journal.since(from), (std::vector<std::string> { time + "  replay resumed", time + "  replay paused" }));
    }
}

TEST(ReplayJournal, AResumeReadsAfterTheStartWhetherItCameBeforeOrAfterIt)
{
    for (const bool beforeTheStart : { true, false }) {
        SCOPED_TRACE(beforeTheStart ? "resumed before the start" : "resumed after the start");
        Journal journal(false);
        if (!beforeTheStart)
            journal.loop.runOnce();
        const std::string time = TextFormat::dateTime(journal.session.engine().time());
        journal.loop.resumed("resumed at " + time + ": 0 commands replayed");
        EXPECT_TRUE(journal.loop.paused());
        if (beforeTheStart) {
            EXPECT_TRUE(journal.printed.empty()) << "nothing before the start line";
            journal.loop.runOnce();
        }
        ASSERT_EQ(journal.printed.size(), 3u);
        EXPECT_EQ(journal.printed[0].rfind("Replay started: ", 0), 0u) << journal.printed[0];
        EXPECT_EQ(journal.printed[1], time + "  replay paused");
        EXPECT_EQ(journal.printed[2], "resumed at " + time + ": 0 commands replayed");
        const std::size_t tick = journal.session.tickIndex();
        journal.loop.runOnce();
        EXPECT_EQ(journal.session.tickIndex(), tick) << "the resumed replay stays paused";
    }
}

TEST(ReplayJournal, AResumeWhileWaitingForAnAbsentPanelIsSaidAtOnce)
{
    Journal journal(false, true);
    journal.loop.runOnce();
    ASSERT_FALSE(journal.loop.started()) << "no panel: the replay waits";
    const std::string time = TextFormat::dateTime(journal.session.engine().time());
    journal.loop.resumed("resumed at " + time + ": 0 commands replayed");
    EXPECT_EQ(journal.printed,
        (std::vector<std::string> { time + "  replay paused", "resumed at " + time + ": 0 commands replayed" }));
}
