// SPDX-License-Identifier: MIT
#pragma once

#include "ChartMath.h"
#include "Order.h"
#include "TesterEngine.h"
#include "drawings/Drawings.h"
#include "indicators/Indicators.h"

#include <QColor>
#include <QJsonArray>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The tester's price chart: candles of the bars replayed so far, bid and ask, the TP, SL
// and pending-open lines (dragged with the mouse), orders and closed trades, axes and a
// crosshair. Wheel zooms, a drag on the chart scrolls back; it follows the newest candle
// until scrolled back and again once scrolled to the end (or End is pressed).
class ChartWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ChartWidget(QWidget *parent = nullptr);

    void setSeries(std::shared_ptr<const std::vector<Bar>> bars, const QString &symbol, int digits);
    void setTimeframe(std::int64_t seconds);
    std::int64_t timeframe() const { return m_candles.seconds; }
    void setReplay(const ChartMath::ReplayPoint &point, double bid, double ask);
    void setLines(const std::array<TesterEngine::LineState, 3> &lines);
    void setOrders(const std::vector<Order> &orders, const std::vector<ClosedOrder> &history);
    // The same in two parts, each repainted only when it changed; the closed trades are
    // shared with whoever made them, not copied.
    void setOpenOrders(const std::vector<Order> &orders);
    void setHistory(std::shared_ptr<const std::vector<ClosedOrder>> history);
    void setEnded(bool ended);
    // The text of a time on the time axis and the crosshair (`withClock` false: the day
    // alone, as the axis of daily candles shows it). Empty: the chart's own date texts.
    using TimeLabel = std::function<QString(std::int64_t time, bool withClock)>;
    void setTimeLabel(TimeLabel label);

    // Zoom as candle width in pixels; the smallest shows every candle.
    void setCandleWidth(double pixels);
    void zoomOutFully();
    double candleWidth() const { return m_candleWidth; }
    bool following() const { return m_follow; }

    // Where a shown line is drawn, in widget coordinates; nullopt when hidden or off the chart.
    std::optional<int> lineY(LineKind line) const;

    // Rewind by a click (ChartRewind.cpp): while picking, a click on a candle asks to rewind
    // to its close, Escape or a right click stops picking.
    void setRewindPicking(bool picking);
    bool rewindPicking() const { return m_rewindPicking; }

    // Risk sizing (ChartOrderLines.cpp): the SL line's chip shows the lots that risk this
    // percentage of the balance.
    void setRisk(double percent, double balance, const SymbolSpec &symbol);
    // Where an order's TP or SL line is drawn; nullopt when it has none or it is off the chart.
    std::optional<int> orderLevelY(std::int64_t ticket, bool takeProfit) const;
    // A price scale set by dragging the price axis; nullopt when it follows the candles.
    std::optional<std::pair<double, double>> manualPriceRange() const { return m_manualRange; }

    // Where the mark of a stop-out's fill is drawn (ChartLayers.cpp): at the candle of its time
    // and at its price; nullopt when the order was not stopped out.
    std::optional<QPointF> stopOutMark(std::int64_t ticket) const;
    static QColor stopOutColour();

    // Indicators over the candles (ChartLayers.cpp), drawn up to the last complete candle.
    void addIndicator(const Indicators::Settings &settings);
    // Changes the settings of indicator `index` (in the order added); nothing when out of range.
    void setIndicator(std::size_t index, const Indicators::Settings &settings);
    void clearIndicators();
    const std::vector<Indicators::Settings> &indicators() const { return m_indicatorSettings; }

    // Indicators as a saved session keeps them, and the drawings and indicators of a saved
    // session brought back (ChartLayers.cpp).
    QJsonArray indicatorsJson() const;
    void setSessionState(const std::vector<Drawings::Drawing> &drawings, const QJsonArray &indicators);

    // Drawings (ChartDrawings.cpp). A tool picked draws the next drawing: a press places a
    // horizontal line, a drag (or a click, then another) the two ends of the others; then
    // the tool is put down. Escape or a right click cancels. A press near a drawing selects
    // it and drags it, a press on a handle of the selected one reshapes it; Delete or
    // Backspace deletes it. The trading lines and the price axis keep the first claim on a
    // press, so drawings never take an order's drag away.
    void setDrawingTool(std::optional<Drawings::Kind> tool);
    std::optional<Drawings::Kind> drawingTool() const { return m_tool; }
    const std::vector<Drawings::Drawing> &drawings() const { return m_drawings; }
    void setDrawings(std::vector<Drawings::Drawing> drawings);
    std::optional<std::size_t> selectedDrawing() const { return m_selected; }
    void deleteSelectedDrawing();
    void deleteAllDrawings();
    // Where a drawing's handles are, in widget coordinates.
    std::vector<QPointF> drawingHandles(std::size_t index) const;
    // The plot area, in widget coordinates.
    QRectF plotArea() const { return plotRect(); }

