// SPDX-License-Identifier: MIT
// Notes and tags on trades: the trader's texts are checked, kept beside the command log,
// survive a rewind (a dropped trade keeps its note apart) and come back with a resume.
#include "data/TextFormat.h"
#include "replay/ReplaySession.h"
#include "session/SessionFile.h"
#include "session/SessionKeeper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace korvel::tester;

namespace {

// Drives replay sessions over generated bars and checks the texts a trader puts on orders. The
// first test calls the two text checks alone; the others open orders through handleMessage, note
// or tag them by ticket and read the result from trades(). Notes do not go into the command log,
// so a rewind or resume has to carry them beside it: replay() rebuilds the orders, then
// restoreTrades() brings back the notes a session file held. Tickets count from 1 in each session,
// and the tests rely on that.
std::shared_ptr<const std::vector<Bar>> someBars()
{
    return std::make_shared<const std::vector<Bar>>(
        generateBars(11, 600, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0)));
}

// The session has played one tick before its first step, so 20 steps from the start leave it at
// tick 21; the tick numbers in the tests count that way.
void play(ReplaySession &replay, int ticks)
{
    for (int i = 0; i < ticks; ++i)
        replay.stepTick();
}

TEST(TradeNotes, TheTradersTextsAreCheckedBeforeTheyAreKept)
{
    struct Case
    {
        const char *what;
        std::string text;
        bool note; // a note, else a tag
        std::string problem; // a part of the refusal; empty: taken
    };
    // The byte cases stand at the edges of UTF-8: \xc2\x85 is a valid encoding of the control
    // character U+0085, \xc3 is a lead byte with nothing after it, and \xc0\xaf spends two bytes
    // on a slash. The length cases take the limit itself, which passes, and one character more,
    // which does not.
    const Case cases[] = {
        { "a plain note", "late entry, chased the breakout", true, "" },
        { "markup is only text", "<script>alert(1)</script> & \"quotes\"", true, "" },
        { "UTF-8 beyond ASCII", "Einstieg zu fr\xc3\xbch \xe2\x82\xac", true, "" },
        { "a line break is a blank later", "one\ntwo", true, "" },
        { "an escape character", "red\x1b[31m", true, "control character" },
        { "a C1 control", "x\xc2\x85y", true, "control character" },
        { "broken UTF-8", "caf\xc3", true, "not valid UTF-8" },
        { "an overlong encoding", "\xc0\xaf", true, "not valid UTF-8" },
        { "too long a note", std::string(TradeJournal::maxNoteLength + 1, 'a'), true, "at most" },
        { "the longest note", std::string(TradeJournal::maxNoteLength, 'a'), true, "" },
        { "a setup name", "breakout-retest", false, "" },
        { "a tag of two words", "pin bar", false, "one word" },
        { "a tag like an option", "-rf", false, "one word" },
        { "an empty tag", "", false, "empty" },
        { "too long a tag", std::string(TradeJournal::maxTagLength + 1, 't'), false, "at most" },
    };
    for (const Case &c : cases) {
        const std::string problem = c.note ? TradeJournal::noteProblem(c.text) : TradeJournal::tagProblem(c.text);
        if (c.problem.empty())
            EXPECT_EQ(problem, "") << c.what;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
    }
}

TEST(TradeNotes, NotesGoOnHeldTradesOnlyAndLeaveTheLogAlone)
{
    ReplaySession replay(someBars(), SymbolSpec {}, AccountSettings {});
    play(replay, 20);
    ASSERT_TRUE(replay.handleMessage("OP_Buy,0.10,0,0").accepted);
    // Counted after the buy, so the check further down sees only what notes and tags might add.
    const std::size_t logged = replay.log().size();

    EXPECT_EQ(replay.noteTrade(1, "  waited for\tthe retest  "), "order #1: note added");
    EXPECT_EQ(replay.tagTrade(1, "retest", true), "order #1: tags retest");
    EXPECT_EQ(replay.tagTrade(1, "retest", true), "tag refused: #1 has the tag retest already");
    EXPECT_EQ(replay.noteTrade(2, "no such trade"), "note refused: there is no order #2");
    // Refused texts must leave the stored ones as they were: the reads below still find the first
    // note and the single tag.
    EXPECT_NE(replay.noteTrade(1, "bad\x07").find("note refused"), std::string::npos);
    EXPECT_NE(replay.tagTrade(1, "two words", true).find("tag refused"), std::string::npos);
    ASSERT_NE(replay.trades().find(1), nullptr);
    EXPECT_EQ(replay.trades().find(1)->text, "waited for the retest") << "trimmed, the tab a blank";
    EXPECT_EQ(replay.trades().find(1)->tags, std::vector<std::string> { "retest" });
    EXPECT_EQ(replay.log().size(), logged) << "notes are no engine commands";

    // The entry is gone once both its parts are empty: first the note is cleared, then the last
    // tag, and find() gives null.
    EXPECT_EQ(replay.noteTrade(1, ""), "order #1: note cleared");
    EXPECT_EQ(replay.tagTrade(1, "retest", false), "order #1: no tags");
    EXPECT_EQ(replay.trades().find(1), nullptr) << "an empty note is no note";
}

