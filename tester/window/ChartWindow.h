// SPDX-License-Identifier: MIT
#pragma once

#include "data/PriceSeries.h"
#include "engine/TesterEngine.h"

#include <QList>
#include <QMainWindow>

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QToolBar;

namespace korvel::tester {

class ChartWidget;

// Fills a timeframe box with M1 to D1; those finer than the bars cannot be built from them
// and are greyed out. Picks `seconds`, or the data's own timeframe when that cannot be shown.
void fillTimeframeBox(QComboBox *box, const std::vector<Bar> &bars, std::int64_t seconds);

// Another chart of the same replay, a top-level window of its own with its own timeframe
// box, drawing tools, indicators and Rewind (R, then a click on a candle). The tester
// window feeds it what the replay shows and takes its trader's line drags and rewinds;
// closing it ends nothing but the window.
class ChartWindow : public QMainWindow
{
    Q_OBJECT

public:
    ChartWindow(std::shared_ptr<const std::vector<Bar>> bars, const SymbolSpec &symbol, std::int64_t timeframe);

    ChartWidget *chart() const { return m_chart; }
    std::int64_t timeframe() const;
    void setTimeframe(std::int64_t seconds);

    // Window-level actions (replay keys, trading keys): each acts while this window is
    // active, by its shortcut, as it does in the window that owns it.
    void addWindowActions(const QList<QAction *> &actions);

signals:
    // Moved, resized or shown at another timeframe: what a saved session keeps of it.
    void placeChanged();
    // The trader added, changed or removed an indicator of this chart.
    void indicatorsChanged();

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showTitle();
    void addRewind(QToolBar *bar);

    std::shared_ptr<const std::vector<Bar>> m_bars;
    QString m_symbol;
    ChartWidget *m_chart;
    QComboBox *m_timeframe;
};

} // namespace korvel::tester
