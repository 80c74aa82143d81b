// SPDX-License-Identifier: MIT
// Drawings on the chart with synthetic mouse and key events (offscreen): placed with a
// tool by a drag or by two clicks, selected, moved, reshaped and deleted, and never in the
// way of the trading lines, scrolling or rewind picking.
#include "ChartWithOrder.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct DrawingChart : ChartWithOrder
{
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&chart, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(&chart, from + (to - from) * i / 4);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, to);
    }

    // A handle lies on the candle under the point (half a candle either way) and at its
    // price (to the point, far below a pixel).
    void expectNear(QPointF handle, QPoint wanted, const char *what)
    {
        EXPECT_LE(std::abs(handle.x() - wanted.x()), chart.candleWidth() / 2 + 0.5) << what;
        EXPECT_LE(std::abs(handle.y() - wanted.y()), 1.0) << what;
    }
};

TEST_F(DrawingChart, AToolPlacesItsDrawingByADragOrByTwoClicksAndIsThenPutDown)
{
    QSignalSpy changed(&chart, &ChartWidget::drawingsChanged);
    const QPoint a(200, 150), b(300, 250);

    chart.setDrawingTool(Drawings::Kind::TrendLine);
    drag(a, b);
    ASSERT_EQ(chart.drawings().size(), 1u);
    EXPECT_EQ(chart.drawings()[0].kind, Drawings::Kind::TrendLine);
    expectNear(chart.drawingHandles(0)[0], a, "the press is the first end");
    expectNear(chart.drawingHandles(0)[1], b, "the release is the second");
    EXPECT_FALSE(chart.drawingTool()) << "one drawing a tool";
    EXPECT_EQ(chart.selectedDrawing(), 0u) << "the new drawing is selected";
    EXPECT_EQ(changed.size(), 1);

    chart.setDrawingTool(Drawings::Kind::Rectangle);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, a);
    EXPECT_TRUE(chart.drawingTool()) << "a click leaves the second corner on the mouse";
    QTest::mouseMove(&chart, b);
    EXPECT_EQ(changed.size(), 1);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, b);
    ASSERT_EQ(chart.drawings().size(), 2u);
    expectNear(chart.drawingHandles(1)[0], a, "the first click is a corner");
    expectNear(chart.drawingHandles(1)[2], b, "the second click the opposite one");
    EXPECT_FALSE(chart.drawingTool());
    EXPECT_EQ(changed.size(), 2);

    chart.setDrawingTool(Drawings::Kind::HorizontalLine);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(400, 120));
    ASSERT_EQ(chart.drawings().size(), 3u);
    EXPECT_NEAR(chart.drawingHandles(2)[0].y(), 120, 1.0);
    EXPECT_EQ(changed.size(), 3);

    // Escape and a right click put a tool down with its half-placed drawing.
    chart.setDrawingTool(Drawings::Kind::Fibonacci);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, a);
    QTest::keyClick(&chart, Qt::Key_Escape);
    chart.setDrawingTool(Drawings::Kind::TrendLine);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, a);
    QTest::mouseClick(&chart, Qt::RightButton, {}, b);
    EXPECT_EQ(chart.drawings().size(), 3u);
    EXPECT_FALSE(chart.drawingTool());
    EXPECT_EQ(changed.size(), 3);
}

