// SPDX-License-Identifier: MIT
// The replay of a tick file: its own ticks one by one, the candles forming from the ticks
// played, and step, jump, rewind and saved sessions counting real ticks.
#include "data/TextFormat.h"
#include "data/TickSeries.h"
#include "engine/ChartMath.h"
#include "engine/ReportCsv.h"
#include "engine/ReportText.h"
#include "engine/options/TesterOptions.h"
#include "replay/ReplayDates.h"
#include "replay/ReplaySession.h"
#include "session/SessionFile.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>

using namespace korvel::tester;

namespace {

const std::int64_t start = *TextFormat::toEpoch(2024, 1, 15, 9, 0);

struct TickAt
{
    int second; // after 09:00:00
    double bid;
    double ask;
};

// Three minutes of ticks: three in the first, one in the second, two in the third; the
// spread 2, 3, 1, 10, 1 and 2 points.
const std::vector<TickAt> sixTicks = {
    { 1, 1.10000, 1.10002 },
    { 20, 1.10010, 1.10013 },
    { 40, 1.09990, 1.09991 },
    { 65, 1.10020, 1.10030 },
    { 125, 1.10005, 1.10006 },
    { 170, 1.10015, 1.10017 },
};

struct TickData
{
    TickData()
    {
        auto ticks = std::make_shared<TickSeries>();
        for (const TickAt &t : sixTicks)
            ticks->add(QuoteTick { (start + t.second) * 1000, t.bid, t.ask });
        bars = std::make_shared<const std::vector<Bar>>(minuteBarsOfBids(*ticks, 5));
        series = ticks;
    }
    ReplaySession session(std::size_t historyBars = 0) const
    {
        return ReplaySession(bars, SymbolSpec {}, AccountSettings {}, historyBars, replayTicks(series, *bars));
    }

