// SPDX-License-Identifier: MIT
// More chart windows of one replay, offscreen: View > New chart opens one at its own
// timeframe that shows only what was replayed; drawings and the crosshair's time are shared;
// its lines trade as the main chart's; each has indicators of its own on its timeframe, and
// a click on its candle rewinds the replay for every chart; each gets a picture at a trade's
// entry; the windows are saved with the session and brought back, and closing one ends
// nothing else.
#include "WaitFor.h"
#include "data/PriceSeries.h"
#include "data/TextFormat.h"
#include "engine/ChartMath.h"
#include "session/SessionKeeper.h"
#include "session/report/TradeShots.h"
#include "window/ChartSync.h"
#include "window/ChartWidget.h"
#include "window/ChartWindow.h"
#include "window/TesterDialogs.h"
#include "window/TesterWindow.h"
#include "window/TradingHotkeys.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

using namespace korvel::tester;

namespace {

// The mouse moved over a widget with no button held.
void hover(QWidget *widget, QPoint to)
{
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

std::int64_t at(int hour, int minute)
{
    return *TextFormat::toEpoch(2024, 1, 15, hour, minute);
}

// The tester window over ten hours of one-minute bars from midnight, paused at the start.
struct ChartWindows : ::testing::Test
{
    ChartWindows()
        : bars(std::make_shared<const std::vector<Bar>>(generateBars(11, 600, 1.08500, 5, at(0, 0))))
        , keeper(run, {})
        , worker(bars, SymbolSpec {}, AccountSettings {}, true, &keeper)
        , window(worker, bars, SymbolSpec {}, 10000)
    {
        TesterDialogs::setSavePathHandler([this](const QString &, const QString &) { return savePath; });
        window.setSessionRun(run, {});
        window.show();
        worker.start();
        worker.pause();
    }
    ~ChartWindows() override { TesterDialogs::setSavePathHandler({}); }

    // View > New chart > `name`, as the trader picks it.
    ChartWindow *openByMenu(const QString &name)
    {
        for (QMenu *menu : window.menuBar()->findChildren<QMenu *>())
            if (menu->title() == QStringLiteral("&New chart"))
                for (QAction *action : menu->actions())
                    if (action->text() == name && action->isEnabled()) {
                        const std::size_t before = window.chartWindows().size();
                        action->trigger();
                        return window.chartWindows().size() == before + 1 ? window.chartWindows().back() : nullptr;
                    }
        return nullptr;
    }
    QString journal() const { return window.findChild<QPlainTextEdit *>()->toPlainText(); }
    // The action of a window's menu, as the trader picks it; null when there is none.
    static QAction *menuAction(QMainWindow *in, const QString &menuTitle, const QString &text)
    {
        for (QMenu *menu : in->menuBar()->findChildren<QMenu *>())
            if (menu->title() == menuTitle)
                for (QAction *action : menu->actions())
                    if (action->text() == text)
                        return action;
        return nullptr;
    }
    // Picks an indicator in a window's Indicators menu and answers its period dialog.
    static void addIndicatorByMenu(QMainWindow *in, const QString &text, int period)
    {
        QAction *action = menuAction(in, QStringLiteral("&Indicators"), text);
        ASSERT_TRUE(action) << text.toStdString();
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [period] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QInputDialog *>(widget); dialog && dialog->isVisible()) {
                    dialog->setIntValue(period);
                    dialog->accept();
                }
        });
        answer.start(10);
        action->trigger(); // the dialog's own loop runs until it is answered
    }
    // Jumps to a time and waits until the window shows the replay paused there.
    void jumpTo(std::int64_t time)
    {
        worker.jumpTo(time);
        ASSERT_TRUE(waitFor([&] { return window.snapshot().time >= time - 60 && window.snapshot().paused; }));
    }
    SessionFile::Session saveAndRead()
    {
        const QString marker = QStringLiteral("session saved to %1").arg(savePath);
        const qsizetype before = journal().count(marker);
        for (QAction *action : window.menuBar()->findChildren<QAction *>())
            if (action->text() == QStringLiteral("Save session &as…"))
                action->trigger();
        EXPECT_TRUE(waitFor([&] { return journal().count(marker) > before; })) << journal().toStdString();
        const SessionFile::ReadResult read = SessionFile::read(savePath.toStdString());
        EXPECT_EQ(read.error, "");
        return read.session;
    }

    std::shared_ptr<const std::vector<Bar>> bars;
    SessionFile::Session run = SessionFile::describe(TesterOptions {}, SessionFile::barsChecksum(*bars));
    SessionKeeper keeper;
    ReplayWorker worker;
    TesterWindow window;
    QTemporaryDir folder;
    QString savePath = folder.filePath(QStringLiteral("session.json"));
};

