// SPDX-License-Identifier: MIT
// The view's layers: painted in the order added, asked for input by priority.
#include "window/chart/ChartView.h"

#include "window/chart/ChartFrame.h"
#include "window/chart/ChartLayer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace korvel::tester {

// Keeps the chart's layers in two orders and passes painting and input through them. Painting
// walks m_layers in the order added; hints, presses, hovers, the wheel and keys walk m_byPriority,
// where the first layer to answer ends the search, and the view's own scrolling, zooming and keys
// come after them. A press answered with Drag stores the layer in m_dragging, and moves go
// straight to it until the left button is released. Layers are kept as plain pointers, not owned,
// so they must outlive their use here.
void ChartView::addLayer(ChartLayer &layer)
{
    m_layers.push_back(&layer);
    // Lower numbers are asked first. upper_bound puts a layer behind those of equal priority:
    // adding a 3 to 1, 3, 5 gives 1, 3, new 3, 5. The priority is read at insertion, so a later
    // change of it would not move the layer.
    m_byPriority.insert(std::upper_bound(m_byPriority.begin(), m_byPriority.end(), &layer,
                            [](const ChartLayer *a, const ChartLayer *b) { return a->priority() < b->priority(); }),
        &layer);
}

QString ChartView::hint() const
{
    for (const ChartLayer *layer : m_byPriority)
        if (QString text = layer->hint(); !text.isEmpty())
            return text;
    return {};
}

void ChartView::paint(QPainter &painter) const
{
    painter.fillRect(bounds(), ChartFrame::background);
    const ChartMath::View v = mapping();
    ChartFrame::paintGrid(painter, *this, v);
    painter.save();
    // The layers keep to the prices' own area: below it, an indicator pane has a scale of
    // its own (the indicators' layer sets its own clip).
    for (const ChartLayer *layer : m_layers) {
        // Set anew for each layer, as a clip left by the one before would otherwise cut the next.
        painter.setClipRect(priceArea());
        layer->paint(painter, v);
    }
    painter.restore();

    // Collected after the layers have painted, so level tags lie above them; the crosshair, the
    // layers' own axis painting and the header follow, each over the last.
    std::vector<ChartLevel> levels;
    for (const ChartLayer *layer : m_layers)
        layer->addLevels(levels);
    ChartFrame::paintLevels(painter, *this, v, levels);
    const bool crosshair = std::none_of(
        m_layers.begin(), m_layers.end(), [](const ChartLayer *layer) { return layer->hidesCrosshair(); });
    if (crosshair && m_mouse)
        ChartFrame::paintCrosshair(painter, *this, v, *m_mouse);
    for (const ChartLayer *layer : m_layers)
        layer->paintOverAxes(painter, v);
    ChartFrame::paintHeader(painter, *this, v, hint());
}

std::vector<ChartView::Chip> ChartView::chips() const
{
    std::vector<ChartLevel> levels;
    std::vector<const ChartLayer *> owners;
    for (const ChartLayer *layer : m_layers) {
        layer->addLevels(levels);
        // resize() fills just the new places: if one layer adds two levels and the next adds one,
        // owners reads first, first, second. This holds as long as addLevels() appends.
        owners.resize(levels.size(), layer);
    }
    // Placed as paint() places them: the painter draws in the surface's font.
    std::vector<Chip> chips;
    for (const ChartFrame::PlacedChip &placed :
        ChartFrame::placeChips(QFontMetrics(m_surface.font()), priceArea(), mapping(), levels))
        chips.push_back({ owners[placed.level], levels[placed.level], placed.rect });
    return chips;
}

std::optional<ChartView::Chip> ChartView::chipAt(QPointF at) const
{
    for (Chip &chip : chips())
        if (chip.rect.contains(at))
            return std::move(chip);
    return std::nullopt;
}

std::optional<Qt::CursorShape> ChartView::press(QPointF at, Qt::MouseButton button)
{
    // Cleared at each press, so the flag speaks of the latest one alone.
    m_swallowMenu = false;
    for (ChartLayer *layer : m_byPriority) {
        const ChartLayer::Press taken = layer->press(at, button);
        if (taken == ChartLayer::Press::Ignored)
            continue;
        m_swallowMenu = taken == ChartLayer::Press::ClickNoMenu;
        if (taken == ChartLayer::Press::Drag)
            m_dragging = layer;
        return std::nullopt;
    }
    if (button == Qt::LeftButton && plotRect().contains(at)) {
        startScroll(at.x());
        return Qt::ClosedHandCursor;
    }
    return std::nullopt;
}

std::optional<Qt::CursorShape> ChartView::move(QPointF at)
{
    // Stored before the early returns, so the crosshair's position stays current during a drag.
    m_mouse = at;
    if (m_dragging) {
        m_dragging->move(at);
        return std::nullopt;
    }
    if (m_scrolling) {
        scrollTo(at.x());
        return std::nullopt;
    }
    for (ChartLayer *layer : m_byPriority)
        if (const auto cursor = layer->hover(at))
            return cursor;
    return Qt::CrossCursor;
}

std::optional<Qt::CursorShape> ChartView::release(QPointF at, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return std::nullopt;
    // m_dragging is emptied before the layer hears of the release, so code run from there finds
    // the drag already over.
    if (ChartLayer *layer = std::exchange(m_dragging, nullptr)) {
        layer->release(at);
        return std::nullopt;
    }
    if (m_scrolling) {
        endScroll();
        return Qt::CrossCursor;
    }
    return std::nullopt;
}

bool ChartView::wheel(QPointF at, double steps)
{
    for (ChartLayer *layer : m_byPriority)
        if (layer->wheel(at, steps))
            return true;
    // Layers are offered a zero step too, but it neither zooms nor counts as handled.
    if (steps == 0)
        return false;
    zoomBy(steps, at.x());
    return true;
}

bool ChartView::key(int key)
{
    for (ChartLayer *layer : m_byPriority)
        if (layer->key(key))
            return true;
    switch (key) {
    case Qt::Key_End: followNewest(); return true;
    case Qt::Key_Home: scrollToStart(); return true;
    case Qt::Key_Plus:
    // Equal shares the plus key on many keyboards, so zooming in needs no Shift. The two factors
    // undo each other: 8 becomes 10, and 10 goes back to 8.
    case Qt::Key_Equal: setCandleWidth(m_candleWidth * 1.25); return true;
    case Qt::Key_Minus: setCandleWidth(m_candleWidth / 1.25); return true;
    default: return false;
    }
}

bool ChartView::doubleClick(QPointF at)
{
    return std::any_of(
        m_byPriority.begin(), m_byPriority.end(), [at](ChartLayer *layer) { return layer->doubleClick(at); });
}

bool ChartView::menu(QPointF at, QMenu &menu)
{
    // Menus have an order of their own, not the input priority; the first layer that returns true
    // ends the search.
    return std::any_of(
        m_menuOrder.begin(), m_menuOrder.end(), [&](ChartLayer *layer) { return layer->menu(at, menu); });
}

} // namespace korvel::tester
