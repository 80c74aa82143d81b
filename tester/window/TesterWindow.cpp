// SPDX-License-Identifier: MIT
#include "window/TesterWindow.h"

#include "data/AtomicFile.h"
#include "data/TextFormat.h"
#include "engine/ReportCsv.h"
#include "engine/SpeedText.h"
#include "window/Banner.h"
#include "window/ChartSync.h"
#include "window/ChartWidget.h"
#include "window/ChartWindow.h"
#include "window/CurveWidget.h"
#include "window/JournalMarker.h"
#include "window/JumpDialog.h"
#include "window/ResultsPane.h"
#include "window/TesterDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <iostream>
#include <memory>

namespace korvel::tester {

namespace {

QLabel *valueLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold; padding: 0 6px;"));
    return label;
}

} // namespace

TesterWindow::TesterWindow(ReplayWorker &worker, std::shared_ptr<const std::vector<Bar>> bars, const SymbolSpec &symbol,
    double startBalance, QWidget *parent)
    : QMainWindow(parent)
    , m_worker(worker)
    , m_bars(std::move(bars))
    , m_digits(symbol.digits)
    , m_symbolSpec(symbol)
{
    setWindowTitle(tr("Korvel Tester – %1").arg(QString::fromStdString(symbol.name)));
    m_chart = new ChartWidget;
    m_chart->setSeries(m_bars, QString::fromStdString(symbol.name), symbol.digits);
    m_curve = new CurveWidget;
    m_curve->setStart(startBalance);
    m_journal = new QPlainTextEdit;
    m_journal->setReadOnly(true);
    m_journal->setMaximumBlockCount(200000);
    m_journal->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_journal->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    m_journal->setFont(mono);
    m_results = new ResultsPane;

    auto *tabs = new QTabWidget;
    tabs->addTab(m_journal, tr("Journal"));
    tabs->addTab(m_results, tr("Results"));
    m_journalMarker = new JournalMarker(tabs, m_journal);
    m_banner = new Banner(m_chart);
    m_sync = new ChartSync(this);
    m_sync->add(m_chart);

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(m_chart);
    splitter->addWidget(m_curve);
    splitter->addWidget(tabs);
    splitter->setStretchFactor(0, 5);
    splitter->setStretchFactor(1, 1);
    // The tabs get room for a dozen trades on the Results tab at a usual window size.
    splitter->setStretchFactor(2, 3);
    splitter->setSizes({ 460, 90, 250 });
    setCentralWidget(splitter);
    buildControls(symbol);
    buildJournalControls();
    buildChartControls();
    buildTradeControls();
    buildBlindControls();
    resize(1100, 760);

    connect(m_results, &ResultsPane::exportTradesRequested, this, [this] {
        exportText(
            tr("Export closed trades"), QStringLiteral("trades.csv"), ReportCsv::trades(*m_snapshot.history, m_digits));
    });
    connect(m_results, &ResultsPane::exportReportRequested, this, [this] {
        exportText(tr("Export report"), QStringLiteral("report.csv"), ReportCsv::report(m_snapshot.report));
    });

    // Tests drive the chart with real mouse events and need to know where the lines are.
    m_reportGeometry = qEnvironmentVariableIsSet("KORVEL_TESTER_REPORT_LINES");
    // The window takes what the worker publishes at most every 33 ms, and only when the
    // worker said that something changed: a resting replay wakes the window not at all.
    // Tests that read the line geometry also poll, as drawings change without the worker.
    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(!m_reportGeometry);
    m_refresh->setInterval(33);
    connect(m_refresh, &QTimer::timeout, this, &TesterWindow::refresh);
    m_refresh->start();
    QPointer<TesterWindow> self(this);
    auto posted = std::make_shared<std::atomic<bool>>(false);
    m_worker.setOnChange([self, posted] {
        if (posted->exchange(true) || !QCoreApplication::instance())
            return; // one wake-up on its way is enough
        QMetaObject::invokeMethod(qApp, [self, posted] {
            posted->store(false);
            // Closed (hidden after it was shown): the window shows nothing more.
            const bool closed = self && self->isHidden() && self->testAttribute(Qt::WA_WState_ExplicitShowHide);
            if (self && !closed && !self->m_refresh->isActive())
                self->m_refresh->start();
        });
    });
}

