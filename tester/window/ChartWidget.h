// SPDX-License-Identifier: MIT
#pragma once

#include "window/chart/CandlesLayer.h"
#include "window/chart/ChartView.h"
#include "window/chart/CrosshairLinkLayer.h"
#include "window/chart/DrawingEditor.h"
#include "window/chart/DrawingToolLayer.h"
#include "window/chart/DrawingsLayer.h"
#include "window/chart/IndicatorsLayer.h"
#include "window/chart/OrderLinesLayer.h"
#include "window/chart/PanelLinesLayer.h"
#include "window/chart/PriceAxisLayer.h"
#include "window/chart/RewindLayer.h"
#include "window/chart/TradesLayer.h"

#include <QColor>
#include <QJsonArray>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace korvel::tester {

// The tester's price chart: a thin widget over its view (chart/ChartView.h: scrolling, zoom,
// the mapping between time, price and pixels) and the view's layers, which own their state
// and input: the candles with the bid and ask, indicators, closed trades, the drawings
// (their tool and their editing), the panel's lines, the orders' lines, the price axis and
// rewind picking. The view's header gives the order in which they take a press.
class ChartWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ChartWidget(QWidget *parent = nullptr);

    void setSeries(std::shared_ptr<const std::vector<Bar>> bars, const QString &symbol, int digits);
    void setTimeframe(std::int64_t seconds);
    std::int64_t timeframe() const { return m_view.candles().seconds; }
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
    using TimeLabel = ChartView::TimeLabel;
    void setTimeLabel(TimeLabel label);

    // Zoom as candle width in pixels; the smallest shows every candle.
    void setCandleWidth(double pixels);
    void zoomOutFully();
    double candleWidth() const { return m_view.candleWidth(); }
    bool following() const { return m_view.following(); }

    // Where a shown line is drawn, in widget coordinates; nullopt when hidden or off the chart.
    std::optional<int> lineY(LineKind line) const;

    // Rewind by a click: while picking, a click on a candle asks to rewind
    // to its close, Escape or a right click stops picking.
    void setRewindPicking(bool picking);
    bool rewindPicking() const { return m_rewind.picking(); }

    // Risk sizing: the SL line's chip shows the lots that risk this
    // percentage of the balance.
    void setRisk(double percent, double balance, const SymbolSpec &symbol);
    // Where an order's TP or SL line is drawn; nullopt when it has none or it is off the chart.
    std::optional<int> orderLevelY(std::int64_t ticket, bool takeProfit) const;
    // Where the first chip whose name begins with `start` is drawn; nullopt when none is.
    std::optional<QRectF> chipRect(const QString &start) const;
    // A price scale set by dragging the price axis; nullopt when it follows the candles.
    std::optional<std::pair<double, double>> manualPriceRange() const { return m_view.manualRange(); }

    // Where the mark of a stop-out's fill is drawn: at the candle of its time
    // and at its price; nullopt when the order was not stopped out.
    std::optional<QPointF> stopOutMark(std::int64_t ticket) const;
    static QColor stopOutColour();

    // Indicators over the candles, drawn up to the last complete candle.
    void addIndicator(const Indicators::Settings &settings);
    // Changes the settings of indicator `index` (in the order added); nothing when out of range.
    void setIndicator(std::size_t index, const Indicators::Settings &settings);
    void clearIndicators();
    const std::vector<Indicators::Settings> &indicators() const { return m_indicators.settings(); }
    // The value of line `line` of indicator `index` at the newest complete candle, the last
    // one drawn; nullopt when there is none.
    std::optional<double> newestIndicatorValue(std::size_t index, std::size_t line = 0) const
    {
        return m_indicators.newestValue(index, line);
    }

    // Indicators as a saved session keeps them, and the drawings and indicators of a saved
    // session brought back.
    QJsonArray indicatorsJson() const;
    void setSessionState(const std::vector<Drawings::Drawing> &drawings, const QJsonArray &indicators);

    // Drawings. A tool picked draws the next drawing: a press places a
    // horizontal line, a drag (or a click, then another) the two ends of the others; then
    // the tool is put down. Escape or a right click cancels. A press near a drawing selects
    // it and drags it, a press on a handle of the selected one reshapes it; Delete or
    // Backspace deletes it. The trading lines and the price axis keep the first claim on a
    // press, so drawings never take an order's drag away.
    void setDrawingTool(std::optional<Drawings::Kind> tool);
    std::optional<Drawings::Kind> drawingTool() const { return m_drawingEditor.tool(); }
    const std::vector<Drawings::Drawing> &drawings() const { return m_drawingEditor.drawings(); }
    void setDrawings(std::vector<Drawings::Drawing> drawings);
    std::optional<std::size_t> selectedDrawing() const { return m_drawingEditor.selected(); }
    void deleteSelectedDrawing();
    void deleteAllDrawings();
    // Where a drawing's handles are, in widget coordinates.
    std::vector<QPointF> drawingHandles(std::size_t index) const;
    // The plot area, in widget coordinates.
    QRectF plotArea() const { return m_view.plotRect(); }
    // The drawings' store, and another chart's store to show and edit instead (what this
    // chart held of its own is let go; its drawings stay with the old store).
    std::shared_ptr<DrawingStore> drawingStore() const { return m_drawingEditor.store(); }
    void shareDrawings(std::shared_ptr<DrawingStore> store);

    // Charts kept in step. The open time of the candle under this chart's crosshair; another
    // chart's crosshair time, drawn here as a dashed line at the candle holding it (never
    // past the candles begun so far).
    std::optional<std::int64_t> crosshairTime() const { return m_crosshairLink.crosshairTime(); }
    void setLinkedCrosshairTime(std::optional<std::int64_t> time) { m_crosshairLink.setLinkedTime(time); }
    std::optional<std::int64_t> linkedCrosshairTime() const { return m_crosshairLink.linkedTime(); }
    // Where the candle holding a time is drawn, in widget coordinates; nullopt when it has
    // not begun yet or lies off the plot.
    std::optional<int> xOfTime(std::int64_t time) const { return m_crosshairLink.xOfTime(time); }
    // The newest candle as shown: built only from the bars and ticks replayed so far.
    std::optional<Bar> newestCandle() const;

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
    // The time under the crosshair changed, or the crosshair left the plot (nullopt).
    void crosshairTimeChanged(std::optional<std::int64_t> time);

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
    std::array<ChartLayer *, 10> layers();
    void tellCrosshairTime();
    void connectLayers();

    ChartView m_view;
    OrderLinesLayer m_orderLines;
    CandlesLayer m_candles;
    IndicatorsLayer m_indicators;
    TradesLayer m_trades;
    DrawingEditor m_drawingEditor;
    DrawingToolLayer m_drawingTool;
    DrawingsLayer m_drawingsLayer;
    PanelLinesLayer m_panelLines;
    PriceAxisLayer m_priceAxis;
    RewindLayer m_rewind;
    CrosshairLinkLayer m_crosshairLink;
};

} // namespace korvel::tester
