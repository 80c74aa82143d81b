// SPDX-License-Identifier: MIT
// The tester window's session controls: Restart, Rewind (by a click on the chart or to a
// date and time), and the File menu that saves and opens sessions.
#include "data/TextFormat.h"
#include "session/SessionJournal.h"
#include "window/ChartSync.h"
#include "window/ChartWidget.h"
#include "window/IndicatorsMenu.h"
#include "window/ScreenPlace.h"
#include "window/TesterDialogs.h"
#include "window/TesterWindow.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QTimeZone>
#include <QTimer>
#include <QToolBar>

#include <iostream>

namespace korvel::tester {

// Rewinding has two ways in: the checkable button lets the chart pick a bar, and the time field
// with Go sends a time to the worker. The field also follows the replay through followReplayTime
// until the trader edits it. Needs m_bars, m_chart and m_sync to be set already.
void TesterWindow::buildSessionControls(QToolBar *bar)
{
    auto *restart = new QPushButton(tr("⟲ Restart"));
    restart->setToolTip(tr("Play from the first bar again, without orders (Ctrl+R)"));
    restart->setShortcut(QKeySequence(tr("Ctrl+R")));
    auto *pick = new QPushButton(tr("Rewind"));
    pick->setCheckable(true);
    pick->setToolTip(tr("Click a bar on the chart to rewind to its close (R); the orders and "
                        "commands before it are replayed"));
    pick->setShortcut(QKeySequence(tr("R")));
    m_rewindTime = new QDateTimeEdit;
    // The field's date is read as UTC, so the seconds sent to the worker do not shift with the
    // computer's time zone.
    m_rewindTime->setTimeSpec(Qt::UTC);
    m_rewindTime->setDisplayFormat(QStringLiteral("yyyy.MM.dd HH:mm"));
    m_rewindTime->setToolTip(tr("Rewind to the close of the bar of this time (UTC); Enter rewinds"));
    auto *go = m_rewindGo = new QPushButton(tr("Go"));
    go->setToolTip(m_rewindTime->toolTip());
    bar->addSeparator();
    bar->addWidget(restart);
    bar->addWidget(pick);
    bar->addWidget(m_rewindTime);
    bar->addWidget(go);
    // No range on the field: a date outside the data is refused on Go with the data's range.
    if (!m_bars->empty())
        followReplayTime(m_bars->front().time);
    // Once this flag is set, followReplayTime leaves the field alone, so a half-chosen date is not
    // overwritten by the running replay. Go or Enter clears it.
    connect(m_rewindTime, &QDateTimeEdit::dateTimeChanged, this, [this] { m_rewindTimeEdited = true; });

    connect(restart, &QPushButton::clicked, this, &TesterWindow::restartSession);
    // Button and chart follow each other: picking that ends on the chart releases the button too.
    // It does not loop, because setChecked() with the state the button already has emits nothing.
    connect(pick, &QPushButton::toggled, m_chart, &ChartWidget::setRewindPicking);
    connect(m_chart, &ChartWidget::rewindPickingChanged, pick, &QPushButton::setChecked);
    const auto rewindToField = [this] {
        m_rewindTimeEdited = false; // follows the replay again from where it goes
        m_worker.rewindToTime(m_rewindTime->dateTime().toSecsSinceEpoch());
    };
    connect(go, &QPushButton::clicked, this, rewindToField);
    // editingFinished comes on Enter and also when the field loses focus. Only with Enter does the
    // field still have the focus, so tabbing away does not rewind, and clicking Go rewinds once,
    // not twice.
    connect(m_rewindTime, &QAbstractSpinBox::editingFinished, this, [this, rewindToField] {
        if (m_rewindTime->hasFocus())
            rewindToField();
    });

    // Risk sizing beside the SL line, and trading on the chart.
    m_risk = new QDoubleSpinBox;
    m_risk->setRange(0.01, 100);
    m_risk->setDecimals(2);
    m_risk->setSingleStep(0.25);
    // Set before the connection below, so this first value does not call setRisk on the charts.
    m_risk->setValue(1);
    m_risk->setSuffix(QStringLiteral(" %"));
    m_risk->setToolTip(
        tr("Risk per trade: the SL line shows the lots that lose this share of the balance at the stop"));
    bar->addSeparator();
    bar->addWidget(new QLabel(tr("Risk"), this));
    bar->addWidget(m_risk);
    connect(m_risk, &QDoubleSpinBox::valueChanged, this, [this](double percent) {
        for (ChartWidget *chart : m_sync->charts())
            chart->setRisk(percent, m_snapshot.balance, m_symbolSpec);
    });

    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Open session…"), QKeySequence::Open, this, &TesterWindow::openSession);
    file->addAction(tr("&Save session"), QKeySequence::Save, this, [this] { saveSession(false); });
    file->addAction(tr("Save session &as…"), QKeySequence(tr("Ctrl+Shift+S")), this, [this] { saveSession(true); });
    file->addSeparator();
    file->addAction(tr("Export &report (HTML)…"), QKeySequence(tr("Ctrl+E")), this, &TesterWindow::exportHtmlReport);
    file->addSeparator();
    file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);

