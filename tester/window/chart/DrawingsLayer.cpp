// SPDX-License-Identifier: MIT
#include "window/chart/DrawingsLayer.h"

#include "window/chart/ChartView.h"
#include "window/chart/DrawingEditor.h"

#include <QKeySequence>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace korvel::tester {

namespace {

// Paints the editor's drawings and lets the mouse and keys select, drag and delete them. Presses,
// moves and releases are handed to the editor, which changes the store; paint() then works out the
// shapes afresh from the drawings and the current mapping, so no screen position is kept between
// paints. The selection is the editor's too, and it decides colours, handles and which keys are
// taken.
constexpr double handleSize = 7;

const QColor drawingColour(176, 186, 206);
const QColor selectedColour(236, 240, 250);
const QColor handleFill(19, 23, 34);
const QColor fibonacciLabel(150, 158, 176);

QPointF toQPoint(Drawings::Point p)
{
    return { p.x, p.y };
}

} // namespace

int DrawingsLayer::priority() const
{
    return ChartView::DrawingPriority;
}

ChartLayer::Press DrawingsLayer::press(QPointF at, Qt::MouseButton button)
{
    // A left press that hits nothing still clears the selection inside grab(), yet is reported as
    // ignored, so the view can start scrolling with it.
    if (button != Qt::LeftButton || !m_editor.grab(at))
        return Press::Ignored;
    return Press::Drag;
}

void DrawingsLayer::move(QPointF at)
{
    if (m_editor.dragging())
        m_editor.dragTo(at);
}

void DrawingsLayer::release(QPointF at)
{
    m_editor.release(at);
}

std::optional<Qt::CursorShape> DrawingsLayer::hover(QPointF at)
{
    if (m_editor.hitAt(at))
        return Qt::SizeAllCursor;
    return std::nullopt;
}

bool DrawingsLayer::key(int key)
{
    // With nothing selected the keys are left to the layers after this one.
    if (!m_editor.selected())
        return false;
    switch (key) {
    case Qt::Key_Escape: m_editor.select(std::nullopt); return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace: m_editor.deleteSelected(); return true;
    default: return false;
    }
}

bool DrawingsLayer::menu(QPointF at, QMenu &menu)
{
    const auto hit = m_editor.hitAt(at);
    if (!hit)
        return false;
    // Selected now because the delete action works on the selection at the time it is chosen.
    m_editor.select(hit->index);
    menu.addAction(tr("Delete drawing"), QKeySequence::Delete, &m_editor, &DrawingEditor::deleteSelected);
    menu.addAction(tr("Delete all drawings"), &m_editor, &DrawingEditor::deleteAll);
    return true;
}

void DrawingsLayer::paint(QPainter &painter, const ChartMath::View &v) const
{
    const std::vector<Drawings::Drawing> &drawings = m_editor.drawings();
    if (drawings.empty())
        return;
    std::vector<Drawings::Shape> shapes;
    shapes.reserve(drawings.size());
    for (const Drawings::Drawing &drawing : drawings)
        shapes.push_back(Drawings::shapeOf(drawing, m_view.candles(), v));
    // Above the indicators' pane, if any: its scale is not the prices'.
    const QRectF plot = m_view.priceArea();
    // Clip, antialiasing, pens and brushes set below are undone by the restore at the end, so the
    // next layer does not inherit them.
    painter.save();
    painter.setClipRect(plot);
    const QFontMetrics metrics = painter.fontMetrics();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // Level lines on whole pixels, so they are as crisp as the chart's own.
    const auto crisp = [](const Drawings::Segment &s) {
        // Sloping lines keep their exact ends. A level line at 100.3 goes to 100.5, the middle of
        // a pixel row, so a pen one pixel wide fills that row instead of smearing over two.
        if (s.a.y != s.b.y)
            return QLineF(toQPoint(s.a), toQPoint(s.b));
        const double y = std::round(s.a.y) + 0.5;
        return QLineF(s.a.x, y, s.b.x, y);
    };
    const std::optional<std::size_t> chosen = m_editor.selected();
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        const Drawings::Drawing &drawing = drawings[i];
        const Drawings::Shape &shape = shapes[i];
        // Comparing with an empty optional is false, so without a selection no drawing is
        // highlighted.
        const bool selected = chosen == i;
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
                // Segment 0 is the move itself, so level k is drawn by segment k + 1; the shape
                // must hold one segment more than there are levels.
                const Drawings::Segment &line = shape.segments[k + 1];
                // Four significant digits: a level of 0.618 reads 61.8. Both texts go in through
                // one arg() call, so the first is not searched for place markers.
                const QString label = QStringLiteral("%1 %  %2")
                                          .arg(QString::number(level * 100, 'g', 4),
                                              m_view.priceText(Drawings::fibonacciPrice(drawing, level)));
                // Keeps the label in sight when the line starts left of the plot: with the plot at
                // 0, a line from -50 is labelled at 4, and one from 200 at 204.
                const double x = std::max(line.a.x, plot.left()) + 4;
                painter.drawText(QPointF(x, std::round(line.a.y) - 3), label);
            }
        } else if (drawing.kind == Drawings::Kind::HorizontalLine) {
            const QString label = m_view.priceText(drawing.from.price);
            const double y = std::round(shape.segments[0].a.y);
            // Set back by the text's own width, so the label ends 6 pixels before the right edge
            // whatever the price's length. It takes the pen left by the line above, and so its
            // colour.
            painter.drawText(QPointF(plot.right() - metrics.horizontalAdvance(label) - 6, y - 3), label);
        }
        if (selected) {
            painter.setPen(QPen(selectedColour, 1));
            painter.setBrush(handleFill);
            // Rounding first puts the square's edges on half pixels: a handle at 100 spans 96.5 to
            // 103.5, which keeps its outline sharp.
            for (const Drawings::Handle &handle : shape.handles)
                painter.drawRect(QRectF(std::round(handle.at.x) - handleSize / 2,
                    std::round(handle.at.y) - handleSize / 2, handleSize, handleSize));
            painter.setBrush(Qt::NoBrush);
        }
    }
    painter.restore();
}

} // namespace korvel::tester
