// Auto-line boxes, level resets, the reset menu and the reward-to-risk display.
#include "PanelFixture.h"

#include "panel/TForm1.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace {

// Drives the panel as a user would, through check box clicks, label double-clicks and the popup
// menu, and compares the commands it sends with the state its widgets are left in. A table ties
// each price level to its widgets and command word through pointers to members, so one loop body
// serves TP, SL and PD. Commands are read off in the order they were sent, so a test empties what
// its set-up produced before it checks the next one. The last two tests set prices directly and
// check the ratio caption and the signed ratio.
struct Level
{
    const char *name;
    QCheckBox *TForm1::*box;
    QDoubleSpinBox *TForm1::*field;
    QLabel *TForm1::*label;
    const char *line; // "SetTP_Line" ...
    const char *resetItem;
};

// The order matters: PD has to stay last, because the reset menu test expects the item to keep the
// name of the last level its loop visited.
const Level levels[] = {
    { "TP", &TForm1::CheckBox1, &TForm1::FloatSpinEdit2, &TForm1::Label1, "SetTP_Line", "Reset TP_Price" },
    { "SL", &TForm1::CheckBox2, &TForm1::FloatSpinEdit3, &TForm1::Label2, "SetSL_Line", "Reset SL_Price" },
    { "PD", &TForm1::CheckBox3, &TForm1::FloatSpinEdit4, &TForm1::Label7, "SetPD_Line", "Reset PD_Price" },
};

// Joins the command word and the action with a comma, so TP with "Show" gives "SetTP_Line,Show".
QString lineCommand(const Level &level, const char *action)
{
    return QString::fromLatin1(level.line) + QLatin1Char(',') + QLatin1String(action);
}

} // namespace

TEST_F(PanelTest, AutoLineBoxLocksTheFieldAndShowsOrHidesItsLine)
{
    Form1->MenuItem7Click(); // pending mode, so the PD row is there too
    // Takes away whatever the mode switch sent, so that the first nextCommand() below answers the
    // first click.
    receivedCommands(150);
    for (const Level &level : levels) {
        SCOPED_TRACE(level.name);
        QCheckBox *box = Form1->*level.box;
        QDoubleSpinBox *field = Form1->*level.field;
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(box->isChecked());
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_EQ(nextCommand(), lineCommand(level, "Show"));
        // Read-only blocks typing but not setValue(), and a value other than 0 gives the second
        // click something to clear.
        field->setValue(1.23456); // the line price written by the trade information
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_FALSE(field->isReadOnly());
        EXPECT_EQ(field->value(), 0);
        EXPECT_EQ(nextCommand(), lineCommand(level, "Hide"));
    }
}

TEST_F(PanelTest, UntickingAnEmptyLevelHidesTheLineWithoutRecomputingTheRatio)
{
    // A marker that no ratio caption equals: if unticking recomputed the ratio while the TP field
    // is still 0, this text would be overwritten.
    Form1->Label5->setText(QStringLiteral("unchanged"));
    Form1->CheckBox1->setChecked(true);
    Form1->CheckBox1->setChecked(false);
    EXPECT_EQ(receivedCommands(), QStringList({ "SetTP_Line,Show", "SetTP_Line,Hide" }));
    EXPECT_EQ(Form1->Label5->text(), QStringLiteral("unchanged"));
}

TEST_F(PanelTest, DoubleClickOnALevelLabelResetsTheLineOrClearsTheField)
{
    Form1->MenuItem7Click();
    receivedCommands(150);
    for (const Level &level : levels) {
        SCOPED_TRACE(level.name);
        QCheckBox *box = Form1->*level.box;
        QDoubleSpinBox *field = Form1->*level.field;

        // With the box unticked, the double-click on the label sets the field back to 0.
        field->setValue(1.5);
        QTest::mouseDClick(Form1->*level.label, Qt::LeftButton);
        EXPECT_EQ(field->value(), 0);

        // With the box ticked, the same double-click sends Reset and the field keeps its 1.5.
        box->setChecked(true);
        EXPECT_EQ(nextCommand(), lineCommand(level, "Show"));
        field->setValue(1.5);
        QTest::mouseDClick(Form1->*level.label, Qt::LeftButton);
        EXPECT_EQ(field->value(), 1.5);
        EXPECT_EQ(nextCommand(), lineCommand(level, "Reset"));
        // The Hide sent here has to be read before the next round, or it would be taken for the
        // answer to the next level's Show.
        box->setChecked(false);
        EXPECT_EQ(nextCommand(), lineCommand(level, "Hide"));
    }
    // The unticked double-clicks sent nothing.
    EXPECT_EQ(receivedCommands(), QStringList());
}

