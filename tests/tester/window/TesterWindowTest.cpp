// SPDX-License-Identifier: MIT
// The tester window offscreen: exports that fail say so where the button was pressed, and
// refusals are shown over the chart and marked on the Journal tab.
#include "window/TesterWindow.h"
#include "WaitFor.h"
#include "data/PriceSeries.h"
#include "data/TextFormat.h"
#include "window/Banner.h"
#include "window/CurveWidget.h"
#include "window/ResultsPane.h"
#include "window/TesterDialogs.h"
#include "window/TradeNoteDialog.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace korvel::tester;

namespace {

// Drives a whole tester window offscreen against a real replay of 50 generated one-minute bars and
// checks what a trader would see: journal, banner, tables, balance curve and dialogs. Tests send
// commands to the worker or click a widget, then poll with waitFor, because the worker's results
// reach the window later. The fixture puts its own handlers in place of the warning, save-path and
// confirm dialogs; they record the texts and answer from its fields. Those handlers are shared by
// the whole program, so they must be emptied before the fixture goes.
struct WindowFixture : ::testing::Test
{
    WindowFixture()
        : bars(std::make_shared<const std::vector<Bar>>(
            generateBars(3, 50, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0))))
        , worker(bars, SymbolSpec {}, AccountSettings {}, true)
        , window(worker, bars, SymbolSpec {}, 10000)
    {
        // The handlers are set before the window is shown and the worker started, so a message
        // that comes early is recorded too.
        TesterDialogs::setWarningHandler([this](const QString &, const QString &text) { warnings << text; });
        // The path is read when the dialog would open, not when the handler is set, so a test can
        // change savePath between two clicks.
        TesterDialogs::setSavePathHandler([this](const QString &, const QString &) { return savePath; });
        TesterDialogs::setConfirmHandler([this](const QString &, const QString &text) {
            questions << text;
            return answer;
        });
        window.setSessionRun(run, {});
        window.show();
        worker.start();
    }
    ~WindowFixture() override
    {
        // The lambdas hold this fixture's address, so they are taken out while its members still
        // exist; the members are destroyed after this body.
        TesterDialogs::setWarningHandler({});
        TesterDialogs::setSavePathHandler({});
        TesterDialogs::setConfirmHandler({});
    }

    // Finds a button by its exact visible text, the ellipsis character or arrow included. A
    // changed label gives nullptr here, which is why the callers assert the result first.
    QPushButton *button(const QString &text) const
    {
        for (QPushButton *b : window.findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // Reads the text afresh on each call, so it can stand inside a waitFor condition and see lines
    // as they arrive.
    QString journal() const { return window.findChild<QPlainTextEdit *>()->toPlainText(); }

    // The order of these members matters. The bars come first because run, worker and window are
    // built from them, and the worker comes before the window that keeps working with it;
    // destruction goes the other way round, the window first.
    std::shared_ptr<const std::vector<Bar>> bars;
    // Describes the session the default options and these bars would give. The resume test copies
    // it to get a session that matches the window's own run.
    SessionFile::Session run = SessionFile::describe(TesterOptions {}, SessionFile::barsChecksum(*bars));
    ReplayWorker worker;
    TesterWindow window;
    QStringList warnings;
    QString savePath;
    QStringList questions;
    bool answer = false;
};

TEST_F(WindowFixture, AFailedExportIsADialogWithTheReasonAndNeverASuccess)
{
    // On Linux this device can be opened for writing but every write to it fails with "no space
    // left". The expected message shows that the export refuses it by its kind, before it writes.
    savePath = QStringLiteral("/dev/full");
    QPushButton *exportReport = button(QStringLiteral("Export report…"));
    ASSERT_TRUE(exportReport);
    exportReport->click();
    ASSERT_TRUE(waitFor([&] { return !warnings.isEmpty(); }));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("/dev/full is a device, not a regular file: nothing was written")))
        << warnings[0].toStdString();
    EXPECT_FALSE(journal().contains(QStringLiteral("exported to"))) << journal().toStdString();

    char name[] = "/tmp/korvel-report-XXXXXX";
    // mkstemp creates the file and fills in the X's of name in place, so savePath can be taken
    // from name only after this call. The second export therefore meets a regular file that
    // already exists.
    const int fd = ::mkstemp(name);
    ::close(fd);
    savePath = QString::fromLatin1(name);
    exportReport->click();
    ASSERT_TRUE(waitFor([&] { return journal().contains(QStringLiteral("exported to ") + savePath); }));
    // Still the one warning of the first export: the successful one added none.
    EXPECT_EQ(warnings.size(), 1);
    std::remove(name);
}