    addIndicatorsMenu(this, m_chart, [this] { sendWindowState(); });
}

// Shows the replay's time in the rewind field. It does nothing before the field is built, after an
// edit that was not yet sent, or while the field has the focus, so the text never changes under
// the trader's typing.
void TesterWindow::followReplayTime(std::int64_t time)
{
    if (!m_rewindTime || m_rewindTimeEdited || m_rewindTime->hasFocus())
        return;
    // Rounds down to the whole minute, also before 1970, where % gives a negative remainder: 125
    // becomes 120, and -5 has the remainder 55 and becomes -60.
    const QDateTime minute = QDateTime::fromSecsSinceEpoch(time - ((time % 60) + 60) % 60, QTimeZone::utc());
    if (m_rewindTime->dateTime() == minute)
        return;
    // Without the blocker this change would set m_rewindTimeEdited, and the field would stop
    // following after one step.
    const QSignalBlocker quiet(m_rewindTime); // not the trader's edit
    m_rewindTime->setDateTime(minute);
}

// offerPrevious and openSession compare other sessions with this run, so it must be set before
// either is used. Save session writes to the path without asking, unless it is empty.
void TesterWindow::setSessionRun(const SessionFile::Session &run, const QString &path)
{
    m_run = run;
    m_sessionPath = path;
}

// Checks nothing itself: offerPrevious and openSession first make sure that the session fits this
// run and its data. A session without a saved window place leaves the window where it is.
void TesterWindow::resumeSession(const SessionFile::Session &saved)
{
    m_worker.resume(saved);
    m_chart->setSessionState(saved.drawings, saved.indicators);
    m_sync->setDrawings(saved.drawings);
    restoreChartWindows(saved.charts);
    if (saved.window)
        setGeometry(onSomeScreen(QRect(saved.window->x, saved.window->y, saved.window->width, saved.window->height)));
}

void TesterWindow::restartSession()
{
    // A session with trades ends only when the trader says so; the worker keeps it under a
    // dated name beside the autosave before it plays from the first bar.
    const std::size_t trades = m_snapshot.orders.size() + m_snapshot.history.size();
    const QString count = trades == 1 ? tr("1 trade") : tr("%1 trades").arg(trades);
    // With nothing to lose the question is skipped. Declining returns before the worker is told
    // anything, so the replay goes on unchanged.
    if (trades > 0
        && !TesterDialogs::confirm(this, tr("Restart"),
            tr("This session holds %1. Restart from the first bar? The session is kept under a dated name beside "
               "the autosave; the lines stay where they are.")
                .arg(count),
            tr("Restart"), tr("Cancel")))
        return;
    m_worker.restart();
}

// A damaged session is handled first, since the steps after it use the session's content. One that
// does not fit this run is only reported with its path; just a fitting one can be resumed.
void TesterWindow::offerPrevious(const SessionKeeper::Previous &previous)
{
    if (!previous.unfinished)
        return; // quit normally: standard error says where it is kept
    const QString path = QString::fromStdString(previous.path);
    const QString title = tr("Unfinished session");
    if (!previous.damaged.empty()) {
        tell(title,
            tr("The autosave held a session that cannot be read (%1). It is kept as %2.")
                .arg(QString::fromStdString(previous.damaged), path));
        return;
    }
    const std::size_t count = previous.session.log.size();
    const QString commands = count == 1 ? tr("1 command") : tr("%1 commands").arg(count);
    // checkAgainstData returns the reason for a mismatch, so an empty text means that the session
    // fits.
    if (!SessionFile::sameRun(previous.session, m_run)
        || !SessionFile::checkAgainstData(previous.session, m_run.checksum, m_worker.totalTicks()).empty()) {
        tell(title,
            tr("The tester did not quit last time. Its session (%1) replays other data or options; it "
               "is kept as %2. Open it with: korvel-tester --resume %2")
                .arg(commands, path));
        return;
    }
    if (TesterDialogs::confirm(this, title,
            tr("The tester did not quit last time. Its session (%1) is kept as %2.\n\nResume it, or "
               "start a new session? The old one stays in that file either way.")
                .arg(commands, path),
            tr("Resume"), tr("Start new"))) {
        m_sessionPath = path;
        resumeSession(previous.session);
    }
}

