// SPDX-License-Identifier: MIT
// The tester speed knob, the group-close boxes and the close buttons.
#include "PanelFixture.h"

#include "gui/widgets/SpeedKnob.h"
#include "support/TestApp.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

using namespace TestApp;

namespace {

// Drives the speed knob, the group-close boxes and the close buttons through real widget events
// and checks the commands that reach the link peer. Each test starts from the fixture's reset
// state: knob at 5, market mode, boxes clear, no unread commands. Commands are read in arrival
// order, so an unexpected one sent earlier would fail the next comparison. The wheel helper sends
// its event straight to the widget, so the result is there when it returns.
void turnWheel(QWidget *widget, int delta)
{
    const QPointF centre = widget->rect().center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

} // namespace

TEST_F(PanelTest, KnobWheelStepsOncePerNotchAndSendsTheSpeed)
{
    struct Case
    {
        const char *name;
        double start;
        int delta;
        double position;
        const char *command;
    };
    // Turning forward lowers the position and raises the number sent: 5 goes to 4 and sends 15. At
    // either end the position stays put, yet the notch still sends its command.
    const Case cases[] = {
        { "forward", 5, 120, 4, "Speed,15" },
        { "backward", 5, -120, 6, "Speed,5" },
        { "forward at the lowest position", 1, 120, 1, "Speed,30" },
        { "backward at the highest position", 7, -120, 7, "Speed,0" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the position from code sends nothing; otherwise its command would be read below
        // in place of the wheel's.
        panelUi().speedKnob->setPosition(c.start);
        turnWheel(panelUi().speedKnob, c.delta);
        EXPECT_EQ(panelUi().speedKnob->position(), c.position);
        EXPECT_EQ(connectionUi().speedKnob->position(), c.position);
        EXPECT_EQ(nextCommand(), QString::fromLatin1(c.command));
    }
}

TEST_F(PanelTest, KnobSnapsToWholePositionsMirrorsAndSendsOnlyOnRelease)
{
    // The half goes down to 2 here, while 3.6 goes up to 4.
    panelUi().speedKnob->setPosition(2.5);
    EXPECT_EQ(panelUi().speedKnob->position(), 2);
    EXPECT_EQ(connectionUi().speedKnob->position(), 2);
    panelUi().speedKnob->setPosition(3.6);
    EXPECT_EQ(panelUi().speedKnob->position(), 4);
    EXPECT_EQ(receivedCommands(), QStringList());

    // A click on the centre leaves position 4 as it is, and its release sends the matching 15.
    QTest::mouseClick(panelUi().speedKnob, Qt::RightButton, {}, panelUi().speedKnob->knobCentre().toPoint());
    EXPECT_EQ(nextCommand(), QStringLiteral("Speed,15"));

    // The connection window's knob moves the panel's.
    connectionUi().speedKnob->setPosition(6);
    EXPECT_EQ(panelUi().speedKnob->position(), 6);
}

TEST_F(PanelTest, GroupBoxesMirrorTheirTwinsOnTheOrderListWindow)
{
    for (int i = 0; i < GroupBoxCount; ++i) {
        const auto kind = GroupBox(i);
        // The first four enumerators belong to the market group and the rest to the pending group,
        // so the order of the enum matters here.
        const bool market = i < 4;
        QCheckBox *mine = (market ? panelUi().marketGroup : panelUi().pendingGroup)->box(kind);
        QCheckBox *twin = (market ? orderListUi().marketGroup : orderListUi().pendingGroup)->box(kind);
        SCOPED_TRACE(mine->text().toStdString());
        EXPECT_EQ(mine->text(), twin->text());
        mine->setChecked(true);
        EXPECT_TRUE(twin->isChecked());
        mine->setChecked(false);
        EXPECT_FALSE(twin->isChecked());
        twin->setChecked(true);
        EXPECT_TRUE(mine->isChecked());
        twin->setChecked(false);
        EXPECT_FALSE(mine->isChecked());
    }
}

TEST_F(PanelTest, CloseButtonsActOnAMouseReleaseOfAnyButtonOnly)
{
    panelUi().marketGroup->box(GroupBox::AllBuy)->setChecked(true);
    panelUi().marketGroup->closeButton()->click(); // keyboard or code activation does nothing
    // Covers the tick as well: ticking a box sends nothing by itself.
    EXPECT_EQ(receivedCommands(), QStringList());

    QTest::mouseClick(panelUi().marketGroup->closeButton(), Qt::RightButton);
    // Unticked boxes are sent as "none", so each box keeps its place in the command.
    EXPECT_EQ(nextCommand(), QStringLiteral("Group_Order,AllBuy,none,none,none"));
    // The group close clears the group's boxes on both windows.
    EXPECT_FALSE(orderListUi().marketGroup->box(GroupBox::AllBuy)->isChecked());
    EXPECT_FALSE(panelUi().marketGroup->box(GroupBox::AllBuy)->isChecked());

    commands().toggleOrderMode();
    // The mode toggle sends a line command of its own, which has to be read away before the close
    // command.
    receivedCommands();
    QTest::mouseClick(panelUi().pendingGroup->closeButton(), Qt::LeftButton, Qt::ControlModifier);
    // With Ctrl held, all four pending kinds are named although none of their boxes is ticked.
    EXPECT_EQ(nextCommand(), QStringLiteral("Group_Pending_Order,AllBS,AllBL,AllSS,AllSL"));
}
