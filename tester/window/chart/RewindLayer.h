// SPDX-License-Identifier: MIT
#pragma once

#include "window/chart/ChartLayer.h"

#include <cstddef>

namespace korvel::tester {

class ChartView;

// Rewind by a click: while picking, a click on a candle asks to rewind to its close; a
// click off the candles keeps picking; Escape or a right click stops picking.
class RewindLayer : public ChartLayer
{
    Q_OBJECT

public:
    explicit RewindLayer(const ChartView &view)
        : m_view(view)
    { }

    void setPicking(bool picking);
    bool picking() const { return m_picking; }

    int priority() const override;
    QString hint() const override;
    Press press(QPointF at, Qt::MouseButton button) override;
    std::optional<Qt::CursorShape> hover(QPointF at) override;
    bool key(int key) override;

signals:
    // The last source bar of the candle clicked while picking; and picking ended.
    void picked(std::size_t sourceBar);
    void pickingChanged(bool picking);

private:
    const ChartView &m_view;
    bool m_picking = false;
};

} // namespace korvel::tester
