// Order buttons, their refusals and commands, the mode toggle and the lot wheel.
#include "PanelFixture.h"

#include "link/TForm2.h"
#include "panel/TForm1.h"
#include "panel/TuEButton.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

namespace {

// Prices for one case, filled by position in the tables below, so the field order matters. A zero
// tp or sl means that level is not set.
struct Levels
{
    double current;
    double tp;
    double sl;
    double pd;
};

// Writes all four values each time, so nothing from the previous case survives. CurrentPrice is a
// plain field, while the others go through spin boxes, which round to their number of decimals.
void setLevels(const Levels &levels)
{
    Form1->CurrentPrice = levels.current;
    Form1->FloatSpinEdit4->setValue(levels.pd);
    Form1->FloatSpinEdit2->setValue(levels.tp);
    Form1->FloatSpinEdit3->setValue(levels.sl);
}

using Handler = void (TForm1::*)();

// One order that must be refused. The handler is a member pointer called directly, without a mouse
// event, and the message is compared as a whole, line breaks included.
struct RefusalCase
{
    const char *name;
    Handler button;
    Levels levels;
    const char *message;
};

// Market orders compare TP and SL with the current price, pending ones with the pending price: a
// buy stop at 1.16 with TP 1.15 is refused although the current price is 1.15 too. A level of 0 is
// skipped, but a current price of 0 is not, so a buy with SL 1.1 fails before the first price. Buy
// stop and sell limit need a pending price above the current one, buy limit and sell stop one
// below it, and equality is refused for all four.
const RefusalCase refusalCases[] = {
    { "buy both wrong", &TForm1::uEButton1Click, { 1.15, 1.1, 1.2, 0 },
        "[Cannot Open Buy]\nTP lower and SL higher than current price!\nTP: 1.10000 ,Current: 1.15000\n"
        "SL: 1.20000 ,Current: 1.15000" },
    { "buy tp low", &TForm1::uEButton1Click, { 1.15, 1.1, 0, 0 },
        "[Cannot Open Buy]\nTP lower than current price!\nTP: 1.10000 ,Current price: 1.15000" },
    { "buy sl high", &TForm1::uEButton1Click, { 1.15, 0, 1.2, 0 },
        "[Cannot Open Buy]\nSL higher than current price!\nSL: 1.20000 ,Current price: 1.15000" },
    { "buy before first price", &TForm1::uEButton1Click, { 0, 0, 1.1, 0 },
        "[Cannot Open Buy]\nSL higher than current price!\nSL: 1.10000 ,Current price: 0.00000" },
    { "sell both wrong", &TForm1::uEButton2Click, { 1.15, 1.2, 1.1, 0 },
        "[Cannot Open Sell]\nTP higher and SL lower than current price!\nTP: 1.20000 ,Current: 1.15000\n"
        "SL: 1.10000 ,Current: 1.15000" },
    { "sell tp high", &TForm1::uEButton2Click, { 1.15, 1.2, 0, 0 },
        "[Cannot Open Sell]\nTP higher than current price!\nTP: 1.20000 ,Current price: 1.15000" },
    { "sell sl low", &TForm1::uEButton2Click, { 1.15, 0, 1.1, 0 },
        "[Cannot Open Sell]\nSL lower than current price!\nSL: 1.10000 ,Current price: 1.15000" },
    { "buy stop at current", &TForm1::uEButton3Click, { 1.15, 0, 0, 1.15 },
        "[Cannot Open Buy Stop]\nPending Open price lower than current price!" },
    { "buy stop both wrong", &TForm1::uEButton3Click, { 1.15, 1.15, 1.17, 1.16 },
        "[Cannot Open Buy Stop]\nTP lower and SL higher than Pending Open price!" },
    { "buy stop tp low", &TForm1::uEButton3Click, { 1.15, 1.15, 0, 1.16 },
        "[Cannot Open Buy Stop]\nTP lower than Pending Open price!" },
    { "buy stop sl high", &TForm1::uEButton3Click, { 1.15, 0, 1.17, 1.16 },
        "[Cannot Open Buy Stop]\nSL higher than Pending Open price!" },
    { "buy limit at current", &TForm1::uEButton4Click, { 1.15, 0, 0, 1.15 },
        "[Cannot Open Buy Limit]\nPending Open price higher than current price!" },
    { "buy limit before first price", &TForm1::uEButton4Click, { 0, 0, 0, 1.14 },
        "[Cannot Open Buy Limit]\nPending Open price higher than current price!" },
    { "buy limit both wrong", &TForm1::uEButton4Click, { 1.15, 1.13, 1.15, 1.14 },
        "[Cannot Open Buy Limit]\nTP lower and SL higher than Pending Open price!" },
    { "buy limit tp low", &TForm1::uEButton4Click, { 1.15, 1.13, 0, 1.14 },
        "[Cannot Open Buy Limit]\nTP lower than Pending Open price!" },
    { "buy limit sl high", &TForm1::uEButton4Click, { 1.15, 0, 1.15, 1.14 },
        "[Cannot Open Buy Limit]\nSL higher than Pending Open price!" },
    { "sell limit at current", &TForm1::uEButton5Click, { 1.15, 0, 0, 1.15 },
        "[Cannot Open Sell Limit]\nPending Open price lower than current price!" },
    { "sell limit both wrong", &TForm1::uEButton5Click, { 1.15, 1.17, 1.15, 1.16 },
        "[Cannot Open Sell Limit]\nTP higher and SL lower than Pending Open price!" },
    { "sell limit tp high", &TForm1::uEButton5Click, { 1.15, 1.17, 0, 1.16 },
        "[Cannot Open Sell Limit]\nTP higher than Pending Open price!" },
    { "sell limit sl low", &TForm1::uEButton5Click, { 1.15, 0, 1.15, 1.16 },
        "[Cannot Open Sell Limit]\nSL lower than Pending Open price!" },
    { "sell stop at current", &TForm1::uEButton6Click, { 1.15, 0, 0, 1.15 },
        "[Cannot Open Sell stop]\nPending Open price higher than current price!" },
    { "sell stop both wrong", &TForm1::uEButton6Click, { 1.15, 1.15, 1.13, 1.14 },
        "[Cannot Open Sell stop]\nTP higher and SL lower than Pending Open price!" },
    { "sell stop tp high", &TForm1::uEButton6Click, { 1.15, 1.15, 0, 1.14 },
        "[Cannot Open Sell stop]\nTP higher than Pending Open price!" },
    { "sell stop sl low", &TForm1::uEButton6Click, { 1.15, 0, 1.13, 1.14 },
        "[Cannot Open Sell stop]\nSL lower than Pending Open price!" },
};

} // namespace