    std::shared_ptr<const TickSeries> series;
    std::shared_ptr<const std::vector<Bar>> bars;
};

TEST(TickReplay, PlaysTheFilesOwnTicksAndFormsEachMinuteFromThem)
{
    const TickData data;
    ReplaySession session = data.session();
    EXPECT_TRUE(session.realTicks());
    EXPECT_EQ(session.totalTicks(), 6u);
    // The first tick is played before the run starts, with its own ask.
    EXPECT_EQ(session.tickIndex(), 1u);
    EXPECT_DOUBLE_EQ(session.engine().ask(), 1.10002);
    EXPECT_EQ(session.engine().time(), start + 1);
    EXPECT_EQ(session.ticksInBar(), 3u);

    session.stepTick(); // one real tick
    EXPECT_EQ(session.tickIndex(), 2u);
    EXPECT_DOUBLE_EQ(session.engine().bid(), 1.10010);
    EXPECT_DOUBLE_EQ(session.engine().ask(), 1.10013);
    ChartMath::ReplayPoint point = session.point();
    EXPECT_EQ(point.replayed, 0u);
    ASSERT_TRUE(point.forming);
    const Bar &forming = *point.forming;
    EXPECT_EQ(forming.time, start);
    EXPECT_DOUBLE_EQ(forming.open, 1.10000);
    EXPECT_DOUBLE_EQ(forming.high, 1.10010);
    EXPECT_DOUBLE_EQ(forming.low, 1.10000);
    EXPECT_DOUBLE_EQ(forming.close, 1.10010);
    EXPECT_EQ(forming.volume, 2); // its ticks so far

    session.stepBar(); // to the end of the minute
    EXPECT_EQ(session.tickIndex(), 3u);
    point = session.point();
    EXPECT_EQ(point.replayed, 1u);
    EXPECT_FALSE(point.forming);
    ASSERT_EQ(session.curve().size(), 1u);
    EXPECT_EQ(session.curve()[0].time, start + 40);
    EXPECT_EQ(session.ticksInBar(), 1u);

    session.stepBar(); // the one-tick minute, whole
    EXPECT_EQ(session.tickIndex(), 4u);
    EXPECT_EQ(session.point().replayed, 2u);
    session.stepBar();
    EXPECT_TRUE(session.finished());
    EXPECT_TRUE(session.engine().ended());
    EXPECT_EQ(session.point().replayed, 3u);
    EXPECT_EQ(session.curve().size(), 3u);
    // The spread of the ticks played: the last, the mean and the widest, in points.
    EXPECT_DOUBLE_EQ(session.engine().spread().now, 2);
    EXPECT_DOUBLE_EQ(session.engine().spread().average, 19.0 / 6);
    EXPECT_DOUBLE_EQ(session.engine().spread().widest, 10);
    // The report gives the same of the played range.
    const std::string report = ReportCsv::report(session.engine().report());
    EXPECT_NE(report.find("\naverage spread points,3.2\nwidest spread points,10\n"), std::string::npos) << report;
    EXPECT_NE(formatReport(session.engine().report()).find("average 3.2, widest 10 points"), std::string::npos);
}

TEST(TickReplay, NoCandleOfAnyTimeframeKnowsATickNotPlayed)
{
    const TickData data;
    ReplaySession session = data.session();
    for (std::size_t played = 1; played <= sixTicks.size(); ++played, session.stepTick()) {
        const ChartMath::ReplayPoint point = session.point();
        for (const ChartMath::Timeframe &timeframe : ChartMath::timeframes()) {
            SCOPED_TRACE(std::string(timeframe.name) + " after " + std::to_string(played) + " ticks");
            const ChartMath::Candles candles = ChartMath::aggregate(*data.bars, timeframe.seconds);
            const std::size_t known = ChartMath::knownCandles(candles, point);
            ASSERT_GE(known, 1u);
            const Bar last = ChartMath::candleAt(candles, *data.bars, known - 1, point);
            // The newest candle holds exactly the bids played since it opened.
            double high = 0, low = 1e9, close = 0;
            for (std::size_t i = 0; i < played; ++i)
                if (start + sixTicks[i].second >= last.time) {
                    high = std::max(high, sixTicks[i].bid);
                    low = std::min(low, sixTicks[i].bid);
                    close = sixTicks[i].bid;
                }
            EXPECT_DOUBLE_EQ(last.high, high);
            EXPECT_DOUBLE_EQ(last.low, low);
            EXPECT_DOUBLE_EQ(last.close, close);
        }
    }
}

TEST(TickReplay, JumpRewindAndResumeCountRealTicks)
{
    const TickData data;
    ReplaySession live = data.session();
    const TickLayout &layout = live.layout();
    // A jump to 09:02 stops before the first tick of that minute, the fifth.
    const ReplayDates::Target jump
        = ReplayDates::jumpTarget(*data.bars, live.period(), { 1, start + 1 }, start + 120, layout);
    EXPECT_EQ(jump.kind, ReplayDates::Target::Go);
    EXPECT_EQ(jump.tick, 4u);

    // A buy at the second tick's ask, its stop loss passed by the third tick's bid: filled
    // there, at the tick's price.
    live.stepTick();
    ASSERT_TRUE(live.handleMessage("OP_Buy,0.10,0,1.09995").accepted);
    while (!live.finished())
        live.stepTick();
    ASSERT_EQ(live.engine().history().size(), 1u);
    EXPECT_DOUBLE_EQ(live.engine().history()[0].order.price, 1.10013);
    EXPECT_DOUBLE_EQ(live.engine().history()[0].closePrice, 1.09990);
    EXPECT_EQ(live.log().commands()[0].tick, 2u);

    // Rewound to the close of the first minute: the same trade and spread so far.
    const ReplayDates::Target rewind
        = ReplayDates::rewindTarget(*data.bars, 0, { live.tickIndex(), live.engine().time() }, start + 30, layout);
    ASSERT_EQ(rewind.kind, ReplayDates::Target::Go);
    EXPECT_EQ(rewind.tick, 3u);
    EXPECT_EQ(live.tickAfterBar(0), 3u);
    live.replay(live.log(), rewind.tick, false);
    EXPECT_EQ(live.tickIndex(), 3u);
    ASSERT_EQ(live.engine().history().size(), 1u);
    EXPECT_DOUBLE_EQ(live.engine().history()[0].closePrice, 1.09990);
    EXPECT_DOUBLE_EQ(live.engine().spread().average, 2);
    EXPECT_DOUBLE_EQ(live.engine().spread().widest, 3);

    // A saved session says it played ticks; one of bars says nothing, as files did before.
    SessionFile::Session saved;
    saved.checksum = std::string(64, 'a');
    saved.tick = live.tickIndex();
    saved.log = live.log();
    const QJsonObject bars = QJsonDocument::fromJson(SessionFile::toJson(saved)).object();
    EXPECT_FALSE(bars["data"].toObject().contains("replay"));
    saved.realTicks = true;
    const SessionFile::ReadResult read = SessionFile::fromJson(SessionFile::toJson(saved));
    ASSERT_EQ(read.error, "");
    EXPECT_TRUE(read.session.realTicks);
    EXPECT_FALSE(SessionFile::sameRun(read.session, SessionFile::fromJson(QJsonDocument(bars).toJson()).session));
    QJsonObject foreign = QJsonDocument::fromJson(SessionFile::toJson(saved)).object();
    QJsonObject foreignData = foreign["data"].toObject();
    foreignData["replay"] = "minutes";
    foreign["data"] = foreignData;
    EXPECT_EQ(SessionFile::fromJson(SessionFile::sealed(foreign)).error,
        "damaged session file: the data's replay \"minutes\" is neither \"ticks\" nor \"bars\"");
    ReplaySession resumed = data.session();
    resumed.replay(read.session.log, read.session.tick, true);
    ASSERT_EQ(resumed.engine().history().size(), 1u);
    EXPECT_EQ(resumed.engine().history()[0].order, live.engine().history()[0].order);
    EXPECT_EQ(resumed.tickIndex(), live.tickIndex());
    EXPECT_EQ(resumed.engine().takeJournal(), live.engine().takeJournal());
}

TEST(TickReplay, HistoryBarsAreNotPlayed)
{
    const TickData data;
    // The first minute is history: the replay starts at the fourth tick.
    ReplaySession session = data.session(1);
    EXPECT_EQ(session.tickIndex(), 4u);
    EXPECT_DOUBLE_EQ(session.engine().bid(), 1.10020);
    EXPECT_DOUBLE_EQ(session.engine().spread().widest, 10);
    // A stretch of the bars (as --from and --to keep) plays only the ticks of its minutes.
    const std::vector<Bar> lastTwo(data.bars->begin() + 1, data.bars->end());
    const auto stretch = replayTicks(data.series, lastTwo);
    EXPECT_EQ(stretch->first, 3u);
    EXPECT_EQ(stretch->layout.firstOf(0), 0u);
    EXPECT_EQ(stretch->layout.firstOf(1), 1u);
    EXPECT_EQ(stretch->layout.firstOf(2), 3u);
    EXPECT_EQ(stretch->layout.barOf(2), 1u);
}

} // namespace
