// SPDX-License-Identifier: MIT
#pragma once

#include "window/chart/ChartLayer.h"

namespace korvel::tester {

class ChartView;
class DrawingEditor;

// The drawings: painted (the selected one with its handles), selected, moved and reshaped
// by the mouse, deleted by Delete or Backspace or their menu. The trading lines and the
// price axis keep the first claim on a press, so drawings never take an order's drag away.
class DrawingsLayer : public ChartLayer
{
    Q_OBJECT

public:
    DrawingsLayer(const ChartView &view, DrawingEditor &editor)
        : m_view(view)
        , m_editor(editor)
    { }

    int priority() const override;
    void paint(QPainter &painter, const ChartMath::View &view) const override;
    Press press(QPointF at, Qt::MouseButton button) override;
    void move(QPointF at) override;
    void release(QPointF at) override;
    std::optional<Qt::CursorShape> hover(QPointF at) override;
    bool key(int key) override;
    bool menu(QPointF at, QMenu &menu) override;

private:
    const ChartView &m_view;
    DrawingEditor &m_editor;
};

} // namespace korvel::tester
