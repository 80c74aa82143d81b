// SPDX-License-Identifier: MIT
// The replay worker thread as the window drives it: commands posted from another thread,
// snapshots taken while the replay runs. Run under ThreadSanitizer these also check the
// locking between the two sides.
#include "loop/ReplayWorker.h"
#include "data/TextFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <string_view>
#include <thread>

using namespace korvel::tester;

namespace {

std::shared_ptr<const std::vector<Bar>> someBars(std::size_t count)
{
    return std::make_shared<const std::vector<Bar>>(
        generateBars(7, count, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0)));
}

// Takes snapshots until one satisfies the condition or five seconds pass; keeps every
// journal line and curve point handed out on the way.
struct Taker
{
    ReplayWorker &worker;
    TesterSnapshot last;
    std::vector<std::string> journal;
    std::vector<CurvePoint> curve;

    bool takeOnce()
    {
        TesterSnapshot snapshot;
        if (!worker.take(snapshot))
            return false;
        journal.insert(journal.end(), snapshot.newJournal.begin(), snapshot.newJournal.end());
        curve.insert(curve.end(), snapshot.newCurve.begin(), snapshot.newCurve.end());
        last = std::move(snapshot);
        return true;
    }

    bool waitFor(const std::function<bool(const TesterSnapshot &)> &done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            if (takeOnce() && done(last))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Journal lines that end with the text (engine lines begin with the replay's time).
    long count(std::string_view text) const
    {
        return std::count_if(journal.begin(), journal.end(),
            [&](const std::string &line) { return std::string_view(line).ends_with(text); });
    }
};

TEST(ReplayWorker, PostedStepsAndLineMovesReachTheSnapshotOnce)
{
    ReplayWorker worker(someBars(50), SymbolSpec {}, AccountSettings {}, false);
    Taker taker { worker, {}, {}, {} };
    worker.pause(); // applied before the first pass: the replay starts paused
    worker.start();
    ASSERT_TRUE(taker.waitFor([](const TesterSnapshot &s) { return s.started && s.paused; }));

    worker.stepBar(); // the rest of the first bar
    worker.stepTick(); // the open of the second
    worker.stepBar(); // the rest of the second
    ASSERT_TRUE(taker.waitFor([](const TesterSnapshot &s) { return s.point.replayed == 2 && !s.point.forming; }))
        << "replayed " << taker.last.point.replayed;
    ASSERT_EQ(taker.curve.size(), 2u) << "one balance point a completed bar";
    EXPECT_LT(taker.curve[0].time, taker.curve[1].time);

    // A drag: quiet steps, then the release, which alone is journalled.
    worker.moveLine(LineKind::TakeProfit, 1.20000, false);
    worker.moveLine(LineKind::TakeProfit, 1.20010, false);
    worker.moveLine(LineKind::TakeProfit, 1.20010, true);
    ASSERT_TRUE(taker.waitFor([](const TesterSnapshot &s) { return s.lines[0].shown && s.lines[0].price == 1.20010; }));
    ASSERT_TRUE(taker.waitFor([&](const TesterSnapshot &) { return taker.count("TP line moved to 1.20010") > 0; }));
    EXPECT_EQ(taker.count("TP line moved to 1.20010"), 1);
    EXPECT_EQ(taker.count("TP line moved to 1.20000"), 0);
    EXPECT_EQ(taker.count("replay paused"), 1);

    const std::string report = worker.stop();
    EXPECT_NE(report.find("trades"), std::string::npos) << report;
    EXPECT_EQ(worker.stop(), report) << "a second stop is harmless";
}

// A resting replay hands out the same state pass after pass, so the window paints nothing:
// the same count of changes, the same shared list of trades. The next change counts once.
TEST(ReplayWorker, ARestingReplayHandsOutTheSameStateUntilSomethingChanges)
{
    std::atomic<int> told = 0; // how often the worker said it has something new; outlives it
    ReplayWorker worker(someBars(50), SymbolSpec {}, AccountSettings {}, false);
    Taker taker { worker, {}, {}, {} };
    worker.setOnChange([&told] { ++told; });
    worker.pause();
    worker.start();
    worker.command("OP_Buy,0.10,0,0");
    worker.stepBar();
    worker.command("Close_Order,1"); // one closed trade in the shared list
    ASSERT_TRUE(taker.waitFor([](const TesterSnapshot &s) { return s.started && s.paused && s.history.size() == 1; }));
    const std::uint64_t version = taker.last.stateVersion;
    const auto *trades = taker.last.history.list.get();
    const int toldBefore = told;
    int passes = 0;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         passes < 20 && std::chrono::steady_clock::now() < until;) {
        TesterSnapshot snapshot;
        if (!worker.take(snapshot)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        ++passes; // a pass of the worker published again
        ASSERT_EQ(snapshot.stateVersion, version) << "after " << passes << " passes";
        ASSERT_EQ(snapshot.history.list.get(), trades) << "the trades were copied again";
        ASSERT_TRUE(snapshot.newJournal.empty() && snapshot.newCurve.empty() && !snapshot.replayed);
    }
    ASSERT_EQ(passes, 20);
    EXPECT_EQ(told, toldBefore) << "nothing new to tell while the replay rests";

    worker.moveLine(LineKind::StopLoss, 1.00000, false); // the marker: a quiet move
    ASSERT_TRUE(taker.waitFor([](const TesterSnapshot &s) { return s.lines[1].shown; }));
    EXPECT_EQ(taker.last.stateVersion, version + 1);
    EXPECT_EQ(taker.last.history.list.get(), trades);
    EXPECT_GT(told, toldBefore);
    worker.stop();
}

// Commands from one thread and snapshots on another while the replay plays as fast as it
// can: every completed bar's curve point is handed out exactly once and in time order.
TEST(ReplayWorker, SnapshotsUnderConcurrentCommandsLoseAndRepeatNothing)
{
    const auto bars = someBars(400);
    ReplayWorker worker(bars, SymbolSpec {}, AccountSettings {}, false);
    Taker taker { worker, {}, {}, {} };
    worker.start();

    std::atomic<bool> posting = true;
    std::thread poster([&] {
        std::mt19937 random(99);
        for (int i = 0; i < 3000; ++i) {
            if (i % 50 == 0) // let passes of the worker run between the bursts
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            switch (random() % 5) {
            case 0: worker.play(); break;
            case 1: worker.pause(); break;
            case 2: worker.stepTick(); break;
            case 3: worker.stepBar(); break;
            default: worker.moveLine(LineKind::StopLoss, 1.0 + (random() % 1000) * 1e-4, random() % 2 == 0);
            }
        }
        for (int i = 0; i < 2000; ++i) // then run to the end of the data
            worker.stepBar();
        posting = false;
    });
    while (posting)
        taker.takeOnce();
    poster.join();
    ASSERT_TRUE(taker.waitFor([](const TesterSnapshot &s) { return s.ended; }));
    worker.stop();
    taker.takeOnce();

    ASSERT_EQ(taker.curve.size(), bars->size());
    for (std::size_t i = 0; i < bars->size(); ++i)
        ASSERT_EQ(taker.curve[i].time, (*bars)[i].time + 59) << "at bar " << i;
    EXPECT_EQ(taker.last.point.replayed, bars->size());
    EXPECT_EQ(taker.count("end of data: the test has ended; new orders are refused"), 1);
}

// The fastest knob position plays every bar, one after another, at 250 bars a second: the
// chart, taking snapshots as the window does, gets every completed bar and never a jump.
TEST(ReplayWorker, TheFastestSpeedPlaysEveryBarAtMostTwoHundredFiftyASecond)
{
    const auto bars = someBars(2000);
    ReplayWorker worker(bars, SymbolSpec {}, AccountSettings {}, false);
    Taker taker { worker, {}, {}, {} };
    worker.command("Speed,0"); // the knob at position 7
    worker.start();
    ASSERT_TRUE(taker.waitFor([](const TesterSnapshot &s) { return s.started && s.speed == 0; }));
    const std::size_t from = taker.last.point.replayed;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(taker.waitFor([&](const TesterSnapshot &s) { return s.point.replayed >= from + 150; }))
        << "replayed " << taker.last.point.replayed;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t played = taker.last.point.replayed - from;
    worker.stop();
    // At most 250 a second, and the few ticks a late pass catches up with.
    EXPECT_LE(double(played), 250 * seconds + 3) << played << " bars in " << seconds << " s";
    ASSERT_GE(taker.curve.size(), from + 150);
    for (std::size_t i = 0; i < taker.curve.size(); ++i)
        ASSERT_EQ(taker.curve[i].time, (*bars)[i].time + 59) << "bar " << i << " was not shown";
}

// A session opened while the tester runs keeps the speed the panel's knob stands at, as a
// rewind does, whatever speed its log last set.
TEST(ReplayWorker, AResumedSessionKeepsTheKnobsSpeed)
{
    ReplayWorker worker(someBars(50), SymbolSpec {}, AccountSettings {}, false);
    Taker taker { worker, {}, {}, {} };
    worker.pause();
    worker.command("Speed,20"); // the knob at 3
    worker.start();
    ASSERT_TRUE(taker.waitFor([](const TesterSnapshot &s) { return s.started && s.speed == 20; }));
    SessionFile::Session saved;
    saved.log.append({ 1, LoggedCommand::Source::Panel, "Speed,5" });
    saved.tick = 20;
    worker.resume(saved);
    ASSERT_TRUE(taker.waitFor([](const TesterSnapshot &s) { return s.replayed && s.point.replayed == 5; }));
    EXPECT_EQ(taker.last.speed, 20);
    worker.stop();
}

// The window's path for notes: an edit posted to the worker reaches the snapshot; a
// resumed session's notes replace those of the session before it; a restart clears them.
TEST(ReplayWorker, NotesReachTheSnapshotAndComeBackWithAResume)
{
    ReplayWorker worker(someBars(50), SymbolSpec {}, AccountSettings {}, false);
    Taker taker { worker, {}, {}, {} };
    worker.pause();
    worker.start();
    worker.command("OP_Buy,0.10,0,0");
    worker.editTrade(1, { "first try", { "scalp" } });
    ASSERT_TRUE(taker.waitFor([](const TesterSnapshot &s) { return s.trades->find(1) != nullptr; }));
    EXPECT_EQ(*taker.last.trades->find(1), (TradeNote { "first try", { "scalp" } }));
    EXPECT_EQ(taker.count("order #1: note added, tags scalp"), 1);

    SessionFile::Session saved;
    saved.log.append({ 2, LoggedCommand::Source::Panel, "OP_Sell,0.10,0,0" });
    saved.tick = 8;
    saved.tradeNotes = { { 1, { "the saved one", {} } } };
    worker.resume(saved);
    ASSERT_TRUE(taker.waitFor([](const TesterSnapshot &s) {
        const TradeNote *note = s.trades->find(1);
        return s.replayed && note && note->text == "the saved one";
    }));
    EXPECT_TRUE(taker.last.trades->dropped().empty()) << "the notes before the resume are not this session's";

    // An editor opened before the replay: its ticket may name another trade now.
    const std::size_t before = taker.last.generation;
    worker.restart();
    ASSERT_TRUE(taker.waitFor([](const TesterSnapshot &s) { return s.replayed && s.trades->notes().empty(); }));
    worker.command("OP_Buy,0.10,0,0");
    worker.editTrade(1, { "meant for the old #1", {} }, before);
    ASSERT_TRUE(taker.waitFor([&](const TesterSnapshot &) {
        return taker.count("note refused: the replay was rewound or restarted while the editor of #1 was open; open "
                           "it again")
            == 1;
    }));
    EXPECT_TRUE(taker.last.trades->notes().empty());
    worker.stop();
}

} // namespace
