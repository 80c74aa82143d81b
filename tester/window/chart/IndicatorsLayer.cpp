// SPDX-License-Identifier: MIT
#include "window/chart/IndicatorsLayer.h"

#include "session/SessionFile.h"
#include "window/chart/ChartView.h"

#include <QJsonObject>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace korvel::tester {

namespace {

// Keeps a list of indicators, computes their values over the view's candles and paints them as
// lines. m_settings and m_series run in step: entry k of one belongs to entry k of the other, so a
// change to the settings also rebuilds the series it touches. paint reads the series by candle
// index, so recompute has to run after the candles change and before the next paint. ATR and RSI
// share one pane at the bottom of the plot, and the rest follow the price scale.
const QColor indicatorColours[] = { QColor(255, 213, 79), QColor(186, 104, 200), QColor(77, 208, 225),
    QColor(255, 138, 101), QColor(174, 213, 129), QColor(240, 98, 146) };
constexpr double paneShareOfPlot = 0.22; // of the plot's height, for ATR and RSI

} // namespace

void IndicatorsLayer::add(const Indicators::Settings &settings)
{
    m_settings.push_back(settings);
    m_series.push_back(Indicators::compute(settings, m_view.candles().bars));
    emit changed();
}

void IndicatorsLayer::set(std::size_t index, const Indicators::Settings &settings)
{
    if (index >= m_settings.size())
        return;
    m_settings[index] = settings;
    m_series[index] = Indicators::compute(settings, m_view.candles().bars);
    emit changed();
}

void IndicatorsLayer::clear()
{
    m_settings.clear();
    m_series.clear();
    emit changed();
}

// Unlike the other changes to the list it does not emit changed; a caller that needs the signal
// sends it itself, as restore does.
void IndicatorsLayer::recompute()
{
    m_series.clear();
    for (const Indicators::Settings &settings : m_settings)
        m_series.push_back(Indicators::compute(settings, m_view.candles().bars));
}

QJsonArray IndicatorsLayer::json() const
{
    QJsonArray list;
    for (const Indicators::Settings &settings : m_settings)
        list.append(SessionFile::indicatorJson(settings));
    return list;
}

void IndicatorsLayer::restore(const QJsonArray &saved)
{
    // The file has been read whole and checked; an entry this version does not know is left out.
    m_settings.clear();
    for (const QJsonValue &entry : saved) {
        std::string problem;
        if (const auto settings = SessionFile::indicatorFromJson(entry, problem))
            m_settings.push_back(*settings);
    }
    // Builds m_series from the entries that were kept, so a skipped entry does not shift the two
    // lists against each other.
    recompute();
    emit changed();
}

std::optional<double> IndicatorsLayer::newestValue(std::size_t index, std::size_t line) const
{
    const std::size_t complete = m_view.completeCandles();
    if (index >= m_series.size() || line >= m_series[index].lines.size() || complete == 0)
        return std::nullopt;
    const std::vector<double> &values = m_series[index].lines[line];
    // With 50 complete candles the value wanted is at index 49. A series shorter than that, or NaN
    // there, counts as no value.
    if (complete > values.size() || std::isnan(values[complete - 1]))
        return std::nullopt;
    return values[complete - 1];
}

double IndicatorsLayer::paneShare() const
{
    // One such indicator is enough, and further ones do not add to the share, as they are drawn in
    // the same pane.
    for (const Indicators::Settings &settings : m_settings)
        if (Indicators::ownPane(settings.kind))
            return paneShareOfPlot;
    return 0;
}

void IndicatorsLayer::paint(QPainter &painter, const ChartMath::View &v) const
{
    const auto [first, last] = m_view.inSight(v);
    // Stops before a candle that is still forming, whose values could change.
    const std::size_t end = std::min(last, m_view.completeCandles());
    if (m_series.empty() || first >= end)
        return;
    const bool anyPane = paneShare() > 0;
    const QRectF plot = m_view.plotRect();
    const QRectF prices = m_view.priceArea();
    // The same share that paneShare reports: in a plot 500 pixels high the pane is the lowest 110.
    const QRectF pane(
        plot.left(), plot.bottom() - plot.height() * paneShareOfPlot, plot.width(), plot.height() * paneShareOfPlot);
    painter.setClipRect(plot);
    if (anyPane) {
        painter.fillRect(pane, QColor(19, 23, 34, 235));
        painter.setPen(QColor(60, 68, 86));
        painter.drawLine(pane.topLeft(), pane.topRight());
    }
    double legendX = plot.left() + 8;
    for (std::size_t k = 0; k < m_series.size(); ++k) {
        const Indicators::Series &series = m_series[k];
        // The six colours repeat, so the seventh indicator gets the first one's colour again.
        const QColor colour = indicatorColours[k % std::size(indicatorColours)];
        const bool own = Indicators::ownPane(series.settings.kind);
        // The pane's scale: 0 to 100 for RSI, the visible range for ATR.
        double low = 0, high = 100;
        if (series.settings.kind == Indicators::Kind::Atr) {
            low = 0, high = 0;
            for (std::size_t i = first; i < end; ++i)
                if (!std::isnan(series.lines[0][i]))
                    high = std::max(high, series.lines[0][i]);
            // A tenth of headroom keeps the highest value in sight off the pane's top edge. With
            // no value above 0 the top becomes 1, since yOf divides by high - low.
            high = high > 0 ? high * 1.1 : 1;
        }
        const auto yOf = [&](double value) {
            // The pane's bottom edge is low and its top edge high: RSI 70 in a pane of 110 pixels
            // lies 77 above the bottom.
            return own ? pane.bottom() - (value - low) / (high - low) * pane.height() : v.yOfPrice(value);
        };
        // Each line keeps to its own scale's area.
        painter.setClipRect(own ? pane : prices);
        // Plain polylines, one per run of values, a point a pixel at most: a million candles
        // zoomed out still paint fast.
        const auto stride = static_cast<std::size_t>(std::max(1.0, std::floor(1.0 / v.candleWidth)));
        QPolygonF run;
        run.reserve(int(end - first));
        for (std::size_t line = 0; line < series.lines.size(); ++line) {
            painter.setPen(QPen(line == 0 ? colour : colour.darker(140), 1));
            // The step at i == end reads no value but yields NaN, which draws the last run. min()
            // makes sure that end is met: from 0 to 10 with a stride of 4 (candles 0.25 pixels
            // wide), i goes 0, 4, 8, 10, then 11 ends the loop.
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
        // One running x serves both the pane and the prices, so each name starts to the right of
        // the one before.
        legendX += painter.fontMetrics().horizontalAdvance(name) + 14;
    }
}

} // namespace korvel::tester