TEST_F(DrawingChart, ADrawingIsSelectedMovedReshapedAndDeleted)
{
    QSignalSpy changed(&chart, &ChartWidget::drawingsChanged);
    const QPoint a(200, 150), b(300, 250);
    chart.setDrawingTool(Drawings::Kind::TrendLine);
    drag(a, b);
    const std::vector<QPointF> placed = chart.drawingHandles(0);
    QTest::keyClick(&chart, Qt::Key_Escape);
    EXPECT_FALSE(chart.selectedDrawing()) << "Escape lets go of the selection";

    // A click near the line selects it; a click away lets go.
    const QPoint middle = ((placed[0] + placed[1]) / 2).toPoint() + QPoint(0, 3);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, middle);
    EXPECT_EQ(chart.selectedDrawing(), 0u);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(600, 320));
    EXPECT_FALSE(chart.selectedDrawing());

    // Its body dragged five candles right and down: both ends move alike.
    const QPoint shift(5 * int(chart.candleWidth()), 30);
    drag(middle, middle + shift);
    EXPECT_EQ(chart.selectedDrawing(), 0u);
    const std::vector<QPointF> moved = chart.drawingHandles(0);
    for (std::size_t end = 0; end < 2; ++end)
        expectNear(moved[end], (placed[end] + shift).toPoint(), "moved with the body");
    EXPECT_EQ(changed.size(), 2);

    // Its second end dragged: the first stays.
    const QPoint reshapedTo(500, 100);
    drag(moved[1].toPoint(), reshapedTo);
    EXPECT_EQ(chart.drawingHandles(0)[0], moved[0]);
    expectNear(chart.drawingHandles(0)[1], reshapedTo, "the end follows its handle");
    EXPECT_EQ(changed.size(), 3);

    // A click that moves nothing changes nothing.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.drawingHandles(0)[0].toPoint());
    EXPECT_EQ(changed.size(), 3);

    QTest::keyClick(&chart, Qt::Key_Delete);
    EXPECT_TRUE(chart.drawings().empty());
    EXPECT_FALSE(chart.selectedDrawing());
    EXPECT_EQ(changed.size(), 4);

    chart.setDrawingTool(Drawings::Kind::HorizontalLine);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, a);
    QTest::keyClick(&chart, Qt::Key_Backspace);
    EXPECT_TRUE(chart.drawings().empty()) << "Backspace deletes as well";
}

TEST_F(DrawingChart, TradingLinesScrollingAndRewindPickingKeepTheirClaim)
{
    const std::int64_t time = (*bars)[150].time;
    const std::vector<Drawings::Drawing> drawings {
        { Drawings::Kind::HorizontalLine, { time, tp }, {} }, // on the order's TP line
        { Drawings::Kind::Rectangle, { (*bars)[120].time, bid + 0.0006 }, { (*bars)[190].time, bid - 0.0006 } },
    };
    chart.setDrawings(drawings);
    QSignalSpy changed(&chart, &ChartWidget::drawingsChanged);
    QSignalSpy orderMoved(&chart, &ChartWidget::orderLevelMoved);

    const auto tpY = chart.orderLevelY(7, true);
    ASSERT_TRUE(tpY);
    drag(QPoint(300, *tpY), QPoint(300, *tpY - 30));
    EXPECT_EQ(orderMoved.size(), 1) << "the order's TP line is dragged, not the drawing on it";
    EXPECT_EQ(chart.drawings(), drawings);

    // A press inside an unselected rectangle scrolls the chart.
    const std::vector<QPointF> corners = chart.drawingHandles(1);
    const QPoint inside = ((corners[0] + corners[2]) / 2).toPoint();
    ASSERT_TRUE(chart.following());
    drag(inside, inside + QPoint(80, 0));
    EXPECT_FALSE(chart.following()) << "scrolled back";
    EXPECT_EQ(chart.drawings(), drawings);
    EXPECT_FALSE(chart.selectedDrawing());

    // Rewind picking takes a click on a drawing, and puts a drawing tool down.
    chart.setDrawingTool(Drawings::Kind::TrendLine);
    QSignalSpy picked(&chart, &ChartWidget::rewindPicked);
    chart.setRewindPicking(true);
    EXPECT_FALSE(chart.drawingTool());
    QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.drawingHandles(1)[0].toPoint());
    EXPECT_EQ(picked.size(), 1);
    EXPECT_FALSE(chart.selectedDrawing());
    EXPECT_EQ(chart.drawings(), drawings);
    EXPECT_EQ(changed.size(), 0);
}

} // namespace
