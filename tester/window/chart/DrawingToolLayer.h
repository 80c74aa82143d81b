// SPDX-License-Identifier: MIT
#pragma once

#include "window/chart/ChartLayer.h"

namespace korvel::tester {

class ChartView;
class DrawingEditor;

// The picked drawing tool: a press in the prices' area places the next drawing; Escape or
// a right click puts the tool down with its half-placed drawing.
class DrawingToolLayer : public ChartLayer
{
    Q_OBJECT

public:
    DrawingToolLayer(const ChartView &view, DrawingEditor &editor)
        : m_view(view)
        , m_editor(editor)
    { }

    int priority() const override;
    QString hint() const override;
    Press press(QPointF at, Qt::MouseButton button) override;
    void move(QPointF at) override;
    void release(QPointF at) override;
    std::optional<Qt::CursorShape> hover(QPointF at) override;
    bool key(int key) override;

private:
    const ChartView &m_view;
    DrawingEditor &m_editor;
};

} // namespace korvel::tester