void TesterWindow::buildControls(const SymbolSpec &symbol)
{
    auto *bar = addToolBar(tr("Replay"));
    bar->setMovable(false);
    m_playButton = new QPushButton(tr("Pause"));
    m_playButton->setToolTip(tr("Play or pause the replay (Space)"));
    m_barButton = new QPushButton(tr("Bar ▸"));
    m_barButton->setToolTip(tr("One bar forward (F6)"));
    m_tickButton = new QPushButton(tr("Tick ▸"));
    m_tickButton->setToolTip(tr("One tick forward (F7)"));
    m_jumpButton = new QPushButton(tr("Jump to…"));
    m_jumpButton->setToolTip(tr("Play at once up to a date and time, then pause (Ctrl+J)"));
    m_timeframe = new QComboBox;
    fillTimeframeBox(m_timeframe, *m_bars, barPeriod(*m_bars));
    m_chart->setTimeframe(m_timeframe->currentData().toLongLong());
    m_speed = valueLabel(QString(), this);
    m_speed->setToolTip(tr("The position of the panel's speed knob, 1 (slowest) to 7 (fastest)"));
    m_time = valueLabel(QString(), this);
    m_quote = valueLabel(QString(), this);
    m_spread = valueLabel(QString(), this);
    m_spread->setToolTip(tr("The spread in points: now, and the average and widest of the ticks played so far"));
    m_tick = valueLabel(QString(), this);
    m_tick->setToolTip(tr("Ticks played of the data's ticks"));
    m_state = valueLabel(tr("Waiting for the panel"), this);

    bar->addWidget(m_playButton);
    bar->addWidget(m_barButton);
    bar->addWidget(m_tickButton);
    bar->addWidget(m_jumpButton);
    buildSessionControls(bar);
    buildDrawingControls();
    bar->addSeparator();
    bar->addWidget(valueLabel(QString::fromStdString(symbol.name), this));
    bar->addWidget(m_timeframe);
    // The replay's time, speed and state stay in sight below the chart at any window width,
    // where the toolbar would fold them away behind its extension button.
    QStatusBar *status = statusBar();
    status->addWidget(m_time);
    status->addWidget(new QLabel(tr("Speed"), this));
    status->addWidget(m_speed);
    status->addWidget(m_quote);
    status->addWidget(m_spread);
    status->addWidget(m_tick);
    status->addPermanentWidget(m_state);

    connect(m_playButton, &QPushButton::clicked, this, [this] {
        if (m_snapshot.paused || !m_snapshot.started)
            m_worker.play();
        else
            m_worker.pause();
    });
    connect(m_barButton, &QPushButton::clicked, this, [this] { m_worker.stepBar(); });
    connect(m_tickButton, &QPushButton::clicked, this, [this] { m_worker.stepTick(); });
    connect(m_jumpButton, &QPushButton::clicked, this, [this] {
        if (m_bars->empty())
            return;
        const std::int64_t now = m_haveSnapshot ? m_snapshot.time : m_bars->front().time;
        if (const auto time = askJumpTime(this, now, m_bars->front().time, m_bars->back().time, m_dates))
            m_worker.jumpTo(*time);
    });
    connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+J")), this), &QShortcut::activated, m_jumpButton,
        &QPushButton::click);
    connect(m_timeframe, &QComboBox::currentIndexChanged, this,
        [this] { m_chart->setTimeframe(m_timeframe->currentData().toLongLong()); });
    connect(new QShortcut(Qt::Key_Space, this), &QShortcut::activated, m_playButton, &QPushButton::click);
    connect(new QShortcut(Qt::Key_F6, this), &QShortcut::activated, m_barButton, &QPushButton::click);
    connect(new QShortcut(Qt::Key_F7, this), &QShortcut::activated, m_tickButton, &QPushButton::click);
}

void TesterWindow::refresh()
{
    TesterSnapshot snapshot;
    // A resting replay hands out the same state again: then nothing is shown anew.
    const auto unchanged = [this](const TesterSnapshot &s) {
        return m_haveSnapshot && !s.replayed && s.stateVersion == m_snapshot.stateVersion && s.newJournal.empty()
            && s.newNotices.empty() && s.newCurve.empty();
    };
    if (!m_worker.take(snapshot) || unchanged(snapshot)) {
        if (m_reportGeometry && m_haveSnapshot) // the drawings change while the replay rests
            reportLineGeometry();
        return;
    }
    if (snapshot.replayed) { // restarted, rewound or resumed: all start again
        m_journal->clear();
        m_journalLines.clear();
        m_curve->clear();
        m_banner->clear();
        m_journalMarker->reset();
    } else {
        m_journalMarker->linesAdded(static_cast<int>(snapshot.newJournal.size()));
    }
    appendJournal(snapshot.newJournal);
    for (Notice &notice : snapshot.newNotices) {
        notice.text = m_dates.hideIn(notice.text);
        m_banner->showNotice(notice);
    }
    m_curve->append(snapshot.newCurve);
    snapshot.newJournal.clear();
    snapshot.newNotices.clear();
    snapshot.newCurve.clear();
    m_snapshot = std::move(snapshot);
    m_haveSnapshot = true;
    showState(m_snapshot);
    takeTradeShots(m_snapshot);
}

