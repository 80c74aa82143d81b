// The window: first show, tab heights, title bar, options menu and the order buttons' look.
#include "PanelFixture.h"

#include "link/TForm2.h"
#include "orderlist/TForm3.h"
#include "panel/TForm1.h"
#include "panel/TuEButton.h"
#include "shell/TAboutForm.h"
#include "shell/TMyConsoleForm.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

// The first show took place in the environment's SetUp, so this checks the record made there. Each
// line is shown and hidden in turn before the reset command.
TEST_F(PanelTest, FirstShowSendsTheLineAndResetCommandsInOrder)
{
    const QStringList expected = { "SetTP_Line,Show", "SetTP_Line,Hide", "SetSL_Line,Show", "SetSL_Line,Hide",
        "SetPD_Line,Show", "SetPD_Line,Hide", "ResetTradePanel,10" };
    EXPECT_EQ(PanelEnvironment::firstShowCommands(), expected);
    EXPECT_EQ(PanelEnvironment::ratioCaptionAfterFirstShow(), QStringLiteral("---"));
    EXPECT_TRUE(Form1->FirstShowDone);
    EXPECT_EQ(Form3->PageControl1->currentIndex(), 0);
    for (QDoubleSpinBox *field : { Form1->FloatSpinEdit2, Form1->FloatSpinEdit3, Form1->FloatSpinEdit4 })
        EXPECT_FALSE(field->isReadOnly());
}

// Covers both ways a window comes back, after hiding and after minimising; neither may send the
// first-show commands again.
TEST_F(PanelTest, ShowingTheWindowAgainRepeatsNothing)
{
    Form1->hide();
    Form1->show();
    Form1->showMinimized();
    Form1->showNormal();
    EXPECT_EQ(receivedCommands(), QStringList());
}

// The steps build on each other, starting from market mode, so their order matters. Pending adds
// 32 on either tab: 444 becomes 476 and 354 becomes 386.
TEST_F(PanelTest, HeightFollowsTheTabAndTheMode)
{
    struct Step
    {
        const char *name;
        // Flips the mode rather than naming it; the steps with false keep the mode of the step
        // before, which shows that a tab change does not lose it.
        bool toggleMode;
        int tab;
        int height;
    };
    const Step steps[] = {
        { "trade info, market", false, 0, 444 },
        { "trade info, pending", true, 0, 476 },
        { "controller, pending", false, 1, 386 },
        { "trade info, pending again", false, 0, 476 },
        { "trade info, market again", true, 0, 444 },
        { "controller, market", false, 1, 354 },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.toggleMode)
            Form1->MenuItem7Click();
        Form1->PageControl1->setCurrentIndex(step.tab);
        EXPECT_EQ(Form1->height(), step.height);
        EXPECT_EQ(Form1->maximumHeight(), step.height);
    }
}

TEST_F(PanelTest, TradeInfoListHasItsSevenRows)
{
    const QStringList names
        = { "Balance", "Equity", "Margin", "Free margin", "Margin level", "Unrealized P/L", "Realized P/L" };
    // Must stop the test on a wrong count, because topLevelItem gives null for a row that does not
    // exist.
    ASSERT_EQ(Form1->ListView1->topLevelItemCount(), names.size());
    for (int row = 0; row < names.size(); ++row)
        EXPECT_EQ(Form1->ListView1->topLevelItem(row)->text(0), names[row]);
    EXPECT_TRUE(Form1->ListView1->isHeaderHidden());
    // The connection window writes values into column 1.
    Form1->ListView1->topLevelItem(1)->setText(1, QStringLiteral("10250.5"));
    EXPECT_EQ(Form1->ListView1->topLevelItem(1)->text(1), QStringLiteral("10250.5"));
}

TEST_F(PanelTest, OptionsSignOpensItsMenuJustBelowIt)
{
    Form1->move(100, 100); // room for the menu on the screen
    QTest::mouseClick(Form1->Label13, Qt::LeftButton);
    EXPECT_TRUE(Form1->PopupMenu2->isVisible());
    // The menu's top left corner must meet the label's bottom left one: for a label 20 high, that
    // is the point (0, 20) of the label in screen coordinates.
    EXPECT_EQ(Form1->PopupMenu2->pos(), Form1->Label13->mapToGlobal(QPoint(0, Form1->Label13->height())));
    Form1->PopupMenu2->hide();
}

TEST_F(PanelTest, OptionsMenuItemsBringUpTheOtherWindows)
{
    const std::pair<QAction *, QWidget *> items[] = { { Form1->MenuItem15, Form3 }, { Form1->MenuItem16, Form2 },
        { Form1->MenuItem17, MyConsoleForm }, { Form1->MenuItem18, AboutForm } };
    for (const auto &[item, window] : items) {
        SCOPED_TRACE(item->text().toStdString());
        // Hidden first, so that being visible afterwards can only come from the menu item.
        window->hide();
        item->trigger();
        EXPECT_TRUE(window->isVisible());
        window->hide();
    }
    EXPECT_EQ(Form1->MenuItem21->text(), QStringLiteral("Visit ") + QStringLiteral(KORVEL_WEBSITE_HOST));
}

// The press uses the right button, so the focus change is not tied to the left one.
TEST_F(PanelTest, PressOnThePriceLabelsTakesTheFocusFromTheFields)
{
    for (QLabel *label : { Form1->Label3, Form1->Label6, Form1->Label14 }) {
        // Given back for each label, since the press before has moved the focus to Panel1.
        Form1->FloatSpinEdit2->setFocus();
        QTest::mousePress(label, Qt::RightButton);
        QTest::mouseRelease(label, Qt::RightButton);
        // focusWidget reports the focus inside the window even when the window is not the active
        // one.
        EXPECT_EQ(Form1->focusWidget(), Form1->Panel1);
    }
}

// Needs no panel, so it uses a button of its own without the fixture.
TEST(TuEButtonTest, FaceAndCaptionTakeTheChosenColours)
{
    TuEButton button(QStringLiteral("BUY"));
    button.resize(94, 47);
    const QColor faces[] = { QColor(0x00, 0x80, 0x00), QColor(0xFF, 0x00, 0x00) };
    for (const QColor &face : faces) {
        button.setColor(face);
        button.setFontColor(Qt::black);
        const QImage image = button.grab().toImage();
        // Samples a point close to the corner of the 94 by 47 button, where the face shows rather
        // than the centre with the caption.
        EXPECT_EQ(QColor(image.pixel(6, 6)), face);
        EXPECT_EQ(button.color(), face);
    }
    button.setFontSize(18);
    EXPECT_EQ(button.fontSize(), 18);
}
