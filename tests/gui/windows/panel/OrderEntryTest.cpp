// SPDX-License-Identifier: MIT
// Order buttons, their refusals and commands, the mode toggle and the lot wheel.
#include "PanelFixture.h"

#include "gui/widgets/ColorButton.h"
#include "support/TestApp.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

using namespace TestApp;

namespace {
// Clicks an order button as the user would. The pending buttons follow the levels on every
// hook tick, so the button is enabled for the click.
void pressEnabled(ColorButton *button)
{
    // Qt ignores click() on a disabled button, so without this a refusal case could end with no
    // message at all.
    button->setEnabled(true);
    button->click();
}
} // namespace

namespace {

// Prices for one order attempt. The table rows fill these by position: current, TP, SL, PD. A TP
// or SL of 0 counts as not set and is not compared, as the accepted "buy without levels" row
// shows.
struct Levels
{
    double current;
    double tp;
    double sl;
    double pd;
};

// Puts the prices where the order buttons read them: the current price in the session, the other
// three in the panel's fields. With the line boxes unticked, as the fixture leaves them, this
// sends no command.
void setLevels(const Levels &levels)
{
    session().setCurrentPrice(levels.current);
    panelUi().pendingPriceSpin->setValue(levels.pd);
    panelUi().takeProfitSpin->setValue(levels.tp);
    panelUi().stopLossSpin->setValue(levels.sl);
}

using Handler = ColorButton *OrderPanelWindow::Controls::*;

// One order that must be refused, with the exact text the user sees.
struct RefusalCase
{
    const char *name;
    // A pointer to member, not a button: the table is built before the panel exists, and each test
    // looks the button up on the live panel.
    Handler button;
    Levels levels;
    const char *message;
};

// Market orders compare TP and SL with the current price. Pending orders compare PD with the
// current price, and TP and SL with PD: in "buy stop tp low" the TP of 1.15 equals the current
// price but is below the PD of 1.16. A PD equal to the current price is refused too. Before the
// first price the current price is 0, so a buy with SL 1.1 counts as too high. Texts are compared
// exactly, including "Current:" against "Current price:" and the small s in "Sell stop".
const RefusalCase refusalCases[] = {
    { "buy both wrong", &OrderPanelWindow::Controls::buyButton, { 1.15, 1.1, 1.2, 0 },
        "[Cannot Open Buy]\nTP lower and SL higher than current price!\nTP: 1.10000 ,Current: 1.15000\n"
        "SL: 1.20000 ,Current: 1.15000" },
    { "buy tp low", &OrderPanelWindow::Controls::buyButton, { 1.15, 1.1, 0, 0 },
        "[Cannot Open Buy]\nTP lower than current price!\nTP: 1.10000 ,Current price: 1.15000" },
    { "buy sl high", &OrderPanelWindow::Controls::buyButton, { 1.15, 0, 1.2, 0 },
        "[Cannot Open Buy]\nSL higher than current price!\nSL: 1.20000 ,Current price: 1.15000" },
    { "buy before first price", &OrderPanelWindow::Controls::buyButton, { 0, 0, 1.1, 0 },
        "[Cannot Open Buy]\nSL higher than current price!\nSL: 1.10000 ,Current price: 0.00000" },
    { "sell both wrong", &OrderPanelWindow::Controls::sellButton, { 1.15, 1.2, 1.1, 0 },
        "[Cannot Open Sell]\nTP higher and SL lower than current price!\nTP: 1.20000 ,Current: 1.15000\n"
        "SL: 1.10000 ,Current: 1.15000" },
    { "sell tp high", &OrderPanelWindow::Controls::sellButton, { 1.15, 1.2, 0, 0 },
        "[Cannot Open Sell]\nTP higher than current price!\nTP: 1.20000 ,Current price: 1.15000" },
    { "sell sl low", &OrderPanelWindow::Controls::sellButton, { 1.15, 0, 1.1, 0 },
        "[Cannot Open Sell]\nSL lower than current price!\nSL: 1.10000 ,Current price: 1.15000" },
    { "buy stop at current", &OrderPanelWindow::Controls::buyStopButton, { 1.15, 0, 0, 1.15 },
        "[Cannot Open Buy Stop]\nPending Open price lower than current price!" },
    { "buy stop both wrong", &OrderPanelWindow::Controls::buyStopButton, { 1.15, 1.15, 1.17, 1.16 },
        "[Cannot Open Buy Stop]\nTP lower and SL higher than Pending Open price!" },
    { "buy stop tp low", &OrderPanelWindow::Controls::buyStopButton, { 1.15, 1.15, 0, 1.16 },
        "[Cannot Open Buy Stop]\nTP lower than Pending Open price!" },
    { "buy stop sl high", &OrderPanelWindow::Controls::buyStopButton, { 1.15, 0, 1.17, 1.16 },
        "[Cannot Open Buy Stop]\nSL higher than Pending Open price!" },
    { "buy limit at current", &OrderPanelWindow::Controls::buyLimitButton, { 1.15, 0, 0, 1.15 },
        "[Cannot Open Buy Limit]\nPending Open price higher than current price!" },
    { "buy limit before first price", &OrderPanelWindow::Controls::buyLimitButton, { 0, 0, 0, 1.14 },
        "[Cannot Open Buy Limit]\nPending Open price higher than current price!" },
    { "buy limit both wrong", &OrderPanelWindow::Controls::buyLimitButton, { 1.15, 1.13, 1.15, 1.14 },
        "[Cannot Open Buy Limit]\nTP lower and SL higher than Pending Open price!" },
    { "buy limit tp low", &OrderPanelWindow::Controls::buyLimitButton, { 1.15, 1.13, 0, 1.14 },
        "[Cannot Open Buy Limit]\nTP lower than Pending Open price!" },
    { "buy limit sl high", &OrderPanelWindow::Controls::buyLimitButton, { 1.15, 0, 1.15, 1.14 },
        "[Cannot Open Buy Limit]\nSL higher than Pending Open price!" },
    { "sell limit at current", &OrderPanelWindow::Controls::sellLimitButton, { 1.15, 0, 0, 1.15 },
        "[Cannot Open Sell Limit]\nPending Open price lower than current price!" },
    { "sell limit both wrong", &OrderPanelWindow::Controls::sellLimitButton, { 1.15, 1.17, 1.15, 1.16 },
        "[Cannot Open Sell Limit]\nTP higher and SL lower than Pending Open price!" },
    { "sell limit tp high", &OrderPanelWindow::Controls::sellLimitButton, { 1.15, 1.17, 0, 1.16 },
        "[Cannot Open Sell Limit]\nTP higher than Pending Open price!" },
    { "sell limit sl low", &OrderPanelWindow::Controls::sellLimitButton, { 1.15, 0, 1.15, 1.16 },
        "[Cannot Open Sell Limit]\nSL lower than Pending Open price!" },
    { "sell stop at current", &OrderPanelWindow::Controls::sellStopButton, { 1.15, 0, 0, 1.15 },
        "[Cannot Open Sell stop]\nPending Open price higher than current price!" },
    { "sell stop both wrong", &OrderPanelWindow::Controls::sellStopButton, { 1.15, 1.15, 1.13, 1.14 },
        "[Cannot Open Sell stop]\nTP higher and SL lower than Pending Open price!" },
    { "sell stop tp high", &OrderPanelWindow::Controls::sellStopButton, { 1.15, 1.15, 0, 1.14 },
        "[Cannot Open Sell stop]\nTP higher than Pending Open price!" },
    { "sell stop sl low", &OrderPanelWindow::Controls::sellStopButton, { 1.15, 0, 1.13, 1.14 },
        "[Cannot Open Sell stop]\nSL lower than Pending Open price!" },
};

} // namespace

