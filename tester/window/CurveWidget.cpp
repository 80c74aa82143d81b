// SPDX-License-Identifier: MIT
#include "window/CurveWidget.h"

#include "data/TextFormat.h"
#include "engine/ChartMath.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace korvel::tester {

CurveWidget::CurveWidget(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(70);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CurveWidget::setStart(double balance)
{
    m_start = balance;
}

void CurveWidget::append(const std::vector<CurvePoint> &points)
{
    if (points.empty())
        return;
    m_points.insert(m_points.end(), points.begin(), points.end());
    update();
}

void CurveWidget::setCurrent(double balance, double equity)
{
    if (m_current && m_current->balance == balance && m_current->equity == equity)
        return;
    m_current = CurvePoint { m_points.empty() ? 0 : m_points.back().time, balance, equity };
    update();
}

bool CurveWidget::currentShown() const
{
    return !m_points.empty() && m_current
        && (m_current->balance != m_points.back().balance || m_current->equity != m_points.back().equity);
}

std::optional<CurvePoint> CurveWidget::latest() const
{
    if (currentShown())
        return m_current;
    if (m_points.empty())
        return std::nullopt;
    return m_points.back();
}

void CurveWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor background(19, 23, 34);
    painter.fillRect(rect(), background);
    const QRectF plot(8, 16, std::max(10, width() - 82), std::max(10, height() - 22));
    painter.setPen(QColor(160, 166, 180));
    painter.drawText(QRectF(8, 0, width() - 16, 16), Qt::AlignLeft | Qt::AlignVCenter,
        tr("Balance") + QStringLiteral("  /  ") + tr("Equity"));
    if (m_points.empty())
        return;
    const std::size_t count = m_points.size() + (currentShown() ? 1 : 0);
    const auto pointAt
        = [&](std::size_t i) -> const CurvePoint & { return i < m_points.size() ? m_points[i] : *m_current; };

    double low = m_start, high = m_start;
    for (std::size_t i = 0; i < count; ++i) {
        const CurvePoint &p = pointAt(i);
        low = std::min({ low, p.balance, p.equity });
        high = std::max({ high, p.balance, p.equity });
    }
    const double pad = std::max((high - low) * 0.1, 1.0);
    low -= pad;
    high += pad;
    const auto yOf = [&](double value) { return plot.top() + (high - value) / (high - low) * plot.height(); };

    // One column a pixel: the equity's range in it and the balance at its end.
    const double columns = std::max(1.0, plot.width());
    std::vector<QLineF> equityColumns;
    QPolygonF equityLine, balanceLine;
    long column = -1;
    double eqLow = 0, eqHigh = 0, balance = 0, equity = 0;
    const auto flush = [&] {
        if (column < 0)
            return;
        const double x = plot.left() + column + 0.5;
        if (count > columns)
            equityColumns.emplace_back(x, yOf(eqHigh), x, yOf(eqLow));
        equityLine << QPointF(x, yOf(equity));
        balanceLine << QPointF(x, yOf(balance));
    };
    for (std::size_t i = 0; i < count; ++i) {
        const long x = count > 1 ? std::lround(double(i) / double(count - 1) * (columns - 1)) : 0;
        const CurvePoint &p = pointAt(i);
        if (x != column) {
            flush();
            column = x;
            eqLow = eqHigh = p.equity;
        } else {
            eqLow = std::min(eqLow, p.equity);
            eqHigh = std::max(eqHigh, p.equity);
        }
        balance = p.balance;
        equity = p.equity;
    }
    flush();

    painter.setPen(QPen(QColor(36, 42, 56), 1));
    const double startY = std::round(yOf(m_start)) + 0.5;
    painter.drawLine(QPointF(plot.left(), startY), QPointF(plot.right(), startY));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor equityColour(0, 200, 83), balanceColour(66, 165, 245);
    painter.setPen(QPen(equityColour.darker(160), 1));
    painter.drawLines(equityColumns.data(), static_cast<int>(equityColumns.size()));
    painter.setPen(QPen(equityColour, 1.2));
    painter.drawPolyline(equityLine);
    painter.setPen(QPen(balanceColour, 1.6));
    painter.drawPolyline(balanceLine);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The latest balance and equity at the right, spread apart when they are close.
    const CurvePoint &last = pointAt(count - 1);
    constexpr double labelHeight = 14;
    const std::vector<double> at
        = ChartMath::spreadTags({ yOf(last.balance), yOf(last.equity) }, labelHeight, 0, height());
    painter.setPen(balanceColour);
    painter.drawText(QRectF(plot.right() + 6, at[0] - labelHeight / 2, 70, labelHeight),
        Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(TextFormat::fixed(last.balance, 2)));
    painter.setPen(equityColour);
    painter.drawText(QRectF(plot.right() + 6, at[1] - labelHeight / 2, 70, labelHeight),
        Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(TextFormat::fixed(last.equity, 2)));
}

void CurveWidget::clear()
{
    m_points.clear();
    m_current.reset();
    update();
}

} // namespace korvel::tester
