// SPDX-License-Identifier: MIT
// The window: first show, tab heights, title bar, options menu and the order buttons' look.
#include "PanelFixture.h"

#include "gui/widgets/ColorButton.h"
#include "gui/windows/AboutWindow.h"
#include "gui/windows/DebugConsoleWindow.h"
#include "support/TestApp.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace TestApp;

// Checks the panel window from the outside: its state after the first show, its height, its menus,
// its focus handling and the look of a coloured button. The tests drive the real widgets through
// panelUi() and commands(), then read back widget state, session state or the commands the peer
// received. The panel is shared by the whole test process and its first show happens only once, so
// that show is judged from what PanelEnvironment recorded at the time. The last test needs no
// panel and paints a ColorButton of its own.
TEST_F(PanelTest, FirstShowSendsTheLineAndResetCommandsInOrder)
{
    // Lists are compared element by element, so a swapped Show and Hide fails just as a lost
    // command does.
    const QStringList expected = { "SetTP_Line,Show", "SetTP_Line,Hide", "SetSL_Line,Show", "SetSL_Line,Hide",
        "SetPD_Line,Show", "SetPD_Line,Hide", "ResetTradePanel,10" };
    EXPECT_EQ(PanelEnvironment::firstShowCommands(), expected);
    EXPECT_EQ(PanelEnvironment::ratioCaptionAfterFirstShow(), QStringLiteral("---"));
    EXPECT_TRUE(session().firstShowDone());
    EXPECT_EQ(orderListUi().tabs->currentIndex(), 0);
    for (QDoubleSpinBox *field : { panelUi().takeProfitSpin, panelUi().stopLossSpin, panelUi().pendingPriceSpin })
        EXPECT_FALSE(field->isReadOnly());
}

TEST_F(PanelTest, ShowingTheWindowAgainRepeatsNothing)
{
    // Hiding and minimizing are both tried, since either way back makes the window visible again
    // and could repeat the first-show work.
    panel().hide();
    panel().show();
    panel().showMinimized();
    panel().showNormal();
    EXPECT_EQ(receivedCommands(), QStringList());
}

TEST_F(PanelTest, HeightFollowsTheTabAndTheMode)
{
    struct Step
    {
        const char *name;
        bool toggleMode;
        int tab;
        int height;
    };
    // The steps build on each other: the mode flips from whatever the previous step left, so they
    // can't be reordered. Pending mode adds 32 on either tab (444 to 476, 354 to 386), and the
    // trade info tab is 90 higher than the controller tab in either mode.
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
            commands().toggleOrderMode();
        panelUi().tabs->setCurrentIndex(step.tab);
        EXPECT_EQ(panel().height(), step.height);
        EXPECT_EQ(panel().maximumHeight(), step.height);
    }
}

TEST_F(PanelTest, TradeInfoListHasItsSevenRows)
{
    const QStringList names
        = { "Balance", "Equity", "Margin", "Free margin", "Margin level", "Unrealized P/L", "Realized P/L" };
    // Must stop the test on a mismatch: topLevelItem() returns null past the last row, and the
    // loop dereferences it.
    ASSERT_EQ(panelUi().tradeInfoList->topLevelItemCount(), names.size());
    for (int row = 0; row < names.size(); ++row)
        EXPECT_EQ(panelUi().tradeInfoList->topLevelItem(row)->text(0), names[row]);
    EXPECT_TRUE(panelUi().tradeInfoList->isHeaderHidden());
    // The connection window writes values into column 1.
    panelUi().tradeInfoList->topLevelItem(1)->setText(1, QStringLiteral("10250.5"));
    EXPECT_EQ(panelUi().tradeInfoList->topLevelItem(1)->text(1), QStringLiteral("10250.5"));
}

TEST_F(PanelTest, OptionsSignOpensItsMenuJustBelowIt)
{
    panel().move(100, 100); // room for the menu on the screen
    QTest::mouseClick(panelUi().optionsSign, Qt::LeftButton);
    EXPECT_TRUE(panelUi().optionsMenu->isVisible());
    EXPECT_EQ(
        panelUi().optionsMenu->pos(), panelUi().optionsSign->mapToGlobal(QPoint(0, panelUi().optionsSign->height())));
    // An open popup would stay up and take the mouse input of later tests.
    panelUi().optionsMenu->hide();
}

TEST_F(PanelTest, OptionsMenuItemsBringUpTheOtherWindows)
{
    const std::pair<QAction *, QWidget *> items[]
        = { { panelUi().orderListAction, &orderList() }, { panelUi().connectionsAction, &connection() },
              { panelUi().debuggerAction, &app().debugConsole() }, { panelUi().aboutAction, &app().aboutWindow() } };
    for (const auto &[item, window] : items) {
        SCOPED_TRACE(item->text().toStdString());
        // Hidden first, so that only the triggered item can make it visible.
        window->hide();
        item->trigger();
        EXPECT_TRUE(window->isVisible());
        window->hide();
    }
    EXPECT_EQ(panelUi().visitAction->text(), QStringLiteral("Visit ") + QStringLiteral(KORVEL_WEBSITE_HOST));
}

TEST_F(PanelTest, PressOnThePriceLabelsTakesTheFocusFromTheFields)
{
    for (QLabel *label :
        std::initializer_list<QLabel *> { panelUi().bidLabel, panelUi().askLabel, panelUi().titleLabel }) {
        // The previous round left the focus on the body; without this the later labels would pass
        // even if a press on them did nothing.
        panelUi().takeProfitSpin->setFocus();
        QTest::mousePress(label, Qt::RightButton);
        QTest::mouseRelease(label, Qt::RightButton);
        // focusWidget() names the focused child even when the window isn't the active one, so the
        // check doesn't depend on the desktop.
        EXPECT_EQ(panel().focusWidget(), panelUi().body);
    }
}

TEST(ColorButtonTest, FaceAndCaptionTakeTheChosenColours)
{
    ColorButton button(QStringLiteral("BUY"));
    button.resize(94, 47);
    const QColor faces[] = { QColor(0x00, 0x80, 0x00), QColor(0xFF, 0x00, 0x00) };
    for (const QColor &face : faces) {
        button.setColor(face);
        button.setFontColor(Qt::black);
        const QImage image = button.grab().toImage();
        // Compared exactly near the top left corner of the 94 by 47 button, so border and caption
        // must leave that spot in the plain face colour. The second round also shows that a new
        // colour replaces the old one.
        EXPECT_EQ(QColor(image.pixel(6, 6)), face);
        EXPECT_EQ(button.color(), face);
    }
    button.setFontSize(18);
    EXPECT_EQ(button.fontSize(), 18);
}