// The texts of a table's column, top to bottom.
QStringList column(const QTableView *view, int col)
{
    // Reads the display texts in the order of the model the view shows, so the result has one
    // entry per row, with an empty string where a cell has no text.
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts << view->model()->index(row, col).data().toString();
    return texts;
}

TEST_F(WindowFixture, ATradeGetsANoteTagsAndPicturesAtEntryAndExit)
{
    QTemporaryDir shots;
    window.setShotsFolder(shots.path(), true);
    // Lists the folder anew on each call. The names start with the order's number and then entry
    // or exit, which lets a pattern pick out one picture of one trade.
    const auto pictures = [&](const QString &pattern) { return QDir(shots.path()).entryList({ pattern }); };
    worker.command("OP_Buy,0.10,0,0");
    ASSERT_TRUE(waitFor([&] { return pictures("1-entry-*.png").size() == 1; }));

    // The editor refuses a tag that is not one word and says why; then takes the fixed one.
    window.editTrade(1);
    // editTrade returns with the editor still open, so the test can fill the fields and accept
    // from outside.
    auto *dialog = window.findChild<TradeNoteDialog *>();
    ASSERT_TRUE(dialog);
    // The comma spoils the second tag. A space only separates tags: "breakout retest" is accepted
    // below and counts as two.
    dialog->tagsField()->setText(QStringLiteral("breakout retest,late"));
    // The markup must come back from the table letter for letter, as text and not as bold type.
    dialog->noteField()->setPlainText(QStringLiteral("entered <b>late</b>"));
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible()) << "a refused tag keeps the editor open";
    dialog->tagsField()->setText(QStringLiteral("breakout retest"));
    dialog->accept();
    ASSERT_TRUE(waitFor([&] {
        return journal().contains(QStringLiteral("order #1: note added, tags breakout retest"));
    })) << journal().toStdString();
    QTableView *trades = window.results()->tradesView();
    // Column 10 holds the note and column 9 the tags. The order is still open here, so open trades
    // have their row and can be annotated too.
    ASSERT_TRUE(waitFor([&] { return column(trades, 10) == QStringList { QStringLiteral("entered <b>late</b>") }; }));
    EXPECT_EQ(column(trades, 9), QStringList { QStringLiteral("breakout retest") });

    worker.command("Close_Order,1");
    ASSERT_TRUE(waitFor([&] { return pictures("1-exit-*.png").size() == 1; }));
    window.results()->breakdownChooser()->setCurrentIndex(0); // by tag
    // One trade with two tags appears in two rows of the breakdown, one for each tag.
    ASSERT_TRUE(waitFor([&] {
        return column(window.results()->setupView(), 0)
            == QStringList({ QStringLiteral("breakout"), QStringLiteral("retest") });
    }));

    // Switched off in the View menu: no pictures of #2; #3's, once on again, come next.
    auto *switchShots = window.findChild<QAction *>(QStringLiteral("shotsAction"));
    ASSERT_TRUE(switchShots);
    switchShots->setChecked(false);
    worker.command("OP_Sell,0.10,0,0");
    worker.command("Close_Order,2");
    // Both the opening and the closing of #2 must be over before the pictures are switched on
    // again, else its exit could still be photographed.
    ASSERT_TRUE(waitFor([&] { return window.snapshot().history.size() == 2; }));
    switchShots->setChecked(true);
    worker.command("OP_Sell,0.10,0,0");
    ASSERT_TRUE(waitFor([&] { return pictures("3-entry-*.png").size() == 1; }));
    // Checked only after the picture of #3 is there, which gives a late picture of #2 time to turn
    // up; right after the close an empty list would prove little.
    EXPECT_TRUE(pictures("2-*").isEmpty());
}