// The newest candle of `seconds` a chart may show at this point: that of the bars replayed
// and the bar forming, as if nothing after them existed.
Bar newestOfThePast(const std::vector<Bar> &bars, const ChartMath::ReplayPoint &point, std::int64_t seconds)
{
    std::vector<Bar> past(bars.begin(), bars.begin() + std::ptrdiff_t(point.replayed));
    if (point.forming)
        past.push_back(*point.forming);
    return ChartMath::aggregate(past, seconds).bars.back();
}

void expectSameCandle(const Bar &shown, const Bar &wanted)
{
    EXPECT_EQ(shown.time, wanted.time);
    EXPECT_DOUBLE_EQ(shown.open, wanted.open);
    EXPECT_DOUBLE_EQ(shown.high, wanted.high);
    EXPECT_DOUBLE_EQ(shown.low, wanted.low);
    EXPECT_DOUBLE_EQ(shown.close, wanted.close);
}

TEST_F(ChartWindows, ANewChartShowsItsNewestCandleFormingFromTheReplayOnly)
{
    // Timeframes finer than the data cannot be picked; the others open a window each.
    ChartWindow *h4 = openByMenu(QStringLiteral("H4"));
    ASSERT_TRUE(h4);
    EXPECT_EQ(h4->timeframe(), 14400);
    EXPECT_TRUE(h4->isWindow());
    EXPECT_TRUE(waitFor([&] { return h4->isVisible(); }));
    ChartWindow *d1 = openByMenu(QStringLiteral("D1"));
    ASSERT_TRUE(d1);

    // 05:10 lies in the 04:00 candle, whose high and low come later than that.
    jumpTo(at(5, 10));
    const Bar whole = ChartMath::aggregate(*bars, 14400).bars[1];
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        const TesterSnapshot &s = window.snapshot();
        ASSERT_TRUE(
            waitFor([&] { return h4->chart()->newestCandle() && h4->chart()->newestCandle()->time == at(4, 0); }));
        const Bar wanted = newestOfThePast(*bars, s.point, 14400);
        ASSERT_TRUE(wanted.high < whole.high || wanted.low > whole.low) << "the data must hold a future extreme";
        expectSameCandle(*h4->chart()->newestCandle(), wanted);
        EXPECT_DOUBLE_EQ(h4->chart()->newestCandle()->close, s.bid);
        expectSameCandle(*d1->chart()->newestCandle(), newestOfThePast(*bars, s.point, 86400));
        const std::size_t tick = s.tick;
        step == 0 ? worker.stepBar() : worker.stepTick();
        ASSERT_TRUE(waitFor([&] { return window.snapshot().tick > tick; }));
    }
}