TEST_F(PanelTest, RefusedOrdersShowTheirMessageAndSendNothing)
{
    for (const RefusalCase &c : refusalCases) {
        SCOPED_TRACE(c.name);
        // The fixture's handler appends, so the messages of the previous case must go before this
        // one is counted.
        messages.clear();
        setLevels(c.levels);
        pressEnabled(panelUi().*c.button);
        // Stops the test here, because front() on an empty list is undefined.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages.front(), QString::fromLatin1(c.message));
        // A refusal changes no field.
        EXPECT_EQ(panelUi().takeProfitSpin->value(), c.levels.tp);
        EXPECT_EQ(panelUi().stopLossSpin->value(), c.levels.sl);
        EXPECT_EQ(panelUi().pendingPriceSpin->value(), c.levels.pd);
    }
    // One check after the loop covers all the cases, since commands stay queued at the peer until
    // they are read.
    EXPECT_EQ(receivedCommands(), QStringList());
}

// Presses all the buttons first and reads the commands afterwards, so the order of arrival is
// checked together with the texts.
TEST_F(PanelTest, AcceptedOrdersSendTheirCommandsInOrder)
{
    struct Case
    {
        const char *name;
        Handler button;
        Levels levels;
        double lots;
        // Market commands carry lots, TP, SL. Pending commands put the open price before the lots.
        const char *command;
    };
    // The rows include the boundaries: a TP equal to the current price is accepted for a buy, and
    // a TP equal to PD for a buy limit, whereas a PD equal to the current price is refused. Levels
    // that are not set go out as 0.00000, and lots have two decimals, so 100 becomes 100.00.
    const Case cases[] = {
        { "buy", &OrderPanelWindow::Controls::buyButton, { 1.15, 1.2, 1.1, 0 }, 0.5, "OP_Buy,0.50,1.20000,1.10000" },
        { "buy without levels", &OrderPanelWindow::Controls::buyButton, { 1.15, 0, 0, 0 }, 0.01,
            "OP_Buy,0.01,0.00000,0.00000" },
        { "buy tp at current", &OrderPanelWindow::Controls::buyButton, { 1.15, 1.15, 0, 0 }, 0.01,
            "OP_Buy,0.01,1.15000,0.00000" },
        { "sell", &OrderPanelWindow::Controls::sellButton, { 1.15, 1.1, 1.2, 0 }, 100,
            "OP_Sell,100.00,1.10000,1.20000" },
        { "buy stop", &OrderPanelWindow::Controls::buyStopButton, { 1.15, 1.2, 1.1, 1.16 }, 0.01,
            "OP_BuyStop,1.16000,0.01,1.20000,1.10000" },
        { "buy limit tp at pd", &OrderPanelWindow::Controls::buyLimitButton, { 1.15, 1.14, 1.1, 1.14 }, 0.01,
            "OP_BuyLimit,1.14000,0.01,1.14000,1.10000" },
        { "sell limit", &OrderPanelWindow::Controls::sellLimitButton, { 1.15, 1.1, 1.2, 1.16 }, 2,
            "OP_SellLimit,1.16000,2.00,1.10000,1.20000" },
        { "sell stop", &OrderPanelWindow::Controls::sellStopButton, { 1.15, 1.1, 1.2, 1.14 }, 0.01,
            "OP_SellStop,1.14000,0.01,1.10000,1.20000" },
    };
    QStringList expected;
    for (const Case &c : cases) {
        setLevels(c.levels);
        panelUi().lotSpin->setValue(c.lots);
        pressEnabled(panelUi().*c.button);
        expected << QString::fromLatin1(c.command);
    }
    // An unexpected refusal is reported with its text, which explains a missing command better
    // than the list comparison below.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    QStringList received;
    // Reads no more commands than were expected.
    while (received.size() < expected.size()) {
        // Empty when the wait times out. Leaving the loop then avoids a full wait for each command
        // still missing, and the comparison shows how far the list got.
        const auto command = nextCommand();
        if (!command)
            break;
        received << *command;
    }
    EXPECT_EQ(received, expected);
}

