// SPDX-License-Identifier: MIT
// The trader's drawings on the chart: picking a tool, placing, selecting, moving,
// reshaping and deleting drawings, and painting them.
#include "ChartWidget.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr double grabPixels = 5;
constexpr double clickTravel = 4; // a press and release closer than this are a click
constexpr double handleSize = 7;

const QColor drawingColour(176, 186, 206);
const QColor selectedColour(236, 240, 250);
const QColor handleFill(19, 23, 34);
const QColor fibonacciLabel(150, 158, 176);

// The handle that sets the second end: what follows the mouse while a drawing is placed.
const Drawings::Handle secondEnd { {}, 1, 1 };
const Drawings::Handle onlyAnchor { {}, 0, 0 };

Drawings::Point toPoint(QPointF p)
{
    return { p.x(), p.y() };
}

QPointF toQPoint(Drawings::Point p)
{
    return { p.x, p.y };
}

} // namespace

void ChartWidget::setDrawingTool(std::optional<Drawings::Kind> tool)
{
    const bool wasPlacing = m_placing;
    if (m_placing) { // the half-placed drawing goes with the tool it was placed by
        m_placing = false;
        m_drawings.pop_back();
        if (m_drag == Drag::Drawing) {
            m_drag = Drag::None;
            m_frozenRange.reset();
        }
    }
    select(std::nullopt);
    if (tool == m_tool && !wasPlacing)
        return;
    m_tool = tool;
    if (tool) {
        setRewindPicking(false);
        setFocus();
    }
    setCursor(Qt::CrossCursor);
    emit drawingToolChanged();
    update();
}

void ChartWidget::cancelDrawingTool()
{
    if (m_tool || m_placing)
        setDrawingTool(std::nullopt);
}

void ChartWidget::select(std::optional<std::size_t> index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    emit drawingSelectionChanged();
    update();
}

void ChartWidget::setDrawings(std::vector<Drawings::Drawing> drawings)
{
    cancelDrawingTool();
    if (m_drag == Drag::Drawing) {
        m_drag = Drag::None;
        m_frozenRange.reset();
    }
    select(std::nullopt);
    m_drawings = std::move(drawings);
    update();
}

void ChartWidget::deleteSelectedDrawing()
{
    if (m_placing) {
        cancelDrawingTool();
        return;
    }
    if (!m_selected || *m_selected >= m_drawings.size())
        return;
    if (m_drag == Drag::Drawing) {
        m_drag = Drag::None;
        m_frozenRange.reset();
    }
    m_drawings.erase(m_drawings.begin() + std::ptrdiff_t(*m_selected));
    select(std::nullopt);
    emit drawingsChanged();
    update();
}

void ChartWidget::deleteAllDrawings()
{
    cancelDrawingTool();
    if (m_drawings.empty())
        return;
    if (m_drag == Drag::Drawing) {
        m_drag = Drag::None;
        m_frozenRange.reset();
    }
    select(std::nullopt);
    m_drawings.clear();
    emit drawingsChanged();
    update();
}

std::vector<QPointF> ChartWidget::drawingHandles(std::size_t index) const
{
    std::vector<QPointF> points;
    if (index < m_drawings.size())
        for (const Drawings::Handle &handle : Drawings::shapeOf(m_drawings[index], m_candles, view()).handles)
            points.push_back(toQPoint(handle.at));
    return points;
}

std::vector<Drawings::Shape> ChartWidget::drawingShapes(const ChartMath::View &v) const
{
    std::vector<Drawings::Shape> shapes;
    shapes.reserve(m_drawings.size());
    for (const Drawings::Drawing &drawing : m_drawings)
        shapes.push_back(Drawings::shapeOf(drawing, m_candles, v));
    return shapes;
}

std::optional<Drawings::Hit> ChartWidget::drawingAt(QPointF at) const
{
    if (m_drawings.empty() || !priceArea().contains(at))
        return std::nullopt;
    return Drawings::hitTest(drawingShapes(view()), m_selected, toPoint(at), grabPixels);
}

