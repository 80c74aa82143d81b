// SPDX-License-Identifier: MIT
#include "window/chart/DrawingToolLayer.h"

#include "window/chart/ChartView.h"
#include "window/chart/DrawingEditor.h"

namespace korvel::tester {

// Passes mouse and keys to the editor while a drawing tool is picked, and ignores them otherwise
// so that later layers are asked.
int DrawingToolLayer::priority() const
{
    return ChartView::DrawingToolPriority;
}

QString DrawingToolLayer::hint() const
{
    return m_editor.hint();
}

ChartLayer::Press DrawingToolLayer::press(QPointF at, Qt::MouseButton button)
{
    if (button == Qt::RightButton && (m_editor.tool() || m_editor.placing())) {
        m_editor.cancelTool();
        return Press::ClickNoMenu;
    }
    if (button != Qt::LeftButton || !m_editor.place(at))
        return Press::Ignored;
    // The press that sets the second end leaves no drag behind, so it is a Click and the view does
    // not keep this layer for moves.
    return m_editor.dragging() ? Press::Drag : Press::Click;
}

void DrawingToolLayer::move(QPointF at)
{
    // The drag may have ended in the editor meanwhile, when another chart changed the store.
    if (m_editor.dragging())
        m_editor.dragTo(at);
}

void DrawingToolLayer::release(QPointF at)
{
    m_editor.release(at);
}

std::optional<Qt::CursorShape> DrawingToolLayer::hover(QPointF at)
{
    if (m_editor.placing()) {
        // Between the two clicks the view has no dragging layer, so moves arrive here as hovers.
        m_editor.dragTo(at); // placed by two clicks: the second end follows the mouse
        return Qt::CrossCursor;
    }
    if (m_editor.tool() && m_view.priceArea().contains(at))
        return Qt::CrossCursor;
    return std::nullopt;
}

bool DrawingToolLayer::key(int key)
{
    if (key != Qt::Key_Escape || !(m_editor.tool() || m_editor.placing()))
        return false;
    m_editor.cancelTool();
    return true;
}

} // namespace korvel::tester