void TesterWindow::showState(const TesterSnapshot &s)
{
    if (m_dates.hides() && !s.datesHidden) { // the data ended, or a resumed session was revealed
        m_dates.reveal();
        showDates();
    }
    m_chart->setReplay(s.point, s.bid, s.ask);
    m_chart->setLines({ s.lines[0], s.lines[1], s.lines[2] });
    m_chart->setOpenOrders(s.orders);
    m_chart->setHistory(s.history.list);
    m_chart->setEnded(s.ended);
    m_chart->setRisk(m_risk->value(), s.balance, m_symbolSpec);
    showInChartWindows(s);
    m_results->show(s.report, s.balance, s.equity);
    m_results->showTrades(s, m_symbolSpec);
    m_curve->setCurrent(s.balance, s.equity);
    m_speed->setText(QString::fromStdString(SpeedText::text(s.speed) + " · " + SpeedText::rateText(s.speed)));
    m_time->setText(QString::fromStdString(m_dates.text(s.time, BlindDates::Detail::Second)));
    showQuote(s);
    followReplayTime(s.time);
    QString state;
    if (s.ended)
        state = tr("End of data");
    else if (!s.started)
        state = s.paused ? tr("Paused") : tr("Waiting for the panel");
    else
        state = s.paused ? tr("Paused") : tr("Playing");
    m_state->setText(state);
    // Setting a style sheet polishes the label again: only when it changes.
    const QString sheet = s.ended ? QStringLiteral("font-weight: bold; padding: 0 6px; color: #c62828;")
                                  : QStringLiteral("font-weight: bold; padding: 0 6px;");
    if (m_state->styleSheet() != sheet)
        m_state->setStyleSheet(sheet);
    m_playButton->setText(s.started && !s.paused ? tr("Pause") : tr("Play"));
    m_playButton->setEnabled(!s.ended);
    m_barButton->setEnabled(!s.ended);
    m_tickButton->setEnabled(!s.ended);
    m_jumpButton->setEnabled(!s.ended);
    if (m_reportGeometry)
        reportLineGeometry();
}

void TesterWindow::showQuote(const TesterSnapshot &s)
{
    const int digits = m_symbolSpec.digits;
    m_quote->setText(QString::fromStdString(
        "Bid " + TextFormat::fixed(s.bid, digits) + "  Ask " + TextFormat::fixed(s.ask, digits)));
    m_spread->setText(QString::fromStdString("Spread " + TextFormat::fixed(s.spread.now, 0) + " · average "
        + TextFormat::fixed(s.spread.average, 1) + " · widest " + TextFormat::fixed(s.spread.widest, 0)));
    m_tick->setText(tr("Tick %1 of %2").arg(s.tick).arg(m_worker.totalTicks()));
}

void TesterWindow::appendJournal(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines) {
        if (m_dates.hides()) {
            m_journalLines.push_back(line); // shown again with the dates once they are revealed
            // No more than the journal itself keeps.
            if (m_journalLines.size() > std::size_t(m_journal->maximumBlockCount()))
                m_journalLines.erase(m_journalLines.begin(), m_journalLines.begin() + m_journalLines.size() / 10);
        }
        m_journal->appendPlainText(QString::fromStdString(m_dates.hideIn(line)));
    }
}

