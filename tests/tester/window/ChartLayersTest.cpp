// SPDX-License-Identifier: MIT
// The chart's view and layers (offscreen): the view hands a press to its layers by
// priority and the drag to the one that took it; the tester's layers take a press in the
// documented order, and the cursor tells which one would; charts that share a drawing
// store show and edit the same drawings.
#include "ChartWithOrder.h"
#include "window/chart/ChartLayer.h"
#include "window/chart/ChartView.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <string>

using namespace korvel::tester;

namespace {

// A layer that logs what the view asks of it and answers as told.
class StubLayer : public ChartLayer
{
public:
    // The log is held by reference and shared by the stubs of a test, so one list shows the order
    // of calls across layers. It has to outlive them.
    StubLayer(std::string name, int priority, std::vector<std::string> &log)
        : m_name(std::move(name))
        , m_priority(priority)
        , m_log(log)
    { }

    int priority() const override { return m_priority; }
    // The comma operator writes the log entry first and then yields the answer, so a layer that
    // ignores the press still shows up as asked.
    Press press(QPointF, Qt::MouseButton) override { return note("press"), answer; }
    void move(QPointF) override { note("move"); }
    void release(QPointF) override { note("release"); }
    std::optional<Qt::CursorShape> hover(QPointF) override { return note("hover"), cursor; }

    // By default a stub lets the press pass on to the next layer, and its empty cursor claims no
    // point.
    Press answer = Press::Ignored;
    std::optional<Qt::CursorShape> cursor;

private:
    // Entries read like "low press". The tests compare whole lists of them, so both the wording
    // and the order count.
    void note(const char *what) { m_log.push_back(m_name + " " + what); }