TEST_F(WindowFixture, RefusalsShowOverTheChartAndMarkTheJournalTab)
{
    auto *tabs = window.findChild<QTabWidget *>();
    ASSERT_TRUE(tabs);
    tabs->setCurrentIndex(1); // Results in front, as traders keep it
    worker.play();
    // A jump before the data is refused in plain words, with the data's range.
    worker.jumpTo(*TextFormat::toEpoch(2020, 1, 1, 0, 0));
    // The worker refuses the jump in its own time, so the banner has to be waited for. The range
    // ends at 00:49 because 50 one-minute bars start at 00:00.
    ASSERT_TRUE(waitFor([&] { return !window.banner()->texts().isEmpty(); }));
    EXPECT_EQ(window.banner()->texts().last(),
        QStringLiteral("Jump refused: 2020.01.01 00:00 is outside the data: the data runs from 2024.01.15 00:00 to "
                       "2024.01.15 00:49"));
    EXPECT_TRUE(window.banner()->isVisible());
    // The mark appears because Results is in front; bringing the Journal forward takes it off at
    // once, so the last check needs no wait.
    ASSERT_TRUE(waitFor([&] { return tabs->tabText(0).contains(QStringLiteral("new")); }));
    tabs->setCurrentIndex(0);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Journal"));
}

// A blind window: the journal, the notices and the status bar show day counts until View >
// Reveal dates, confirmed, shows the real dates everywhere, the journal's earlier lines too.
TEST(BlindWindow, HidesTheDatesUntilRevealedAndThenShowsThemEverywhere)
{
    const auto bars = std::make_shared<const std::vector<Bar>>(
        generateBars(3, 50, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0)));
    ReplayWorker worker(bars, SymbolSpec {}, AccountSettings {}, false, nullptr, 10); // starts at bar 10
    // Day 1 is the day of the bar the session starts at, 15 January 2024, a Monday. 1 January 2020
    // lies 1475 days earlier, and since day 0 is counted, it is 1 - 1475 = Day -1474, a Wednesday.
    const BlindDates::Shield dates((*bars)[10].time);
    worker.setDates(dates);
    TesterWindow window(worker, bars, SymbolSpec {}, 10000);
    // The worker and the window are given the same shield before the replay starts, so the day
    // counts in both agree from the first line.
    window.setDates(dates);
    QStringList questions;
    TesterDialogs::setConfirmHandler([&](const QString &title, const QString &) {
        // Keeps the title of the question, where the fixture's handler keeps its text, and always
        // agrees.
        questions << title;
        return true;
    });
    window.show();
    worker.start();
    const auto journal = [&] { return window.findChild<QPlainTextEdit *>()->toPlainText(); };
    // Looks for the clock among the status bar's labels by either form of date, so the same lambda
    // serves before and after the reveal. With no such label it gives an empty string, and a
    // waitFor around it goes on polling.
    const auto statusTime = [&] {
        for (const QLabel *label : window.statusBar()->findChildren<QLabel *>())
            if (label->text().startsWith(QStringLiteral("Day ")) || label->text().startsWith(QStringLiteral("2024.")))
                return label->text();
        return QString();
    };

    worker.jumpTo(*TextFormat::toEpoch(2020, 1, 1, 0, 0));
    ASSERT_TRUE(waitFor([&] { return !window.banner()->texts().isEmpty(); }));
    EXPECT_EQ(window.banner()->texts().last(),
        QStringLiteral("Jump refused: Day -1474 Wed 00:00 is outside the data: the data runs from Day 1 Mon 00:00 to "
                       "Day 1 Mon 00:49"));
    ASSERT_TRUE(waitFor([&] { return journal().contains(QStringLiteral("outside the data")); }));
    // Both years have to be absent: 2024 is the data's, 2020 that of the refused jump.
    EXPECT_FALSE(journal().contains(QStringLiteral("2024."))) << journal().toStdString();
    EXPECT_FALSE(journal().contains(QStringLiteral("2020."))) << journal().toStdString();
    ASSERT_TRUE(waitFor([&] { return statusTime().startsWith(QStringLiteral("Day 1 Mon 00:")); }))
        << statusTime().toStdString();
    EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral("(blind)")));

    auto *reveal = window.findChild<QAction *>(QStringLiteral("revealDatesAction"));
    ASSERT_TRUE(reveal);
    ASSERT_TRUE(reveal->isEnabled());
    reveal->trigger();
    EXPECT_EQ(questions, QStringList { QStringLiteral("Reveal dates") });
    // Checked without waiting: the window rewrites its earlier lines and the clock within the
    // trigger. Only the line about the session's start, below, has to be waited for.
    EXPECT_TRUE(journal().contains(QStringLiteral("2020.01.01 00:00 is outside the data"))) << journal().toStdString();
    EXPECT_TRUE(statusTime().startsWith(QStringLiteral("2024.01.15 00:"))) << statusTime().toStdString();
    ASSERT_TRUE(waitFor([&] {
        return journal().contains(QStringLiteral("dates revealed: the session started at 2024.01.15 00:10:00"));
    }));
    // Dates once shown cannot be hidden again, so the action is spent.
    EXPECT_FALSE(reveal->isEnabled());
    TesterDialogs::setConfirmHandler({});
}

