// SPDX-License-Identifier: MIT
// The chart widget: its view and layers put together, and what the tester window asks of
// them. The widget's events are in ChartWidgetEvents.cpp.
#include "window/ChartWidget.h"

namespace korvel::tester {

ChartWidget::ChartWidget(QWidget *parent)
    : QWidget(parent)
    , m_view(*this)
    , m_orderLines(m_view)
    , m_candles(m_view)
    , m_indicators(m_view)
    , m_trades(m_view)
    , m_drawingEditor(m_view)
    , m_drawingTool(m_view, m_drawingEditor)
    , m_drawingsLayer(m_view, m_drawingEditor)
    , m_panelLines(m_view)
    , m_priceAxis(m_view)
    , m_rewind(m_view)
    , m_crosshairLink(m_view)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 200);
    for (ChartLayer *layer : layers())
        m_view.addLayer(*layer);
    // A right click's menu: the drawing under it, else an order's line.
    m_view.setMenuOrder({ &m_drawingsLayer, &m_orderLines });
    connectLayers();
}

std::array<ChartLayer *, 10> ChartWidget::layers()
{
    // In the order they are painted. The orders' lines come first among the levels and the
    // panel's lines last, so those are drawn over the orders they set.
    return { &m_orderLines, &m_candles, &m_indicators, &m_trades, &m_drawingsLayer, &m_drawingTool, &m_panelLines,
        &m_priceAxis, &m_rewind, &m_crosshairLink };
}

void ChartWidget::connectLayers()
{
    for (ChartLayer *layer : layers())
        connect(layer, &ChartLayer::changed, this, qOverload<>(&QWidget::update));
    connect(&m_panelLines, &PanelLinesLayer::lineMoved, this, &ChartWidget::lineMoved);
    connect(&m_orderLines, &OrderLinesLayer::orderLevelMoved, this, &ChartWidget::orderLevelMoved);
    connect(&m_orderLines, &OrderLinesLayer::tradeNoteRequested, this, &ChartWidget::tradeNoteRequested);
    connect(&m_rewind, &RewindLayer::picked, this, &ChartWidget::rewindPicked);
    connect(&m_rewind, &RewindLayer::pickingChanged, this, [this](bool picking) {
        setCursor(picking ? Qt::PointingHandCursor : Qt::CrossCursor);
        if (picking)
            setFocus();
        emit rewindPickingChanged(picking);
        update();
    });
    connect(&m_drawingEditor, &DrawingEditor::drawingsChanged, this, &ChartWidget::drawingsChanged);
    connect(&m_drawingEditor, &DrawingEditor::toolChanged, this, [this] {
        setCursor(Qt::CrossCursor);
        emit drawingToolChanged();
        update();
    });
    connect(&m_drawingEditor, &DrawingEditor::selectionChanged, this, [this] {
        emit drawingSelectionChanged();
        update();
    });
    connect(m_drawingEditor.store().get(), &DrawingStore::changed, this, qOverload<>(&QWidget::update));
}

void ChartWidget::setSeries(std::shared_ptr<const std::vector<Bar>> bars, const QString &symbol, int digits)
{
    m_view.setSeries(std::move(bars), symbol, digits);
    setTimeframe(m_view.candles().seconds);
}

void ChartWidget::setTimeframe(std::int64_t seconds)
{
    m_view.setTimeframe(seconds);
    m_indicators.recompute();
    update();
}

void ChartWidget::setReplay(const ChartMath::ReplayPoint &point, double bid, double ask)
{
    if (m_view.setReplay(point, bid, ask))
        update();
}

void ChartWidget::setLines(const std::array<TesterEngine::LineState, 3> &lines)
{
    m_panelLines.setLines(lines);
}

void ChartWidget::setOrders(const std::vector<Order> &orders, const std::vector<ClosedOrder> &history)
{
    setOpenOrders(orders);
    setHistory(std::make_shared<const std::vector<ClosedOrder>>(history));
}

void ChartWidget::setOpenOrders(const std::vector<Order> &orders)
{
    m_orderLines.setOrders(orders);
}