TEST_F(ChartWindows, DrawingsAndTheCrosshairTimeAreSharedBetweenTheCharts)
{
    jumpTo(at(6, 0));
    ChartWindow *h4 = openByMenu(QStringLiteral("H4"));
    ASSERT_TRUE(h4);
    ChartWidget *main = window.chart();
    ChartWidget *other = h4->chart();
    ASSERT_TRUE(waitFor([&] { return other->newestCandle().has_value(); }));

    // A horizontal line placed on H4 shows on the main chart at the same price.
    other->setDrawingTool(Drawings::Kind::HorizontalLine);
    const QRectF plot = other->plotArea();
    const QPoint press(int(plot.center().x()), int(plot.center().y()));
    QTest::mousePress(other, Qt::LeftButton, {}, press);
    QTest::mouseRelease(other, Qt::LeftButton, {}, press);
    ASSERT_EQ(other->drawings().size(), 1u);
    ASSERT_EQ(main->drawings().size(), 1u);
    EXPECT_DOUBLE_EQ(main->drawings()[0].from.price, other->drawings()[0].from.price);
    EXPECT_EQ(window.chartSync()->drawings().size(), 1u);
    // Deleted on the main chart, it is gone from H4 too.
    main->deleteAllDrawings();
    EXPECT_TRUE(other->drawings().empty());

    // The crosshair over an H4 candle shows its time on the main chart, and the other way.
    const auto newestX = other->xOfTime(at(4, 0));
    ASSERT_TRUE(newestX);
    hover(other, QPoint(*newestX, press.y()));
    const auto h4Time = other->crosshairTime();
    EXPECT_EQ(h4Time, at(4, 0));
    EXPECT_EQ(main->linkedCrosshairTime(), h4Time);
    const QRectF mainPlot = main->plotArea();
    hover(main, QPoint(int(mainPlot.right() - 60), int(mainPlot.center().y())));
    const auto m1Time = main->crosshairTime();
    ASSERT_TRUE(m1Time);
    EXPECT_EQ(other->linkedCrosshairTime(), m1Time);
    // Drawn on H4 at the candle that holds the minute, never past the candles begun.
    const auto x = other->xOfTime(*m1Time);
    ASSERT_TRUE(x);
    EXPECT_EQ(*x, *other->xOfTime(*m1Time / 14400 * 14400));
    EXPECT_FALSE(other->xOfTime(at(9, 0))) << "a candle not begun yet has no place";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(main, &leave);
    EXPECT_FALSE(other->linkedCrosshairTime());
}

TEST_F(ChartWindows, AChartWindowTradesByItsLinesAsTheMainChartDoes)
{
    jumpTo(at(6, 0));
    const double bid = window.snapshot().bid;
    const std::string tp = TextFormat::fixed(bid + 0.0010, 5), sl = TextFormat::fixed(bid - 0.0010, 5);
    worker.command("OP_Buy,0.10," + tp + "," + sl);
    worker.command("SetTP_Line,Show");
    ASSERT_TRUE(waitFor([&] { return window.snapshot().orders.size() == 1 && window.snapshot().lines[0].shown; }));
    ChartWindow *h1 = openByMenu(QStringLiteral("H1"));
    ASSERT_TRUE(h1);
    ChartWidget *chart = h1->chart();
    const std::int64_t ticket = window.snapshot().orders[0].id;

    const auto dragDown = [&](int fromY) {
        const int x = int(chart->plotArea().center().x());
        QTest::mousePress(chart, Qt::LeftButton, {}, QPoint(x, fromY));
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(chart, QPoint(x, fromY + 5 * i));
        QTest::mouseRelease(chart, Qt::LeftButton, {}, QPoint(x, fromY + 20));
    };
    // The order's TP line, dragged on H1, modifies the order.
    ASSERT_TRUE(waitFor([&] { return chart->orderLevelY(ticket, true).has_value(); }));
    const double before = window.snapshot().orders[0].tp;
    dragDown(*chart->orderLevelY(ticket, true));
    ASSERT_TRUE(waitFor([&] { return window.snapshot().orders[0].tp < before; })) << journal().toStdString();
    // The panel's TP line, dragged on H1, moves for every chart.
    const double line = window.snapshot().lines[0].price;
    ASSERT_TRUE(chart->lineY(LineKind::TakeProfit));
    dragDown(*chart->lineY(LineKind::TakeProfit));
    ASSERT_TRUE(waitFor([&] { return window.snapshot().lines[0].price < line; }));
    EXPECT_TRUE(
        waitFor([&] { return window.chart()->lineY(LineKind::TakeProfit) && chart->lineY(LineKind::TakeProfit); }));
}

