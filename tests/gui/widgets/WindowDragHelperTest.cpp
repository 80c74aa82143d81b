// SPDX-License-Identifier: MIT
#include "gui/widgets/WindowDragHelper.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A window with one drag surface and a plain label on it, and the moves the helper starts.
class WindowDragHelperTest : public ::testing::Test
{
protected:
    // The label is a child of the surface, and just the surface is registered with the helper, so
    // events sent to the label show whether children of a surface are covered too. The window owns
    // the surface and the surface owns the label, so neither is deleted here.
    WindowDragHelperTest()
    {
        window.resize(200, 100);
        surface = new QWidget(&window);
        surface->setGeometry(0, 0, 200, 100);
        label = new QLabel(QStringLiteral("caption"), surface);
        label->setGeometry(10, 10, 80, 20);
        helper = new WindowDragHelper(&window);
        helper->addSurface(surface);
        QObject::connect(helper, &WindowDragHelper::moveStarted, [this] { ++moves; });
        QObject::connect(helper, &WindowDragHelper::surfacePressed, [this] { ++presses; });
    }

    // The position is local to the receiving widget, and the global one is derived from it. Both
    // must agree, since a drag may be measured in either.
    void send(QWidget *to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &event);
    }

    QWidget window;
    QWidget *surface = nullptr;
    QLabel *label = nullptr;
    WindowDragHelper *helper = nullptr;
    int moves = 0;
    int presses = 0;
};

TEST_F(WindowDragHelperTest, AMoveStartsOnlyAfterTheLeftButtonTravelledWhileHeld)
{
    // The two distances lie on either side of the helper's threshold, so the cases follow whatever
    // distance it reports.
    const int far = WindowDragHelper::startDistance() + 2;
    const int near = WindowDragHelper::startDistance() - 1;
    struct Case
    {
        const char *what;
        Qt::MouseButton button;
        int travel; // pointer travel with the button held; < 0: released first, then moved
        int moves;
    };
    const Case cases[] = {
        { "quick click", Qt::LeftButton, 0, 0 },
        { "a tremble below the drag distance", Qt::LeftButton, near, 0 },
        { "a drag", Qt::LeftButton, far, 1 },
        { "a right-button drag", Qt::RightButton, far, 0 },
        { "a middle-button drag", Qt::MiddleButton, far, 0 },
        { "a move after the release", Qt::LeftButton, -far, 0 },
    };
    for (QWidget *target : { surface, static_cast<QWidget *>(label) }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (target == label ? " on the label" : " on the surface"));
            // Both counters are shared by the whole table and must start at zero for each case.
            moves = presses = 0;
            // The label sits 10 pixels down the surface, so its local y becomes 20 - 10 = 10. Both
            // targets are thus pressed at the same height in the window.
            const QPoint at(20, 20 - target->y());
            send(target, QEvent::MouseButtonPress, at, c.button, c.button);
            if (c.travel < 0) {
                send(target, QEvent::MouseButtonRelease, at, c.button, Qt::NoButton);
                // The sign is just a marker for the order of events; negating it gives back the
                // real distance.
                send(target, QEvent::MouseMove, at + QPoint(-c.travel, 0), Qt::NoButton, Qt::NoButton);
            } else {
                // One event per pixel crosses the threshold in the middle of the drag, as a real
                // pointer would, instead of in a single jump.
                for (int x = 1; x <= c.travel; ++x)
                    send(target, QEvent::MouseMove, at + QPoint(x, 0), Qt::NoButton, c.button);
                send(target, QEvent::MouseButtonRelease, at + QPoint(c.travel, 0), c.button, Qt::NoButton);
            }
            EXPECT_EQ(moves, c.moves);
            // A press is reported for the right and middle buttons too, though they start no move.
            EXPECT_EQ(presses, 1);
        }
    }
}

TEST_F(WindowDragHelperTest, OneDragStartsOneMove)
{
    send(surface, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton, Qt::LeftButton);
    for (int x = 1; x <= 40; ++x)
        send(surface, QEvent::MouseMove, QPoint(20 + x, 20), Qt::NoButton, Qt::LeftButton);
    // Moves that follow the start, with the button still held, must not start another one.
    EXPECT_EQ(moves, 1);
}

} // namespace