// A close made while the replay rests is on the balance curve at once: the curve's points
// are the completed bars', and the account after the last of them is drawn too.
TEST_F(WindowFixture, TheBalanceCurveShowsACloseMadeWhilePaused)
{
    auto *curve = window.findChild<CurveWidget *>();
    ASSERT_TRUE(curve);
    // With the replay at rest only the two steps complete bars, which makes the curve's size of
    // exactly 2 predictable.
    worker.pause();
    worker.stepBar();
    worker.stepBar();
    ASSERT_TRUE(waitFor([&] { return curve->size() == 2; }));
    worker.command("OP_Buy,1.00,0,0");
    worker.command("Close_Order,1");
    ASSERT_TRUE(waitFor([&] { return window.snapshot().history.size() == 1; }));
    const double balance = window.snapshot().balance;
    // Makes sure the trade changed the balance at all; had it closed even, the comparison below
    // would hold without the close being drawn.
    ASSERT_NE(balance, 10000);
    ASSERT_TRUE(waitFor([&] { return curve->latest() && curve->latest()->balance == balance; }))
        << "the curve says " << (curve->latest() ? curve->latest()->balance : 0) << ", the account " << balance;
    // The account after the last bar is kept apart from the points, so latest() moves while size()
    // does not.
    EXPECT_EQ(curve->size(), 2u) << "no bar was completed meanwhile";
}

TEST_F(WindowFixture, RestartAsksFirstWhenTheSessionHoldsTrades)
{
    QPushButton *restart = button(QStringLiteral("⟲ Restart"));
    ASSERT_TRUE(restart);
    restart->click(); // no trades: nothing to ask
    ASSERT_TRUE(waitFor([&] { return journal().contains(QStringLiteral("restarted from the first tick")); }));
    EXPECT_TRUE(questions.isEmpty());

    worker.command("OP_Buy,0.10,0,0");
    ASSERT_TRUE(waitFor([&] { return journal().contains(QStringLiteral("order #1 Buy")); })) << journal().toStdString();
    answer = false;
    restart->click();
    // The question is asked within the click, so its count can be checked at once.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("holds 1 trade."))) << questions[0].toStdString();
    worker.command("SetTP_Line,Show"); // a marker that comes after any restart
    ASSERT_TRUE(waitFor([&] { return journal().contains(QStringLiteral("TP line at")); })) << journal().toStdString();
    EXPECT_TRUE(journal().contains(QStringLiteral("order #1 Buy"))) << "declined: the session goes on";

    answer = true;
    restart->click();
    // A restart empties the journal of the old session, so the missing order line is the sign that
    // it happened.
    ASSERT_TRUE(waitFor([&] { return !journal().contains(QStringLiteral("order #1 Buy")); }))
        << journal().toStdString();
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(WindowFixture, AnUnfinishedSessionOfThisRunIsOfferedToResume)
{
    SessionKeeper::Previous previous;
    previous.path = "/tmp/autosave-1-2027-01-02-140000.json";
    previous.unfinished = true;
    previous.session = run;
    previous.session.tick = 9;
    // The single command is what both texts below count: "(1 command)" in the question and "1
    // commands replayed" in the journal.
    previous.session.log.append({ 5, LoggedCommand::Source::Panel, "OP_Buy,0.10,0,0" });

    answer = false; // start new
    window.offerPrevious(previous);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("(1 command) is kept as /tmp/autosave-1-2027-01-02-140000.json")))
        << questions[0].toStdString();
    answer = true;
    // Saying no the first time used nothing up: the same session can be offered again and resumed.
    window.offerPrevious(previous);
    ASSERT_TRUE(waitFor([&] { return journal().contains(QStringLiteral("1 commands replayed")); }))
        << journal().toStdString();
    EXPECT_TRUE(journal().contains(QStringLiteral("order #1 Buy")));

    // Another run's session is not offered: where it is kept is told instead.
    previous.session.seed += 1;
    window.offerPrevious(previous);
    EXPECT_EQ(questions.size(), 2);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("--resume /tmp/autosave-1-2027-01-02-140000.json")));
    previous.unfinished = false; // quit normally: standard error told where it is
    // Neither count moves. The session still belongs to another run, but a finished one calls for
    // no dialog.
    window.offerPrevious(previous);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(warnings.size(), 1);
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is only a default: setting the variable runs the same tests on a real
    // display. It has to be in place before QApplication is built, which picks the platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The windows read the tester's settings (the trading keys): a private folder, never the user's.
    QTemporaryDir settings;
    // Must come before a window opens its settings, since setPath does not affect QSettings
    // objects that already exist. The folder is removed when main returns, after the tests.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// At the window's own size, 1100 by 760, the Results tab shows every column of the trades