bool ChartWidget::pressWithTool(QPointF at)
{
    if (!m_tool || !priceArea().contains(at))
        return false;
    const ChartMath::View v = view();
    const Drawings::Anchor anchor = Drawings::anchorAt(at.x(), at.y(), m_candles, v, m_digits);
    if (m_placing) { // the second click of a drawing placed by two clicks
        m_drawings.back() = Drawings::reshaped(m_drawings.back(), secondEnd, anchor);
        finishPlacing();
        return true;
    }
    m_drawings.push_back({ *m_tool, anchor, anchor });
    select(m_drawings.size() - 1);
    m_drawingAtGrab.reset();
    m_grabAt = at;
    m_frozenRange = std::make_pair(v.priceLow, v.priceHigh);
    m_drag = Drag::Drawing;
    if (*m_tool == Drawings::Kind::HorizontalLine) {
        // Placed by the press; held until the release, so it can still be put right.
        m_grabbedHandle = onlyAnchor;
        m_tool.reset();
        emit drawingToolChanged();
    } else {
        m_grabbedHandle = secondEnd;
        m_placing = true;
    }
    update();
    return true;
}

void ChartWidget::finishPlacing()
{
    m_placing = false;
    m_tool.reset();
    m_drag = Drag::None;
    m_frozenRange.reset();
    emit drawingToolChanged();
    emit drawingsChanged();
    update();
}

bool ChartWidget::grabDrawing(QPointF at)
{
    const auto hit = drawingAt(at);
    if (!hit) {
        select(std::nullopt);
        return false;
    }
    select(hit->index);
    const ChartMath::View v = view();
    m_drawingAtGrab = m_drawings[hit->index];
    m_grabbedHandle.reset();
    if (hit->handle)
        m_grabbedHandle = Drawings::shapeOf(m_drawings[hit->index], m_candles, v).handles[*hit->handle];
    m_grabAt = at;
    m_frozenRange = std::make_pair(v.priceLow, v.priceHigh);
    m_drag = Drag::Drawing;
    return true;
}

void ChartWidget::dragDrawing(QPointF at)
{
    if (!m_selected || *m_selected >= m_drawings.size())
        return;
    const ChartMath::View v = view();
    Drawings::Drawing &drawing = m_drawings[*m_selected];
    if (m_grabbedHandle) {
        drawing
            = Drawings::reshaped(drawing, *m_grabbedHandle, Drawings::anchorAt(at.x(), at.y(), m_candles, v, m_digits));
    } else if (m_drawingAtGrab) {
        const double candles = (at.x() - m_grabAt.x()) / v.candleWidth;
        const double priceShift = v.priceAtY(at.y()) - v.priceAtY(m_grabAt.y());
        drawing = Drawings::moved(*m_drawingAtGrab, candles, priceShift, m_candles, m_digits);
    }
}

void ChartWidget::releaseDrawing(QPointF at)
{
    m_frozenRange.reset();
    if (m_placing) {
        // Dragged out: placed. A click leaves the second end on the mouse until the next one.
        if (std::hypot(at.x() - m_grabAt.x(), at.y() - m_grabAt.y()) >= clickTravel)
            finishPlacing();
        return;
    }
    if (m_selected && *m_selected < m_drawings.size()
        && (!m_drawingAtGrab || *m_drawingAtGrab != m_drawings[*m_selected]))
        emit drawingsChanged();
}

bool ChartWidget::drawingKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_tool || m_placing) {
            cancelDrawingTool();
            return true;
        }
        if (m_selected && !m_rewindPicking) {
            select(std::nullopt);
            return true;
        }
        return false;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (!m_selected)
            return false;
        deleteSelectedDrawing();
        return true;
    default: return false;
    }
}

void ChartWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click that put a tool or the rewind picking down shows no menu.
    if (std::exchange(m_swallowContextMenu, false))
        return;
    const auto hit = drawingAt(event->pos());
    if (!hit) {
        // An order's line: its note and tags.
        if (const auto ticket = orderAt(event->pos().y())) {
            auto *menu = new QMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->addAction(tr("Note and tags on #%1…").arg(*ticket), this,
                [this, ticket = *ticket] { emit tradeNoteRequested(ticket); });
            menu->popup(event->globalPos());
            return;
        }
        QWidget::contextMenuEvent(event);
        return;
    }
    select(hit->index);
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Delete drawing"), QKeySequence::Delete, this, &ChartWidget::deleteSelectedDrawing);
    menu->addAction(tr("Delete all drawings"), this, &ChartWidget::deleteAllDrawings);
    menu->popup(event->globalPos());
}

