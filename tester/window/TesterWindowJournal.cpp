// SPDX-License-Identifier: MIT
// The tester window's trade journal: the editor of a trade's note and tags (from the
// Results trades and an order's line on the chart), the chart pictures at each trade's
// entry and exit, the View menu's switch for them, and the HTML report.
#include "data/AtomicFile.h"
#include "session/report/TradeShots.h"
#include "window/ChartWidget.h"
#include "window/ResultsPane.h"
#include "window/TesterDialogs.h"
#include "window/TesterWindow.h"
#include "window/TradeNoteDialog.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QThreadPool>

#include <iostream>

namespace korvel::tester {

void TesterWindow::buildJournalControls()
{
    connect(m_results, &ResultsPane::editTradeRequested, this, &TesterWindow::editTrade);
    QMenu *view = menuBar()->addMenu(tr("&View"));
    QAction *shots = view->addAction(tr("Chart &pictures at entry and exit"));
    shots->setObjectName(QStringLiteral("shotsAction"));
    shots->setCheckable(true);
    shots->setChecked(m_shotsOn);
    connect(shots, &QAction::toggled, this, [this](bool on) { m_shotsOn = on; });
}

void TesterWindow::setShotsFolder(const QString &folder, bool on)
{
    m_shotsFolder = folder;
    m_shotsOn = on && !folder.isEmpty();
    if (auto *action = findChild<QAction *>(QStringLiteral("shotsAction"))) {
        action->setChecked(m_shotsOn);
        action->setEnabled(!folder.isEmpty());
    }
}

void TesterWindow::editTrade(std::int64_t ticket)
{
    const TradeNote *held = m_snapshot.trades ? m_snapshot.trades->find(ticket) : nullptr;
    auto *dialog = new TradeNoteDialog(ticket, held ? *held : TradeNote {}, this);
    dialog->setObjectName(QStringLiteral("tradeNoteDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Not exec(): the window goes on showing the replay while the editor is open.
    connect(dialog, &QDialog::accepted, this, [this, dialog, ticket, generation = m_snapshot.generation] {
        if (const auto note = dialog->edited())
            m_worker.editTrade(ticket, *note, generation);
    });
    dialog->open();
}

void TesterWindow::exportHtmlReport()
{
    const QString path = TesterDialogs::askSavePath(
        this, tr("Export report"), QStringLiteral("report.html"), tr("HTML files (*.html)"));
    if (path.isEmpty())
        return;
    // Written by the worker, which holds the replay; the journal says where or why not.
    m_worker.exportReport(path.toStdString(), m_shotsFolder.toStdString());
}

void TesterWindow::takeTradeShots(const TesterSnapshot &s)
{
    // After a replay the trades it played again are behind us: no pictures of them.
    const bool shoot = !s.replayed && m_shotsOn && !m_shotsFolder.isEmpty();
    if (s.replayed)
        m_shotEntries.clear();
    const std::vector<ClosedOrder> &history = *s.history;
    for (std::size_t i = s.replayed ? history.size() : m_shotExits; i < history.size(); ++i) {
        const ClosedOrder &c = history[i];
        // A trade opened and closed between two snapshots gets its entry picture too, late.
        if (shoot && !m_shotEntries.count(c.order.id))
            saveShot(c.order.id, true, c.order.openTime);
        if (shoot)
            saveShot(c.order.id, false, c.closeTime);
        m_shotEntries.erase(c.order.id);
    }
    m_shotExits = history.size();
    for (const Order &o : s.orders) {
        if (isPending(o.type) || !m_shotEntries.insert(o.id).second)
            continue;
        if (shoot)
            saveShot(o.id, true, o.openTime);
    }
}

void TesterWindow::saveShot(std::int64_t ticket, bool entry, std::int64_t time)
{
    // Grabbed here, on the GUI thread: the main chart's picture (the report's), and one of
    // every chart window named by its timeframe.
    writeShot(m_chart->grab().toImage(), TradeShots::fileName(ticket, entry, time));
    for (const auto &[name, image] : chartWindowPictures())
        writeShot(image, TradeShots::fileName(ticket, entry, time, name));
}

void TesterWindow::writeShot(const QImage &image, const std::string &fileName)
{
    // Encoded and written on a pool thread, never waited for.
    const QString folder = m_shotsFolder;
    const QString path = folder + '/' + QString::fromStdString(fileName);
    QPointer<TesterWindow> self(this);
    QThreadPool::globalInstance()->start([self, image, folder, path] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        std::string error;
        if (!QDir().mkpath(folder))
            error = "cannot make the folder " + folder.toStdString();
        else if (!image.save(&buffer, "PNG"))
            error = "the picture could not be encoded";
        else
            error = writeFileAtomically(
                path.toStdString(), std::string_view(bytes.constData(), std::size_t(bytes.size())));
        if (error.empty())
            return;
        const std::string line = "chart picture " + path.toStdString() + " not saved: " + error;
        std::cout << line << std::endl;
        QMetaObject::invokeMethod(qApp, [self, line] {
            if (self)
                self->m_journal->appendPlainText(QString::fromStdString(line));
        });
    });
}

} // namespace korvel::tester
