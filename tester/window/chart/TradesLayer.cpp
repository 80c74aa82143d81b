// SPDX-License-Identifier: MIT
#include "window/chart/TradesLayer.h"

#include "data/TextFormat.h"
#include "engine/TradingCosts.h"
#include "window/chart/ChartFrame.h"
#include "window/chart/ChartView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace korvel::tester {

// Pointers are compared, not the lists behind them: the same pointer set again emits nothing, so a
// changed history has to come as a new vector. The pointer must not be null, since the painting
// loops dereference it unchecked; no trades is an empty vector.
void TradesLayer::setHistory(std::shared_ptr<const std::vector<ClosedOrder>> history)
{
    if (history == m_history)
        return;
    m_history = std::move(history);
    emit changed();
}

QColor TradesLayer::stopOutColour()
{
    return QColor(224, 64, 251); // apart from the buy blue, the sell orange and the candles
}

std::optional<QPointF> TradesLayer::stopOutMark(std::int64_t ticket) const
{
    return stopOutMark(ticket, m_view.mapping());
}

// Takes the view as a parameter so that painting uses the mapping it was given, while the public
// overload uses the chart's current one. The list is scanned from the front and the first stop-out
// with this ticket wins.
std::optional<QPointF> TradesLayer::stopOutMark(std::int64_t ticket, const ChartMath::View &v) const
{
    if (m_view.known() == 0)
        return std::nullopt;
    for (const ClosedOrder &trade : *m_history)
        if (trade.order.id == ticket && trade.reason == "stop out")
            return QPointF(v.xOfCandle(double(ChartMath::candleOfTime(m_view.candles(), trade.closeTime))),
                v.yOfPrice(trade.closePrice));
    return std::nullopt;
}

void TradesLayer::paint(QPainter &painter, const ChartMath::View &v) const
{
    // The trades go first, so that a diamond covers the exit arrow at the same point.
    paintTrades(painter, v);
    paintStopOutMarks(painter, v);
}

void TradesLayer::paintTrades(QPainter &painter, const ChartMath::View &v) const
{
    if (m_view.known() == 0)
        return;
    const ChartMath::Candles &candles = m_view.candles();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const ClosedOrder &trade : *m_history) {
        const bool buy = trade.order.type == OrderType::Buy;
        const QColor colour = buy ? ChartFrame::buyColour : ChartFrame::sellColour;
        const QPointF entry(
            v.xOfCandle(double(ChartMath::candleOfTime(candles, trade.order.openTime))), v.yOfPrice(trade.order.price));
        const QPointF exit(
            v.xOfCandle(double(ChartMath::candleOfTime(candles, trade.closeTime))), v.yOfPrice(trade.closePrice));
        // Skipped only when both ends lie beyond the same edge. With left 0 and width 800, ends at
        // -50 and 900 are still drawn because the line crosses the chart, while ends at -50 and
        // -11 are not. The 10 pixels spare arrows that reach over an edge.
        if (std::max(entry.x(), exit.x()) < v.left - 10 || std::min(entry.x(), exit.x()) > v.left + v.width + 10)
            continue;
        painter.setPen(QPen(colour, 1, Qt::DotLine));
        painter.drawLine(entry, exit);
        // The tip lies 1 pixel off the price and the body extends away from it. Pointing up, tip
        // is -6, so the base is 9.6 pixels below the price; pointing down, it is 9.6 above.
        const auto arrow = [&](QPointF at, bool pointsUp, const QColor &fill) {
            const double s = 6;
            QPainterPath path;
            const double tip = pointsUp ? -s : s;
            path.moveTo(at.x(), at.y() + (pointsUp ? 1 : -1));
            path.lineTo(at.x() - s * 0.8, at.y() - tip * 1.6);
            path.lineTo(at.x() + s * 0.8, at.y() - tip * 1.6);
            path.closeSubpath();
            painter.setPen(QPen(ChartFrame::background.lighter(300), 1));
            painter.setBrush(fill);
            painter.drawPath(path);
        };
        // Entry below a buy, pointing up; exit the other way, in grey when it lost.
        arrow(entry, buy, colour);
        // A result of exactly 0 counts as not lost and keeps the colour.
        arrow(exit, !buy, bookedResult(trade) >= 0 ? colour.lighter(130) : QColor(150, 150, 160));
        // Closes the trader did not ask for are named at their exit (a stop-out has a mark
        // of its own).
        if (trade.reason == "end of test") {
            const QString label = QString::fromStdString(trade.reason);
            const double width = painter.fontMetrics().horizontalAdvance(label);
            // Beside the exit, on its left when the price axis would cut it.
            const double x = exit.x() + 8 + width > v.left + v.width ? exit.x() - 8 - width : exit.x() + 8;
            painter.setPen(ChartFrame::axisText);
            // The label goes on the side the exit arrow leaves free: below the price for a buy,
            // whose exit arrow is above it, and above for a sell.
            painter.drawText(QPointF(x, exit.y() + (buy ? 16 : -10)), label);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void TradesLayer::paintStopOutMarks(QPainter &painter, const ChartMath::View &v) const
{
    // A diamond at the fill, over the trade's exit arrow, named with the ticket and the price.
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const ClosedOrder &trade : *m_history) {
        if (trade.reason != "stop out")
            continue;
        // Also nullopt while known() is 0, so this loop needs no check of its own before drawing.
        const auto at = stopOutMark(trade.order.id, v);
        if (!at || at->x() < v.left - 10 || at->x() > v.left + v.width + 10)
            continue;
        constexpr double size = 7;
        QPainterPath diamond;
        diamond.moveTo(at->x(), at->y() - size);
        diamond.lineTo(at->x() + size, at->y());
        diamond.lineTo(at->x(), at->y() + size);
        diamond.lineTo(at->x() - size, at->y());
        diamond.closeSubpath();
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(stopOutColour());
        painter.drawPath(diamond);
        const QString label = QStringLiteral("stop out #%1 at %2")
                                  .arg(trade.order.id)
                                  .arg(QString::fromStdString(TextFormat::fixed(trade.closePrice, m_view.digits())));
        const double width = painter.fontMetrics().horizontalAdvance(label);
        // Beside the mark, on its left when the price axis would cut it.
        const double x
            = at->x() + size + 4 + width > v.left + v.width ? at->x() - size - 4 - width : at->x() + size + 4;
        painter.setPen(stopOutColour());
        painter.drawText(QPointF(x, at->y() + 4), label);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

} // namespace korvel::tester