QString ChartWidget::drawingHint() const
{
    if (!m_tool)
        return {};
    if (m_placing && m_drag != Drag::Drawing)
        return tr("Click where it ends (Esc cancels)");
    switch (*m_tool) {
    case Drawings::Kind::HorizontalLine: return tr("Click to place a horizontal line (Esc cancels)");
    case Drawings::Kind::TrendLine: return tr("Drag from one end of the trend line to the other (Esc cancels)");
    case Drawings::Kind::Rectangle: return tr("Drag from one corner of the rectangle to the other (Esc cancels)");
    case Drawings::Kind::Fibonacci: return tr("Drag from the start of the move to its end (Esc cancels)");
    }
    return {};
}

void ChartWidget::paintDrawings(QPainter &painter, const ChartMath::View &v) const
{
    if (m_drawings.empty())
        return;
    const std::vector<Drawings::Shape> shapes = drawingShapes(v);
    // Above the indicators' pane, if any: its scale is not the prices'.
    const QRectF plot = priceArea();
    painter.save();
    painter.setClipRect(plot);
    const QFontMetrics metrics(font());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // Level lines on whole pixels, so they are as crisp as the chart's own.
    const auto crisp = [](const Drawings::Segment &s) {
        if (s.a.y != s.b.y)
            return QLineF(toQPoint(s.a), toQPoint(s.b));
        const double y = std::round(s.a.y) + 0.5;
        return QLineF(s.a.x, y, s.b.x, y);
    };
    for (std::size_t i = 0; i < m_drawings.size(); ++i) {
        const Drawings::Drawing &drawing = m_drawings[i];
        const Drawings::Shape &shape = shapes[i];
        const bool selected = m_selected == i;
        const QColor colour = selected ? selectedColour : drawingColour;
        if (shape.area) {
            QColor fill = colour;
            fill.setAlpha(selected ? 34 : 22);
            painter.fillRect(QRectF(toQPoint((*shape.area)[0]), toQPoint((*shape.area)[1])), fill);
        }
        for (std::size_t k = 0; k < shape.segments.size(); ++k) {
            // A retracement's move is dashed; its levels are plain lines.
            const bool move = drawing.kind == Drawings::Kind::Fibonacci && k == 0;
            painter.setPen(QPen(colour, selected ? 1.5 : 1, move ? Qt::DashLine : Qt::SolidLine));
            painter.drawLine(crisp(shape.segments[k]));
        }
        if (drawing.kind == Drawings::Kind::Fibonacci) {
            painter.setPen(selected ? selectedColour : fibonacciLabel);
            for (std::size_t k = 0; k < Drawings::fibonacciLevels.size(); ++k) {
                const double level = Drawings::fibonacciLevels[k];
                const Drawings::Segment &line = shape.segments[k + 1];
                const QString label = QStringLiteral("%1 %  %2")
                                          .arg(QString::number(level * 100, 'g', 4),
                                              priceText(Drawings::fibonacciPrice(drawing, level)));
                const double x = std::max(line.a.x, plot.left()) + 4;
                painter.drawText(QPointF(x, std::round(line.a.y) - 3), label);
            }
        } else if (drawing.kind == Drawings::Kind::HorizontalLine) {
            const QString label = priceText(drawing.from.price);
            const double y = std::round(shape.segments[0].a.y);
            painter.drawText(QPointF(plot.right() - metrics.horizontalAdvance(label) - 6, y - 3), label);
        }
        if (selected) {
            painter.setPen(QPen(selectedColour, 1));
            painter.setBrush(handleFill);
            for (const Drawings::Handle &handle : shape.handles)
                painter.drawRect(QRectF(std::round(handle.at.x) - handleSize / 2,
                    std::round(handle.at.y) - handleSize / 2, handleSize, handleSize));
            painter.setBrush(Qt::NoBrush);
        }
    }
    painter.restore();
}