// The message handler set by the fixture collects the texts, so no dialog has to be answered. The
// handlers run one after another on the same window.
TEST_F(PanelTest, RefusedOrdersShowTheirMessageAndSendNothing)
{
    for (const RefusalCase &c : refusalCases) {
        SCOPED_TRACE(c.name);
        // Without this the size check would count the messages of earlier cases too.
        messages.clear();
        setLevels(c.levels);
        (Form1->*c.button)();
        // Stops the test when no message came, because front() on an empty list is not allowed.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages.front(), QString::fromLatin1(c.message));
        // A refusal changes no field.
        EXPECT_EQ(Form1->FloatSpinEdit2->value(), c.levels.tp);
        // The levels have at most two decimals and the fields hold five, so rounding cannot alter
        // them and an exact comparison works.
        EXPECT_EQ(Form1->FloatSpinEdit3->value(), c.levels.sl);
        EXPECT_EQ(Form1->FloatSpinEdit4->value(), c.levels.pd);
    }
    // One wait after the whole table covers every case, which saves a pause per case; a stray
    // command shows up here by its text, not by the case name.
    EXPECT_EQ(receivedCommands(400), QStringList());
}

// Market commands carry lots, TP, SL; pending ones put the pending price before the lots. Lots
// have two decimals and prices five, so 0.5 lots with TP 1.2 and SL 1.1 becomes
// "OP_Buy,0.50,1.20000,1.10000".
TEST_F(PanelTest, AcceptedOrdersSendTheirCommandsInOrder)
{
    struct Case
    {
        const char *name;
        Handler button;
        Levels levels;
        double lots;
        const char *command;
    };
    // Two rows sit on the boundary: a TP equal to the current price, or to the pending price for a
    // buy limit, is accepted, unlike a pending price equal to the current one. Levels that are not
    // set are sent as 0.00000.
    const Case cases[] = {
        { "buy", &TForm1::uEButton1Click, { 1.15, 1.2, 1.1, 0 }, 0.5, "OP_Buy,0.50,1.20000,1.10000" },
        { "buy without levels", &TForm1::uEButton1Click, { 1.15, 0, 0, 0 }, 0.01, "OP_Buy,0.01,0.00000,0.00000" },
        { "buy tp at current", &TForm1::uEButton1Click, { 1.15, 1.15, 0, 0 }, 0.01, "OP_Buy,0.01,1.15000,0.00000" },
        { "sell", &TForm1::uEButton2Click, { 1.15, 1.1, 1.2, 0 }, 100, "OP_Sell,100.00,1.10000,1.20000" },
        { "buy stop", &TForm1::uEButton3Click, { 1.15, 1.2, 1.1, 1.16 }, 0.01,
            "OP_BuyStop,1.16000,0.01,1.20000,1.10000" },
        { "buy limit tp at pd", &TForm1::uEButton4Click, { 1.15, 1.14, 1.1, 1.14 }, 0.01,
            "OP_BuyLimit,1.14000,0.01,1.14000,1.10000" },
        { "sell limit", &TForm1::uEButton5Click, { 1.15, 1.1, 1.2, 1.16 }, 2,
            "OP_SellLimit,1.16000,2.00,1.10000,1.20000" },
        { "sell stop", &TForm1::uEButton6Click, { 1.15, 1.1, 1.2, 1.14 }, 0.01,
            "OP_SellStop,1.14000,0.01,1.10000,1.20000" },
    };
    QStringList expected;
    // All orders go out before the first one is read, so the later comparison also proves that
    // they arrive in the order they were sent.
    for (const Case &c : cases) {
        setLevels(c.levels);
        Form1->FloatSpinEdit1->setValue(c.lots);
        (Form1->*c.button)();
        expected << QString::fromLatin1(c.command);
    }
    // A wrongly refused order lands in messages, and its text is printed here to explain the
    // command missing below.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    QStringList received;
    // Ends at the first timeout, so a lost command gives a shorter list and a failed comparison
    // instead of an endless loop.
    while (received.size() < expected.size()) {
        const auto command = nextCommand();
        if (!command)
            break;
        received << *command;
    }
    EXPECT_EQ(received, expected);
}

