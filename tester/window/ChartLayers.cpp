// SPDX-License-Identifier: MIT
// The chart's layers over the candles: the marks of stop-out fills, indicators, and what a
// saved session keeps of them.
#include "ChartWidget.h"

#include "TextFormat.h"

#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace {

const QColor indicatorColours[] = { QColor(255, 213, 79), QColor(186, 104, 200), QColor(77, 208, 225),
    QColor(255, 138, 101), QColor(174, 213, 129), QColor(240, 98, 146) };
constexpr double paneShare = 0.22; // of the plot's height, for ATR and RSI

} // namespace

QColor ChartWidget::stopOutColour()
{
    return QColor(224, 64, 251); // apart from the buy blue, the sell orange and the candles
}

std::optional<QPointF> ChartWidget::stopOutMark(std::int64_t ticket) const
{
    if (m_known == 0)
        return std::nullopt;
    const ChartMath::View v = view();
    for (const ClosedOrder &trade : *m_history)
        if (trade.order.id == ticket && trade.reason == "stop out")
            return QPointF(
                v.xOfCandle(double(ChartMath::candleOfTime(m_candles, trade.closeTime))), v.yOfPrice(trade.closePrice));
    return std::nullopt;
}

void ChartWidget::paintStopOutMarks(QPainter &painter, const ChartMath::View &v) const
{
    // A diamond at the fill, over the trade's exit arrow, named with the ticket and the price.
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const ClosedOrder &trade : *m_history) {
        if (trade.reason != "stop out")
            continue;
        const auto at = stopOutMark(trade.order.id);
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
                                  .arg(QString::fromStdString(TextFormat::fixed(trade.closePrice, m_digits)));
        const double width = painter.fontMetrics().horizontalAdvance(label);
        // Beside the mark, on its left when the price axis would cut it.
        const double x
            = at->x() + size + 4 + width > v.left + v.width ? at->x() - size - 4 - width : at->x() + size + 4;
        painter.setPen(stopOutColour());
        painter.drawText(QPointF(x, at->y() + 4), label);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void ChartWidget::addIndicator(const Indicators::Settings &settings)
{
    m_indicatorSettings.push_back(settings);
    m_indicatorSeries.push_back(Indicators::compute(settings, m_candles.bars));
    update();
}

void ChartWidget::setIndicator(std::size_t index, const Indicators::Settings &settings)
{
    if (index >= m_indicatorSettings.size())
        return;
    m_indicatorSettings[index] = settings;
    m_indicatorSeries[index] = Indicators::compute(settings, m_candles.bars);
    update();
}

void ChartWidget::clearIndicators()
{
    m_indicatorSettings.clear();
    m_indicatorSeries.clear();
    update();
}

void ChartWidget::recomputeIndicators()
{
    m_indicatorSeries.clear();
    for (const Indicators::Settings &settings : m_indicatorSettings)
        m_indicatorSeries.push_back(Indicators::compute(settings, m_candles.bars));
}

QRectF ChartWidget::priceArea() const
{
    const QRectF plot = plotRect();
    for (const Indicators::Settings &settings : m_indicatorSettings)
        if (Indicators::ownPane(settings.kind))
            return plot.adjusted(0, 0, 0, -plot.height() * paneShare);
    return plot;
}

std::size_t ChartWidget::completeCandles() const
{
    // The newest candle counts only once all of its bars have been replayed: until then its
    // stored close is still in the future.
    if (m_known == 0)
        return 0;
    const std::size_t end = ChartMath::firstSourceOf(m_candles, m_known, m_source ? m_source->size() : 0);
    return end <= m_point.replayed && !m_point.forming ? m_known : m_known - 1;
}

void ChartWidget::paintIndicators(
    QPainter &painter, const ChartMath::View &v, std::size_t first, std::size_t last) const
{
    const std::size_t end = std::min(last, completeCandles());
    if (m_indicatorSeries.empty() || first >= end)
        return;
    bool anyPane = false;
    for (const Indicators::Series &series : m_indicatorSeries)
        anyPane = anyPane || Indicators::ownPane(series.settings.kind);
    const QRectF plot = plotRect();
    const QRectF pane(plot.left(), plot.bottom() - plot.height() * paneShare, plot.width(), plot.height() * paneShare);
    if (anyPane) {
        painter.fillRect(pane, QColor(19, 23, 34, 235));
        painter.setPen(QColor(60, 68, 86));
        painter.drawLine(pane.topLeft(), pane.topRight());
    }
    double legendX = plot.left() + 8;
    for (std::size_t k = 0; k < m_indicatorSeries.size(); ++k) {
        const Indicators::Series &series = m_indicatorSeries[k];
        const QColor colour = indicatorColours[k % std::size(indicatorColours)];
        const bool own = Indicators::ownPane(series.settings.kind);
        // The pane's scale: 0 to 100 for RSI, the visible range for ATR.
        double low = 0, high = 100;
        if (series.settings.kind == Indicators::Kind::Atr) {
            low = 0, high = 0;
            for (std::size_t i = first; i < end; ++i)
                if (!std::isnan(series.lines[0][i]))
                    high = std::max(high, series.lines[0][i]);
            high = high > 0 ? high * 1.1 : 1;
        }
        const auto yOf = [&](double value) {
            return own ? pane.bottom() - (value - low) / (high - low) * pane.height() : v.yOfPrice(value);
        };
        // Each line keeps to its own scale's area.
        painter.setClipRect(own ? pane : priceArea());
        // Plain polylines, one per run of values, a point a pixel at most: a million candles
        // zoomed out still paint fast.
        const auto stride = static_cast<std::size_t>(std::max(1.0, std::floor(1.0 / v.candleWidth)));
        QPolygonF run;
        run.reserve(int(end - first));
        for (std::size_t line = 0; line < series.lines.size(); ++line) {
            painter.setPen(QPen(line == 0 ? colour : colour.darker(140), 1));
            for (std::size_t i = first; i <= end; i = i < end ? std::min(i + stride, end) : end + 1) {
                const double value = i < end ? series.lines[line][i] : std::nan("");
                if (!std::isnan(value)) {
                    run.append(QPointF(v.xOfCandle(double(i)), yOf(value)));
                    continue;
                }
                if (run.size() > 1)
                    painter.drawPolyline(run);
                run.clear();
            }
        }
        if (series.settings.kind == Indicators::Kind::Rsi) {
            painter.setPen(QPen(QColor(90, 98, 116), 1, Qt::DotLine));
            for (const double level : { 30.0, 70.0 })
                painter.drawLine(QPointF(pane.left(), yOf(level)), QPointF(pane.right(), yOf(level)));
        }
        const QString name = QString::fromStdString(Indicators::label(series.settings));
        const double top = own ? pane.top() + 2 : plot.top() + 2;
        painter.setPen(colour);
        painter.drawText(QRectF(legendX, top, 200, 16), Qt::AlignLeft | Qt::AlignVCenter, name);
        legendX += QFontMetrics(font()).horizontalAdvance(name) + 14;
    }
}

QJsonArray ChartWidget::indicatorsJson() const
{
    QJsonArray list;
    for (const Indicators::Settings &settings : m_indicatorSettings)
        list.append(QJsonObject { { "kind", QString::fromLatin1(Indicators::name(settings.kind).data()) },
            { "period", settings.period }, { "deviations", settings.deviations } });
    return list;
}

void ChartWidget::setSessionState(const std::vector<Drawings::Drawing> &drawings, const QJsonArray &indicators)
{
    setDrawings(drawings);
    // The file has been read whole and checked; an entry this version does not know is left out.
    m_indicatorSettings.clear();
    for (const QJsonValue &entry : indicators) {
        const QJsonObject o = entry.toObject();
        const auto kind = Indicators::kindOf(o.value("kind").toString().toStdString());
        const int period = o.value("period").toInt(0);
        const double deviations = o.value("deviations").toDouble(2);
        if (kind && period >= 1 && period <= 1000 && deviations > 0 && deviations <= 10)
            m_indicatorSettings.push_back({ *kind, period, deviations });
    }
    recomputeIndicators();
    update();
}