TEST_F(PanelTest, MarketButtonsSendOnMouseClickWithThePriceDigitsOfTheInstrument)
{
    // The session's digits and the decimals of the fields are set separately here, because no
    // trade information arrives to set them. The fixture puts both back to 5 for the next test.
    session().setPriceDigits(3);
    for (QDoubleSpinBox *field : { panelUi().takeProfitSpin, panelUi().stopLossSpin })
        field->setDecimals(3);
    setLevels({ 110.25, 110.5, 0, 0 });
    // A real click without enabling the button first, so this also shows that the market buttons
    // are usable by themselves.
    QTest::mouseClick(panelUi().buyButton, Qt::LeftButton);
    EXPECT_EQ(nextCommand(), QStringLiteral("OP_Buy,0.01,110.500,0.000"));
    // For a sell the stop loss lies above the price: 110.5 against 110.25.
    setLevels({ 110.25, 0, 110.5, 0 });
    QTest::mouseClick(panelUi().sellButton, Qt::LeftButton);
    EXPECT_EQ(nextCommand(), QStringLiteral("OP_Sell,0.01,0.000,110.500"));
}

TEST_F(PanelTest, PressingBuyOrSellEnlargesItsCaptionUntilRelease)
{
    for (ColorButton *button : { panelUi().buyButton, panelUi().sellButton }) {
        QTest::mousePress(button, Qt::LeftButton);
        // The size must change on the press itself, before any click is complete.
        EXPECT_EQ(button->fontSize(), 18);
        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_EQ(button->fontSize(), 16);
    }
    // Press and release together make a full click on each button, so any orders they sent are
    // read away.
    receivedCommands();
}