TEST_F(PanelTest, MarketButtonsSendOnMouseClickWithThePriceDigitsOfTheInstrument)
{
    // The digits of the command and the decimals of the fields are separate settings, so both are
    // changed to 3; the fixture puts both back to 5 before the next test.
    Form1->PriceDigits = 3;
    for (QDoubleSpinBox *field : { Form1->FloatSpinEdit2, Form1->FloatSpinEdit3 })
        field->setDecimals(3);
    setLevels({ 110.25, 110.5, 0, 0 });
    // Uses a real click, so the path from the button to its handler is covered, which the table
    // tests bypass by calling the handler.
    QTest::mouseClick(Form1->uEButton1, Qt::LeftButton);
    EXPECT_EQ(nextCommand(), QStringLiteral("OP_Buy,0.01,110.500,0.000"));
    // For a sell the SL has to lie above the price, so 110.5 moves from TP to SL while the price
    // stays at 110.25.
    setLevels({ 110.25, 0, 110.5, 0 });
    QTest::mouseClick(Form1->uEButton2, Qt::LeftButton);
    EXPECT_EQ(nextCommand(), QStringLiteral("OP_Sell,0.01,0.000,110.500"));
}

// The caption grows to 18 while the button is held and returns to 16 on release. Press and release
// are sent apart so the size can be read in between.
TEST_F(PanelTest, PressingBuyOrSellEnlargesItsCaptionUntilRelease)
{
    for (TuEButton *button : { Form1->uEButton1, Form1->uEButton2 }) {
        QTest::mousePress(button, Qt::LeftButton);
        EXPECT_EQ(button->fontSize(), 18);
        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_EQ(button->fontSize(), 16);
    }
    // Each press and release is also a full click that places an order, with no levels set, so
    // both orders are read off here.
    receivedCommands(200);
}

