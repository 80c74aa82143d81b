// SPDX-License-Identifier: MIT
// The tester window's blind sessions: dates hidden until revealed, and a new blind start.
#include "window/ChartSync.h"
#include "window/TesterWindow.h"

#include "window/ChartWidget.h"
#include "window/ResultsPane.h"
#include "window/TesterDialogs.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>

#include <iostream>

namespace korvel::tester {

namespace {

// Hides or shows the dates across the whole window according to one shield, m_dates, and starts a
// new blind session on request. Setting or revealing the dates changes the shield first and then
// calls showDates, which brings charts, results, rewind field, title, journal and clock into line
// with it. Revealing also tells the worker, which was given the dates separately. A new blind
// session is only flagged here: the window closes, and runTesterWindow starts the new process
// after its event loop has ended.
QMenu *menuTitled(QMenuBar *bar, const QString &title)
{
    // The match includes the mnemonic: "&File" finds the menu, while "File" would add a second
    // one.
    for (QAction *action : bar->actions())
        if (action->menu() && action->menu()->title() == title)
            return action->menu();
    return bar->addMenu(title);
}

} // namespace

void TesterWindow::buildBlindControls()
{
    QMenu *file = menuTitled(menuBar(), tr("&File"));
    QAction *fresh = new QAction(tr("New &blind session…"), file);
    fresh->setObjectName(QStringLiteral("newBlindAction"));
    fresh->setToolTip(tr("End this session and start again at a random bar, with the dates hidden"));
    connect(fresh, &QAction::triggered, this, &TesterWindow::askNewBlindSession);
    // Before "Quit", the menu's last entry.
    const QList<QAction *> entries = file->actions();
    // The last entry is taken as it stands now, so "Quit" must already be in the menu. In an empty
    // menu the null position appends.
    file->insertAction(entries.isEmpty() ? nullptr : entries.back(), fresh);

    QMenu *view = menuTitled(menuBar(), tr("&View"));
    QAction *reveal = view->addAction(tr("&Reveal dates…"));
    // showDates finds the action by this name to enable or disable it.
    reveal->setObjectName(QStringLiteral("revealDatesAction"));
    connect(reveal, &QAction::triggered, this, &TesterWindow::askRevealDates);
    showDates();
}

void TesterWindow::setDates(const BlindDates::Shield &dates)
{
    m_dates = dates;
    showDates();
}

std::function<QString(std::int64_t, bool)> TesterWindow::chartTimeLabel() const
{
    if (!m_dates.hides())
        return {};
    // The label function holds its own copy of the shield, so a new shield reaches the charts only
    // when showDates hands out new functions.
    const BlindDates::Shield dates = m_dates;
    return [dates](std::int64_t time, bool withClock) {
        return QString::fromStdString(
            dates.text(time, withClock ? BlindDates::Detail::Minute : BlindDates::Detail::Day));
    };
}

// Can be called repeatedly and at any stage once the charts and results exist: the menu action and
// the snapshot are checked before use. Toolbar widgets are hidden through their actions, because
// the toolbar controls their visibility.
void TesterWindow::showDates()
{
    const bool hidden = m_dates.hides();
    for (ChartWidget *chart : m_sync->charts()) // the main chart and every chart window
        chart->setTimeLabel(chartTimeLabel());
    m_results->setDates(m_dates);
    if (auto *reveal = findChild<QAction *>(QStringLiteral("revealDatesAction")))
        reveal->setEnabled(hidden);
    // The rewind field is a calendar: hidden with the dates (a bar picked on the chart still
    // rewinds).
    for (QToolBar *bar : findChildren<QToolBar *>())
        for (QAction *action : bar->actions())
            if (QWidget *widget = bar->widgetForAction(action);
                widget && (widget == m_rewindTime || widget == m_rewindGo))
                action->setVisible(!hidden);
    // The suffix is removed before it is added, so repeated calls do not pile it up. It follows
    // blind(), not hides().
    const QString title = windowTitle().remove(tr(" (blind)"));
    setWindowTitle(m_dates.blind() ? title + tr(" (blind)") : title);
    if (!hidden && !m_journalLines.empty()) {
        // The journal again as written, with its dates.
        m_journal->clear();
        for (const std::string &line : m_journalLines)
            m_journal->appendPlainText(QString::fromStdString(line));
        // Emptied so that a later call does not rebuild the journal from these lines and drop what
        // was added since.
        m_journalLines.clear();
    }
    if (m_haveSnapshot)
        m_time->setText(QString::fromStdString(m_dates.text(m_snapshot.time, BlindDates::Detail::Second)));
}

void TesterWindow::askRevealDates()
{
    if (!m_dates.hides())
        return;
    if (!TesterDialogs::confirm(this, tr("Reveal dates"),
            tr("Show the real dates of this blind session? They stay shown for the rest of it, also after a "
               "rewind or a resume."),
            tr("Reveal"), tr("Cancel")))
        return;
    m_worker.revealDates();
    m_dates.reveal();
    showDates();
    // Shows the current snapshot again, so the real dates appear without waiting for the next one.
    if (m_haveSnapshot)
        showState(m_snapshot);
}

void TesterWindow::askNewBlindSession()
{
    // A blind session had room for its start; another run is checked here, before it ends.
    if (!m_dates.blind()) {
        // Only the error is used; the start picked here is discarded. On an error this session
        // simply goes on.
        const BlindDates::Start start = BlindDates::pickStart(*m_bars, 0, m_run.from, m_run.to);
        if (!start.error.empty()) {
            tell(tr("New blind session"), QString::fromStdString(start.error));
            return;
        }
    }
    if (!TesterDialogs::confirm(this, tr("New blind session"),
            tr("End this session and start a new one at a random bar of the same data, with the dates hidden? "
               "This session is kept: the next start keeps the autosave under a dated name."),
            tr("Start blind"), tr("Cancel")))
        return;
    std::cout << "new blind session: the tester starts again" << std::endl;
    // Set before close(), since runTesterWindow reads it once the event loop has ended.
    m_newBlindSession = true;
    close();
}

} // namespace korvel::tester
