// SPDX-License-Identifier: MIT
#include "window/chart/DrawingEditor.h"

#include "window/chart/ChartView.h"

#include <cmath>

namespace korvel::tester {

namespace {

// Edits the drawings of a store that other charts may share. place() starts or ends a new drawing
// and grab() takes hold of an existing one; dragTo() then writes each step to the store, and
// release() ends the drag. The editor's own writes are made under an OwnChange guard, so
// storeChanged() passes over them, while a change from elsewhere drops the placement, the drag and
// the selection. While m_placing is set, the half-placed drawing is taken to be the last in the
// store. A drag starts with freezePrices() and ends through letGo(), which thaws them.
constexpr double grabPixels = 5;
constexpr double clickTravel = 4; // a press and release closer than this are a click

// The handle that sets the second end: what follows the mouse while a drawing is placed.
const Drawings::Handle secondEnd { {}, 1, 1 };
const Drawings::Handle onlyAnchor { {}, 0, 0 };

// Marks the store's changes while it lives as this editor's own.
class OwnChange
{
public:
    // Keeps the flag's former value, so guards can nest: when an inner one ends, the flag stays up
    // for the outer one.
    explicit OwnChange(bool &flag)
        : m_flag(flag)
        , m_was(std::exchange(flag, true))
    { }
    ~OwnChange() { m_flag = m_was; }
    OwnChange(const OwnChange &) = delete;
    OwnChange &operator=(const OwnChange &) = delete;

private:
    bool &m_flag;
    bool m_was;
};

} // namespace

DrawingEditor::DrawingEditor(ChartView &view)
    : m_view(view)
{
    setStore(std::make_shared<DrawingStore>());
}

void DrawingEditor::setStore(std::shared_ptr<DrawingStore> store)
{
    // Null is refused, so once the constructor has made a first store m_store is not null again,
    // and the other methods use it unchecked.
    if (!store || store == m_store)
        return;
    if (m_store) {
        // Must run while m_store is still the old store, as cancelTool() erases the half-placed
        // drawing from it.
        cancelTool();
        letGo();
        select(std::nullopt);
        disconnect(m_storeWatch);
    }
    m_store = std::move(store);
    m_storeWatch = connect(m_store.get(), &DrawingStore::changed, this, &DrawingEditor::storeChanged);
}

void DrawingEditor::storeChanged()
{
    if (m_ownChange)
        return;
    // Another chart changed the drawings: what this one held may be gone or moved.
    if (m_placing) {
        // Put down by hand, not through pickTool(), which would erase the store's last drawing,
        // and that may now be another chart's. A tool picked with nothing placed yet stays picked.
        m_placing = false;
        m_tool.reset();
        emit toolChanged();
    }
    letGo();
    select(std::nullopt);
}

void DrawingEditor::letGo()
{
    // Thaws only when a drag is on, so calling this twice does not thaw twice.
    if (!m_dragging)
        return;
    m_dragging = false;
    m_view.thawPrices();
}

void DrawingEditor::pickTool(std::optional<Drawings::Kind> tool)
{
    const bool wasPlacing = m_placing;
    if (m_placing) {
        m_placing = false;
        {
            // The block ends the guard before the signals below, so a change to the store made by
            // their listeners is not taken for this editor's.
            const OwnChange own(m_ownChange);
            m_store->erase(m_store->size() - 1);
        }
        letGo();
    }
    select(std::nullopt);
    // After a dropped placement the signal goes out even if the same tool is picked again, since
    // placing() has changed.
    if (tool == m_tool && !wasPlacing)
        return;
    m_tool = tool;
    emit toolChanged();
}

void DrawingEditor::cancelTool()
{
    // With no tool this does nothing, so the selection survives; pickTool() would clear it.
    if (m_tool || m_placing)
        pickTool(std::nullopt);
}

void DrawingEditor::select(std::optional<std::size_t> index)
{
    if (index == m_selected)
        return;
    // Reset or emplace, never an assignment of the optional: GCC 12 at -O2 takes the copy
    // of an empty one for a read of its unset value.
    if (index)
        m_selected.emplace(*index);
    else
        m_selected.reset();
    emit selectionChanged();
}

void DrawingEditor::setAll(std::vector<Drawings::Drawing> drawings)
{
    cancelTool();
    letGo();
    select(std::nullopt);
    // Unlike the deletions, this does not emit drawingsChanged(); listeners of the store still
    // hear changed().
    const OwnChange own(m_ownChange);
    m_store->setAll(std::move(drawings));
}

void DrawingEditor::deleteSelected()
{
    // A half-placed drawing has not been announced by drawingsChanged(), so it goes without that
    // signal.
    if (m_placing) {
        cancelTool();
        return;
    }
    if (!m_selected || *m_selected >= m_store->size())
        return;
    letGo();
    {
        const OwnChange own(m_ownChange);
        m_store->erase(*m_selected);
    }
    select(std::nullopt);
    emit drawingsChanged();
}

void DrawingEditor::deleteAll()
{
    // Comes before the size check, as it may remove the only drawing: one half-placed drawing
    // leaves an empty store and nothing to report.
    cancelTool();
    if (m_store->size() == 0)
        return;
    letGo();
    select(std::nullopt);
    {
        const OwnChange own(m_ownChange);
        m_store->clear();
    }
    emit drawingsChanged();
}

std::vector<QPointF> DrawingEditor::handles(std::size_t index) const
{
    std::vector<QPointF> points;
    if (index < m_store->size())
        for (const Drawings::Handle &handle :
            Drawings::shapeOf(m_store->at(index), m_view.candles(), m_view.mapping()).handles)
            points.emplace_back(handle.at.x, handle.at.y);
    return points;
}

std::optional<Drawings::Hit> DrawingEditor::hitAt(QPointF at) const
{
    if (m_store->size() == 0 || !m_view.priceArea().contains(at))
        return std::nullopt;
    const ChartMath::View v = m_view.mapping();
    std::vector<Drawings::Shape> shapes;
    // One shape per drawing, in store order, so the index in the hit is also the index in the
    // store.
    shapes.reserve(m_store->size());
    for (const Drawings::Drawing &drawing : m_store->all())
        shapes.push_back(Drawings::shapeOf(drawing, m_view.candles(), v));
    return Drawings::hitTest(shapes, m_selected, { at.x(), at.y() }, grabPixels);
}

bool DrawingEditor::place(QPointF at)
{
    if (!m_tool || !m_view.priceArea().contains(at))
        return false;
    const ChartMath::View v = m_view.mapping();
    const Drawings::Anchor anchor = Drawings::anchorAt(at.x(), at.y(), m_view.candles(), v, m_view.digits());
    const OwnChange own(m_ownChange);
    if (m_placing) { // the second click of a drawing placed by two clicks
        m_store->replace(m_store->size() - 1, Drawings::reshaped(m_store->all().back(), secondEnd, anchor));
        finishPlacing();
        return true;
    }
    // Both ends start at the press, so the drawing has no extent until the mouse moves.
    m_store->add({ *m_tool, anchor, anchor });
    select(m_store->size() - 1);
    // Empty marks the drawing as new, so release() reports it even if the mouse never moved.
    m_atGrab.reset();
    m_grabAt = at;
    m_view.freezePrices();
    m_dragging = true;
    if (*m_tool == Drawings::Kind::HorizontalLine) {
        // Placed by the press; held until the release, so it can still be put right.
        m_grabbedHandle = onlyAnchor;
        m_tool.reset();
        emit toolChanged();
    } else {
        m_grabbedHandle = secondEnd;
        m_placing = true;
    }
    return true;
}

void DrawingEditor::finishPlacing()
{
    // Ends both ways of placing: after a drag release() has already let go, and after a second
    // click no drag was on. The new drawing stays selected.
    m_placing = false;
    m_tool.reset();
    letGo();
    emit toolChanged();
    emit drawingsChanged();
}

bool DrawingEditor::grab(QPointF at)
{
    const auto hit = hitAt(at);
    if (!hit) {
        select(std::nullopt);
        return false;
    }
    select(hit->index);
    const ChartMath::View v = m_view.mapping();
    // A copy, since dragTo() replaces the stored drawing while the original is still needed.
    m_atGrab = m_store->at(hit->index);
    m_grabbedHandle.reset();
    if (hit->handle)
        m_grabbedHandle = Drawings::shapeOf(m_store->at(hit->index), m_view.candles(), v).handles[*hit->handle];
    m_grabAt = at;
    m_view.freezePrices();
    m_dragging = true;
    return true;
}

void DrawingEditor::dragTo(QPointF at)
{
    if (!m_selected || *m_selected >= m_store->size())
        return;
    const ChartMath::View v = m_view.mapping();
    const Drawings::Drawing &drawing = m_store->at(*m_selected);
    const OwnChange own(m_ownChange);
    if (m_grabbedHandle) {
        m_store->replace(*m_selected,
            Drawings::reshaped(
                drawing, *m_grabbedHandle, Drawings::anchorAt(at.x(), at.y(), m_view.candles(), v, m_view.digits())));
    } else if (m_atGrab) {
        // Measured from the grab and applied to the copy made then, so rounding does not add up
        // over many moves. Grabbed at x 100 with candles 10 wide, a mouse at 130 shifts the
        // drawing by 3 candles.
        const double candles = (at.x() - m_grabAt.x()) / v.candleWidth;
        const double priceShift = v.priceAtY(at.y()) - v.priceAtY(m_grabAt.y());
        m_store->replace(
            *m_selected, Drawings::moved(*m_atGrab, candles, priceShift, m_view.candles(), m_view.digits()));
    }
}

void DrawingEditor::release(QPointF at)
{
    if (!m_dragging)
        return;
    // Ends the drag but not the placement: after a click m_placing stays set with m_dragging down,
    // the state in which the next press sets the second end.
    letGo();
    // From (100, 100) to (103, 104) is 5 pixels, so the drawing is finished; to (102, 102) is
    // about 2.8, a click.
    if (m_placing) {
        // Dragged out: placed. A click leaves the second end on the mouse until the next one.
        if (std::hypot(at.x() - m_grabAt.x(), at.y() - m_grabAt.y()) >= clickTravel)
            finishPlacing();
        return;
    }
    // A press that only selected leaves the drawing equal to its copy and reports nothing.
    if (m_selected && *m_selected < m_store->size() && (!m_atGrab || *m_atGrab != m_store->at(*m_selected)))
        emit drawingsChanged();
}

QString DrawingEditor::hint() const
{
    if (!m_tool)
        return {};
    if (m_placing && !m_dragging)
        return tr("Click where it ends (Esc cancels)");
    switch (*m_tool) {
    case Drawings::Kind::HorizontalLine: return tr("Click to place a horizontal line (Esc cancels)");
    case Drawings::Kind::TrendLine: return tr("Drag from one end of the trend line to the other (Esc cancels)");
    case Drawings::Kind::Rectangle: return tr("Drag from one corner of the rectangle to the other (Esc cancels)");
    case Drawings::Kind::Fibonacci: return tr("Drag from the start of the move to its end (Esc cancels)");
    }
    return {};
}

} // namespace korvel::tester
