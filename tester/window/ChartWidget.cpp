// SPDX-License-Identifier: MIT
#include "ChartWidget.h"

#include "TextFormat.h"
#include "TradingCosts.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double axisWidth = 74;
constexpr double timeAxisHeight = 22;
constexpr double headerHeight = 22;
constexpr double rightGapCandles = 4; // room after the newest candle while following
constexpr double maxCandleWidth = 48;
constexpr double lineGrabPixels = 5;

const QColor background(19, 23, 34);
const QColor gridColour(36, 42, 56);
const QColor axisText(160, 166, 180);
const QColor upColour(38, 166, 154);
const QColor downColour(239, 83, 80);
const QColor overviewColour(120, 144, 180);
const QColor bidColour(100, 181, 246);
const QColor askColour(239, 154, 154);
const QColor buyColour(66, 165, 245);
const QColor sellColour(255, 112, 67);
const QColor takeProfitColour(0, 200, 83);
const QColor stopLossColour(255, 82, 82);
const QColor pendingOpenColour(255, 179, 0);

QColor lineColour(LineKind line)
{
    switch (line) {
    case LineKind::TakeProfit: return takeProfitColour;
    case LineKind::StopLoss: return stopLossColour;
    case LineKind::PendingOpen: return pendingOpenColour;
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

QString timeText(std::int64_t time, std::int64_t candleSeconds)
{
    const std::string full = TextFormat::dateTime(time); // yyyy.mm.dd hh:mm:ss
    if (candleSeconds >= 86400)
        return QString::fromStdString(full.substr(0, 10));
    return QString::fromStdString(full.substr(5, 11)); // mm.dd hh:mm
}

} // namespace

ChartWidget::ChartWidget(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 200);
    m_candles = ChartMath::aggregate({}, 60);
}

void ChartWidget::setSeries(std::shared_ptr<const std::vector<Bar>> bars, const QString &symbol, int digits)
{
    m_source = std::move(bars);
    m_symbol = symbol;
    m_digits = digits;
    setTimeframe(m_candles.seconds);
}

void ChartWidget::setTimeframe(std::int64_t seconds)
{
    m_candles = ChartMath::candlesOver(m_source, seconds);
    recomputeIndicators();
    m_follow = true;
    refreshKnown();
    update();
}

void ChartWidget::setTimeLabel(TimeLabel label)
{
    m_timeLabel = std::move(label);
    update();
}

void ChartWidget::setReplay(const ChartMath::ReplayPoint &point, double bid, double ask)
{
    if (point == m_point && bid == m_bid && ask == m_ask)
        return;
    m_point = point;
    m_bid = bid;
    m_ask = ask;
    refreshKnown();
    update();
}

void ChartWidget::setLines(const std::array<TesterEngine::LineState, 3> &lines)
{
    const auto dragged = static_cast<std::size_t>(m_dragLine);
    const TesterEngine::LineState held = m_lines[dragged];
    m_lines = lines;
    if (m_drag == Drag::Line) {
        if (lines[dragged].shown) {
            m_lines[dragged] = held; // the mouse holds the line until it is let go
        } else {
            // The panel took the line away mid-drag: let go of it, so that no later move
            // or the release shows it again.
            m_drag = Drag::None;
            m_frozenRange.reset();
        }
    }
    update();
}

void ChartWidget::setOrders(const std::vector<Order> &orders, const std::vector<ClosedOrder> &history)
{
    setOpenOrders(orders);
    setHistory(std::make_shared<const std::vector<ClosedOrder>>(history));
}

void ChartWidget::setOpenOrders(const std::vector<Order> &orders)
{
    if (orders == m_orders)
        return;
    m_orders = orders;
    update();
}

void ChartWidget::setHistory(std::shared_ptr<const std::vector<ClosedOrder>> history)
{
    if (history == m_history)
        return;
    m_history = std::move(history);
    update();
}

void ChartWidget::setEnded(bool ended)
{
    if (ended != m_ended) {
        m_ended = ended;
        update();
    }
}

