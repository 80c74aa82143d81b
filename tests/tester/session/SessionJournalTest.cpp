// SPDX-License-Identifier: MIT
// The session's journal and keeping: every command is in the journal before it takes
// effect, a journal read back gives the log and position (a torn last line left out), a
// hostile file is refused without hanging, and an earlier or ended session is kept under a
// dated name, never written over.
#include "session/SessionJournal.h"
#include "data/TextFormat.h"
#include "replay/ReplaySession.h"
#include "session/SessionKeeper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

#include <sys/stat.h>

using namespace korvel::tester;

namespace {

// The data checksum that the journal tests write into the header and hand to the reader. A journal
// headed by another one, such as 64 'b' characters, is refused as other data.
const std::string sum(64, 'a');

std::shared_ptr<const std::vector<Bar>> someBars()
{
    // Each call builds a new vector from the same arguments. A test that needs several sessions
    // over the same data calls this once and passes the pointer on.
    return std::make_shared<const std::vector<Bar>>(
        generateBars(11, 600, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0)));
}

SessionFile::Session runOf(const std::vector<Bar> &bars)
{
    // The checksum comes from the bars the session plays, so keepers built from the same bars
    // describe the same run and can take up each other's autosave.
    return SessionFile::describe(TesterOptions {}, SessionFile::barsChecksum(bars));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // WriteOnly empties an existing file, so a second call replaces the journal instead of adding
    // to it. A failed ASSERT leaves this helper but not the test that called it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that can't be opened reads as empty bytes, so a journal that has gone missing fails
    // the comparison with its earlier contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Checks, when a command is recorded, that the engine has not applied it yet.
class BeforeEffect : public SessionRecorder
{
public:
    explicit BeforeEffect(const ReplaySession &session)
        : m_session(session)
    { }
    void recordCommand(const LoggedCommand &command) override
    {
        // Runs inside the session's call to the recorder. The order count is sampled here because
        // after handleMessage returns, the command has already been applied and the order of the
        // two steps can't be told.
        seen.push_back(command.text);
        ordersWhenRecorded.push_back(m_session.engine().openOrders().size());
    }
    // Keeps the tick alone, which is enough to show that a replay is reported once as a whole with
    // the position it went to.
    void recordReplay(const CommandLog &, std::size_t tick) override { replayedTo.push_back(tick); }

    std::vector<std::string> seen;
    // Runs parallel to seen: entry i is the number of open orders at the moment command i was
    // recorded.
    std::vector<std::size_t> ordersWhenRecorded;
    std::vector<std::size_t> replayedTo;

private:
    const ReplaySession &m_session;
};

} // namespace

TEST(SessionJournal, EveryCommandIsRecordedBeforeItTakesEffectButFetchesAreNot)
{
    ReplaySession session(someBars(), SymbolSpec {}, AccountSettings {});
    BeforeEffect recorder(session);
    session.setRecorder(&recorder);
    // One step brings a new session to tick 2, the value that recordReplay is expected to get at
    // the end.
    session.stepTick();
    // A fetch only asks for data, so it must be missing from the expected list below.
    session.handleMessage("Fetch_MT4_Data,TradeInfo");
    session.handleMessage("OP_Buy,0.10,0,0");
    session.handleMessage("OP_Sell,0.10,0,0");
    session.handleMessage("nonsense"); // refused, and logged for its journal line
    session.moveLine(LineKind::TakeProfit, 1.09, true); // a drag step: not logged
    // The end of the drag is logged as a command of its own, with the price written to five
    // decimals: 1.091 becomes "TP,1.09100".
    session.moveLine(LineKind::TakeProfit, 1.091);
    EXPECT_EQ(
        recorder.seen, (std::vector<std::string> { "OP_Buy,0.10,0,0", "OP_Sell,0.10,0,0", "nonsense", "TP,1.09100" }));
    // The buy is recorded with 0 orders open and the sell with 1. The refused text and the line
    // move open nothing, so both see 2. Recording after the effect would give 1, 2, 2, 2.
    EXPECT_EQ(recorder.ordersWhenRecorded, (std::vector<std::size_t> { 0, 1, 2, 2 }))
        << "each order is on record while the engine still holds the orders before it";
    session.replay(session.log(), session.tickIndex(), true);
    EXPECT_EQ(recorder.replayedTo, std::vector<std::size_t> { 2 });
}