TEST_F(ChartWindows, AChartWindowsTradeMenuHoldsTheHotkeysAndTheyTrade)
{
    jumpTo(at(6, 0));
    ChartWindow *h4 = openByMenu(QStringLiteral("H4"));
    ASSERT_TRUE(h4);
    QAction *buy = nullptr;
    for (QMenu *menu : h4->menuBar()->findChildren<QMenu *>())
        if (menu->title() == QStringLiteral("&Trade"))
            for (QAction *action : menu->actions())
                if (action->text() == QStringLiteral("Buy at market"))
                    buy = action;
    ASSERT_TRUE(buy) << "the chart window lists the trading hotkeys";
    EXPECT_EQ(buy->shortcut(), window.hotkeys()->bindings().key(HotkeyAction::Buy));
    buy->trigger();
    EXPECT_TRUE(waitFor([&] { return window.snapshot().orders.size() == 1; })) << journal().toStdString();
}

TEST_F(ChartWindows, ChartWindowsAreSavedWithTheSessionAndBroughtBack)
{
    ChartWindow *h4 = openByMenu(QStringLiteral("H4"));
    ChartWindow *other = openByMenu(QStringLiteral("D1"));
    ASSERT_TRUE(h4 && other);
    h4->setGeometry(QRect(140, 120, 640, 400));
    other->setTimeframe(900); // changed in its own box
    EXPECT_EQ(other->findChild<QComboBox *>()->currentText(), QStringLiteral("M15"));
    other->setGeometry(QRect(300, 260, 500, 360));

    const SessionFile::Session saved = saveAndRead();
    const std::vector<SessionFile::SavedChart> wanted { { 14400, 140, 120, 640, 400, {} },
        { 900, 300, 260, 500, 360, {} } };
    EXPECT_EQ(saved.charts, wanted);

    // Closed by the trader: gone from the session, which goes on.
    h4->close();
    ASSERT_TRUE(waitFor([&] { return window.chartWindows().size() == 1; }));
    jumpTo(at(2, 0));
    EXPECT_EQ(saveAndRead().charts, std::vector<SessionFile::SavedChart> { wanted[1] });

    // Resumed, the saved windows come back at their timeframes and places.
    window.resumeSession(saved);
    ASSERT_EQ(window.chartWindows().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ChartWindow *back = window.chartWindows()[i];
        EXPECT_EQ(back->timeframe(), wanted[i].timeframe);
        EXPECT_EQ(back->geometry(), QRect(wanted[i].x, wanted[i].y, wanted[i].width, wanted[i].height));
        EXPECT_TRUE(waitFor([&] { return back->isVisible(); }));
    }

    // The tester closing takes its chart windows along and leaves them in the session.
    window.close();
    EXPECT_TRUE(window.chartWindows().empty());
    const QString last = folder.filePath(QStringLiteral("last.json"));
    worker.save(last.toStdString());
    ASSERT_TRUE(waitFor([&] { return QFile::exists(last); }));
    EXPECT_EQ(SessionFile::read(last.toStdString()).session.charts, wanted);
}

// The mean of the closes of candles [from, to) of `seconds`, built from the whole data: the
// candles before the one forming are the same in the past and in the whole data.
double meanClose(const std::vector<Bar> &bars, std::int64_t seconds, std::size_t from, std::size_t to)
{
    const std::vector<Bar> candles = ChartMath::aggregate(bars, seconds).bars;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += candles[i].close;
    return sum / double(to - from);
}