// Goes from market to pending and back, by a double click first and by the menu item second, and
// checks that the second switch restores what the first one changed.
TEST_F(PanelTest, ModeToggleSwitchesControlsHeightsAndPdLine)
{
    // Taken in market mode, which the fixture guarantees, so the later checks can be relative to
    // them.
    const int tpTop = Form1->FloatSpinEdit2->y();
    const int slTop = Form1->FloatSpinEdit3->y();
    const int tabsTop = Form1->PageControl1->y();
    // The heights are those of the tab with index 1, which the fixture selects; if the start is
    // off, the later heights mean nothing.
    ASSERT_EQ(Form1->height(), 354);
    ASSERT_EQ(Form1->maximumHeight(), 354);

    QTest::mouseDClick(Form1->Label8, Qt::LeftButton);
    EXPECT_EQ(Form1->MenuItem7->text(), QStringLiteral("Pending"));
    EXPECT_EQ(Form1->MenuItem20->text(), QStringLiteral("Toggle to Market"));
    EXPECT_EQ(Form1->Label8->text(), QStringLiteral("[Pending]"));
    EXPECT_EQ(Form1->Notebook1->currentIndex(), 1);
    // Pending mode adds 32 to both limits: 354 becomes 386 and 218 becomes 250. The controls below
    // move down by 30 only.
    EXPECT_EQ(Form1->maximumHeight(), 386);
    EXPECT_EQ(Form1->minimumHeight(), 250);
    EXPECT_EQ(Form1->height(), 386);
    EXPECT_TRUE(Form1->Panel2->isVisible());
    EXPECT_TRUE(Form1->Panel3->isVisible());
    // The two panels must cover the market buttons exactly, as they take their place.
    EXPECT_EQ(Form1->Panel2->geometry(), Form1->uEButton1->geometry());
    EXPECT_EQ(Form1->Panel3->geometry(), Form1->uEButton2->geometry());
    EXPECT_EQ(Form1->FloatSpinEdit2->y(), tpTop + 30);
    EXPECT_EQ(Form1->FloatSpinEdit3->y(), slTop + 30);
    EXPECT_EQ(Form1->PageControl1->y(), tabsTop + 30);
    EXPECT_TRUE(Form1->FloatSpinEdit4->isVisible());
    // The pending price field takes the row that the TP field has just left.
    EXPECT_EQ(Form1->FloatSpinEdit4->y(), tpTop);
    // The box for the line is unticked here, so even the switch to pending sends Hide.
    EXPECT_EQ(nextCommand(), QStringLiteral("SetPD_Line,Hide"));

    // The options menu item runs the same toggle.
    Form1->MenuItem20->trigger();
    EXPECT_EQ(Form1->MenuItem7->text(), QStringLiteral("Market"));
    EXPECT_EQ(Form1->MenuItem20->text(), QStringLiteral("Toggle to Pending"));
    EXPECT_EQ(Form1->Label8->text(), QStringLiteral("[Market]"));
    EXPECT_EQ(Form1->Notebook1->currentIndex(), 0);
    EXPECT_EQ(Form1->maximumHeight(), 354);
    EXPECT_EQ(Form1->minimumHeight(), 218);
    EXPECT_EQ(Form1->height(), 354);
    EXPECT_FALSE(Form1->Panel2->isVisible());
    EXPECT_FALSE(Form1->Panel3->isVisible());
    EXPECT_EQ(Form1->FloatSpinEdit2->y(), tpTop);
    EXPECT_EQ(Form1->FloatSpinEdit3->y(), slTop);
    EXPECT_EQ(Form1->PageControl1->y(), tabsTop);
    EXPECT_FALSE(Form1->FloatSpinEdit4->isVisible());
    EXPECT_EQ(nextCommand(), QStringLiteral("SetPD_Line,Hide"));
}

TEST_F(PanelTest, SwitchingToPendingShowsThePdLineWhenItsBoxIsTicked)
{
    Form1->CheckBox3->setChecked(true);
    // Ticking the box already sends a Show. It has to be read first, or the check after the switch
    // would pass on this command.
    EXPECT_EQ(nextCommand(), QStringLiteral("SetPD_Line,Show"));
    // A value other than 0 is needed to show that the return to market keeps the level.
    Form1->FloatSpinEdit4->setValue(1.2345);
    Form1->MenuItem7Click();
    EXPECT_EQ(nextCommand(), QStringLiteral("SetPD_Line,Show"));
    // Back to market always hides the line; neither the box nor the level changes.
    Form1->MenuItem7Click();
    EXPECT_EQ(nextCommand(), QStringLiteral("SetPD_Line,Hide"));
    EXPECT_TRUE(Form1->CheckBox3->isChecked());
    EXPECT_DOUBLE_EQ(Form1->FloatSpinEdit4->value(), 1.2345);
}

TEST_F(PanelTest, CtrlWheelOverTheLotFieldStepsByOneWithinItsLimits)
{
    struct Case
    {
        const char *name;
        double start;
        int delta;
        Qt::KeyboardModifiers modifiers;
        // The rows away from the limits allow a range of 0.5 on top of the expected step: from 5
        // upwards with Ctrl, anything from 6 to 6.5 passes, while without Ctrl the value may not
        // pass 5.5.
        double atLeast;
        double atMost;
    };
    const Case cases[] = {
        { "down at the minimum", 0.5, -120, Qt::ControlModifier, 0.01, 0.01 },
        { "up at the maximum", 99.5, 120, Qt::ControlModifier, 100, 100 },
        { "up inside", 5, 120, Qt::ControlModifier, 6, 6.5 },
        { "down inside", 5, -120, Qt::ControlModifier, 3.5, 4 },
        { "without Ctrl", 5, 120, Qt::NoModifier, 5, 5.5 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Form1->FloatSpinEdit1->setValue(c.start);
        const QPointF centre = Form1->FloatSpinEdit1->rect().center();
        // The modifier travels inside the event, so no key press has to be simulated.
        QWheelEvent wheel(centre, Form1->FloatSpinEdit1->mapToGlobal(centre), QPoint(), QPoint(0, c.delta),
            Qt::NoButton, c.modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Form1->FloatSpinEdit1, &wheel);
        // The small margin absorbs binary rounding of values such as 0.01.
        EXPECT_GE(Form1->FloatSpinEdit1->value(), c.atLeast - 1e-9);
        EXPECT_LE(Form1->FloatSpinEdit1->value(), c.atMost + 1e-9);
    }
}