// Where a control's top edge is on the window.
static int topOnPanel(const QWidget *control)
{
    // A widget's own position is relative to its parent. Mapping to the window makes controls in
    // different containers comparable.
    return control->mapTo(&panel(), QPoint(0, 0)).y();
}

// Goes to pending mode and back, comparing both layouts with positions measured at the start. The
// return leg shows that the toggle restores the market layout exactly and does not drift.
TEST_F(PanelTest, ModeToggleSwitchesControlsHeightsAndPdLine)
{
    const int tpTop = topOnPanel(panelUi().takeProfitSpin);
    const int slTop = topOnPanel(panelUi().stopLossSpin);
    const int tabsTop = topOnPanel(panelUi().tabs);
    // Asserted, because the later heights and offsets only make sense from this starting layout.
    ASSERT_EQ(panel().height(), 354);
    ASSERT_EQ(panel().maximumHeight(), 354);

    QTest::mouseDClick(panelUi().modeLabel, Qt::LeftButton);
    EXPECT_EQ(session().orderMode(), OrderMode::Pending);
    EXPECT_EQ(panelUi().toggleModeAction->text(), QStringLiteral("Toggle to Market"));
    EXPECT_EQ(panelUi().modeLabel->text(), QStringLiteral("[Pending]"));
    EXPECT_EQ(panelUi().groupPages->currentIndex(), 1);
    // Both height limits and the height itself grow by 32 (354 to 386, 218 to 250), while the
    // controls below the new row move by 30.
    EXPECT_EQ(panel().maximumHeight(), 386);
    EXPECT_EQ(panel().minimumHeight(), 250);
    EXPECT_EQ(panel().height(), 386);
    EXPECT_TRUE(panelUi().buyPendingPanel->isVisible());
    EXPECT_TRUE(panelUi().sellPendingPanel->isVisible());
    // The pending buttons take over the rectangle of the market button, so nothing beside them has
    // to move.
    EXPECT_EQ(panelUi().buyPendingPanel->geometry(), panelUi().buyButton->geometry());
    EXPECT_EQ(panelUi().sellPendingPanel->geometry(), panelUi().sellButton->geometry());
    EXPECT_EQ(topOnPanel(panelUi().takeProfitSpin), tpTop + 30);
    EXPECT_EQ(topOnPanel(panelUi().stopLossSpin), slTop + 30);
    EXPECT_EQ(topOnPanel(panelUi().tabs), tabsTop + 30);
    EXPECT_TRUE(panelUi().pendingPriceSpin->isVisible());
    // The PD field takes the row where TP was, and TP moves down one row.
    EXPECT_EQ(topOnPanel(panelUi().pendingPriceSpin), tpTop);
    // The line's box is unticked, so entering pending mode sends Hide.
    EXPECT_EQ(nextCommand(), QStringLiteral("SetPD_Line,Hide"));

    // The options menu item runs the same toggle.
    panelUi().toggleModeAction->trigger();
    EXPECT_EQ(session().orderMode(), OrderMode::Market);
    EXPECT_EQ(panelUi().toggleModeAction->text(), QStringLiteral("Toggle to Pending"));
    EXPECT_EQ(panelUi().modeLabel->text(), QStringLiteral("[Market]"));
    EXPECT_EQ(panelUi().groupPages->currentIndex(), 0);
    EXPECT_EQ(panel().maximumHeight(), 354);
    EXPECT_EQ(panel().minimumHeight(), 218);
    EXPECT_EQ(panel().height(), 354);
    EXPECT_FALSE(panelUi().buyPendingPanel->isVisible());
    EXPECT_FALSE(panelUi().sellPendingPanel->isVisible());
    EXPECT_EQ(topOnPanel(panelUi().takeProfitSpin), tpTop);
    EXPECT_EQ(topOnPanel(panelUi().stopLossSpin), slTop);
    EXPECT_EQ(topOnPanel(panelUi().tabs), tabsTop);
    EXPECT_FALSE(panelUi().pendingPriceSpin->isVisible());
    EXPECT_EQ(nextCommand(), QStringLiteral("SetPD_Line,Hide"));
}