TEST(TradeNotes, ARewindKeepsTheNotesOfKeptTradesAndSetsTheDroppedOnesApart)
{
    // The rewind below goes to tick 48, between the close of #1 at tick 41 and the opening of #2
    // at tick 61, so the first trade is kept and the second dropped.
    ReplaySession replay(someBars(), SymbolSpec {}, AccountSettings {});
    play(replay, 20);
    ASSERT_TRUE(replay.handleMessage("OP_Buy,0.10,0,0").accepted); // #1, at tick 21
    play(replay, 20);
    ASSERT_TRUE(replay.handleMessage("Close_Order,1").accepted);
    play(replay, 20);
    ASSERT_TRUE(replay.handleMessage("OP_Sell,0.20,0,0").accepted); // #2, at tick 61
    play(replay, 20);
    replay.noteTrade(1, "kept: closed before the rewind point");
    replay.tagTrade(1, "trend", true);
    replay.noteTrade(2, "dropped by the rewind");
    // Copied before the rewind, which takes #2 out of the open orders.
    const Order second = replay.engine().openOrders().at(0);

    // Back to before #2: the note on #1, written after that point, stays with it.
    replay.replay(replay.log(), 48, false);
    ASSERT_NE(replay.trades().find(1), nullptr);
    EXPECT_EQ(replay.trades().find(1)->text, "kept: closed before the rewind point");
    EXPECT_EQ(replay.trades().find(2), nullptr);
    ASSERT_EQ(replay.trades().dropped().size(), 1u);
    const DroppedTrade &dropped = replay.trades().dropped()[0];
    EXPECT_EQ(dropped.note.text, "dropped by the rewind");
    EXPECT_TRUE(dropped.wasOpen);
    EXPECT_EQ(dropped.trade.order, second) << "the dropped trade as it stood";

    // The next order gets the dropped one's ticket, and no note of it.
    ASSERT_TRUE(replay.handleMessage("OP_Buy,0.10,0,0").accepted);
    // Only #1 is left in the kept run, so ticket 2 is given out again; a note tied to the number
    // alone would end up on the wrong order.
    EXPECT_EQ(replay.engine().openOrders().at(0).id, 2);
    EXPECT_EQ(replay.trades().find(2), nullptr);
}

TEST(TradeNotes, TheFirstStopLossOfAnOrderIsKeptThroughModifiesAndReplays)
{
    ReplaySession replay(someBars(), SymbolSpec {}, AccountSettings {});
    play(replay, 20);
    const double bid = replay.engine().bid();
    // The stops are compared as exact doubles, so the expected value is parsed from the same
    // five-decimal text the command carries, not taken from the unrounded bid - 0.0050.
    const std::string firstSl = TextFormat::fixed(bid - 0.0050, 5);
    ASSERT_TRUE(replay.handleMessage("OP_Buy,0.10,0," + firstSl).accepted);
    ASSERT_TRUE(replay.handleMessage("OP_Sell,0.10,0,0").accepted); // #2: no stop yet
    play(replay, 4);
    // The buy's stop moves from 0.0050 to 0.0020 below the bid, and its first stop has to stay the
    // 0.0050 one. The sell opened with 0, which is no stop, so this first modify sets its first
    // stop.
    ASSERT_TRUE(replay.handleMessage("Modify_SL,1," + TextFormat::fixed(bid - 0.0020, 5)).accepted);
    ASSERT_TRUE(replay.handleMessage("Modify_SL,2," + TextFormat::fixed(bid + 0.0040, 5)).accepted);
    const auto expected = std::map<std::int64_t, double> { { 1, *TextFormat::parseDecimal(firstSl) },
        { 2, *TextFormat::parseDecimal(TextFormat::fixed(bid + 0.0040, 5)) } };
    EXPECT_EQ(replay.trades().firstStops(), expected);
    replay.replay(replay.log(), replay.tickIndex(), true);
    EXPECT_EQ(replay.trades().firstStops(), expected) << "a replay finds the same first stops";
}

TEST(TradeNotes, ASavedSessionBringsBackNotesAndDroppedTrades)
{
    const auto bars = someBars();
    ReplaySession live(bars, SymbolSpec {}, AccountSettings {});
    play(live, 20);
    live.handleMessage("OP_Buy,0.10,0,0");
    play(live, 20);
    live.handleMessage("OP_Sell,0.10,0,0");
    live.noteTrade(2, "gone after the rewind");
    // Tick 30 lies after the buy at tick 21 and before the sell at tick 41: #2 goes to the dropped
    // trades with its note, #1 stays.
    live.replay(live.log(), 30, false);
    live.noteTrade(1, "caf\xc3\xa9 <b>bold</b>");
    live.tagTrade(1, "A+", true);
    SessionKeeper keeper(SessionFile::describe(TesterOptions {}, SessionFile::barsChecksum(*bars)), {});
    const SessionFile::Session saved = keeper.current(live);

    const SessionFile::ReadResult read = SessionFile::fromJson(SessionFile::toJson(saved));
    ASSERT_EQ(read.error, "");
    ReplaySession resumed(bars, SymbolSpec {}, AccountSettings {});
    resumed.replay(read.session.log, read.session.tick, true);
    resumed.restoreTrades(read.session.tradeNotes, read.session.droppedTrades);
    EXPECT_EQ(resumed.trades().notes(), live.trades().notes());
    EXPECT_EQ(resumed.trades().dropped(), live.trades().dropped());

    // A note a file holds is checked as a typed one: a control character refuses the file.
    QJsonObject root = QJsonDocument::fromJson(SessionFile::toJson(saved)).object();
    // Qt's JSON values are copies, so each changed level is written back into the one above it,
    // from the note up to the root.
    QJsonObject trades = root["trades"].toObject();
    QJsonArray notes = trades["notes"].toArray();
    QJsonObject first = notes[0].toObject();
    first["note"] = QString("ring\x07");
    notes[0] = first;
    trades["notes"] = notes;
    root["trades"] = trades;
    const SessionFile::ReadResult damaged = SessionFile::fromJson(SessionFile::sealed(root));
    EXPECT_NE(damaged.error.find("control character"), std::string::npos) << damaged.error;
    // A refused file hands over no notes at all.
    EXPECT_TRUE(damaged.session.tradeNotes.empty());
}

} // namespace