void TesterWindow::reportLineGeometry()
{
    // "chart lines TP x,y SL - PD -" in screen coordinates, printed when it changes.
    static constexpr const char *names[] = { "TP", "SL", "PD" };
    QString text = QStringLiteral("chart lines");
    for (int i = 0; i < 3; ++i) {
        const auto y = m_chart->lineY(static_cast<LineKind>(i));
        text += QStringLiteral(" %1 ").arg(names[i]);
        if (!y) {
            text += '-';
            continue;
        }
        const QPoint global = m_chart->mapToGlobal(QPoint(m_chart->width() / 3, *y));
        text += QStringLiteral("%1,%2").arg(global.x()).arg(global.y());
    }
    // Each open order's TP and SL lines: "order 3 TP x,y SL x,y".
    for (const Order &order : m_snapshot.orders) {
        text += QStringLiteral("\norder %1").arg(order.id);
        for (const bool takeProfit : { true, false }) {
            const auto y = m_chart->orderLevelY(order.id, takeProfit);
            const QPoint global = m_chart->mapToGlobal(QPoint(m_chart->width() / 2, y.value_or(0)));
            text += takeProfit ? QStringLiteral(" TP ") : QStringLiteral(" SL ");
            text += y ? QStringLiteral("%1,%2").arg(global.x()).arg(global.y()) : QStringLiteral("-");
        }
    }
    // The plot, the drawing tool and the drawings: "drawing 0 trend x,y x,y", a point a handle.
    const QRectF plot = m_chart->plotArea();
    const QPoint plotAt = m_chart->mapToGlobal(plot.topLeft().toPoint());
    text += QStringLiteral("\nchart plot %1,%2 %3,%4")
                .arg(plotAt.x())
                .arg(plotAt.y())
                .arg(int(plot.width()))
                .arg(int(plot.height()));
    // The rewind field and its Go button, in the middle of each.
    if (m_rewindTime && m_rewindGo) {
        const QPoint field = m_rewindTime->mapToGlobal(m_rewindTime->rect().center());
        const QPoint go = m_rewindGo->mapToGlobal(m_rewindGo->rect().center());
        text += QStringLiteral("\nrewind field %1,%2 go %3,%4").arg(field.x()).arg(field.y()).arg(go.x()).arg(go.y());
    }
    // The Results tab and its first trade's row, "-" while the row is hidden.
    if (auto *tabs = findChild<QTabWidget *>()) {
        const QPoint tab = tabs->tabBar()->mapToGlobal(tabs->tabBar()->tabRect(1).center());
        text += QStringLiteral("\nresults tab %1,%2 trade ").arg(tab.x()).arg(tab.y());
        QTableView *trades = m_results->tradesView();
        const QRect row = trades->visualRect(trades->model()->index(0, 0));
        if (trades->isVisible() && row.isValid() && trades->viewport()->rect().contains(row.center())) {
            const QPoint at = trades->viewport()->mapToGlobal(row.center());
            text += QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
        } else {
            text += '-';
        }
    }
    const auto tool = m_chart->drawingTool();
    text += QStringLiteral("\ndrawing tool %1")
                .arg(tool ? QString::fromLatin1(Drawings::name(*tool).data()) : QStringLiteral("-"));
    const auto selected = m_chart->selectedDrawing();
    text += QStringLiteral("\ndrawings %1 selected %2")
                .arg(m_chart->drawings().size())
                .arg(selected ? QString::number(*selected) : QStringLiteral("-"));
    for (std::size_t i = 0; i < m_chart->drawings().size(); ++i) {
        text += QStringLiteral("\ndrawing %1 %2")
                    .arg(i)
                    .arg(QString::fromLatin1(Drawings::name(m_chart->drawings()[i].kind).data()));
        for (const QPointF &handle : m_chart->drawingHandles(i)) {
            const QPoint global = m_chart->mapToGlobal(handle.toPoint());
            text += QStringLiteral(" %1,%2").arg(global.x()).arg(global.y());
        }
    }
    const QPoint barStep = m_barButton->mapToGlobal(m_barButton->rect().center());
    const QPoint tickStep = m_tickButton->mapToGlobal(m_tickButton->rect().center());
    text += QStringLiteral("\nstep buttons bar %1,%2 tick %3,%4")
                .arg(barStep.x())
                .arg(barStep.y())
                .arg(tickStep.x())
                .arg(tickStep.y());
    // The status bar as it reads: "status bar 2023.09.03 22:00:07 | Bid … Ask … | Spread … | Tick 2 of 10235".
    text += QStringLiteral("\nstatus bar %1 | %2 | %3 | %4")
                .arg(m_time->text(), m_quote->text(), m_spread->text(), m_tick->text());
    reportChartWindows(text);
    // Last, so that a reader who sees it sees the whole report: "tester window at X,Y", the
    // window's inside in screen coordinates. The places above are right once this matches
    // where the window system has the window: a report from before the window manager
    // placed the window names places where nothing of the window is.
    const QPoint inside = geometry().topLeft();
    text += QStringLiteral("\ntester window at %1,%2").arg(inside.x()).arg(inside.y());
    if (text != m_lastGeometry) {
        m_lastGeometry = text;
        std::cout << text.toStdString() << std::endl;
    }
}

void TesterWindow::exportText(const QString &title, const QString &fileName, const std::string &text)
{
    const QString path = TesterDialogs::askSavePath(this, title, fileName, tr("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    // Written on a pool thread: the window never waits on a file. Success is told only once
    // the whole file is in place; a failure comes back as a dialog over this window.
    QPointer<TesterWindow> self(this);
    QThreadPool::globalInstance()->start([self, title, path, text] {
        const std::string error = writeFileAtomically(path.toStdString(), text);
        QMetaObject::invokeMethod(qApp, [self, title, path, error] {
            if (!self)
                return;
            if (error.empty()) {
                self->m_journal->appendPlainText(tr("exported to %1").arg(path));
                return;
            }
            const QString reason = QString::fromStdString(error);
            self->m_journal->appendPlainText(tr("export to %1 failed: %2").arg(path, reason));
            TesterDialogs::warn(self, title, tr("Nothing was saved.\n\n%1").arg(reason));
        });
    });
}

void TesterWindow::closeEvent(QCloseEvent *event)
{
    m_refresh->stop();
    closeChartWindows();
    event->accept();
}

} // namespace korvel::tester
