// SPDX-License-Identifier: MIT
// Which presses move the borderless windows: only a left drag on a drag surface.
#include "PanelFixture.h"

#include "gui/widgets/WindowDragHelper.h"
#include "support/TestApp.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

using namespace TestApp;

namespace {

// Replays clicks and drags on individual widgets and counts the window moves they start. Each test
// brings its window into the needed state and passes expectMoves() a table of PressCase rows, one
// for each spot to press. expectMoves() tries the left, right and middle button on each row,
// sending the events through sendMouse() and counting windowMoveStarted signals. A row's flag
// speaks for the left button alone; with the other two the count must stay 0.
struct PressCase
{
    const char *name;
    QWidget *widget;
    QPoint at; // null: the widget's centre
    bool moves; // for a left press; right and middle presses never move
};

// The event goes straight to the given widget, with no search for what lies under the point.
// sendEvent() returns after the event is handled, so the counter can be read at once and the event
// can live on the stack.
void sendMouse(QWidget *to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &event);
}

// Drags with every mouse button on each widget, past the drag distance, and counts the
// moves each drag starts. A plain click first: it never moves a window.
template <typename Window> void expectMoves(Window &window, const std::vector<PressCase> &cases)
{
    const QPoint travel(WindowDragHelper::startDistance() + 4, 0);
    // Context object of the connection below. The window outlives this call, so the connection
    // must end with it, or the lambda would later write to a counter that is gone.
    QObject scope;
    int moves = 0;
    QObject::connect(&window, &Window::windowMoveStarted, &scope, [&moves] { ++moves; });
    for (const PressCase &c : cases) {
        for (const Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton }) {
            SCOPED_TRACE(std::string(c.name) + (button == Qt::LeftButton ? " left" : " other"));
            moves = 0;
            // A null QPoint is (0, 0), so that corner itself can't be requested in a table.
            const QPoint at = c.at.isNull() ? c.widget->rect().center() : c.at;
            sendMouse(c.widget, QEvent::MouseButtonPress, at, button, button);
            sendMouse(c.widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
            EXPECT_EQ(moves, 0) << "a click";
            sendMouse(c.widget, QEvent::MouseButtonPress, at, button, button);
            // A move event names no button of its own; the one being dragged appears only among
            // the held buttons. For the release it is the other way round.
            sendMouse(c.widget, QEvent::MouseMove, at + travel, Qt::NoButton, button);
            sendMouse(c.widget, QEvent::MouseButtonRelease, at + travel, button, Qt::NoButton);
            // Exactly one: a drag that announced its move twice would fail too.
            EXPECT_EQ(moves, c.moves && button == Qt::LeftButton ? 1 : 0);
        }
    }
}

} // namespace

TEST_F(PanelTest, OnlyALeftDragOnADragSurfaceMovesThePanel)
{
    commands().toggleOrderMode(); // the pending buttons in view
    receivedCommands();
    panelUi().buyLimitButton->setEnabled(false);
    SpeedKnob *knob = panelUi().speedKnob;
    // The caption's geometry is in its parent's coordinates; subtracting the knob's position turns
    // the point into one local to the knob, which holds as long as both have the same parent.
    const QPoint underTheKnob = panelUi().speedCaption->geometry().center() - knob->pos();
    // The point must lie outside the round face, or the "knob caption" row would merely press the
    // dial a second time.
    ASSERT_GT(QLineF(knob->knobCentre(), underTheKnob).length(), knob->faceRadius());
    // Empty braces leave the point null and so mean the widget's centre. The list is pressed on
    // its viewport, since that is the widget which receives the mouse events of an item view.
    expectMoves(panel(),
        {
            { "title bar", panelUi().titleBar, {}, true },
            { "body", panelUi().body, QPoint(140, 35), true },
            { "bid", panelUi().bidLabel, {}, true },
            { "knob frame", panelUi().knobFrame, QPoint(2, 2), true },
            { "BUY", panelUi().buyButton, {}, false },
            { "SELL", panelUi().sellButton, {}, false },
            { "Buy Stop", panelUi().buyStopButton, {}, false },
            { "disabled Buy Limit", panelUi().buyLimitButton, {}, false },
            { "lot field", panelUi().lotSpin, {}, false },
            { "TP field", panelUi().takeProfitSpin, {}, false },
            { "TP line box", panelUi().takeProfitFollowsLine, {}, false },
            { "trade info list", panelUi().tradeInfoList->viewport(), {}, false },
            { "pending group panel", panelUi().pendingGroup->boxPanel(), QPoint(2, 2), false },
            { "pending group box", panelUi().pendingGroup->box(GroupBox::AllBuyStop), {}, false },
            { "pending close", panelUi().pendingGroup->closeButton(), {}, false },
            { "knob dial", knob, knob->knobCentre().toPoint(), false },
            { "knob caption", knob, underTheKnob, false },
        });
}

TEST_F(PanelTest, OnlyALeftDragOnADragSurfaceMovesTheConnectionWindow)
{
    connection().show();
    expectMoves(connection(),
        {
            { "settings panel", connectionUi().settingsPanel, QPoint(250, 170), true },
            { "caption", connectionUi().panelServerIdCaption, {}, true },
            { "state", connectionUi().mt4ServerState, {}, true },
            { "window", &connection(), QPoint(260, 4), true },
            { "ID field", connectionUi().panelServerIdEdit, {}, false },
            { "interval", connectionUi().fetchIntervalSpin, {}, false },
            { "knob dial", connectionUi().speedKnob, connectionUi().speedKnob->knobCentre().toPoint(), false },
        });
    // The window is shared with other tests, so it is put away again.
    connection().hide();
}
