// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

class QMenu;
class QPainter;

namespace korvel::tester {

namespace ChartMath {
struct View;
}

// A horizontal line across the chart at a price: an order's, the bid or ask, or one of the
// panel's lines. The view draws every layer's levels together, so their chips and price
// tags make room for each other.
struct ChartLevel
{
    double price;
    QColor colour;
    Qt::PenStyle style;
    QString chip; // the name on the line, if any
    bool axisTag; // its price tagged on the price axis
};

// One layer of the chart: it owns its state, paints it over the view and takes the input
// meant for it. Every hook has a default that does nothing, so a layer overrides only what
// it uses. The view (ChartView) asks the layers in the order of priority() for a press, a
// hover, a key, the wheel and a double click; it paints them in the order they were added.
class ChartLayer : public QObject
{
    Q_OBJECT

public:
    // What a layer does with a press: leaves it to the next layer, takes it as a click (no
    // moves follow; ClickNoMenu also keeps the right click's menu away), or takes it and the
    // moves and the release that follow.
    enum class Press
    {
        Ignored,
        Click,
        ClickNoMenu,
        Drag,
    };

    // Lower goes first; a layer that takes no input keeps the default. The priorities of the
    // tester's layers are in ChartView.h.
    virtual int priority() const { return 1000; }

    // Paints over the candles, clipped to the area of the prices.
    virtual void paint(QPainter &, const ChartMath::View &) const { }
    // Paints over everything else, the axes too, unclipped (after the crosshair).
    virtual void paintOverAxes(QPainter &, const ChartMath::View &) const { }
    // The horizontal lines this layer shows, added to those of the layers painted before it.
    virtual void addLevels(std::vector<ChartLevel> &) const { }
    // Prices the automatic price scale keeps in sight.
    virtual void keepInSight(std::vector<double> &) const { }
    // The share of the plot's height taken by a pane of its own under the prices.
    virtual double paneShare() const { return 0; }
    // The header's hint while this layer waits for a click; empty when it does not.
    virtual QString hint() const { return {}; }
    // Whether the crosshair is hidden now (while a line is dragged).
    virtual bool hidesCrosshair() const { return false; }

    virtual Press press(QPointF, Qt::MouseButton) { return Press::Ignored; }
    virtual void move(QPointF) { }
    virtual void release(QPointF) { }
    // The mouse over the chart, no button held: the cursor that shows what a press there
    // would do, or nullopt to leave it to the next layer.
    virtual std::optional<Qt::CursorShape> hover(QPointF) { return std::nullopt; }
    virtual bool key(int) { return false; }
    virtual bool wheel(QPointF, double) { return false; }
    virtual bool doubleClick(QPointF) { return false; }
    // Fills the right click's menu for the point; false when the layer has nothing there.
    virtual bool menu(QPointF, QMenu &) { return false; }

signals:
    // What the layer shows changed: the chart is repainted.
    void changed();
};

} // namespace korvel::tester
