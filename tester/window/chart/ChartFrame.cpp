// SPDX-License-Identifier: MIT
#include "window/chart/ChartFrame.h"

#include "data/TextFormat.h"
#include "window/chart/ChartView.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace korvel::tester {

namespace {

using ChartFrame::axisText;
using ChartFrame::background;
using ChartFrame::gridColour;
// plotRect() leaves out these same margins, so what is drawn right of and below the plot lands in
// the strips kept free for it.
constexpr double axisWidth = ChartView::axisWidth;
constexpr double timeAxisHeight = ChartView::timeAxisHeight;
constexpr double headerHeight = ChartView::headerHeight;

// A label function set on the chart wins over the built-in texts; it is told to leave out the
// clock once a candle spans a day (86400 seconds) or more.
QString axisTimeText(const ChartView &chart, std::int64_t time)
{
    const std::int64_t candleSeconds = chart.candles().seconds;
    if (chart.timeLabel())
        return chart.timeLabel()(time, candleSeconds < 86400);
    const std::string full = TextFormat::dateTime(time); // yyyy.mm.dd hh:mm:ss
    if (candleSeconds >= 86400)
        return QString::fromStdString(full.substr(0, 10));
    // Skips the year and the seconds: "2024.03.05 14:30:00" becomes "03.05 14:30". The cut goes by
    // position, so it depends on dateTime() keeping its fixed-width layout.
    return QString::fromStdString(full.substr(5, 11)); // mm.dd hh:mm
}

void paintLevelLines(
    QPainter &painter, const QRectF &plot, const ChartMath::View &v, const std::vector<ChartLevel> &levels)
{
    for (const ChartLevel &level : levels) {
        // Rounding and adding a half puts the line on the centre of a pixel row: 100.3 becomes
        // 100.5, so a one-pixel pen fills row 100 instead of blurring over two when antialiased.
        // The other lines of the frame do the same.
        const double y = std::round(v.yOfPrice(level.price)) + 0.5;
        if (y < plot.top() || y > plot.bottom())
            continue;
        painter.setPen(QPen(level.colour, 1, level.style));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
}

void paintChips(QPainter &painter, const QRectF &plot, const ChartMath::View &v, const std::vector<ChartLevel> &levels)
{
    for (const ChartFrame::PlacedChip &placed : ChartFrame::placeChips(painter.fontMetrics(), plot, v, levels)) {
        // The chip carries an index, not a copy, so it must be looked up in the very list that was
        // given to placeChips().
        const ChartLevel &level = levels[placed.level];
        // The fill hides the level's own line, drawn earlier, which would otherwise run through
        // the name.
        painter.fillRect(placed.rect, background);
        painter.setPen(QPen(level.colour, 1));
        painter.drawRect(placed.rect.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.drawText(placed.rect, Qt::AlignCenter, level.chip);
    }
}

void paintPriceAxis(QPainter &painter, const ChartView &chart, const QRectF &plot, const ChartMath::View &v,
    const std::vector<ChartLevel> &levels)
{
    // The tags of the bid, the ask and the panel's lines, spread so none covers another; the
    // axis numbers give way to them.
    constexpr double tagHeight = 18;
    // Both lists grow together, and the last loop pairs tagged[i] with wanted[i] and placed[i], so
    // spreadTags() has to return one centre for each wanted one, in the same order. The pointers
    // hold because the levels do not change during the call.
    std::vector<const ChartLevel *> tagged;
    std::vector<double> wanted;
    for (const ChartLevel &level : levels) {
        const double y = v.yOfPrice(level.price);
        // A level out of the price range gets no tag at all, rather than one pushed to the edge of
        // the axis.
        if (level.axisTag && y >= plot.top() && y <= plot.bottom()) {
            tagged.push_back(&level);
            wanted.push_back(std::round(y) + 0.5);
        }
    }
    const std::vector<double> placed = ChartMath::spreadTags(wanted, tagHeight, plot.top(), plot.bottom());

    painter.setPen(axisText);
    for (const double price : ChartFrame::gridPrices(v)) {
        const double y = std::round(v.yOfPrice(price)) + 0.5;
        // A number gives way when a tag's centre is less than 16 pixels from it (18 / 2 + 7). At y
        // 200.5 it is dropped for a tag at 210.5 and kept for one at 216.5.
        const bool covered = std::any_of(
            placed.begin(), placed.end(), [&](double tag) { return std::abs(tag - y) < tagHeight / 2 + 7; });
        if (!covered)
            painter.drawText(QRectF(plot.right() + 6, y - 8, axisWidth - 8, 16), Qt::AlignLeft | Qt::AlignVCenter,
                chart.priceText(price));
    }
    for (std::size_t i = 0; i < tagged.size(); ++i) {
        const ChartLevel &level = *tagged[i];
        const QRectF tag(plot.right() + 1, placed[i] - tagHeight / 2, axisWidth - 2, tagHeight);
        if (std::abs(placed[i] - wanted[i]) > 1) { // moved off its line: a stroke shows where it belongs
            painter.setPen(QPen(level.colour, 1));
            painter.drawLine(QPointF(plot.right() - 4, wanted[i]), QPointF(plot.right() + 1, placed[i]));
        }
        painter.fillRect(tag, level.colour);
        // Dark text goes on light tags and white on the rest: the stop loss colour has a lightness
        // of about 168 and gets dark text, the take profit colour has 100 and gets white.
        painter.setPen(level.colour.lightness() > 140 ? QColor(20, 20, 20) : Qt::white);
        painter.drawText(tag.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, chart.priceText(level.price));
    }
}

} // namespace

// Starts at the first multiple of the step at or above the low price: with a low of 1.0832 and a
// step of 0.001 that is 1.084. The grid and the price axis both call this with the same view,
// which is what lines the numbers up with the lines.
std::vector<double> ChartFrame::gridPrices(const ChartMath::View &v)
{
    std::vector<double> prices;
    const double step = ChartMath::axisStep(v.priceHigh - v.priceLow, v.height, 40);
    for (double price = std::ceil(v.priceLow / step) * step; price <= v.priceHigh; price += step)
        prices.push_back(price);
    return prices;
}

void ChartFrame::paintGrid(QPainter &painter, const ChartView &chart, const ChartMath::View &v)
{
    // The whole plot, not just the price area, so the vertical time lines run on through an
    // indicator pane. The horizontal ones come from the view's price range.
    const QRectF plot = chart.plotRect();
    const QFontMetrics metrics = painter.fontMetrics();
    painter.setPen(QPen(gridColour, 1));
    for (const double price : gridPrices(v)) {
        const double y = std::round(v.yOfPrice(price)) + 0.5;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    // Without a known candle there is no time to label, so only the horizontal lines are painted
    // and the axis borders at the end are left out too.
    const std::size_t known = chart.known();
    if (known == 0)
        return;
    const ChartMath::Candles &candles = chart.candles();
    const std::size_t every = ChartMath::timeLabelEvery(candles.seconds, v.candleWidth, 110);
    const double firstVisible = std::max(0.0, std::floor(v.firstCandle));
    auto index = static_cast<std::size_t>(firstVisible);
    // Rounds up to a multiple of the spacing: with 12 candles a label, 30 becomes 36, and the
    // outer remainder leaves 36 at 36. Counting from candle 0 rather than from the left edge keeps
    // each label on its candle while the chart scrolls.
    index += (every - index % every) % every;
    for (; index < known && v.xOfCandle(double(index)) <= plot.right(); index += every) {
        const double x = std::round(v.xOfCandle(double(index))) + 0.5;
        painter.setPen(gridColour);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        const QString label = axisTimeText(chart, candles.bars[index].time);
        // Only the label is skipped here; its vertical line is already drawn.
        if (x - metrics.horizontalAdvance(label) / 2.0 < 0)
            continue; // would be cut at the left edge
        painter.setPen(axisText);
        const double half = std::max(50.0, metrics.horizontalAdvance(label) / 2.0 + 4); // room for a longer label
        painter.drawText(QRectF(x - half, plot.bottom() + 3, 2 * half, timeAxisHeight - 4), Qt::AlignCenter, label);
    }
    painter.setPen(gridColour);
    painter.drawLine(QPointF(plot.right() + 0.5, plot.top()), QPointF(plot.right() + 0.5, plot.bottom()));
    painter.drawLine(QPointF(plot.left(), plot.bottom() + 0.5), QPointF(plot.right(), plot.bottom() + 0.5));
}

std::vector<ChartFrame::PlacedChip> ChartFrame::placeChips(
    const QFontMetrics &metrics, const QRectF &plot, const ChartMath::View &v, const std::vector<ChartLevel> &levels)
{
    // Each named line gets a chip sitting on it at the left, where the oldest candles are;
    // a chip that would cover another moves right past it. The panel's lines (the tagged
    // levels with a name) take their places first, so they always sit at the edge.
    const double height = metrics.height() + 2;
    std::vector<PlacedChip> placed;
    // Places one level's chip, or none when the level has no name or lies off the plot. What it
    // appends becomes an obstacle for the levels placed after it.
    const auto place = [&](std::size_t index) {
        const ChartLevel &level = levels[index];
        const double y = std::round(v.yOfPrice(level.price)) + 0.5;
        if (level.chip.isEmpty() || y < plot.top() || y > plot.bottom())
            return;
        QRectF chip(plot.left() + 6, y - height / 2, metrics.horizontalAdvance(level.chip) + 12, height);
        // Near the top or bottom the chip stops one pixel inside the plot, so there it is no
        // longer centred on its line.
        chip.moveTop(std::clamp(chip.top(), plot.top() + 1, plot.bottom() - height - 1));
        // A move can push the chip into one that was already checked, so the pass repeats until
        // nothing moves. It ends because each move goes right: past a chip ending at 80 it starts
        // at 84, clear of that chip's 3-pixel margin.
        for (bool moved = true; moved;) {
            moved = false;
            for (const PlacedChip &other : placed) {
                if (chip.intersects(other.rect.adjusted(-3, 0, 3, 0))) {
                    chip.moveLeft(other.rect.right() + 4);
                    moved = true;
                }
            }
        }
        // A chip that would stick out on the right is dropped, though its line is still drawn by
        // paintLevelLines().
        if (chip.right() <= plot.right())
            placed.push_back({ index, chip });
    };
    // Two passes over the same list, tagged levels first. Within a pass the order of the levels
    // decides who stays at the left.
    for (const bool panelLines : { true, false })
        for (std::size_t i = 0; i < levels.size(); ++i)
            if (levels[i].axisTag == panelLines)
                place(i);
    return placed;
}

void ChartFrame::paintLevels(
    QPainter &painter, const ChartView &chart, const ChartMath::View &v, const std::vector<ChartLevel> &levels)
{
    // The price area rather than the plot: the view's scale spans only this part, and a level
    // priced below it must not be drawn across an indicator pane.
    const QRectF plot = chart.priceArea();
    paintLevelLines(painter, plot, v, levels);
    paintChips(painter, plot, v, levels);
    paintPriceAxis(painter, chart, plot, v, levels);
}

void ChartFrame::paintCrosshair(QPainter &painter, const ChartView &chart, const ChartMath::View &v, QPointF at)
{
    const QRectF plot = chart.plotRect();
    if (!plot.contains(at))
        return;
    painter.setPen(QPen(axisText, 1, Qt::DashLine));
    painter.drawLine(QPointF(plot.left(), at.y()), QPointF(plot.right(), at.y()));
    painter.drawLine(QPointF(at.x(), plot.top()), QPointF(at.x(), plot.bottom()));
    painter.setPen(Qt::white);
    // The lines cross the whole plot, but an indicator pane has a scale of its own, so a price is
    // shown only above it.
    if (chart.priceArea().contains(at)) {
        const QRectF priceTag(plot.right() + 1, at.y() - 9, axisWidth - 2, 18);
        painter.fillRect(priceTag, QColor(70, 78, 96));
        painter.drawText(priceTag.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
            chart.priceText(ChartMath::snapToPoint(v.priceAtY(at.y()), chart.digits())));
    }
    const double index = std::round(v.candleAtX(at.x()));
    // The bound is the known candles, not the stored ones, so the tag never gives the time of a
    // candle not yet replayed. The test against zero has to come before the cast, because a
    // negative double does not convert to an unsigned index.
    if (index >= 0 && index < double(chart.known())) {
        const QRectF timeTag(at.x() - 60, plot.bottom() + 2, 120, timeAxisHeight - 3);
        painter.fillRect(timeTag, QColor(70, 78, 96));
        painter.drawText(
            timeTag, Qt::AlignCenter, crosshairTimeText(chart, chart.candles().bars[std::size_t(index)].time));
    }
}

// Keeps the first 16 characters, "2024.03.05 14:30", dropping the seconds. Unlike the time axis it
// asks a custom label for the clock on daily candles too.
QString ChartFrame::crosshairTimeText(const ChartView &chart, std::int64_t time)
{
    if (chart.timeLabel())
        return chart.timeLabel()(time, true);
    return QString::fromStdString(TextFormat::dateTime(time)).left(16);
}

void ChartFrame::paintHeader(QPainter &painter, const ChartView &chart, const ChartMath::View &v, const QString &hint)
{
    const auto tf = ChartMath::timeframeName(chart.candles().seconds);
    // The name is passed with its length, so it need not end in a null; a timeframe without a name
    // shows as "?".
    QString text = chart.symbol() + ", " + (tf ? QString::fromLatin1(tf->data(), int(tf->size())) : "?");
    // The candle under the mouse, or the newest.
    std::optional<std::size_t> shown;
    const std::optional<QPointF> mouse = chart.mouse();
    // With the mouse on the plot but beside the known candles, no prices are shown; the newest
    // candle stands in only when the mouse is off the plot.
    if (mouse && chart.plotRect().contains(*mouse)) {
        const double index = std::round(v.candleAtX(mouse->x()));
        if (index >= 0 && index < double(chart.known()))
            shown = std::size_t(index);
    } else if (chart.known() > 0) {
        shown = chart.known() - 1;
    }
    if (shown) {
        // Taken through candle() instead of the stored bars, since the stored newest candle may
        // already hold prices the replay has not reached.
        const Bar bar = chart.candle(*shown);
        text += QStringLiteral("   O %1  H %2  L %3  C %4")
                    .arg(chart.priceText(bar.open), chart.priceText(bar.high), chart.priceText(bar.low),
                        chart.priceText(bar.close));
    }
    if (!hint.isEmpty())
        text += QStringLiteral("      ") + hint;
    const double width = chart.bounds().width();
    painter.setPen(hint.isEmpty() ? axisText : ChartFrame::pendingOpenColour);
    painter.drawText(QRectF(8, 0, width - 16, headerHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
    if (chart.ended()) {
        const QString ended = QCoreApplication::translate("ChartView", "Test ended: no more data");
        const QFontMetrics metrics = painter.fontMetrics();
        // The box ends 8 pixels left of the price axis (20 - 28) and is painted after the header's
        // text, so it covers a text long enough to reach it.
        const QRectF box(width - axisWidth - metrics.horizontalAdvance(ended) - 28, 2,
            metrics.horizontalAdvance(ended) + 20, headerHeight - 4);
        painter.fillRect(box, QColor(183, 28, 28));
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, ended);
    }
}

} // namespace korvel::tester
