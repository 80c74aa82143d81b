// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ChartMath.h"
#include "window/chart/ChartLayer.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QMenu;
class QPainter;
class QWidget;

namespace korvel::tester {

class ChartLayer;

// The chart's view: the candles of one timeframe over the bars replayed so far, the plot's
// geometry on its widget, scrolling, zoom and the price scale, and so the mapping between
// time and price and pixels (mapping()). It follows the newest candle until scrolled back
// and again once scrolled to the end (or followNewest()).
//
// Its layers (ChartLayer) own what is drawn over the candles and the input that changes it.
// The view paints them in the order they were added and hands them the mouse and keys by
// priority. Who takes a press, first to last:
//   1. rewind picking        (while picking, any click)
//   2. the drawing tool      (a tool picked: the press places a drawing)
//   3. the panel's lines     (TP, SL and pending open), but not on another layer's chip
//   4. an order's TP and SL lines (on an order line's chip, that line)
//   5. the price axis        (a drag scales the prices)
//   6. the drawings          (select, move, reshape)
//   7. the view: a drag on the plot scrolls.
// Where lines coincide, the chip pressed tells whose line is meant: the panel's lines leave
// a press on an order's chip to the order's line; elsewhere on them the panel's go first.
// The mouse's cursor asks in the same order, so it shows what a press would do; keys, the
// wheel and double clicks too, then the view's own (End, Home, +, -, the wheel's zoom).
class ChartView
{
public:
    // The press priorities of the tester's layers.
    enum Priority
    {
        RewindPriority = 10,
        DrawingToolPriority = 20,
        PanelLinePriority = 30,
        OrderLinePriority = 40,
        PriceAxisPriority = 50,
        DrawingPriority = 60,
    };

    static constexpr double axisWidth = 74;
    static constexpr double timeAxisHeight = 22;
    static constexpr double headerHeight = 22;

    // The view is the chart of `surface`, whose size it follows.
    explicit ChartView(const QWidget &surface);

    // The bars and what has been replayed of them (ChartView.cpp).
    void setSeries(std::shared_ptr<const std::vector<Bar>> bars, const QString &symbol, int digits);
    void setTimeframe(std::int64_t seconds);
    // False when nothing changed.
    bool setReplay(const ChartMath::ReplayPoint &point, double bid, double ask);
    bool setEnded(bool ended);
    const ChartMath::Candles &candles() const { return m_candles; }
    const std::vector<Bar> &source() const;
    const ChartMath::ReplayPoint &point() const { return m_point; }
    std::size_t known() const { return m_known; }
    const QString &symbol() const { return m_symbol; }
    int digits() const { return m_digits; }
    double bid() const { return m_bid; }
    double ask() const { return m_ask; }
    bool ended() const { return m_ended; }
    // A candle as replayed so far: the newest holds only the bars replayed.
    Bar candle(std::size_t index) const;
    // The candles whose every bar has been replayed.
    std::size_t completeCandles() const;
    QString priceText(double price) const;
    // The text of a time on the time axis and the crosshair (`withClock` false: the day
    // alone, as the axis of daily candles shows it). Empty: the chart's own date texts.
    using TimeLabel = std::function<QString(std::int64_t time, bool withClock)>;
    void setTimeLabel(TimeLabel label) { m_timeLabel = std::move(label); }
    const TimeLabel &timeLabel() const { return m_timeLabel; }

    // Where things are.
    QRectF bounds() const;
    QRectF plotRect() const;
    // The plot above an indicator pane, where prices are drawn.
    QRectF priceArea() const;
    ChartMath::View mapping() const;
    // The candles [first, last) in sight.
    std::pair<std::size_t, std::size_t> inSight(const ChartMath::View &view) const;

    // Zoom as candle width in pixels; the smallest shows every candle.
    void setCandleWidth(double pixels);
    void zoomOutFully();
    // By wheel steps, around the newest candle while following, else around anchorX.
    void zoomBy(double steps, double anchorX);
    double candleWidth() const { return m_candleWidth; }
    bool following() const { return m_follow; }
    void followNewest();
    void scrollToStart();
    // A drag on the plot: scrolls by the distance moved since startScroll.
    void startScroll(double x);
    void scrollTo(double x);
    void endScroll();
    // After a resize.
    void resized();

    // The price scale held while something is dragged, so the drag keeps its scale.
    void freezePrices();
    void thawPrices();
    // A price scale set by the price axis; nullopt when it follows the candles.
    std::optional<std::pair<double, double>> manualRange() const { return m_manualRange; }
    void setManualRange(std::optional<std::pair<double, double>> range) { m_manualRange = range; }

    // The layers and the input they share (ChartViewInput.cpp).
    void addLayer(ChartLayer &layer);
    // The layers asked, in this order, for a right click's menu.
    void setMenuOrder(std::vector<ChartLayer *> layers) { m_menuOrder = std::move(layers); }
    void paint(QPainter &painter) const;
    // A chip on a layer's line as painted, and the layer whose line it names.
    struct Chip
    {
        const ChartLayer *layer;
        ChartLevel level;
        QRectF rect;
    };
    std::vector<Chip> chips() const;
    // The chip under the point; nullopt when there is none.
    std::optional<Chip> chipAt(QPointF at) const;
    // Each returns the cursor to show, or nullopt to keep it.
    std::optional<Qt::CursorShape> press(QPointF at, Qt::MouseButton button);
    std::optional<Qt::CursorShape> move(QPointF at);
    std::optional<Qt::CursorShape> release(QPointF at, Qt::MouseButton button);
    void leave() { m_mouse.reset(); }
    std::optional<QPointF> mouse() const { return m_mouse; }
    bool wheel(QPointF at, double steps);
    bool key(int key);
    bool doubleClick(QPointF at);
    // Whether the last press put a tool or rewind picking down, which takes the place of
    // the right click's menu; asking forgets it.
    bool swallowsMenu() { return std::exchange(m_swallowMenu, false); }
    // Fills the right click's menu; false when no layer has one there.
    bool menu(QPointF at, QMenu &menu);

private:
    void refreshKnown();
    void clampScroll();
    std::pair<double, double> autoRange(std::size_t first, std::size_t last) const;
    QString hint() const;

    const QWidget &m_surface;
    std::shared_ptr<const std::vector<Bar>> m_source;
    ChartMath::Candles m_candles;
    ChartMath::ReplayPoint m_point;
    std::size_t m_known = 0;
    QString m_symbol;
    int m_digits = 5;
    double m_bid = 0;
    double m_ask = 0;
    bool m_ended = false;
    TimeLabel m_timeLabel;

    double m_firstCandle = 0;
    double m_candleWidth = 8;
    bool m_follow = true;
    bool m_scrolling = false;
    double m_scrollStartX = 0;
    double m_scrollStartFirst = 0;
    std::optional<std::pair<double, double>> m_frozenRange;
    std::optional<std::pair<double, double>> m_manualRange;

    std::vector<ChartLayer *> m_layers; // in paint order
    std::vector<ChartLayer *> m_byPriority;
    std::vector<ChartLayer *> m_menuOrder;
    ChartLayer *m_dragging = nullptr; // the layer that took the press being dragged
    std::optional<QPointF> m_mouse;
    bool m_swallowMenu = false;
};

} // namespace korvel::tester
