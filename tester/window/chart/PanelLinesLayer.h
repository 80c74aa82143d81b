// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ChartMath.h"
#include "engine/TesterEngine.h"
#include "window/chart/ChartLayer.h"

#include <array>

namespace korvel::tester {

class ChartView;

// The panel's TP, SL and pending-open lines: drawn over the orders they set, kept in sight
// by the price scale and dragged with the mouse. The SL line's chip shows the lots that
// risk the chosen percentage of the balance.
class PanelLinesLayer : public ChartLayer
{
    Q_OBJECT

public:
    explicit PanelLinesLayer(ChartView &view)
        : m_view(view)
    { }

    void setLines(const std::array<TesterEngine::LineState, 3> &lines);
    void setRisk(double percent, double balance, const SymbolSpec &symbol);
    // Where a shown line is drawn; nullopt when hidden or off the chart.
    std::optional<int> lineY(LineKind line) const;

    int priority() const override;
    void addLevels(std::vector<ChartLevel> &levels) const override;
    void keepInSight(std::vector<double> &prices) const override;
    bool hidesCrosshair() const override { return m_dragging; }
    Press press(QPointF at, Qt::MouseButton button) override;
    void move(QPointF at) override;
    void release(QPointF at) override;
    std::optional<Qt::CursorShape> hover(QPointF at) override;

signals:
    // A line dragged to a price snapped to the symbol's point; `final` on the release.
    void lineMoved(LineKind line, double price, bool final);

private:
    std::vector<ChartMath::ShownLine> shownLines() const;
    // The line a press at the point grabs: near it, and not on another layer's chip.
    std::optional<LineKind> grabbedLine(QPointF at) const;
    QString riskText() const;

    ChartView &m_view;
    std::array<TesterEngine::LineState, 3> m_lines {};
    bool m_dragging = false;
    LineKind m_dragLine = LineKind::TakeProfit;
    double m_riskPercent = 1;
    double m_balance = 0;
    SymbolSpec m_symbol;
};

} // namespace korvel::tester