TEST(SessionJournal, WrittenAndAppendedItReadsBackWithItsPositionAndEnd)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("autosave-1.journal").toStdString();
    CommandLog log;
    log.append({ 5, LoggedCommand::Source::Panel, "OP_Buy,0.10,0,0" });
    SessionJournal::Writer writer;
    // Starting writes the log so far and the position 9, so a journal begun in the middle of a
    // session is complete without the commands before it being appended again.
    ASSERT_EQ(writer.start(path, sum, log, 9), "");
    EXPECT_EQ(writer.append({ 12, LoggedCommand::Source::Line, "SL,1.08000" }), "");
    // Two commands may share a tick: 12 after 12 is accepted, while a tick lower than the one
    // before counts as damage.
    EXPECT_EQ(writer.append({ 12, LoggedCommand::Source::Panel, "Speed,3" }), "");
    EXPECT_EQ(writer.position(40), "");

    SessionJournal::ReadResult read = SessionJournal::read(path, sum);
    ASSERT_TRUE(read.found);
    ASSERT_EQ(read.error, "");
    // One command from the log given to start and two appended afterwards.
    ASSERT_EQ(read.contents.log.size(), 3u);
    EXPECT_EQ(read.contents.log.commands()[1], (LoggedCommand { 12, LoggedCommand::Source::Line, "SL,1.08000" }));
    // The last position written wins over the 9 from start and over tick 12 of the last command.
    EXPECT_EQ(read.contents.tick, 40u);
    EXPECT_FALSE(read.contents.ended) << "killed: no end mark";
    EXPECT_TRUE(read.contents.notes.empty());

    // The end mark is what tells a session that was quit from one that was killed; closing the
    // file without it leaves ended false.
    writer.end();
    EXPECT_TRUE(SessionJournal::read(path, sum).contents.ended);
    // A missing file is reported through found, so callers can tell "no journal" from a journal
    // that was refused.
    EXPECT_FALSE(SessionJournal::read(folder.filePath("none").toStdString(), sum).found);
    EXPECT_EQ(SessionJournal::pathFor("/a/autosave-1.json"), "/a/autosave-1.journal");
}