void ChartWidget::setCandleWidth(double pixels)
{
    const double fitAll = plotRect().width() / std::max<double>(1.0, static_cast<double>(m_known));
    m_candleWidth = std::clamp(pixels, std::min(fitAll, 2.0), maxCandleWidth);
    if (m_follow)
        followNewest();
    clampScroll();
    update();
}

void ChartWidget::zoomOutFully()
{
    m_follow = true;
    setCandleWidth(0);
}

void ChartWidget::refreshKnown()
{
    m_known = ChartMath::knownCandles(m_candles, m_point);
    if (m_follow)
        followNewest();
}

void ChartWidget::followNewest()
{
    const double gap = m_candleWidth >= 3 ? rightGapCandles : 0;
    m_firstCandle = static_cast<double>(m_known) + gap - plotRect().width() / m_candleWidth;
}

void ChartWidget::clampScroll()
{
    const double visible = plotRect().width() / m_candleWidth;
    const double last = static_cast<double>(m_known) + rightGapCandles - visible;
    m_firstCandle = std::clamp(m_firstCandle, std::min(-visible / 2, last), std::max(last, 0.0));
}

QRectF ChartWidget::plotRect() const
{
    return QRectF(
        0, headerHeight, std::max(10.0, width() - axisWidth), std::max(10.0, height() - headerHeight - timeAxisHeight));
}

Bar ChartWidget::candle(std::size_t index) const
{
    static const std::vector<Bar> none;
    return ChartMath::candleAt(m_candles, m_source ? *m_source : none, index, m_point);
}

std::pair<double, double> ChartWidget::visiblePriceRange(std::size_t first, std::size_t last) const
{
    double low = 0, high = 0;
    bool any = false;
    const auto take = [&](double l, double h) {
        low = any ? std::min(low, l) : l;
        high = any ? std::max(high, h) : h;
        any = true;
    };
    // Every candle but the newest is complete; the newest is built from the replay so far.
    const std::size_t complete = std::min(last, m_known > 0 ? m_known - 1 : 0);
    if (first < complete) {
        const auto [l, h] = ChartMath::lowHigh(m_candles, first, complete);
        take(l, h);
    }
    if (last == m_known && m_known > 0 && first < m_known) {
        const Bar newest = candle(m_known - 1);
        take(newest.low, newest.high);
    }
    if (m_bid > 0 && last == m_known)
        take(m_bid, m_ask);
    // The panel's lines stay in sight so they can be grabbed.
    for (const ChartMath::ShownLine &line : shownLines())
        take(line.price, line.price);
    if (!any)
        return { 0, 1 };
    return ChartMath::paddedRange(low, high);
}

ChartMath::View ChartWidget::view() const
{
    ChartMath::View v;
    // Prices fill their own area; below it, an indicator pane has a scale of its own.
    const QRectF plot = plotRect();
    const QRectF prices = priceArea();
    v.left = plot.left();
    v.top = prices.top();
    v.width = plot.width();
    v.height = prices.height();
    v.firstCandle = m_firstCandle;
    v.candleWidth = m_candleWidth;
    const auto first = static_cast<std::size_t>(std::clamp(std::floor(m_firstCandle), 0.0, double(m_known)));
    const auto last
        = static_cast<std::size_t>(std::clamp(std::ceil(m_firstCandle + v.visibleCandles()) + 1, 0.0, double(m_known)));
    const auto range
        = m_frozenRange ? *m_frozenRange : (m_manualRange ? *m_manualRange : visiblePriceRange(first, last));
    v.priceLow = range.first;
    v.priceHigh = range.second;
    return v;
}

std::vector<ChartMath::ShownLine> ChartWidget::shownLines() const
{
    std::vector<ChartMath::ShownLine> lines;
    for (int i = 0; i < 3; ++i)
        if (m_lines[static_cast<std::size_t>(i)].shown)
            lines.push_back({ static_cast<LineKind>(i), m_lines[static_cast<std::size_t>(i)].price });
    return lines;
}

