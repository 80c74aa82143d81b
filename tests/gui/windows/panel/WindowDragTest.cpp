// SPDX-License-Identifier: MIT
// Which presses move the borderless windows: only a left press on a drag surface.
#include "PanelFixture.h"

#include "support/TestApp.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

using namespace TestApp;

namespace {

struct PressCase
{
    const char *name;
    QWidget *widget;
    QPoint at; // null: the widget's centre
    bool moves; // for a left press; right and middle presses never move
};

// Presses every mouse button on each widget and counts the moves each one starts.
template <typename Window> void expectMoves(Window &window, const std::vector<PressCase> &cases)
{
    QObject scope;
    int moves = 0;
    QObject::connect(&window, &Window::windowMoveStarted, &scope, [&moves] { ++moves; });
    for (const PressCase &c : cases) {
        for (const Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton }) {
            SCOPED_TRACE(std::string(c.name) + (button == Qt::LeftButton ? " left" : " other"));
            moves = 0;
            const QPoint at = c.at.isNull() ? c.widget->rect().center() : c.at;
            QTest::mousePress(c.widget, button, {}, at);
            QTest::mouseRelease(c.widget, button, {}, at);
            EXPECT_EQ(moves, c.moves && button == Qt::LeftButton ? 1 : 0);
        }
    }
}

} // namespace

TEST_F(PanelTest, OnlyALeftPressOnADragSurfaceMovesThePanel)
{
    commands().toggleOrderMode(); // the pending buttons in view
    receivedCommands();
    panelUi().buyLimitButton->setEnabled(false);
    SpeedKnob *knob = panelUi().speedKnob;
    const QPoint underTheKnob = panelUi().speedCaption->geometry().center() - knob->pos();
    ASSERT_GT(QLineF(knob->knobCentre(), underTheKnob).length(), knob->faceRadius());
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

TEST_F(PanelTest, OnlyALeftPressOnADragSurfaceMovesTheConnectionWindow)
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
    connection().hide();
}