TEST(SessionJournal, ATornOrDamagedLineIsLeftOutWithANoteAndAForeignFileIsRefused)
{
    const QByteArray head = "korvel-tester-journal 1 " + QByteArray::fromStdString(sum) + "\n";
    const struct
    {
        const char *name;
        QByteArray text;
        // How many commands survive. Reading stops at the first bad line, so in "damaged line" the
        // good record "P 5 Speed,3" after it is dropped too and the count is 1.
        std::size_t commands;
        // The position, but not less than the last command's tick: "P 30" followed by "at 8" gives
        // 30. A torn "at 1" might have begun "at 12", so it is ignored and the tick falls back to
        // 3.
        std::size_t tick;
        const char *note; // expected in the notes, or empty for none
        const char *error; // expected in the error, or empty for none
    } cases[] = {
        { "whole", head + "P 3 OP_Buy,0.10,0,0\nat 8\n", 1, 8, "", "" },
        { "torn last command", head + "P 3 OP_Buy,0.10,0,0\nP 4 OP_Se", 1, 3, "cut off", "" },
        { "torn position", head + "P 3 OP_Buy,0.10,0,0\nat 1", 1, 3, "cut off", "" },
        { "position before the last command", head + "P 30 Speed,2\nat 8\n", 1, 30, "", "" },
        { "damaged line", head + "P 3 Speed,2\nX 4 what\nP 5 Speed,3\n", 1, 3, "damaged at line 3", "" },
        { "line move that names no line", head + "L 3 QQ,1.1\n", 0, 0, "damaged at line 2", "" },
        { "ticks going back", head + "P 9 Speed,2\nP 4 Speed,3\n", 1, 9, "damaged at line 3", "" },
        { "other data", "korvel-tester-journal 1 " + QByteArray(64, 'b') + "\n", 0, 0, "", "other data" },
        { "newer version", "korvel-tester-journal 7 " + QByteArray::fromStdString(sum) + "\n", 0, 0, "", "newer" },
        { "not a journal", "{ \"format\": 1 }\n", 0, 0, "", "not a korvel-tester journal" },
        { "empty", "", 0, 0, "", "empty" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SessionJournal::ReadResult read = SessionJournal::parse(c.text, sum);
        // Searching for an empty string succeeds in any text, so this line alone would accept an
        // unexpected error. The next line closes that gap by requiring both to be empty or
        // neither.
        EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
        EXPECT_EQ(read.error.empty(), *c.error == 0) << read.error;
        // A refused journal has no contents worth checking; the remaining expectations apply to
        // accepted text.
        if (!read.error.empty())
            continue;
        EXPECT_EQ(read.contents.log.size(), c.commands);
        EXPECT_EQ(read.contents.tick, c.tick);
        // front() on an empty vector is undefined, so a journal without notes is turned into an
        // empty string first.
        const std::string notes = read.contents.notes.empty() ? std::string() : read.contents.notes.front();
        EXPECT_EQ(notes.empty(), *c.note == 0) << notes;
        EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
    }
}

TEST(SessionJournal, AChangedBitInARecordIsFoundAndTheRecordsBeforeItAreKept)
{
    CommandLog log;
    log.append({ 5, LoggedCommand::Source::Panel, "OP_Buy,0.10,1.09500,1.07500" });
    log.append({ 12, LoggedCommand::Source::Line, "SL,1.08000" });
    log.append({ 30, LoggedCommand::Source::Panel, "Close_Order,1" });
    const QByteArray good = SessionJournal::wholeText(sum, log, 44);
    const SessionJournal::ReadResult whole = SessionJournal::parse(good, sum);
    // The undamaged text must read back in full and without notes. Otherwise the notes demanded in
    // the loop could come from something other than the changed bit.
    ASSERT_EQ(whole.error, "");
    ASSERT_EQ(whole.contents.log.commands(), log.commands());
    EXPECT_TRUE(whole.contents.notes.empty());
    // Every byte of the records with one bit changed: the records before it come back, the
    // changed one and those after it are left out with a note, none is read as another.
    const qsizetype records = good.indexOf('\n') + 1;
    // Starts after the header line and runs through the final newline, whose loss must be noticed
    // as well.
    for (qsizetype i = records; i < good.size(); ++i) {
        QByteArray damaged = good;
        // Flips one bit per byte and moves to the next bit with each byte, so byte 10 has bit 2
        // changed and byte 11 bit 3. Over the whole text every bit position gets its turn.
        damaged[i] = char(damaged[i] ^ (1 << (i % 8)));
        const SessionJournal::ReadResult read = SessionJournal::parse(damaged, sum);
        const auto &kept = read.contents.log.commands();
        // Must come before the comparison: std::equal walks the whole of kept, and with more
        // commands than the log holds it would read past the log's end.
        ASSERT_LE(kept.size(), log.size());
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), log.commands().begin())) << "byte " << i;
        EXPECT_FALSE(read.contents.notes.empty()) << "byte " << i << " changed went unnoticed";
    }
}

TEST(SessionJournal, AFifoOrAHugeFileIsRefusedWithoutReadingIt)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath("fifo.journal");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // Runs on a thread of its own because opening a FIFO for reading normally blocks until someone
    // opens it for writing; on the test's thread that would hang the whole run.
    auto fromFifo = std::async(std::launch::async, [&] { return SessionJournal::read(fifo.toStdString(), sum); });
    if (fromFifo.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "reading a FIFO waits for a writer";
        // Without a writer the blocked read would not return, and get() below would wait for it
        // without limit. The failure is already on record at this point.
        QFile writer(fifo); // lets the read finish
        writer.open(QIODevice::WriteOnly);
    }
    EXPECT_NE(fromFifo.get().error.find("this is a FIFO (a named pipe), not a journal"), std::string::npos);

    const QString huge = folder.filePath("huge.journal");
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte over the limit, the smallest size that must be refused: 67108864 + 1 = 67108865,
    // the number expected in the message.
    ASSERT_TRUE(file.resize(SessionJournal::maxFileSize + 1)); // sparse: no disk used
    file.close();
    EXPECT_NE(SessionJournal::read(huge.toStdString(), sum).error.find("the file is 67108865 bytes, at most 67108864"),
        std::string::npos);
}