std::optional<int> ChartWidget::lineY(LineKind line) const
{
    const TesterEngine::LineState &state = m_lines[static_cast<std::size_t>(line)];
    if (!state.shown)
        return std::nullopt;
    const double y = view().yOfPrice(state.price);
    const QRectF prices = priceArea();
    if (y < prices.top() || y > prices.bottom())
        return std::nullopt;
    return static_cast<int>(std::lround(y));
}

QString ChartWidget::priceText(double price) const
{
    return QString::fromStdString(TextFormat::fixed(price, m_digits));
}

void ChartWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), background);
    const ChartMath::View v = view();
    const auto first = static_cast<std::size_t>(std::clamp(std::floor(v.firstCandle), 0.0, double(m_known)));
    const auto last
        = static_cast<std::size_t>(std::clamp(std::ceil(v.firstCandle + v.visibleCandles()) + 1, 0.0, double(m_known)));

    paintGrid(painter, v);
    painter.save();
    // Candles and trades keep to the prices' own area: below it, an indicator pane has a
    // scale of its own.
    painter.setClipRect(priceArea());
    if (m_candleWidth >= 3)
        paintCandles(painter, v, first, last);
    else
        paintOverview(painter, v, first, last);
    painter.setClipRect(plotRect());
    paintIndicators(painter, v, first, last);
    painter.setClipRect(priceArea());
    paintTrades(painter, v);
    paintStopOutMarks(painter, v);
    paintDrawings(painter, v);
    painter.restore();

    const std::vector<Level> levels = this->levels();
    paintLevelLines(painter, v, levels);
    paintChips(painter, v, levels);
    paintPriceAxis(painter, v, levels);
    paintCrosshair(painter, v);
    paintHeader(painter);
}

