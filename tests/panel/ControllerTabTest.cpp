// The tester speed knob, the group-close boxes and the close buttons.
#include "PanelFixture.h"

#include "link/TForm2.h"
#include "orderlist/TForm3.h"
#include "panel/TForm1.h"
#include "panel/TuEKnob.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

namespace {

// Sends one wheel turn to the middle of the widget. Only the angle delta is filled in, in Qt's
// eighths of a degree, so 120 is one notch of a common mouse wheel. sendEvent delivers at once, so
// the event can live on the stack and the caller may check the result on the next line.
void turnWheel(QWidget *widget, int delta)
{
    const QPointF centre = widget->rect().center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

} // namespace

// A positive delta lowers the position by one: from 5, delta 120 gives 4 and "Speed,15". At the
// ends, 1 and 7, the position stays put but the command is still sent.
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
    const Case cases[] = {
        { "forward", 5, 120, 4, "Speed,15" },
        { "backward", 5, -120, 6, "Speed,5" },
        { "forward at the lowest position", 1, 120, 1, "Speed,30" },
        { "backward at the highest position", 7, -120, 7, "Speed,0" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Form1->uEKnob1->setPosition(c.start);
        turnWheel(Form1->uEKnob1, c.delta);
        EXPECT_EQ(Form1->uEKnob1->position(), c.position);
        EXPECT_EQ(Form2->uEKnob1->position(), c.position);
        EXPECT_EQ(nextCommand(), QString::fromLatin1(c.command));
    }
}

TEST_F(PanelTest, KnobSnapsToWholePositionsMirrorsAndSendsOnlyOnRelease)
{
    // 2.5 is a tie and must land on 2, where qRound would give 3; 3.6 must go up to 4, so cutting
    // off the fraction would fail too.
    Form1->uEKnob1->setPosition(2.5);
    EXPECT_EQ(Form1->uEKnob1->position(), 2);
    EXPECT_EQ(Form2->uEKnob1->position(), 2);
    Form1->uEKnob1->setPosition(3.6);
    EXPECT_EQ(Form1->uEKnob1->position(), 4);
    EXPECT_EQ(receivedCommands(), QStringList());

    // A release alone, without a press and with the right button, is enough to send the speed for
    // position 4.
    QTest::mouseRelease(Form1->uEKnob1, Qt::RightButton);
    EXPECT_EQ(nextCommand(), QStringLiteral("Speed,15"));

    // The connection window's knob moves the panel's.
    Form2->uEKnob1->setPosition(6);
    EXPECT_EQ(Form1->uEKnob1->position(), 6);
}

TEST_F(PanelTest, GroupBoxesMirrorTheirTwinsOnTheOrderListWindow)
{
    // The twins do not share numbers throughout: boxes 4, 9, 10 and 11 of the panel pair with 1 to
    // 4 of the list, while 5 to 8 match.
    const std::pair<QCheckBox * TForm1::*, QCheckBox * TForm3::*> pairs[] = {
        { &TForm1::CheckBox4, &TForm3::CheckBox1 },
        { &TForm1::CheckBox9, &TForm3::CheckBox2 },
        { &TForm1::CheckBox10, &TForm3::CheckBox3 },
        { &TForm1::CheckBox11, &TForm3::CheckBox4 },
        { &TForm1::CheckBox5, &TForm3::CheckBox5 },
        { &TForm1::CheckBox6, &TForm3::CheckBox6 },
        { &TForm1::CheckBox7, &TForm3::CheckBox7 },
        { &TForm1::CheckBox8, &TForm3::CheckBox8 },
    };
    for (const auto &[panelBox, listBox] : pairs) {
        QCheckBox *mine = Form1->*panelBox;
        QCheckBox *twin = Form3->*listBox;
        SCOPED_TRACE(mine->text().toStdString());
        EXPECT_EQ(mine->text(), twin->text());
        mine->setChecked(true);
        EXPECT_TRUE(twin->isChecked());
        mine->setChecked(false);
        EXPECT_FALSE(twin->isChecked());
        twin->setChecked(true);
        EXPECT_TRUE(mine->isChecked());
        // Leaves both boxes clear, so no pair affects the next.
        twin->setChecked(false);
        EXPECT_FALSE(mine->isChecked());
    }
}

TEST_F(PanelTest, CloseButtonsActOnAMouseReleaseOfAnyButtonOnly)
{
    Form1->CheckBox4->setChecked(true);
    Form1->Button1->click(); // keyboard or code activation does nothing
    EXPECT_EQ(receivedCommands(), QStringList());

    QTest::mouseClick(Form1->Button1, Qt::RightButton);
    EXPECT_EQ(nextCommand(), QStringLiteral("Group_Order,AllBuy,none,none,none"));
    // The group close clears the group's boxes on both windows.
    EXPECT_FALSE(Form3->CheckBox1->isChecked());
    EXPECT_FALSE(Form1->CheckBox4->isChecked());

    Form1->MenuItem7Click();
    // Reads off the "SetPD_Line,Hide" that the switch to pending sends, or nextCommand below would
    // return it instead.
    receivedCommands(150);
    // No box is ticked at this point, yet Ctrl with the click names all four pending groups.
    QTest::mouseClick(Form1->Button2, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(nextCommand(), QStringLiteral("Group_Pending_Order,AllBS,AllBL,AllSS,AllSL"));
}
