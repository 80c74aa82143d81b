// SPDX-License-Identifier: MIT
// The chart's layers over the candles that a saved session keeps.
#include "ChartWidget.h"

QJsonArray ChartWidget::drawingsJson() const
{
    return {};
}

QJsonArray ChartWidget::indicatorsJson() const
{
    return {};
}

void ChartWidget::setSessionState(const QJsonArray &, const QJsonArray &)
{
}
