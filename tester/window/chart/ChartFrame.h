// SPDX-License-Identifier: MIT
#pragma once

#include "window/chart/ChartLayer.h"

#include <QColor>
#include <QRectF>

#include <vector>

class QFontMetrics;

namespace korvel::tester {

class ChartView;

// What the view paints around and over its layers: the grid with the time axis, the
// horizontal levels with their chips and price tags, the crosshair and the header.
namespace ChartFrame {

inline const QColor background(19, 23, 34);
inline const QColor gridColour(36, 42, 56);
inline const QColor axisText(160, 166, 180);
inline const QColor takeProfitColour(0, 200, 83);
inline const QColor stopLossColour(255, 82, 82);
inline const QColor pendingOpenColour(255, 179, 0);
inline const QColor buyColour(66, 165, 245);
inline const QColor sellColour(255, 112, 67);

// The prices of the grid's horizontal lines and the axis's numbers.
std::vector<double> gridPrices(const ChartMath::View &view);

void paintGrid(QPainter &painter, const ChartView &chart, const ChartMath::View &view);
// A level's chip where it is drawn: `level` indexes the levels it was placed among.
struct PlacedChip
{
    std::size_t level;
    QRectF rect;
};
// Where the chips of the named levels sit on the plot, in the order they took their places;
// a chip with no room left is not placed. Painting and the mouse both go by it.
std::vector<PlacedChip> placeChips(const QFontMetrics &metrics, const QRectF &plot, const ChartMath::View &view,
    const std::vector<ChartLevel> &levels);
// The lines, then the chips on them, then the price axis with the tags of the levels.
void paintLevels(
    QPainter &painter, const ChartView &chart, const ChartMath::View &view, const std::vector<ChartLevel> &levels);
void paintCrosshair(QPainter &painter, const ChartView &chart, const ChartMath::View &view, QPointF at);
// The time of a candle as the crosshair's tag shows it: date and clock, or the chart's own label.
QString crosshairTimeText(const ChartView &chart, std::int64_t time);
// The symbol, timeframe and the candle under the mouse (or the newest), a layer's hint and
// the end of the test.
void paintHeader(QPainter &painter, const ChartView &chart, const ChartMath::View &view, const QString &hint);

} // namespace ChartFrame

} // namespace korvel::tester