TEST_F(PanelTest, ResetMenuNamesTheLabelUnderTheCursorAndRepeatsElsewhere)
{
    Form1->MenuItem7Click();
    receivedCommands(150);
    // The cursor has to be in place first, since the menu picks its caption by the widget under
    // it. Emitting aboutToShow() by hand runs that step without opening a popup, which could block
    // the test.
    auto openMenuOver = [](QWidget *widget) {
        QCursor::setPos(widget->mapToGlobal(widget->rect().center()));
        emit Form1->PopupMenu1->aboutToShow();
    };
    for (const Level &level : levels) {
        SCOPED_TRACE(level.name);
        openMenuOver(Form1->*level.label);
        EXPECT_EQ(Form1->MenuItem13->text(), QString::fromLatin1(level.resetItem));
        // The menu resets the line even with the box unticked, and leaves the field alone.
        (Form1->*level.field)->setValue(2);
        Form1->MenuItem13->trigger();
        EXPECT_EQ(nextCommand(), lineCommand(level, "Reset"));
        EXPECT_EQ((Form1->*level.field)->value(), 2);
    }
    // Over a field or a label with another caption the item keeps the last name.
    for (QWidget *elsewhere :
        { static_cast<QWidget *>(Form1->FloatSpinEdit3), static_cast<QWidget *>(Form1->Label4) }) {
        openMenuOver(elsewhere);
        EXPECT_EQ(Form1->MenuItem13->text(), QStringLiteral("Reset PD_Price"));
        Form1->MenuItem13->trigger();
        EXPECT_EQ(nextCommand(), QStringLiteral("SetPD_Line,Reset"));
    }
}

TEST_F(PanelTest, RatioDisplayFollowsTheLevels)
{
    struct Case
    {
        const char *name;
        bool pending;
        double current;
        double pd;
        double tp;
        double sl;
        const char *caption;
    };
    // Reward is the distance from entry to TP, risk the distance from entry to SL. With pending
    // entry 1.16, TP 1.2 and SL 1.1 that is 0.04 / 0.06, shown as 0.67:1; entry 1.14 gives 0.06 /
    // 0.04, or 1.50:1. A buy above the current 1.15 is a stop, below it a limit.
    const Case cases[] = {
        { "market buy", false, 1.15, 0, 1.2, 1.1, "[BUY] 1.00:1" },
        { "market sell", false, 1.15, 0, 1.1, 1.2, "[SELL] 1.00:1" },
        { "market buy above tp", false, 1.25, 0, 1.2, 1.1, "[BUY] Error" },
        { "tp equals sl", false, 1.15, 0, 1.2, 1.2, "[BUY] Error" },
        { "no current price", false, 0, 0, 1.2, 1.1, "---" },
        { "no sl", false, 1.15, 0, 1.2, 0, "---" },
        { "pending buy stop", true, 1.15, 1.16, 1.2, 1.1, "[BUY][Stop] 0.67:1" },
        { "pending buy limit", true, 1.15, 1.14, 1.2, 1.1, "[BUY][Limit] 1.50:1" },
        { "pending sell limit", true, 1.15, 1.16, 1.1, 1.2, "[SELL][Limit] 1.50:1" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The click toggles the mode, so it is made just when the mode differs from the one the
        // case wants.
        if ((Form1->MenuItem7->text() == QLatin1String("Pending")) != c.pending)
            Form1->MenuItem7Click();
        for (QDoubleSpinBox *field : { Form1->FloatSpinEdit2, Form1->FloatSpinEdit3, Form1->FloatSpinEdit4 })
            field->setValue(0);
        // Set before the levels, so that the field changes that follow work with this price; TP is
        // not 0 in any case, so at least one field changes after it.
        Form1->CurrentPrice = c.current;
        Form1->FloatSpinEdit4->setValue(c.pd);
        Form1->FloatSpinEdit2->setValue(c.tp);
        Form1->FloatSpinEdit3->setValue(c.sl);
        EXPECT_EQ(Form1->Label5->text(), QString::fromLatin1(c.caption));
    }
}

TEST_F(PanelTest, RatioOfTheFieldsHasTheSignOfTheSide)
{
    Form1->FloatSpinEdit2->setValue(1.2);
    Form1->FloatSpinEdit3->setValue(1.1);
    EXPECT_NEAR(Form1->RiskRewardRatio(1.15), 1.0, 1e-9);
    // An entry of 1.25 lies above both levels, so there is no valid ratio and the error value
    // 99999999 comes back.
    EXPECT_EQ(Form1->RiskRewardRatio(1.25), 99999999);
    // TP below SL makes it a sell: 0.05 of reward over 0.05 of risk gives 1 with a minus sign. The
    // error value carries the sign of the side too.
    Form1->FloatSpinEdit2->setValue(1.1);
    Form1->FloatSpinEdit3->setValue(1.2);
    EXPECT_NEAR(Form1->RiskRewardRatio(1.15), -1.0, 1e-9);
    EXPECT_EQ(Form1->RiskRewardRatio(1.05), -99999999);
}