// side by side with no scrolling sideways, each as wide as its texts, the tags and the note
// cut where they are long and whole in their tips; and every figure beside them whole.
TEST_F(WindowFixture, TheResultsTabFitsEveryTradeColumnAtTheWindowsOwnSize)
{
    // The checks below hold for this size only, so another default size should stop the test here.
    ASSERT_EQ(window.size(), QSize(1100, 760));
    auto *tabs = window.findChild<QTabWidget *>();
    ASSERT_TRUE(tabs);
    tabs->setCurrentWidget(window.results());
    const QString note = QStringLiteral("Entered on the retest of the range high after the open; stop under the range, "
                                        "target the high of the day before");
    worker.command("OP_Buy,0.10,0,0");
    worker.command("OP_Sell,0.10,0,0");
    // One order is closed and the other left open, so the table holds both kinds of row, with
    // their different texts, when the widths are measured.
    ASSERT_TRUE(waitFor([&] { return window.snapshot().orders.size() == 2; }));
    worker.command("Close_Order,1");
    ASSERT_TRUE(waitFor([&] { return window.snapshot().history.size() == 1; }));
    window.editTrade(1);
    auto *dialog = window.findChild<TradeNoteDialog *>();
    ASSERT_TRUE(dialog);
    dialog->tagsField()->setText(QStringLiteral("breakout london-open retest-of-the-range"));
    dialog->noteField()->setPlainText(note);
    dialog->accept();
    QTableView *trades = window.results()->tradesView();
    ASSERT_TRUE(waitFor([&] { return column(trades, 10).contains(note); }));
    QTest::qWait(50); // the layout settles with the next events

    const QHeaderView *header = trades->horizontalHeader();
    const int columns = trades->model()->columnCount();
    EXPECT_FALSE(trades->horizontalScrollBar()->isVisible()) << "no column is off screen";
    EXPECT_EQ(header->offset(), 0);
    EXPECT_LE(header->length(), trades->viewport()->width());
    for (int c = 0; c < columns; ++c) {
        const QString name = trades->model()->headerData(c, Qt::Horizontal).toString();
        // The section's right edge must lie inside the viewport, which catches a single column
        // that sticks out and names it.
        EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), trades->viewport()->width())
            << name.toStdString();
        if (c < 9) { // the numbers and times whole, and their header names
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << name.toStdString();
            // QTableView makes sizeHintForColumn protected, while it is public in
            // QAbstractItemView; the cast to the base class is what allows the call.
            EXPECT_GE(header->sectionSize(c), static_cast<const QAbstractItemView *>(trades)->sizeHintForColumn(c))
                << name.toStdString();
        }
    }
    EXPECT_GE(header->sectionSize(10), 80) << "the note has room to be read";
    // The row of trade 1 is looked up by its number, so the test does not depend on how open and
    // closed trades are ordered. indexOf gives -1 when it is missing.
    const int closed = column(trades, 0).indexOf(QStringLiteral("1"));
    ASSERT_GE(closed, 0);
    EXPECT_EQ(trades->model()->index(closed, 10).data(Qt::ToolTipRole).toString(), note);
    EXPECT_EQ(trades->model()->index(closed, 9).data(Qt::ToolTipRole).toString(),
        QStringLiteral("breakout london-open retest-of-the-range"));

    const auto *side = window.results()->findChild<QScrollArea *>(QStringLiteral("resultsSide"));
    ASSERT_TRUE(side);
    EXPECT_FALSE(side->horizontalScrollBar()->isVisible()) << "the figures are not cut at the side either";
    // A label narrower than its size hint cannot show its whole text.
    for (const QLabel *label : window.results()->findChildren<QLabel *>())
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString() << " is cut";
}