TEST_F(PanelTest, SwitchingToPendingShowsThePdLineWhenItsBoxIsTicked)
{
    // Ticking the box sends Show at once, even in market mode.
    panelUi().pendingPriceFollowsLine->setChecked(true);
    EXPECT_EQ(nextCommand(), QStringLiteral("SetPD_Line,Show"));
    // The change of value sends no command of its own: the next one read is the Show from the
    // toggle.
    panelUi().pendingPriceSpin->setValue(1.2345);
    commands().toggleOrderMode();
    EXPECT_EQ(nextCommand(), QStringLiteral("SetPD_Line,Show"));
    // Back to market always hides the line; neither the box nor the level changes.
    commands().toggleOrderMode();
    EXPECT_EQ(nextCommand(), QStringLiteral("SetPD_Line,Hide"));
    EXPECT_TRUE(panelUi().pendingPriceFollowsLine->isChecked());
    EXPECT_DOUBLE_EQ(panelUi().pendingPriceSpin->value(), 1.2345);
}

TEST_F(PanelTest, CtrlWheelOverTheLotFieldStepsByOneWithinItsLimits)
{
    struct Case
    {
        const char *name;
        double start;
        int delta;
        Qt::KeyboardModifiers modifiers;
        // Both bounds are inclusive and equal in the rows below, so each row asks for one exact
        // value.
        double atLeast;
        double atMost;
    };
    // A Ctrl step that would pass a limit stops on it: 0.5 - 1 gives 0.01 and 99.5 + 1 gives 100.
    // Without Ctrl a notch moves by the field's own step of 0.01.
    const Case cases[] = {
        { "down at the minimum", 0.5, -120, Qt::ControlModifier, 0.01, 0.01 },
        { "up at the maximum", 99.5, 120, Qt::ControlModifier, 100, 100 },
        // Exactly one lot per notch: no step of the field's own on top.
        { "up inside", 0.01, 120, Qt::ControlModifier, 1.01, 1.01 },
        { "down inside", 5, -120, Qt::ControlModifier, 4, 4 },
        { "without Ctrl", 5, 120, Qt::NoModifier, 5.01, 5.01 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panelUi().lotSpin->setValue(c.start);
        const QPointF centre = panelUi().lotSpin->rect().center();
        // Built by hand so that the Ctrl modifier and the size of the notch can be set.
        QWheelEvent wheel(centre, panelUi().lotSpin->mapToGlobal(centre), QPoint(), QPoint(0, c.delta), Qt::NoButton,
            c.modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(panelUi().lotSpin, &wheel);
        // The small tolerance absorbs binary rounding in sums such as 0.01 + 1.
        EXPECT_GE(panelUi().lotSpin->value(), c.atLeast - 1e-9);
        EXPECT_LE(panelUi().lotSpin->value(), c.atMost + 1e-9);
    }
}
