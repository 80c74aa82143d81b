// SPDX-License-Identifier: MIT
#include "window/chart/PanelLinesLayer.h"

#include "data/TextFormat.h"
#include "engine/RiskSizing.h"
#include "window/chart/ChartFrame.h"
#include "window/chart/ChartView.h"

#include <algorithm>
#include <cmath>

namespace korvel::tester {

namespace {

// Holds the panel's three lines, draws them and lets the mouse drag them. setLines and setRisk
// bring in the panel's state; press, move and release change the grabbed line and report it
// through lineMoved. m_lines is indexed by the LineKind value, so the kinds have to stay 0 to 2.
// During a drag the mouse owns the grabbed line's price, and setLines may update only the other
// two or take the line away. Each freezePrices is answered by one thawPrices, in release or in
// setLines.
constexpr double grabPixels = 5;

QColor lineColour(LineKind line)
{
    switch (line) {
    case LineKind::TakeProfit: return ChartFrame::takeProfitColour;
    case LineKind::StopLoss: return ChartFrame::stopLossColour;
    case LineKind::PendingOpen: return ChartFrame::pendingOpenColour;
    }
    return Qt::white;
}

const char *lineCaption(LineKind line)
{
    switch (line) {
    case LineKind::TakeProfit: return "TP";
    case LineKind::StopLoss: return "SL";
    case LineKind::PendingOpen: return "PD";
    }
    return "";
}

} // namespace

int PanelLinesLayer::priority() const
{
    return ChartView::PanelLinePriority;
}

void PanelLinesLayer::setLines(const std::array<TesterEngine::LineState, 3> &lines)
{
    const auto dragged = static_cast<std::size_t>(m_dragLine);
    // Read before the array is replaced. m_dragLine keeps its last value between drags, so this
    // copy counts only while m_dragging is set.
    const TesterEngine::LineState held = m_lines[dragged];
    m_lines = lines;
    if (m_dragging) {
        if (lines[dragged].shown) {
            m_lines[dragged] = held; // the mouse holds the line until it is let go
        } else {
            // The panel took the line away mid-drag: let go of it, so that no later move
            // or the release shows it again.
            m_dragging = false;
            m_view.thawPrices();
        }
    }
    emit changed();
}

void PanelLinesLayer::setRisk(double percent, double balance, const SymbolSpec &symbol)
{
    const SymbolSpec &was = m_symbol;
    // Only these values are compared: a symbol that differs in nothing else is not taken over and
    // causes no signal.
    if (percent == m_riskPercent && balance == m_balance && symbol.name == was.name && symbol.digits == was.digits
        && symbol.spreadPoints == was.spreadPoints && symbol.contractSize == was.contractSize
        && symbol.conversion == was.conversion && symbol.conversionRate == was.conversionRate)
        return;
    m_riskPercent = percent;
    m_balance = balance;
    m_symbol = symbol;
    emit changed();
}

std::vector<ChartMath::ShownLine> PanelLinesLayer::shownLines() const
{
    std::vector<ChartMath::ShownLine> lines;
    for (int i = 0; i < 3; ++i)
        if (m_lines[static_cast<std::size_t>(i)].shown)
            lines.push_back({ static_cast<LineKind>(i), m_lines[static_cast<std::size_t>(i)].price });
    return lines;
}

std::optional<int> PanelLinesLayer::lineY(LineKind line) const
{
    const TesterEngine::LineState &state = m_lines[static_cast<std::size_t>(line)];
    if (!state.shown)
        return std::nullopt;
    const double y = m_view.mapping().yOfPrice(state.price);
    const QRectF prices = m_view.priceArea();
    if (y < prices.top() || y > prices.bottom())
        return std::nullopt;
    return static_cast<int>(std::lround(y));
}

QString PanelLinesLayer::riskText() const
{
    // The entry: the pending-open line when the panel shows it, else the market on the
    // side the stop protects (a stop below the bid is a buy's, opened at the ask).
    const TesterEngine::LineState &stop = m_lines[static_cast<std::size_t>(LineKind::StopLoss)];
    const TesterEngine::LineState &pending = m_lines[static_cast<std::size_t>(LineKind::PendingOpen)];
    // With bid 1.1000 and ask 1.1002, a stop at 1.0950 is a buy's and the entry is 1.1002; a stop
    // at 1.1050 is a sell's and the entry is 1.1000.
    const double entry = pending.shown ? pending.price : (stop.price < m_view.bid() ? m_view.ask() : m_view.bid());
    const auto lots = RiskSizing::lots(m_riskPercent, m_balance, entry, stop.price, m_symbol);
    // Three significant digits without trailing zeros: 1 stays 1, 0.25 stays 0.25 and 12.345 is
    // cut to about 12.3.
    const QString percent = QString::number(m_riskPercent, 'g', 3);
    // No lot size came back for this risk, so the chip says so instead of showing a number.
    if (!lots)
        return tr("   risk %1 %: under 0.01 lots").arg(percent);
    return tr("   risk %1 % = %2 lots").arg(percent, QString::fromStdString(TextFormat::fixed(*lots, 2)));
}

void PanelLinesLayer::addLevels(std::vector<ChartLevel> &levels) const
{
    // Added last, so they are drawn over the orders they set.
    for (const ChartMath::ShownLine &line : shownLines())
        levels.push_back({ line.price, lineColour(line.line), Qt::DashLine,
            QStringLiteral("%1  %2").arg(lineCaption(line.line), m_view.priceText(line.price))
                + (line.line == LineKind::StopLoss ? riskText() : QString()),
            true });
}

void PanelLinesLayer::keepInSight(std::vector<double> &prices) const
{
    // So they can be grabbed.
    for (const ChartMath::ShownLine &line : shownLines())
        prices.push_back(line.price);
}

ChartLayer::Press PanelLinesLayer::press(QPointF at, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return Press::Ignored;
    const auto line = grabbedLine(at);
    // The price axis belongs to the reach as well, so a line can be grabbed there; further right
    // the press is left to others.
    if (!line || at.x() > m_view.plotRect().right() + ChartView::axisWidth)
        return Press::Ignored;
    m_view.freezePrices();
    m_dragging = true;
    m_dragLine = *line;
    return Press::Drag;
}

void PanelLinesLayer::move(QPointF at)
{
    if (!m_dragging)
        return;
    const QRectF prices = m_view.priceArea();
    // Keeps the line within the prices in sight when the mouse goes above or below them.
    const double y = std::clamp(at.y(), prices.top(), prices.bottom());
    const double price = ChartMath::snapToPoint(m_view.mapping().priceAtY(y), m_view.digits());
    auto &line = m_lines[static_cast<std::size_t>(m_dragLine)];
    // Several mouse positions can snap to the same price, and those send no signal. A price of 0
    // or less is not taken.
    if (price > 0 && price != line.price) {
        // Stored before the signal, so a receiver that answers with setLines finds the new price
        // as the one held.
        line.price = price;
        emit lineMoved(m_dragLine, price, false);
    }
}

void PanelLinesLayer::release(QPointF)
{
    if (!m_dragging)
        return;
    // Cleared before the signal: a setLines call made in answer to it then sets this line too,
    // instead of keeping the held price. The final signal is sent even when the line was not
    // moved.
    m_dragging = false;
    emit lineMoved(m_dragLine, m_lines[static_cast<std::size_t>(m_dragLine)].price, true);
    m_view.thawPrices();
}

std::optional<LineKind> PanelLinesLayer::grabbedLine(QPointF at) const
{
    // A chip of another layer's line names the line the trader means, even where one of
    // these lines lies under it.
    if (const auto chip = m_view.chipAt(at); chip && chip->layer != this)
        return std::nullopt;
    // One of this layer's own chips gets no special treatment: the height of the point alone
    // decides which line is hit.
    return ChartMath::hitLine(shownLines(), m_view.mapping(), at.y(), grabPixels);
}

std::optional<Qt::CursorShape> PanelLinesLayer::hover(QPointF at)
{
    if (grabbedLine(at))
        return Qt::SizeVerCursor;
    return std::nullopt;
}

} // namespace korvel::tester