    std::string m_name;
    int m_priority;
    std::vector<std::string> &m_log;
};

using Log = std::vector<std::string>;
using LayeredChart = ChartWithOrder;

// Each case fixes the three answers, sends one press, move and release through a view, and
// compares which layers were called. A layer that answers anything but Ignored ends the search.
TEST(ChartViewLayers, APressGoesToTheLayersByPriorityAndOnlyADragKeepsTheMouse)
{
    struct Case
    {
        const char *name;
        ChartLayer::Press low, middle, high; // the answers of the layers of priority 10, 20 and 30
        // The layers asked about the press, in order, and then the calls that the following move
        // and release cause.
        Log afterPress, afterMoveAndRelease;
        bool scrolls, swallowsMenu;
    };
    using P = ChartLayer::Press;
    // In the second case low ignores the press and middle answers Drag. High would answer Drag too
    // but is never asked, and only middle gets the move and the release.
    const Case cases[] = {
        { "nobody takes it: the view scrolls", P::Ignored, P::Ignored, P::Ignored,
            { "low press", "middle press", "high press" }, {}, true, false },
        { "a drag keeps the mouse to the release", P::Ignored, P::Drag, P::Drag, { "low press", "middle press" },
            { "middle move", "middle release" }, false, false },
        { "a click takes no moves", P::Click, P::Drag, P::Ignored, { "low press" },
            { "low hover", "middle hover", "high hover" }, false, false },
        { "a click that takes the menu's place", P::ClickNoMenu, P::Ignored, P::Ignored, { "low press" },
            { "low hover", "middle hover", "high hover" }, false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget surface;
        surface.resize(600, 300);
        Log log;
        // The surface, the log and the layers are declared before the view, so they are destroyed
        // after it.
        StubLayer high("high", 30, log), low("low", 10, log), middle("middle", 20, log);
        low.answer = c.low, middle.answer = c.middle, high.answer = c.high;
        ChartView view(surface);
        for (ChartLayer *layer : { static_cast<ChartLayer *>(&high), static_cast<ChartLayer *>(&low),
                 static_cast<ChartLayer *>(&middle) }) // added out of priority order
            view.addLayer(*layer);
        const QPointF at(200, 150);
        // The view returns the closed hand only when no layer took the press and it scrolls by
        // itself.
        const auto cursor = view.press(at, Qt::LeftButton);
        EXPECT_EQ(log, c.afterPress);
        EXPECT_EQ(cursor == Qt::ClosedHandCursor, c.scrolls);
        // Emptied so that the next comparison sees only what the move and the release cause.
        log.clear();
        // After a click no layer holds the mouse, so this move is a plain hover. No stub has a
        // cursor set, so all three are asked in turn, and the release reaches none of them. While
        // the view scrolls, the layers hear nothing.
        view.move(at + QPointF(30, 0));
        view.release(at + QPointF(30, 0), Qt::LeftButton);
        EXPECT_EQ(log, c.afterMoveAndRelease);
        // Reading the flag also resets it, so the order of these two checks matters: the first
        // call gives the answer for this press, the second must be false.
        EXPECT_EQ(view.swallowsMenu(), c.swallowsMenu);
        EXPECT_FALSE(view.swallowsMenu()) << "asked once";
    }
}

TEST(ChartViewLayers, TheCursorIsTheFirstLayersByPriority)
{
    QWidget surface;
    surface.resize(600, 300);
    Log log;
    StubLayer high("high", 30, log), low("low", 10, log), middle("middle", 20, log);
    ChartView view(surface);
    view.addLayer(high);
    view.addLayer(middle);
    view.addLayer(low);
    EXPECT_EQ(view.move({ 100, 100 }), Qt::CrossCursor) << "no layer claims the point";
    high.cursor = Qt::SizeVerCursor;
    middle.cursor = Qt::SizeAllCursor;
    // The first move has already logged a hover for each layer, which would spoil the comparison
    // below.
    log.clear();
    EXPECT_EQ(view.move({ 100, 100 }), Qt::SizeAllCursor);
    // Low is asked and has no cursor, middle answers, and the search ends there. High has a cursor
    // as well but is not reached.
    EXPECT_EQ(log, (Log { "low hover", "middle hover" }));
}

// One point claimed by several of the tester's layers: the one of highest priority takes
// the press, but a press on an order line's chip takes the order's line.
TEST_F(LayeredChart, TheLayersTakeAPressInTheDocumentedOrder)
{
    const double bidPrice = bid;
    struct Case
    {
        const char *name;
        bool panelLineOnTheOrdersTakeProfit;
        bool picking;
        bool tool;
        // A zero is replaced by 300 below. The value 790 lies on the price axis of a chart 800
        // pixels wide.
        int x; // 0: in the plot
        const char *chip; // the press on the chip whose name begins so, instead of at x
        // The expected text is built from the signals and the price range seen after the drag, so
        // it names exactly one taker.
        const char *taker;
    };
    const Case cases[] = {
        { "the panel's line over the order's", true, false, false, 0, nullptr, "panel line" },
        { "the order's line alone", false, false, false, 0, nullptr, "order line" },
        { "the drawing tool over the panel's line", true, false, true, 0, nullptr, "drawing tool" },
        { "rewind picking over the panel's line", true, true, false, 0, nullptr, "rewind" },
        { "the panel's line over the price axis", true, false, false, 790, nullptr, "panel line" },
        { "the price axis over the order's line", false, false, false, 790, nullptr, "price axis" },
        { "the order's chip on the panel's line", true, false, false, 0, "#7 Buy 0.30 TP", "order line" },
        { "the panel's chip on the order's line", true, false, false, 0, "TP  ", "panel line" },
        { "the order's chip alone", false, false, false, 0, "#7 Buy 0.30 TP", "order line" },
        { "the drawing tool over the order's chip", true, false, true, 0, "#7 Buy 0.30 TP", "drawing tool" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // This chart hides the fixture's own. A new one for each case keeps a tool, a picking mode
        // or a scaled price axis from carrying over into the next.
        ChartWidget chart;
        chart.resize(800, 400);
        chart.setSeries(bars, QStringLiteral("EURUSD"), 5);
        chart.setTimeframe(60);
        ChartMath::ReplayPoint point;
        point.replayed = 200;
        chart.setReplay(point, bidPrice, bidPrice + 0.0001);
        Order buy;
        buy.id = 7;
        buy.price = bidPrice + 0.0001;
        buy.tp = tp;
        buy.sl = ChartMath::snapToPoint(bidPrice - 0.0008, 5);
        buy.lots = 0.3;
        chart.setOrders({ buy }, {});
        // The panel's line gets exactly the order's take profit price, so both lie on the same
        // pixel row and only the order of the layers decides.
        if (c.panelLineOnTheOrdersTakeProfit)
            chart.setLines({ TesterEngine::LineState { true, tp }, {}, {} });
        chart.show();
        if (c.tool)
            chart.setDrawingTool(Drawings::Kind::TrendLine);
        if (c.picking)
            chart.setRewindPicking(true);
        // The spies are created after the setup, so signals sent while the chart was being
        // prepared are not counted.
        QSignalSpy line(&chart, &ChartWidget::lineMoved), order(&chart, &ChartWidget::orderLevelMoved),
            picked(&chart, &ChartWidget::rewindPicked), drawn(&chart, &ChartWidget::drawingsChanged);
        const auto y = chart.orderLevelY(7, true);
        ASSERT_TRUE(y);
        QPoint from(c.x ? c.x : 300, *y);
        // The chip's centre replaces the point on the line, in x as well as in y.
        if (c.chip) {
            const auto chip = chart.chipRect(QString::fromLatin1(c.chip));
            ASSERT_TRUE(chip);
            from = chip->center().toPoint();
        }
        // One gesture serves every taker: a press and a lift of 30 pixels in three steps is enough
        // to move a line, scale the axis, draw a trend line or pick a bar.
        QTest::mousePress(&chart, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 3; ++i)
            QTest::mouseMove(&chart, from - QPoint(0, 10 * i));
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, from - QPoint(0, 30));
        // Names are appended and not assigned, so two takers give a joined text and none gives an
        // empty one. Both fail the comparison.
        std::string taker;
        if (!line.isEmpty())
            taker += "panel line";
        if (!order.isEmpty())
            taker += "order line";
        if (!picked.isEmpty())
            taker += "rewind";
        if (!drawn.isEmpty())
            taker += "drawing tool";
        // Scaling the axis is read from the chart's state, not from a signal. A new chart has no
        // manual range, so one can only come from this drag.
        if (chart.manualPriceRange())
            taker += "price axis";
        EXPECT_EQ(taker, c.taker);
    }
}

// The cursor shows what a press at the point would do.
TEST_F(LayeredChart, TheCursorShowsWhichLayerAPressWouldReach)
{
    const auto y = chart.orderLevelY(7, true);
    ASSERT_TRUE(y);
    const double low = ChartMath::snapToPoint(bid - 0.0004, 5);
    // A horizontal line is placed by its first point alone, so the second stays empty.
    chart.setDrawings({ { Drawings::Kind::HorizontalLine, { (*bars)[150].time, low }, {} } });
    const int drawingY = chart.drawingHandles(0).at(0).toPoint().y();
    struct Case
    {
        const char *name;
        QPoint at;
        bool picking, tool;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        { "the order's TP line", { 300, *y }, false, false, Qt::SizeVerCursor },
        { "a drawing", { 300, drawingY }, false, false, Qt::SizeAllCursor },
        { "the price axis", { 790, 200 }, false, false, Qt::SizeVerCursor },
        { "the order's line while picking", { 300, *y }, true, false, Qt::PointingHandCursor },
        { "a drawing with a tool picked", { 300, drawingY }, false, true, Qt::CrossCursor },
        { "the price axis with a tool picked", { 790, 200 }, false, true, Qt::SizeVerCursor },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both modes are set anew for each case, also to off, so that none is left over from the
        // case before.
        chart.setDrawingTool(c.tool ? std::optional(Drawings::Kind::TrendLine) : std::nullopt);
        chart.setRewindPicking(c.picking);
        // No button is down, so this only hovers and the chart updates its cursor.
        QTest::mouseMove(&chart, c.at);
        EXPECT_EQ(chart.cursor().shape(), c.cursor);
    }
}

TEST_F(LayeredChart, ChartsThatShareADrawingStoreShowAndEditTheSameDrawings)
{
    ChartWidget other;
    other.resize(800, 400);
    other.setSeries(bars, QStringLiteral("EURUSD"), 5);
    other.setTimeframe(300); // another timeframe: the drawings keep their times and prices
    other.shareDrawings(chart.drawingStore());
    other.show();
    // Each chart has its own signal although the drawings are shared, so the spies can tell which
    // of the two reported the edit.
    QSignalSpy changedHere(&chart, &ChartWidget::drawingsChanged);
    QSignalSpy changedThere(&other, &ChartWidget::drawingsChanged);

    chart.setDrawingTool(Drawings::Kind::TrendLine);
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(&chart, QPoint(260, 200));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(300, 250));
    ASSERT_EQ(chart.drawings().size(), 1u);
    // The lists hold times and prices, not pixels, so they are equal although the two charts
    // differ in timeframe.
    EXPECT_EQ(other.drawings(), chart.drawings());
    EXPECT_EQ(changedHere.size(), 1) << "the chart that drew it tells";
    EXPECT_EQ(changedThere.size(), 0);

    // The other chart deletes what this one holds selected: the selection goes with it.
    ASSERT_EQ(chart.selectedDrawing(), 0u);
    other.deleteAllDrawings();
    EXPECT_TRUE(chart.drawings().empty());
    // The selection is an index into the shared list. Kept after the deletion, it would point at a
    // drawing that is gone.
    EXPECT_FALSE(chart.selectedDrawing());

    // And what this one is placing by two clicks: the tool is put down, the mouse moves on.
    chart.setDrawingTool(Drawings::Kind::Rectangle);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(200, 150));
    // The half-placed rectangle is already in the list after the first click, so the other chart
    // can remove it by replacing the list.
    ASSERT_EQ(chart.drawings().size(), 1u);
    other.setDrawings({});
    EXPECT_FALSE(chart.drawingTool());
    QTest::mouseMove(&chart, QPoint(320, 260));
    // With the tool still in hand this click would set the second corner. Both lists staying empty
    // shows that nothing of the placement was left.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(320, 260));
    EXPECT_TRUE(chart.drawings().empty());
    EXPECT_TRUE(other.drawings().empty());
}

} // namespace