// Hands the worker the drawings, the main chart's indicators, the chart windows and this window's
// place in one call, as the worker is the one that writes the session.
void TesterWindow::sendWindowState()
{
    m_worker.setWindowState(m_sync->drawings(), m_chart->indicatorsJson(), savedCharts(), savedPlace());
}

SessionFile::SavedPlace TesterWindow::savedPlace() const
{
    // The place it has when not maximized, which it comes back to.
    const QRect place = normalGeometry().isValid() ? normalGeometry() : geometry();
    return { place.x(), place.y(), place.width(), place.height() };
}

// Starting a running timer begins its wait again, so a drag with its many events lets it fire only
// after they pause. The check covers events that come before the timer exists; resizeEvent does
// the same.
void TesterWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (m_chartPlaceTimer)
        m_chartPlaceTimer->start();
}

void TesterWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (m_chartPlaceTimer)
        m_chartPlaceTimer->start();
}

// Asks for a path when told to or when none is known yet. Cancelling leaves the remembered path as
// it was.
void TesterWindow::saveSession(bool choosePath)
{
    QString path = m_sessionPath;
    if (choosePath || path.isEmpty()) {
        path = TesterDialogs::askSavePath(this, tr("Save session"),
            path.isEmpty() ? QStringLiteral("session.json") : path, tr("Tester sessions (*.json)"));
        if (path.isEmpty())
            return;
        m_sessionPath = path;
    }
    // Must come before save(), so that the file gets the drawings and window places of this
    // moment.
    sendWindowState();
    m_worker.save(path.toStdString()); // written on the replay's thread; the journal says how it went
}

void TesterWindow::openSession()
{
    const QString path
        = QFileDialog::getOpenFileName(this, tr("Open session"), m_sessionPath, tr("Tester sessions (*.json)"));
    if (path.isEmpty())
        return;
    // Read on a pool thread (the window never waits on a file), checked here.
    QPointer<TesterWindow> self(this);
    // The window may close while the file is read, so the pool thread only carries the QPointer
    // along. It is tested in the inner call, which qApp runs on the GUI thread.
    QThreadPool::globalInstance()->start([self, path] {
        auto read = std::make_shared<SessionFile::ReadResult>(SessionJournal::readWithJournal(path.toStdString()));
        QMetaObject::invokeMethod(qApp, [self, path, read] {
            if (!self)
                return;
            // The first failure wins: a read error, then another run, then data that does not
            // match. The later checks use the session only if it was read.
            std::string error = read->error;
            if (error.empty() && !SessionFile::sameRun(read->session, self->m_run))
                error = path.toStdString()
                    + " replays other data or options than this tester. Open it with: korvel-tester --resume "
                    + path.toStdString();
            else if (error.empty())
                error = SessionFile::checkAgainstData(read->session, self->m_run.checksum, self->m_worker.totalTicks());
            if (!error.empty()) {
                self->tell(tr("Open session"), QString::fromStdString(error));
                return;
            }
            // Taken over only after the checks, so a refused file does not become the target of
            // the next save.
            self->m_sessionPath = path;
            self->resumeSession(read->session);
        });
    });
}

void TesterWindow::tell(const QString &title, const QString &text)
{
    std::cout << title.toStdString() << ": " << text.toStdString() << std::endl;
    m_journal->appendPlainText(QString::fromStdString(m_dates.hideIn(text.toStdString())));
    // The variable only has to exist, even with an empty value, to leave out the dialog; the
    // console and the journal still get the text.
    if (!qEnvironmentVariableIsSet("KORVEL_TESTER_NO_DIALOGS"))
        TesterDialogs::warn(this, title, text);
}

} // namespace korvel::tester