void ChartWidget::paintGrid(QPainter &painter, const ChartMath::View &v) const
{
    const QRectF plot = plotRect();
    const QFontMetrics metrics(font());
    painter.setPen(QPen(gridColour, 1));
    for (const double price : gridPrices(v)) {
        const double y = std::round(v.yOfPrice(price)) + 0.5;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    if (m_known == 0)
        return;
    const std::size_t every = ChartMath::timeLabelEvery(m_candles.seconds, v.candleWidth, 110);
    const double firstVisible = std::max(0.0, std::floor(v.firstCandle));
    auto index = static_cast<std::size_t>(firstVisible);
    index += (every - index % every) % every;
    for (; index < m_known && v.xOfCandle(double(index)) <= plot.right(); index += every) {
        const double x = std::round(v.xOfCandle(double(index))) + 0.5;
        painter.setPen(gridColour);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        const std::int64_t time = m_candles.bars[index].time;
        const QString label
            = m_timeLabel ? m_timeLabel(time, m_candles.seconds < 86400) : timeText(time, m_candles.seconds);
        if (x - metrics.horizontalAdvance(label) / 2.0 < 0)
            continue; // would be cut at the left edge
        painter.setPen(axisText);
        const double half = std::max(50.0, metrics.horizontalAdvance(label) / 2.0 + 4);
        painter.drawText(QRectF(x - half, plot.bottom() + 3, 2 * half, timeAxisHeight - 4), Qt::AlignCenter, label);
    }
    painter.setPen(gridColour);
    painter.drawLine(QPointF(plot.right() + 0.5, plot.top()), QPointF(plot.right() + 0.5, plot.bottom()));
    painter.drawLine(QPointF(plot.left(), plot.bottom() + 0.5), QPointF(plot.right(), plot.bottom() + 0.5));
}

void ChartWidget::paintCandles(QPainter &painter, const ChartMath::View &v, std::size_t first, std::size_t last) const
{
    std::vector<QLineF> upWicks, downWicks;
    std::vector<QRectF> upBodies, downBodies;
    const double body = std::max(1.0, std::floor(v.candleWidth * 0.7));
    for (std::size_t i = first; i < last; ++i) {
        const Bar bar = i + 1 == m_known ? candle(i) : m_candles.bars[i];
        const double x = std::round(v.xOfCandle(double(i))) + 0.5;
        const bool up = bar.close >= bar.open;
        (up ? upWicks : downWicks).emplace_back(x, v.yOfPrice(bar.high), x, v.yOfPrice(bar.low));
        const double top = v.yOfPrice(std::max(bar.open, bar.close));
        const double height = std::max(1.0, v.yOfPrice(std::min(bar.open, bar.close)) - top);
        (up ? upBodies : downBodies).emplace_back(x - body / 2, top, body, height);
    }
    painter.setPen(QPen(upColour, 1));
    painter.drawLines(upWicks.data(), static_cast<int>(upWicks.size()));
    painter.setPen(QPen(downColour, 1));
    painter.drawLines(downWicks.data(), static_cast<int>(downWicks.size()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(upColour);
    painter.drawRects(upBodies.data(), static_cast<int>(upBodies.size()));
    painter.setBrush(downColour);
    painter.drawRects(downBodies.data(), static_cast<int>(downBodies.size()));
}

void ChartWidget::paintOverview(QPainter &painter, const ChartMath::View &v, std::size_t first, std::size_t last) const
{
    // More candles than pixels: one line a pixel column from its lowest low to its highest high.
    std::vector<QLineF> columns;
    columns.reserve(static_cast<std::size_t>(v.width) + 2);
    const std::size_t complete = std::min(last, m_known > 0 ? m_known - 1 : 0);
    // The first candle whose centre lies at or right of pixel x.
    const auto firstAt = [&](double x) {
        const double index = std::ceil((x - v.left) / v.candleWidth + v.firstCandle - 0.5);
        return static_cast<std::size_t>(std::clamp(index, double(first), double(complete)));
    };
    for (double x = std::floor(v.left); x < v.left + v.width; ++x) {
        const std::size_t from = firstAt(x), to = firstAt(x + 1);
        if (from >= to)
            continue;
        const auto [low, high] = ChartMath::lowHigh(m_candles, from, to);
        columns.emplace_back(x + 0.5, v.yOfPrice(high), x + 0.5, v.yOfPrice(low) + 1);
    }
    if (complete < last) { // the newest candle, as replayed so far
        const Bar newest = candle(complete);
        const double x = std::floor(v.xOfCandle(double(complete))) + 0.5;
        columns.emplace_back(x, v.yOfPrice(newest.high), x, v.yOfPrice(newest.low) + 1);
    }
    painter.setPen(QPen(overviewColour, 1));
    painter.drawLines(columns.data(), static_cast<int>(columns.size()));
}

void ChartWidget::paintTrades(QPainter &painter, const ChartMath::View &v) const
{
    // Closed trades: an arrow where each entered and one where it left, joined by a dotted line.
    if (m_known == 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const ClosedOrder &trade : *m_history) {
        const bool buy = trade.order.type == OrderType::Buy;
        const QColor colour = buy ? buyColour : sellColour;
        const QPointF entry(v.xOfCandle(double(ChartMath::candleOfTime(m_candles, trade.order.openTime))),
            v.yOfPrice(trade.order.price));
        const QPointF exit(
            v.xOfCandle(double(ChartMath::candleOfTime(m_candles, trade.closeTime))), v.yOfPrice(trade.closePrice));
        if (std::max(entry.x(), exit.x()) < v.left - 10 || std::min(entry.x(), exit.x()) > v.left + v.width + 10)
            continue;
        painter.setPen(QPen(colour, 1, Qt::DotLine));
        painter.drawLine(entry, exit);
        const auto arrow = [&](QPointF at, bool pointsUp, const QColor &fill) {
            const double s = 6;
            QPainterPath path;
            const double tip = pointsUp ? -s : s;
            path.moveTo(at.x(), at.y() + (pointsUp ? 1 : -1));
            path.lineTo(at.x() - s * 0.8, at.y() - tip * 1.6);
            path.lineTo(at.x() + s * 0.8, at.y() - tip * 1.6);
            path.closeSubpath();
            painter.setPen(QPen(background.lighter(300), 1));
            painter.setBrush(fill);
            painter.drawPath(path);
        };
        // Entry below a buy, pointing up; exit the other way, in grey when it lost.
        arrow(entry, buy, colour);
        arrow(exit, !buy, bookedResult(trade) >= 0 ? colour.lighter(130) : QColor(150, 150, 160));
        // Closes the trader did not ask for are named at their exit (a stop-out has a mark
        // of its own, ChartLayers.cpp).
        if (trade.reason == "end of test") {
            const QString label = QString::fromStdString(trade.reason);
            const double width = painter.fontMetrics().horizontalAdvance(label);
            // Beside the exit, on its left when the price axis would cut it.
            const double x = exit.x() + 8 + width > v.left + v.width ? exit.x() - 8 - width : exit.x() + 8;
            painter.setPen(axisText);
            painter.drawText(QPointF(x, exit.y() + (buy ? 16 : -10)), label);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

std::vector<ChartWidget::Level> ChartWidget::levels() const
{
    std::vector<Level> levels;
    for (const Order &order : m_orders) {
        const QColor colour = isBuySide(order.type) ? buyColour : sellColour;
        const QString lots = QString::fromStdString(TextFormat::fixed(order.lots, 2));
        levels.push_back({ order.price, colour, isPending(order.type) ? Qt::DashDotLine : Qt::SolidLine,
            QStringLiteral("#%1 %2 %3").arg(order.id).arg(typeWord(order.type), lots), false });
        const bool dragged = m_drag == Drag::OrderLevel && m_orderDrag.ticket == order.id;
        const double tp = dragged && m_orderDrag.takeProfit ? m_orderDrag.price : order.tp;
        const double sl = dragged && !m_orderDrag.takeProfit ? m_orderDrag.price : order.sl;
        const QString name = QStringLiteral("#%1 %2 %3").arg(order.id).arg(typeWord(order.type), lots);
        if (tp > 0)
            levels.push_back({ tp, takeProfitColour.darker(130), Qt::DotLine, name + QStringLiteral(" TP"), false });
        if (sl > 0)
            levels.push_back({ sl, stopLossColour.darker(130), Qt::DotLine, name + QStringLiteral(" SL"), false });
    }
    if (m_bid > 0) {
        levels.push_back({ m_ask, askColour, Qt::DotLine, QString(), true });
        levels.push_back({ m_bid, bidColour, Qt::SolidLine, QString(), true });
    }
    // The panel's lines last, so they are drawn over the orders they set.
    for (const ChartMath::ShownLine &line : shownLines())
        levels.push_back({ line.price, lineColour(line.line), Qt::DashLine,
            QStringLiteral("%1  %2").arg(lineCaption(line.line), priceText(line.price))
                + (line.line == LineKind::StopLoss ? riskText() : QString()),
            true });
    return levels;
}

std::vector<double> ChartWidget::gridPrices(const ChartMath::View &v) const
{
    std::vector<double> prices;
    const double step = ChartMath::axisStep(v.priceHigh - v.priceLow, v.height, 40);
    for (double price = std::ceil(v.priceLow / step) * step; price <= v.priceHigh; price += step)
        prices.push_back(price);
    return prices;
}

void ChartWidget::paintLevelLines(QPainter &painter, const ChartMath::View &v, const std::vector<Level> &levels) const
{
    const QRectF plot = priceArea();
    for (const Level &level : levels) {
        const double y = std::round(v.yOfPrice(level.price)) + 0.5;
        if (y < plot.top() || y > plot.bottom())
            continue;
        painter.setPen(QPen(level.colour, 1, level.style));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
}

void ChartWidget::paintChips(QPainter &painter, const ChartMath::View &v, const std::vector<Level> &levels) const
{
    // Each named line gets a chip sitting on it at the left, where the oldest candles are;
    // a chip that would cover another moves right past it. The panel's lines (the tagged
    // levels with a name) take their places first, so they always sit at the edge.
    const QRectF plot = priceArea();
    const QFontMetrics metrics(font());
    const double height = metrics.height() + 2;
    std::vector<QRectF> taken;
    const auto place = [&](const Level &level) {
        const double y = std::round(v.yOfPrice(level.price)) + 0.5;
        if (level.chip.isEmpty() || y < plot.top() || y > plot.bottom())
            return;
        QRectF chip(plot.left() + 6, y - height / 2, metrics.horizontalAdvance(level.chip) + 12, height);
        chip.moveTop(std::clamp(chip.top(), plot.top() + 1, plot.bottom() - height - 1));
        for (bool moved = true; moved;) {
            moved = false;
            for (const QRectF &other : taken) {
                if (chip.intersects(other.adjusted(-3, 0, 3, 0))) {
                    chip.moveLeft(other.right() + 4);
                    moved = true;
                }
            }
        }
        if (chip.right() > plot.right())
            return;
        taken.push_back(chip);
        painter.fillRect(chip, background);
        painter.setPen(QPen(level.colour, 1));
        painter.drawRect(chip.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.drawText(chip, Qt::AlignCenter, level.chip);
    };
    for (const bool panelLines : { true, false })
        for (const Level &level : levels)
            if (level.axisTag == panelLines)
                place(level);
}

void ChartWidget::paintPriceAxis(QPainter &painter, const ChartMath::View &v, const std::vector<Level> &levels) const
{
    // The tags of the bid, the ask and the panel's lines, spread so none covers another; the
    // axis numbers give way to them.
    const QRectF plot = priceArea();
    constexpr double tagHeight = 18;
    std::vector<const Level *> tagged;
    std::vector<double> wanted;
    for (const Level &level : levels) {
        const double y = v.yOfPrice(level.price);
        if (level.axisTag && y >= plot.top() && y <= plot.bottom()) {
            tagged.push_back(&level);
            wanted.push_back(std::round(y) + 0.5);
        }
    }
    const std::vector<double> placed = ChartMath::spreadTags(wanted, tagHeight, plot.top(), plot.bottom());

    painter.setFont(font());
    painter.setPen(axisText);
    for (const double price : gridPrices(v)) {
        const double y = std::round(v.yOfPrice(price)) + 0.5;
        const bool covered = std::any_of(
            placed.begin(), placed.end(), [&](double tag) { return std::abs(tag - y) < tagHeight / 2 + 7; });
        if (!covered)
            painter.drawText(
                QRectF(plot.right() + 6, y - 8, axisWidth - 8, 16), Qt::AlignLeft | Qt::AlignVCenter, priceText(price));
    }
    for (std::size_t i = 0; i < tagged.size(); ++i) {
        const Level &level = *tagged[i];
        const QRectF tag(plot.right() + 1, placed[i] - tagHeight / 2, axisWidth - 2, tagHeight);
        if (std::abs(placed[i] - wanted[i]) > 1) { // moved off its line: a stroke shows where it belongs
            painter.setPen(QPen(level.colour, 1));
            painter.drawLine(QPointF(plot.right() - 4, wanted[i]), QPointF(plot.right() + 1, placed[i]));
        }
        painter.fillRect(tag, level.colour);
        painter.setPen(level.colour.lightness() > 140 ? QColor(20, 20, 20) : Qt::white);
        painter.drawText(tag.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, priceText(level.price));
    }
}

void ChartWidget::paintCrosshair(QPainter &painter, const ChartMath::View &v) const
{
    const QRectF plot = plotRect();
    if (!m_mouse || !plot.contains(*m_mouse) || m_drag == Drag::Line)
        return;
    const QPointF at = *m_mouse;
    painter.setPen(QPen(axisText, 1, Qt::DashLine));
    painter.drawLine(QPointF(plot.left(), at.y()), QPointF(plot.right(), at.y()));
    painter.drawLine(QPointF(at.x(), plot.top()), QPointF(at.x(), plot.bottom()));
    painter.setPen(Qt::white);
    if (priceArea().contains(at)) {
        const QRectF priceTag(plot.right() + 1, at.y() - 9, axisWidth - 2, 18);
        painter.fillRect(priceTag, QColor(70, 78, 96));
        painter.drawText(priceTag.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
            priceText(ChartMath::snapToPoint(v.priceAtY(at.y()), m_digits)));
    }
    const double index = std::round(v.candleAtX(at.x()));
    if (index >= 0 && index < double(m_known)) {
        const QRectF timeTag(at.x() - 60, plot.bottom() + 2, 120, timeAxisHeight - 3);
        painter.fillRect(timeTag, QColor(70, 78, 96));
        const std::int64_t time = m_candles.bars[std::size_t(index)].time;
        painter.drawText(timeTag, Qt::AlignCenter,
            m_timeLabel ? m_timeLabel(time, true) : QString::fromStdString(TextFormat::dateTime(time)).left(16));
    }
}

void ChartWidget::paintHeader(QPainter &painter) const
{
    const auto tf = std::find_if(ChartMath::timeframes().begin(), ChartMath::timeframes().end(),
        [this](const ChartMath::Timeframe &t) { return t.seconds == m_candles.seconds; });
    QString text = m_symbol + ", "
        + (tf != ChartMath::timeframes().end() ? QString::fromLatin1(tf->name.data(), int(tf->name.size())) : "?");
    // The candle under the mouse, or the newest.
    std::optional<std::size_t> shown;
    if (m_mouse && plotRect().contains(*m_mouse)) {
        const double index = std::round(view().candleAtX(m_mouse->x()));
        if (index >= 0 && index < double(m_known))
            shown = std::size_t(index);
    } else if (m_known > 0) {
        shown = m_known - 1;
    }
    if (shown) {
        const Bar bar = candle(*shown);
        text += QStringLiteral("   O %1  H %2  L %3  C %4")
                    .arg(priceText(bar.open), priceText(bar.high), priceText(bar.low), priceText(bar.close));
    }
    if (m_rewindPicking)
        text += tr("      Click a bar to rewind to its close (Esc cancels)");
    else if (m_tool)
        text += QStringLiteral("      ") + drawingHint();
    painter.setPen(m_rewindPicking || m_tool ? pendingOpenColour : axisText);
    painter.drawText(QRectF(8, 0, width() - 16, headerHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
    if (m_ended) {
        const QString ended = tr("Test ended: no more data");
        const QFontMetrics metrics(font());
        const QRectF box(width() - axisWidth - metrics.horizontalAdvance(ended) - 28, 2,
            metrics.horizontalAdvance(ended) + 20, headerHeight - 4);
        painter.fillRect(box, QColor(183, 28, 28));
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, ended);
    }
}

void ChartWidget::resizeEvent(QResizeEvent *)
{
    if (m_follow)
        followNewest();
}

void ChartWidget::mousePressEvent(QMouseEvent *event)
{
    // Who takes a press, first to last: rewind picking, the drawing tool, the panel's
    // lines, an order's TP and SL lines, the price axis, the drawings, and scrolling.
    m_swallowContextMenu = false;
    if (m_rewindPicking && pickRewind(event)) {
        m_swallowContextMenu = event->button() == Qt::RightButton;
        return;
    }
    if (event->button() == Qt::RightButton && (m_tool || m_placing)) {
        cancelDrawingTool();
        m_swallowContextMenu = true;
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const ChartMath::View v = view();
    const QPointF at = event->position();
    m_dragStartX = at.x();
    m_dragStartFirst = m_firstCandle;
    if (pressWithTool(at))
        return;
    if (const auto line = ChartMath::hitLine(shownLines(), v, at.y(), lineGrabPixels);
        line && at.x() <= plotRect().right() + axisWidth) {
        m_drag = Drag::Line;
        m_dragLine = *line;
        m_frozenRange = std::make_pair(v.priceLow, v.priceHigh);
        return;
    }
    if (grabOrderLevel(at) || grabPriceAxis(at) || grabDrawing(at))
        return;
    if (plotRect().contains(at)) {
        m_drag = Drag::Scroll;
        setCursor(Qt::ClosedHandCursor);
    }
}

void ChartWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    m_mouse = at;
    if (m_drag == Drag::Line) {
        const ChartMath::View v = view();
        const QRectF prices = priceArea();
        const double y = std::clamp(at.y(), prices.top(), prices.bottom());
        const double price = ChartMath::snapToPoint(v.priceAtY(y), m_digits);
        auto &line = m_lines[static_cast<std::size_t>(m_dragLine)];
        if (price > 0 && price != line.price) {
            line.price = price;
            emit lineMoved(m_dragLine, price, false);
        }
    } else if (m_drag == Drag::OrderLevel || m_drag == Drag::PriceAxis) {
        dragTo(at);
    } else if (m_drag == Drag::Drawing) {
        dragDrawing(at);
    } else if (m_drag == Drag::Scroll) {
        m_firstCandle = m_dragStartFirst - (at.x() - m_dragStartX) / m_candleWidth;
        m_follow = false;
        clampScroll();
    } else if (m_placing) {
        dragDrawing(at); // placed by two clicks: the second end follows the mouse
    } else {
        const bool overLine = ChartMath::hitLine(shownLines(), view(), at.y(), lineGrabPixels).has_value()
            || (plotRect().contains(at) && orderLevelAt(at.y())) || at.x() > plotRect().right();
        Qt::CursorShape shape = m_rewindPicking ? Qt::PointingHandCursor : Qt::CrossCursor;
        if (overLine)
            shape = Qt::SizeVerCursor;
        else if (!m_rewindPicking && !m_tool && drawingAt(at))
            shape = Qt::SizeAllCursor;
        setCursor(shape);
    }
    update();
}

void ChartWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_drag == Drag::Line) {
        const auto &line = m_lines[static_cast<std::size_t>(m_dragLine)];
        emit lineMoved(m_dragLine, line.price, true);
        m_frozenRange.reset();
    } else if (m_drag == Drag::OrderLevel || m_drag == Drag::PriceAxis) {
        releaseDrag();
    } else if (m_drag == Drag::Drawing) {
        releaseDrawing(event->position());
    } else if (m_drag == Drag::Scroll) {
        // Scrolled to the newest candle: follow it again.
        const double visible = plotRect().width() / m_candleWidth;
        m_follow = m_firstCandle + visible >= static_cast<double>(m_known);
        setCursor(Qt::CrossCursor);
    }
    m_drag = Drag::None;
    update();
}

void ChartWidget::wheelEvent(QWheelEvent *event)
{
    if (scrollPriceAxis(event))
        return;
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    const double anchorX = m_follow ? plotRect().right() : event->position().x();
    const double anchorCandle = m_firstCandle + (anchorX - plotRect().left()) / m_candleWidth;
    const bool follow = m_follow;
    setCandleWidth(m_candleWidth * std::pow(1.25, steps));
    if (!follow) {
        m_firstCandle = anchorCandle - (anchorX - plotRect().left()) / m_candleWidth;
        clampScroll();
    }
    event->accept();
    update();
}

void ChartWidget::leaveEvent(QEvent *)
{
    m_mouse.reset();
    update();
}

void ChartWidget::keyPressEvent(QKeyEvent *event)
{
    if (drawingKey(event)) {
        update();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        if (!m_rewindPicking)
            return QWidget::keyPressEvent(event);
        setRewindPicking(false);
        break;
    case Qt::Key_End:
        m_follow = true;
        followNewest();
        break;
    case Qt::Key_Home:
        m_follow = false;
        m_firstCandle = 0;
        clampScroll();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: setCandleWidth(m_candleWidth * 1.25); break;
    case Qt::Key_Minus: setCandleWidth(m_candleWidth / 1.25); break;
    default: QWidget::keyPressEvent(event); return;
    }
    update();
}
