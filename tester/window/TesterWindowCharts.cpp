// SPDX-License-Identifier: MIT
// The tester window's other charts: View > New chart opens a chart window of the same replay
// at a timeframe of its own. Each shows what the replay shows (never more), the panel's
// lines, the orders and the shared drawings, and its line drags trade as the main chart's.
#include "data/TextFormat.h"
#include "engine/ChartMath.h"
#include "window/ChartSync.h"
#include "window/ChartWidget.h"
#include "window/ChartWindow.h"
#include "window/ScreenPlace.h"
#include "window/TesterWindow.h"
#include "window/TradingHotkeys.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <map>

namespace korvel::tester {

namespace {

// The window's menu of this title, made when there is none yet.
QMenu *menuNamed(QMenuBar *bar, const QString &title)
{
    for (QAction *action : bar->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return bar->addMenu(title);
}

QString timeframeName(std::int64_t seconds)
{
    const auto name = ChartMath::timeframeName(seconds);
    return name ? QString::fromLatin1(name->data(), int(name->size())) : QString::number(seconds);
}

} // namespace

void TesterWindow::buildChartControls()
{
    connectChart(m_chart);
    connect(m_sync, &ChartSync::drawingsChanged, this, &TesterWindow::sendWindowState);

    QMenu *view = menuNamed(menuBar(), tr("&View"));
    QMenu *newChart = new QMenu(tr("&New chart"), view);
    const QList<QAction *> before = view->actions();
    view->insertMenu(before.isEmpty() ? nullptr : before.first(), newChart);
    view->insertSeparator(before.isEmpty() ? nullptr : before.first());
    const std::int64_t period = barPeriod(*m_bars);
    for (const ChartMath::Timeframe &tf : ChartMath::timeframes()) {
        QAction *open = newChart->addAction(QString::fromLatin1(tf.name.data(), int(tf.name.size())), this,
            [this, seconds = tf.seconds] { openChartWindow(seconds); });
        open->setEnabled(tf.seconds >= period); // finer than the data: cannot be built from it
    }

    // The replay's keys act in the chart windows too.
    const struct
    {
        const char *title;
        QKeySequence key;
        QPushButton *button;
    } replayKeys[] = {
        { QT_TR_NOOP("Play or pause"), QKeySequence(Qt::Key_Space), m_playButton },
        { QT_TR_NOOP("One bar forward"), QKeySequence(Qt::Key_F6), m_barButton },
        { QT_TR_NOOP("One tick forward"), QKeySequence(Qt::Key_F7), m_tickButton },
        { QT_TR_NOOP("Jump to"), QKeySequence(QStringLiteral("Ctrl+J")), m_jumpButton },
    };
    QList<QAction *> actions;
    for (const auto &key : replayKeys) {
        auto *action = new QAction(tr(key.title), this);
        action->setShortcut(key.key);
        connect(action, &QAction::triggered, key.button, &QPushButton::click);
        actions << action;
    }
    addChartWindowActions(actions);

    // A chart window moved or resized is told to the session once it rests.
    m_chartPlaceTimer = new QTimer(this);
    m_chartPlaceTimer->setSingleShot(true);
    m_chartPlaceTimer->setInterval(250);
    connect(m_chartPlaceTimer, &QTimer::timeout, this, &TesterWindow::sendWindowState);
}

void TesterWindow::connectChart(ChartWidget *chart)
{
    connect(chart, &ChartWidget::lineMoved, this,
        [this](LineKind line, double price, bool final) { m_worker.moveLine(line, price, final); });
    connect(chart, &ChartWidget::orderLevelMoved, this, &TesterWindow::modifyOrderLevel);
    connect(chart, &ChartWidget::tradeNoteRequested, this, &TesterWindow::editTrade);
    // A candle clicked while picking rewinds the one replay; every chart follows it.
    connect(chart, &ChartWidget::rewindPicked, this, [this](std::size_t bar) { m_worker.rewindToBar(bar); });
}

void TesterWindow::modifyOrderLevel(std::int64_t ticket, bool takeProfit, double price)
{
    m_worker.command(
        (takeProfit ? "Modify_TP," : "Modify_SL,") + std::to_string(ticket) + "," + TextFormat::fixed(price, m_digits));
}

TesterWindow::~TesterWindow()
{
    closeChartWindows();
}

ChartWindow *TesterWindow::openChartWindow(std::int64_t timeframe, std::optional<QRect> place)
{
    auto *window = new ChartWindow(m_bars, m_symbolSpec, timeframe);
    if (place)
        window->setGeometry(onSomeScreen(*place));
    m_chartWindows.push_back(window);
    ChartWidget *chart = window->chart();
    chart->setTimeLabel(chartTimeLabel()); // a blind session's dates stay hidden here too
    connectChart(chart);
    m_sync->add(chart);
    window->addWindowActions(m_chartWindowActions);
    if (m_hotkeys) // the trading hotkeys act in every chart window, listed in its Trade menu
        m_hotkeys->install(window, chart, window->menuBar()->addMenu(tr("&Trade")));
    if (m_haveSnapshot) {
        chart->setReplay(m_snapshot.point, m_snapshot.bid, m_snapshot.ask);
        chart->setLines({ m_snapshot.lines[0], m_snapshot.lines[1], m_snapshot.lines[2] });
        chart->setOpenOrders(m_snapshot.orders);
        chart->setHistory(m_snapshot.history.list);
        chart->setEnded(m_snapshot.ended);
        chart->setRisk(m_risk->value(), m_snapshot.balance, m_symbolSpec);
    }
    connect(window, &ChartWindow::placeChanged, m_chartPlaceTimer, qOverload<>(&QTimer::start));
    connect(window, &ChartWindow::indicatorsChanged, this, &TesterWindow::sendWindowState);
    connect(window, &QObject::destroyed, this, [this, window] {
        std::erase(m_chartWindows, window);
        if (!m_closingCharts)
            sendWindowState(); // closed by the trader: the session no longer holds it
    });
    sendWindowState();
    // A resume at the start comes before this window is shown: the chart windows follow it.
    if (isVisible())
        window->show();
    else
        QTimer::singleShot(0, window, [window] { window->show(); });
    return window;
}

void TesterWindow::addChartWindowActions(const QList<QAction *> &actions)
{
    m_chartWindowActions << actions;
    for (ChartWindow *window : m_chartWindows)
        window->addWindowActions(actions);
}

void TesterWindow::showInChartWindows(const TesterSnapshot &s)
{
    for (ChartWindow *window : m_chartWindows) {
        ChartWidget *chart = window->chart();
        chart->setReplay(s.point, s.bid, s.ask);
        chart->setLines({ s.lines[0], s.lines[1], s.lines[2] });
        chart->setOpenOrders(s.orders);
        chart->setHistory(s.history.list);
        chart->setEnded(s.ended);
        chart->setRisk(m_risk->value(), s.balance, m_symbolSpec);
    }
}

std::vector<SessionFile::SavedChart> TesterWindow::savedCharts() const
{
    std::vector<SessionFile::SavedChart> charts;
    for (const ChartWindow *window : m_chartWindows) {
        const QRect place = window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
        charts.push_back({ window->timeframe(), place.x(), place.y(), place.width(), place.height(),
            window->chart()->indicators() });
    }
    return charts;
}

void TesterWindow::restoreChartWindows(const std::vector<SessionFile::SavedChart> &charts)
{
    closeChartWindows();
    for (const SessionFile::SavedChart &saved : charts) {
        ChartWindow *window = openChartWindow(saved.timeframe, QRect(saved.x, saved.y, saved.width, saved.height));
        for (const Indicators::Settings &settings : saved.indicators)
            window->chart()->addIndicator(settings);
    }
    if (!charts.empty())
        sendWindowState(); // with the indicators, which came after each window opened
}

void TesterWindow::closeChartWindows()
{
    m_closingCharts = true;
    for (ChartWindow *window : std::vector<ChartWindow *>(m_chartWindows))
        delete window; // leaves m_chartWindows on its way
    m_closingCharts = false;
}

std::vector<std::pair<std::string, QImage>> TesterWindow::chartWindowPictures() const
{
    std::vector<std::pair<std::string, QImage>> pictures;
    std::map<std::int64_t, int> seen; // windows of each timeframe so far
    for (ChartWindow *window : m_chartWindows) {
        const int count = ++seen[window->timeframe()];
        std::string name = timeframeName(window->timeframe()).toStdString();
        if (count > 1)
            name.append(1, '-').append(std::to_string(count));
        pictures.emplace_back(std::move(name), window->chart()->grab().toImage());
    }
    return pictures;
}

void TesterWindow::reportChartWindows(QString &text) const
{
    // "chart crosshair TIME": the main chart's line of another chart's crosshair, "-" if none.
    const auto linked = m_chart->linkedCrosshairTime();
    text += QStringLiteral("\nchart crosshair %1").arg(linked ? QString::number(*linked) : QStringLiteral("-"));
    // "chart windows N", then for each "chart window I H4 at X,Y size W,H plot X,Y W,H", its
    // newest candle "chart window I newest TIME O H L C", its crosshair and its drawings.
    text += QStringLiteral("\nchart windows %1").arg(m_chartWindows.size());
    for (std::size_t i = 0; i < m_chartWindows.size(); ++i) {
        const ChartWindow *window = m_chartWindows[i];
        const ChartWidget *chart = window->chart();
        const QRect place = window->geometry();
        const QRectF plot = chart->plotArea();
        const QPoint plotAt = chart->mapToGlobal(plot.topLeft().toPoint());
        text += QStringLiteral("\nchart window %1 %2 at %3,%4 size %5,%6 plot %7,%8 %9,%10")
                    .arg(i)
                    .arg(timeframeName(window->timeframe()))
                    .arg(place.x())
                    .arg(place.y())
                    .arg(place.width())
                    .arg(place.height())
                    .arg(plotAt.x())
                    .arg(plotAt.y())
                    .arg(int(plot.width()))
                    .arg(int(plot.height()));
        const auto newest = chart->newestCandle();
        text += QStringLiteral("\nchart window %1 newest ").arg(i);
        text += newest ? QString::fromStdString(std::to_string(newest->time) + " "
                    + TextFormat::fixed(newest->open, m_digits) + " " + TextFormat::fixed(newest->high, m_digits) + " "
                    + TextFormat::fixed(newest->low, m_digits) + " " + TextFormat::fixed(newest->close, m_digits))
                       : QStringLiteral("-");
        const auto time = chart->linkedCrosshairTime();
        text += QStringLiteral("\nchart window %1 crosshair %2")
                    .arg(i)
                    .arg(time ? QString::number(*time) : QStringLiteral("-"));
        // "chart window I indicators SMA 50; RSI 14", "-" if none.
        QStringList indicators;
        for (const Indicators::Settings &settings : chart->indicators())
            indicators << QString::fromStdString(Indicators::label(settings));
        text += QStringLiteral("\nchart window %1 indicators %2")
                    .arg(i)
                    .arg(indicators.isEmpty() ? QStringLiteral("-") : indicators.join(QStringLiteral("; ")));
        text += QStringLiteral("\nchart window %1 drawings %2").arg(i).arg(chart->drawings().size());
        for (std::size_t d = 0; d < chart->drawings().size(); ++d) {
            text += QStringLiteral("\nchart window %1 drawing %2 %3")
                        .arg(i)
                        .arg(d)
                        .arg(QString::fromLatin1(Drawings::name(chart->drawings()[d].kind).data()));
            for (const QPointF &handle : chart->drawingHandles(d)) {
                const QPoint global = chart->mapToGlobal(handle.toPoint());
                text += QStringLiteral(" %1,%2").arg(global.x()).arg(global.y());
            }
        }
    }
}

} // namespace korvel::tester
