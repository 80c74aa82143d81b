// SPDX-License-Identifier: MIT
#include "window/ChartWindow.h"

#include "engine/ChartMath.h"
#include "window/ChartWidget.h"
#include "window/DrawingTools.h"
#include "window/IndicatorsMenu.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QToolBar>

#include <algorithm>

namespace korvel::tester {

// Builds a secondary chart window: a chart in the centre and a toolbar whose timeframe box is the
// one place the chosen timeframe is kept. The box is filled from the bars, and entries shorter
// than their period are disabled by setting their item flags to 0. A change of the box's index
// sends the new timeframe to the chart, retitles the window and emits placeChanged, whether it
// came from the user or from setTimeframe. With 300-second bars, a request for 60 selects 300; a
// value not in the list falls back to the first entry.
void fillTimeframeBox(QComboBox *box, const std::vector<Bar> &bars, std::int64_t seconds)
{
    box->clear();
    const std::int64_t period = barPeriod(bars);
    for (const ChartMath::Timeframe &tf : ChartMath::timeframes()) {
        box->addItem(QString::fromLatin1(tf.name.data(), int(tf.name.size())), qlonglong(tf.seconds));
        if (tf.seconds < period) // finer than the data: cannot be built from it
            box->setItemData(box->count() - 1, 0, Qt::UserRole - 1);
    }
    const std::int64_t shown = seconds >= period ? seconds : std::max<std::int64_t>(period, 60);
    box->setCurrentIndex(box->findData(qlonglong(shown)));
    if (box->currentIndex() < 0)
        box->setCurrentIndex(0);
}

ChartWindow::ChartWindow(std::shared_ptr<const std::vector<Bar>> bars, const SymbolSpec &symbol, std::int64_t timeframe)
    : m_bars(std::move(bars))
    , m_symbol(QString::fromStdString(symbol.name))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_chart = new ChartWidget;
    m_chart->setSeries(m_bars, m_symbol, symbol.digits);
    setCentralWidget(m_chart);

    auto *bar = addToolBar(tr("Chart"));
    bar->setMovable(false);
    m_timeframe = new QComboBox;
    m_timeframe->setToolTip(tr("The timeframe of this chart"));
    // Filled before the index signal is connected below, so the initial selection emits no
    // placeChanged.
    fillTimeframeBox(m_timeframe, *m_bars, timeframe);
    auto *symbolLabel = new QLabel(m_symbol);
    symbolLabel->setStyleSheet(QStringLiteral("font-weight: bold; padding: 0 6px;"));
    bar->addWidget(symbolLabel);
    bar->addWidget(m_timeframe);
    addRewind(bar);
    addDrawingTools(this, m_chart);
    addIndicatorsMenu(this, m_chart, [this] { emit indicatorsChanged(); });
    // Reads the box rather than the argument, since the fill may have settled on another
    // timeframe. The parameter hides the method of the same name, hence `this->`.
    m_chart->setTimeframe(this->timeframe());
    connect(m_timeframe, &QComboBox::currentIndexChanged, this, [this] {
        m_chart->setTimeframe(this->timeframe());
        showTitle();
        emit placeChanged();
    });
    showTitle();
    resize(720, 480);
}

std::int64_t ChartWindow::timeframe() const
{
    return m_timeframe->currentData().toLongLong();
}

void ChartWindow::setTimeframe(std::int64_t seconds)
{
    // A greyed entry holds 0 under this role while an enabled one holds nothing, so the null test
    // lets through just the selectable ones. An unknown or greyed timeframe leaves the chart as it
    // is.
    const int index = m_timeframe->findData(qlonglong(seconds));
    if (index >= 0 && m_timeframe->itemData(index, Qt::UserRole - 1).isNull())
        m_timeframe->setCurrentIndex(index);
}

void ChartWindow::addWindowActions(const QList<QAction *> &actions)
{
    for (QAction *action : actions)
        action->setShortcutContext(Qt::WindowShortcut);
    addActions(actions);
}

void ChartWindow::addRewind(QToolBar *bar)
{
    // As the tester window's Rewind: R, then a click on a candle of this chart rewinds the
    // replay to its close; Escape or a right click stops picking.
    bar->addSeparator();
    QAction *rewind = bar->addAction(tr("Rewind"));
    rewind->setCheckable(true);
    rewind->setShortcut(QKeySequence(tr("R")));
    rewind->setToolTip(tr("Click a bar on this chart to rewind to its close (R); the orders and commands "
                          "before it are replayed"));
    // The two connections keep the button and the chart's picking state in step both ways. They
    // don't loop, because setChecked emits toggled only when the state really changes.
    connect(rewind, &QAction::toggled, m_chart, &ChartWidget::setRewindPicking);
    connect(m_chart, &ChartWidget::rewindPickingChanged, rewind, &QAction::setChecked);
}

void ChartWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    emit placeChanged();
}

void ChartWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    emit placeChanged();
}

void ChartWindow::showTitle()
{
    // Named by its symbol first, so it is told apart from the tester's own window.
    setWindowTitle(tr("%1, %2 – Korvel chart").arg(m_symbol, m_timeframe->currentText()));
}

} // namespace korvel::tester
