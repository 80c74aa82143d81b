// SPDX-License-Identifier: MIT
#include "window/ChartSync.h"

#include "window/ChartWidget.h"

#include <algorithm>

namespace korvel::tester {

ChartSync::ChartSync(QObject *parent)
    : QObject(parent)
{ }

void ChartSync::add(ChartWidget *chart)
{
    if (std::find(m_charts.begin(), m_charts.end(), chart) != m_charts.end())
        return;
    m_charts.push_back(chart);
    chart->shareDrawings(m_store);
    connect(chart, &ChartWidget::drawingsChanged, this, &ChartSync::drawingsChanged);
    connect(chart, &ChartWidget::crosshairTimeChanged, this,
        [this, chart](std::optional<std::int64_t> time) { shareCrosshair(chart, time); });
    connect(chart, &QObject::destroyed, this, [this, chart] { remove(chart); });
}

void ChartSync::remove(ChartWidget *chart)
{
    const auto at = std::find(m_charts.begin(), m_charts.end(), chart);
    if (at == m_charts.end())
        return;
    m_charts.erase(at);
    disconnect(chart, nullptr, this, nullptr);
    // A chart that goes while its crosshair is shown elsewhere takes the crosshair with it.
    if (m_crosshairFrom == chart)
        shareCrosshair(chart, std::nullopt);
}

void ChartSync::setDrawings(std::vector<Drawings::Drawing> drawings)
{
    m_store->setAll(std::move(drawings));
}

void ChartSync::shareCrosshair(ChartWidget *from, std::optional<std::int64_t> time)
{
    m_crosshairFrom = time ? from : nullptr;
    for (ChartWidget *chart : m_charts)
        if (chart != from)
            chart->setLinkedCrosshairTime(time);
}

} // namespace korvel::tester