TEST_F(ChartWindows, AChartWindowsIndicatorsAreItsOwnDrawnOnItsTimeframeAndKeptWithTheSession)
{
    jumpTo(at(8, 10));
    ChartWindow *h1 = openByMenu(QStringLiteral("H1"));
    ASSERT_TRUE(h1);
    ChartWidget *chart = h1->chart();
    addIndicatorByMenu(h1, QStringLiteral("Moving average (SMA)…"), 2);
    const std::vector<Indicators::Settings> wanted { { Indicators::Kind::Sma, 2, 2 } };
    ASSERT_EQ(chart->indicators(), wanted);
    EXPECT_TRUE(window.chart()->indicators().empty()) << "the main chart keeps its own";

    // At 08:10 the 08:00 candle is forming: the newest drawn value is that of 06:00 and
    // 07:00, never one that knows the forming candle's future close.
    ASSERT_TRUE(waitFor([&] { return chart->newestCandle() && chart->newestCandle()->time == at(8, 0); }));
    ASSERT_TRUE(chart->newestIndicatorValue(0));
    EXPECT_DOUBLE_EQ(*chart->newestIndicatorValue(0), meanClose(*bars, 3600, 6, 8));
    // Once the hour has closed, it is drawn up to 08:00.
    jumpTo(at(9, 5));
    ASSERT_TRUE(waitFor([&] { return chart->newestCandle() && chart->newestCandle()->time == at(9, 0); }));
    EXPECT_DOUBLE_EQ(*chart->newestIndicatorValue(0), meanClose(*bars, 3600, 7, 9));
    // At H4 in its own box, over the H4 candles of 00:00 and 04:00 (08:00 is forming).
    h1->setTimeframe(14400);
    ASSERT_TRUE(chart->newestIndicatorValue(0));
    EXPECT_DOUBLE_EQ(*chart->newestIndicatorValue(0), meanClose(*bars, 14400, 0, 2));

    // Kept with the window in the session, and not with the main chart.
    SessionFile::Session saved = saveAndRead();
    ASSERT_EQ(saved.charts.size(), 1u);
    EXPECT_EQ(saved.charts[0].indicators, wanted);
    EXPECT_TRUE(saved.indicators.isEmpty());

    // Resumed, the window comes back with it, and the session still holds it.
    h1->close();
    ASSERT_TRUE(waitFor([&] { return window.chartWindows().empty(); }));
    window.resumeSession(saved);
    ASSERT_TRUE(waitFor([&] { return journal().contains(QStringLiteral("resumed at")); }));
    ASSERT_EQ(window.chartWindows().size(), 1u);
    ChartWindow *back = window.chartWindows()[0];
    EXPECT_EQ(back->chart()->indicators(), wanted);
    EXPECT_TRUE(window.chart()->indicators().empty());
    ASSERT_TRUE(waitFor([&] { return back->chart()->newestIndicatorValue(0).has_value(); }));
    EXPECT_DOUBLE_EQ(*back->chart()->newestIndicatorValue(0), meanClose(*bars, 14400, 0, 2));
    // What the autosave writes holds it too, without a save by the trader.
    const QString kept = folder.filePath(QStringLiteral("kept.json"));
    worker.save(kept.toStdString());
    ASSERT_TRUE(waitFor([&] { return QFile::exists(kept); }));
    const SessionFile::ReadResult keptRead = SessionFile::read(kept.toStdString());
    ASSERT_EQ(keptRead.session.charts.size(), 1u) << keptRead.error;
    EXPECT_EQ(keptRead.session.charts[0].indicators, wanted);

    // Remove all in its menu clears them from the window and the session.
    QAction *removeAll = menuAction(back, QStringLiteral("&Indicators"), QStringLiteral("Remove all"));
    ASSERT_TRUE(removeAll);
    removeAll->trigger();
    EXPECT_TRUE(back->chart()->indicators().empty());
    EXPECT_TRUE(saveAndRead().charts[0].indicators.empty());
}