signals:
    // A line dragged to a price snapped to the symbol's point; `final` on the release.
    void lineMoved(LineKind line, double price, bool final);
    // The last source bar of the candle clicked while picking; and picking ended.
    void rewindPicked(std::size_t sourceBar);
    void rewindPickingChanged(bool picking);
    // An order's TP or SL line dragged and let go at a price snapped to the symbol's point.
    void orderLevelMoved(std::int64_t ticket, bool takeProfit, double price);
    // The trader asked for the note and tags of an order (its line's context menu).
    void tradeNoteRequested(std::int64_t ticket);
    // A drawing was added, moved, reshaped or deleted (once, when the mouse lets go).
    void drawingsChanged();
    // The tool was picked or put down, or the selection changed.
    void drawingToolChanged();
    void drawingSelectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    struct OrderLevelDragTarget
    {
        std::int64_t ticket = 0;
        bool takeProfit = true;
        double price = 0;
    };

    ChartMath::View view() const;
    QRectF plotRect() const;
    void refreshKnown();
    void followNewest();
    void clampScroll();
    std::vector<ChartMath::ShownLine> shownLines() const;
    Bar candle(std::size_t index) const;
    std::pair<double, double> visiblePriceRange(std::size_t first, std::size_t last) const;

    void paintGrid(QPainter &painter, const ChartMath::View &view) const;
    void paintCandles(QPainter &painter, const ChartMath::View &view, std::size_t first, std::size_t last) const;
    void paintOverview(QPainter &painter, const ChartMath::View &view, std::size_t first, std::size_t last) const;
    void paintTrades(QPainter &painter, const ChartMath::View &view) const;
    void paintStopOutMarks(QPainter &painter, const ChartMath::View &view) const;
    // A horizontal line at a price: an order's, the bid or ask, or one of the panel's lines.
    struct Level
    {
        double price;
        QColor colour;
        Qt::PenStyle style;
        QString chip; // the name on the line, if any
        bool axisTag; // its price tagged on the price axis
    };
    std::vector<Level> levels() const;
    std::vector<double> gridPrices(const ChartMath::View &view) const;
    void paintLevelLines(QPainter &painter, const ChartMath::View &view, const std::vector<Level> &levels) const;
    void paintChips(QPainter &painter, const ChartMath::View &view, const std::vector<Level> &levels) const;
    void paintPriceAxis(QPainter &painter, const ChartMath::View &view, const std::vector<Level> &levels) const;
    void paintCrosshair(QPainter &painter, const ChartMath::View &view) const;
    void paintHeader(QPainter &painter) const;
    QString priceText(double price) const;
    bool pickRewind(QMouseEvent *event);
    // Grabbing an order's TP or SL line, and the price axis (ChartOrderLines.cpp).
    std::optional<OrderLevelDragTarget> orderLevelAt(double y) const;
    // The open order whose entry, TP or SL line lies at `y`, the nearest one.
    std::optional<std::int64_t> orderAt(double y) const;
    bool grabOrderLevel(QPointF at);
    bool grabPriceAxis(QPointF at);
    void dragTo(QPointF at);
    void releaseDrag();
    bool scrollPriceAxis(QWheelEvent *event);
    QString riskText() const;
    void recomputeIndicators();
    std::size_t completeCandles() const;
    void paintIndicators(QPainter &painter, const ChartMath::View &view, std::size_t first, std::size_t last) const;
    // The plot above the indicators' pane, where prices are drawn.
    QRectF priceArea() const;
    // Drawings (ChartDrawings.cpp).
    std::vector<Drawings::Shape> drawingShapes(const ChartMath::View &view) const;
    std::optional<Drawings::Hit> drawingAt(QPointF at) const;
    bool pressWithTool(QPointF at);
    bool grabDrawing(QPointF at);
    void dragDrawing(QPointF at);
    void releaseDrawing(QPointF at);
    void finishPlacing();
    QString drawingHint() const;
    bool drawingKey(QKeyEvent *event);
    void cancelDrawingTool();
    void select(std::optional<std::size_t> index);
    void paintDrawings(QPainter &painter, const ChartMath::View &view) const;

    std::shared_ptr<const std::vector<Bar>> m_source;
    ChartMath::Candles m_candles;
    ChartMath::ReplayPoint m_point;
    std::size_t m_known = 0;
    QString m_symbol;
    int m_digits = 5;
    double m_bid = 0;
    double m_ask = 0;
    std::array<TesterEngine::LineState, 3> m_lines {};
    std::vector<Order> m_orders;
    std::shared_ptr<const std::vector<ClosedOrder>> m_history = std::make_shared<const std::vector<ClosedOrder>>();
    bool m_ended = false;
    TimeLabel m_timeLabel;

    double m_firstCandle = 0;
    double m_candleWidth = 8;
    bool m_follow = true;

    enum class Drag
    {
        None,
        Scroll,
        Line,
        OrderLevel,
        PriceAxis,
        Drawing,
    };
    Drag m_drag = Drag::None;
    LineKind m_dragLine = LineKind::TakeProfit;
    double m_dragStartX = 0;
    double m_dragStartFirst = 0;
    std::optional<std::pair<double, double>> m_frozenRange; // price range held while a line is dragged
    std::optional<QPointF> m_mouse;
    bool m_rewindPicking = false;

    OrderLevelDragTarget m_orderDrag;
    double m_dragStartY = 0;
    std::pair<double, double> m_dragStartRange;
    std::optional<std::pair<double, double>> m_manualRange;
    std::vector<Indicators::Settings> m_indicatorSettings;
    std::vector<Indicators::Series> m_indicatorSeries;
    double m_riskPercent = 1;
    double m_balance = 0;
    SymbolSpec m_symbolSpec;

    std::vector<Drawings::Drawing> m_drawings;
    std::optional<std::size_t> m_selected;
    std::optional<Drawings::Kind> m_tool;
    bool m_placing = false; // the newest drawing's second end follows the mouse
    std::optional<Drawings::Drawing> m_drawingAtGrab; // as it was at the press; none when new
    std::optional<Drawings::Handle> m_grabbedHandle; // none: the body is dragged
    QPointF m_grabAt;
    bool m_swallowContextMenu = false;
};