TEST(SessionJournal, AResumeTakesTheJournalWhenItContinuesTheSnapshot)
{
    QTemporaryDir folder;
    const auto bars = someBars();
    ReplaySession live(bars, SymbolSpec {}, AccountSettings {});
    live.stepTick();
    live.handleMessage("OP_Buy,0.10,0,0");
    const std::string snapshot = folder.filePath("autosave-1.json").toStdString();
    SessionFile::Session saved = runOf(*bars);
    // describe gives the run without its progress, so the position and the log are filled in by
    // hand to make the snapshot.
    saved.tick = live.tickIndex();
    saved.log = live.log();
    ASSERT_EQ(SessionFile::write(snapshot, saved), "");
    const QString journal = QString::fromStdString(SessionJournal::pathFor(snapshot));
    // Carries the snapshot's own checksum and commands, which is what lets the journal count as
    // its continuation.
    const QByteArray whole = SessionJournal::wholeText(saved.checksum, saved.log, saved.tick);

    // More commands than the last snapshot, and a torn line: the commands come back.
    writeFile(journal,
        whole + SessionJournal::line("P 7 OP_Sell,0.20,0,0") + SessionJournal::line("at 33") + "P 34 Close_Ord");
    // Takes the snapshot's path; the journal is found beside it under the name pathFor gives.
    SessionFile::ReadResult read = SessionJournal::readWithJournal(snapshot);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.session.log.size(), 2u);
    // The position comes from "at 33". The torn record at tick 34 adds neither a command nor a
    // position.
    EXPECT_EQ(read.session.tick, 33u);
    ASSERT_EQ(read.session.notes.size(), 1u);
    EXPECT_NE(read.session.notes[0].find("cut off"), std::string::npos);

    // A journal that does not hold the snapshot's commands is not mixed in.
    writeFile(journal,
        SessionJournal::wholeText(saved.checksum, CommandLog {}, 1) + SessionJournal::line("P 7 OP_Sell,0.20,0,0"));
    read = SessionJournal::readWithJournal(snapshot);
    // This journal has the right checksum but lacks the snapshot's buy, so its sell is left out
    // and the snapshot's log stands alone.
    EXPECT_EQ(read.session.log.commands(), saved.log.commands());
    ASSERT_EQ(read.session.notes.size(), 1u);
    EXPECT_NE(read.session.notes[0].find("does not continue"), std::string::npos);
}