TEST_F(ChartWindows, AClickOnAChartWindowsCandleRewindsTheReplayAndEveryChartFollows)
{
    jumpTo(at(9, 10));
    ChartWindow *h1 = openByMenu(QStringLiteral("H1"));
    ChartWindow *d1 = openByMenu(QStringLiteral("D1"));
    ASSERT_TRUE(h1 && d1);
    ChartWidget *chart = h1->chart();
    ASSERT_TRUE(waitFor([&] { return chart->xOfTime(at(5, 0)).has_value(); }));

    // Rewind in the window's tool bar picks; a click on the 05:00 candle rewinds to its close.
    QAction *rewind = nullptr;
    for (QAction *action : h1->findChildren<QAction *>())
        if (action->text() == QStringLiteral("Rewind"))
            rewind = action;
    ASSERT_TRUE(rewind);
    EXPECT_EQ(rewind->shortcut(), QKeySequence(Qt::Key_R));
    rewind->trigger();
    EXPECT_TRUE(chart->rewindPicking());
    EXPECT_FALSE(window.chart()->rewindPicking()) << "the main chart is not picking";
    const int y = int(chart->plotArea().center().y());
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(*chart->xOfTime(at(5, 0)), y));
    EXPECT_FALSE(chart->rewindPicking());
    EXPECT_FALSE(rewind->isChecked());
    ASSERT_TRUE(waitFor([&] { return window.snapshot().time < at(6, 0) && window.snapshot().paused; }))
        << journal().toStdString();
    const TesterSnapshot &s = window.snapshot();
    EXPECT_EQ(s.point.replayed, 360u) << "every bar up to 05:59 replayed, none after it";

    // Every chart shows the replay where it now is.
    ASSERT_TRUE(waitFor([&] { return chart->newestCandle() && chart->newestCandle()->time == at(5, 0); }));
    expectSameCandle(*chart->newestCandle(), newestOfThePast(*bars, s.point, 3600));
    expectSameCandle(*d1->chart()->newestCandle(), newestOfThePast(*bars, s.point, 86400));
    expectSameCandle(*window.chart()->newestCandle(), newestOfThePast(*bars, s.point, 60));
}

TEST_F(ChartWindows, ATradesPicturesAreTakenOfEveryChartWindowNamedByItsTimeframe)
{
    QTemporaryDir shots;
    window.setShotsFolder(shots.path(), true);
    jumpTo(at(6, 0));
    ChartWindow *h4 = openByMenu(QStringLiteral("H4"));
    ASSERT_TRUE(h4 && openByMenu(QStringLiteral("D1")) && openByMenu(QStringLiteral("D1")));
    worker.command("OP_Buy,0.10,0,0");
    const QDir folder(shots.path());
    ASSERT_TRUE(waitFor([&] { return folder.entryList({ QStringLiteral("1-entry-*.png") }).size() == 4; }))
        << folder.entryList().join(' ').toStdString();
    const std::string main = TradeShots::fileName(1, true, window.snapshot().orders.at(0).openTime);
    for (const char *chart : { "", "H4", "D1", "D1-2" }) {
        SCOPED_TRACE(chart);
        const std::string name
            = *chart ? TradeShots::fileName(1, true, window.snapshot().orders.at(0).openTime, chart) : main;
        const QImage picture(folder.filePath(QString::fromStdString(name)));
        EXPECT_FALSE(picture.isNull());
        if (std::string(chart) == "H4") {
            EXPECT_EQ(picture.size(), h4->chart()->grab().size()) << "the window's chart, not the main one";
            EXPECT_NE(picture.size(), window.chart()->grab().size());
        }
    }
}

// The tester window's own place is saved with the session and comes back on resume, on a
// screen as the chart windows' places do.
TEST_F(ChartWindows, TheTesterWindowComesBackAtItsPlaceOnAScreen)
{
    const QRect place(40, 30, 1200, 800); // over the window's least size
    window.setGeometry(place);
    ASSERT_EQ(window.geometry(), place);
    SessionFile::Session saved = saveAndRead();
    ASSERT_TRUE(saved.window);
    EXPECT_EQ(*saved.window, (SessionFile::SavedPlace { 40, 30, 1200, 800 }));

    window.setGeometry(QRect(10, 10, 1100, 700));
    window.resumeSession(saved);
    EXPECT_EQ(window.geometry(), place);

    // Saved on a screen taken away since: near the corner of the first one.
    saved.window = SessionFile::SavedPlace { 9000, 9000, 1200, 800 };
    window.resumeSession(saved);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.geometry().topLeft(), room.topLeft() + QPoint(40, 40));
    EXPECT_TRUE(room.contains(window.geometry().center())) << "no larger than the screen, or than its least size";
}

} // namespace