void ChartWidget::setHistory(std::shared_ptr<const std::vector<ClosedOrder>> history)
{
    m_trades.setHistory(std::move(history));
}

void ChartWidget::setEnded(bool ended)
{
    if (m_view.setEnded(ended))
        update();
}

void ChartWidget::setCandleWidth(double pixels)
{
    m_view.setCandleWidth(pixels);
    update();
}

void ChartWidget::zoomOutFully()
{
    m_view.zoomOutFully();
    update();
}

std::optional<int> ChartWidget::lineY(LineKind line) const
{
    return m_panelLines.lineY(line);
}

void ChartWidget::setRewindPicking(bool picking)
{
    if (picking == m_rewind.picking())
        return;
    if (picking)
        m_drawingEditor.cancelTool();
    m_rewind.setPicking(picking);
}

void ChartWidget::setRisk(double percent, double balance, const SymbolSpec &symbol)
{
    m_panelLines.setRisk(percent, balance, symbol);
}

std::optional<int> ChartWidget::orderLevelY(std::int64_t ticket, bool takeProfit) const
{
    return m_orderLines.orderLevelY(ticket, takeProfit);
}

std::optional<QRectF> ChartWidget::chipRect(const QString &start) const
{
    for (const ChartView::Chip &chip : m_view.chips())
        if (chip.level.chip.startsWith(start))
            return chip.rect;
    return std::nullopt;
}

std::optional<QPointF> ChartWidget::stopOutMark(std::int64_t ticket) const
{
    return m_trades.stopOutMark(ticket);
}

QColor ChartWidget::stopOutColour()
{
    return TradesLayer::stopOutColour();
}

void ChartWidget::addIndicator(const Indicators::Settings &settings)
{
    m_indicators.add(settings);
}

void ChartWidget::setIndicator(std::size_t index, const Indicators::Settings &settings)
{
    m_indicators.set(index, settings);
}

void ChartWidget::clearIndicators()
{
    m_indicators.clear();
}

QJsonArray ChartWidget::indicatorsJson() const
{
    return m_indicators.json();
}

void ChartWidget::setSessionState(const std::vector<Drawings::Drawing> &drawings, const QJsonArray &indicators)
{
    setDrawings(drawings);
    m_indicators.restore(indicators);
}

void ChartWidget::setDrawingTool(std::optional<Drawings::Kind> tool)
{
    if (tool)
        m_rewind.setPicking(false);
    m_drawingEditor.pickTool(tool);
    if (tool)
        setFocus();
}

void ChartWidget::setDrawings(std::vector<Drawings::Drawing> drawings)
{
    m_drawingEditor.setAll(std::move(drawings));
}

void ChartWidget::deleteSelectedDrawing()
{
    m_drawingEditor.deleteSelected();
}

void ChartWidget::deleteAllDrawings()
{
    m_drawingEditor.deleteAll();
}

std::vector<QPointF> ChartWidget::drawingHandles(std::size_t index) const
{
    return m_drawingEditor.handles(index);
}

void ChartWidget::shareDrawings(std::shared_ptr<DrawingStore> store)
{
    if (!store || store == m_drawingEditor.store())
        return;
    disconnect(m_drawingEditor.store().get(), &DrawingStore::changed, this, nullptr);
    m_drawingEditor.setStore(std::move(store));
    connect(m_drawingEditor.store().get(), &DrawingStore::changed, this, qOverload<>(&QWidget::update));
    update();
}

std::optional<Bar> ChartWidget::newestCandle() const
{
    if (m_view.known() == 0)
        return std::nullopt;
    return m_view.candle(m_view.known() - 1);
}

void ChartWidget::tellCrosshairTime()
{
    if (m_crosshairLink.crosshairMoved())
        emit crosshairTimeChanged(m_crosshairLink.crosshairTime());
}

void ChartWidget::setTimeLabel(TimeLabel label)
{
    m_view.setTimeLabel(std::move(label));
    update();
}

} // namespace korvel::tester