TEST(SessionKeeper, AnEarlierSessionIsKeptUnderADatedNameNeverWrittenOver)
{
    QTemporaryDir folder;
    const auto bars = someBars();
    const std::string autosave = folder.filePath("autosave-1.json").toStdString();
    const QString journal = QString::fromStdString(SessionJournal::pathFor(autosave));

    // A run that was killed: its commands are in the journal only.
    {
        ReplaySession killed(bars, SymbolSpec {}, AccountSettings {});
        SessionKeeper keeper(runOf(*bars), autosave);
        // Has to come before the first command, since the keeper journals what the session reports
        // to it from then on.
        keeper.attach(killed);
        keeper.autosaveIfDue(killed); // the first pass writes the autosave and journal whole
        killed.stepTick();
        killed.handleMessage("OP_Buy,0.10,0,0");
    }
    // Taken after the block has destroyed the keeper without finish, which leaves the files as a
    // killed run would. Later comparisons use these bytes.
    const QByteArray killedJournal = readFile(journal);
    ASSERT_TRUE(killedJournal.contains(SessionJournal::line("P 2 OP_Buy,0.10,0,0"))) << killedJournal.toStdString();

    SessionKeeper next(runOf(*bars), autosave);
    const std::string notice = next.keepPrevious({});
    ASSERT_TRUE(next.previous());
    // Refers into next, which therefore has to outlive every use of it below.
    const SessionKeeper::Previous &previous = *next.previous();
    EXPECT_TRUE(previous.unfinished);
    // The autosave was written before the buy, so this one command can only have come from the
    // journal.
    EXPECT_EQ(previous.session.log.size(), 1u);
    EXPECT_NE(notice.find("unfinished session"), std::string::npos) << notice;
    EXPECT_NE(notice.find("--resume " + previous.path), std::string::npos) << notice;
    // The date follows the autosave's own name and starts with the year, hence the "20".
    EXPECT_TRUE(QFileInfo(QString::fromStdString(previous.path)).fileName().startsWith("autosave-1-20"));
    EXPECT_EQ(readFile(QString::fromStdString(SessionJournal::pathFor(previous.path))), killedJournal);
    EXPECT_FALSE(QFile::exists(journal)) << "moved, not copied";

    // The new run writes its own autosave; the kept session stays as it was.
    ReplaySession fresh(bars, SymbolSpec {}, AccountSettings {});
    next.attach(fresh);
    next.autosaveIfDue(fresh);
    next.finish(fresh);
    EXPECT_TRUE(readFile(journal).endsWith(SessionJournal::line("end")));
    EXPECT_EQ(readFile(QString::fromStdString(SessionJournal::pathFor(previous.path))), killedJournal);

    // A session with no commands holds nothing to keep; the one being resumed stays put.
    SessionKeeper empty(runOf(*bars), autosave);
    // The run that just finished left an autosave with an empty log, so there is no notice and no
    // dated copy.
    EXPECT_EQ(empty.keepPrevious({}), "");
    EXPECT_FALSE(empty.previous());
    SessionKeeper resuming(runOf(*bars), previous.path);
    // Passing the path being resumed keeps that session from being moved away from under the run
    // that is about to continue it.
    EXPECT_EQ(resuming.keepPrevious(previous.path), "");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(previous.path)));
}

TEST(SessionKeeper, ARestartKeepsTheEndedSessionAndAQuitMarksItFinished)
{
    QTemporaryDir folder;
    const auto bars = someBars();
    const std::string autosave = folder.filePath("autosave-1.json").toStdString();
    ReplaySession session(bars, SymbolSpec {}, AccountSettings {});
    SessionKeeper keeper(runOf(*bars), autosave);
    keeper.attach(session);
    keeper.autosaveIfDue(session);
    session.moveLine(LineKind::TakeProfit, 1.09);
    // The line move is in the log, yet it is not a trade, so the ended session is not worth a
    // dated copy.
    EXPECT_EQ(keeper.keepEnded(session), "") << "no trades: a restart takes nothing away";
    session.handleMessage("OP_Buy,0.10,0,0");
    const std::string kept = keeper.keepEnded(session);
    // The hyphen after the 1 keeps autosave-1.json itself out of the match, so just the dated
    // copies are counted.
    const QStringList dated = QDir(folder.path()).entryList({ "autosave-1-*.json" });
    ASSERT_EQ(dated.size(), 1) << kept;
    const std::string path = folder.filePath(dated[0]).toStdString();
    EXPECT_NE(kept.find("kept as " + path), std::string::npos) << kept;
    const SessionFile::ReadResult read = SessionFile::read(path);
    ASSERT_EQ(read.error, "") << kept;
    EXPECT_EQ(read.session.log.size(), 2u) << "the line move and the order";
    EXPECT_NE(SessionKeeper::datedPath(autosave, QDateTime::currentDateTime()), autosave);

    keeper.finish(session);
    SessionKeeper next(runOf(*bars), autosave);
    // Returns the quit session as previous too, because it has commands; the end mark from finish
    // changes only its unfinished flag.
    next.keepPrevious({});
    ASSERT_TRUE(next.previous());
    EXPECT_FALSE(next.previous()->unfinished) << "quit, not killed";
}
