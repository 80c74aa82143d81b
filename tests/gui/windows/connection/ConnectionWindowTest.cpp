// SPDX-License-Identifier: MIT
// The connection window driven for real: its timers run, a second process on the link
// plays the terminal agent (listening on the MT4 server ID) and sends the agent's
// messages to the panel server.
#include "core/orders/OrderTableModel.h"
#include "gui/orders/OrderCellText.h"
#include "gui/style/Colors.h"
#include "gui/widgets/ColorButton.h"
#include "gui/widgets/SpeedKnob.h"
#include "support/LinkPeer.h"
#include "support/TestApp.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <sstream>

using namespace TestApp;

namespace {

// The same number is typed into the window's ID field and used as the address that LinkPeer sends
// to. Both sides must take it from here, or a message would miss the panel server.
int panelId()
{
    return uniqueEndpointId(0);
}
// Index 1 keeps this endpoint apart from the panel server's index 0 and the hook-time endpoint's
// index 2, so one test process can hold the three side by side.
int mt4Id()
{
    return uniqueEndpointId(1);
}
int hookId()
{
    return uniqueEndpointId(2);
}

// Checks the condition between short rounds of event handling, which is what lets the link's
// timers run during a test. A condition that already holds returns true without running any event,
// so callers must ask for something the earlier state cannot satisfy.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // The time is looked at only after the condition has just failed. A round of events that
        // overruns the limit therefore still counts as success if it brought the awaited state.
        if (timer.elapsed() > timeoutMs)
            return false;
        pumpEvents(10);
    }
    return true;
}

// Waits, within a bound, until a timer has fired the given number of times, so a state that
// must not change is looked at after the ticks that could have changed it.
bool waitForTicks(QTimer *timer, int ticks)
{
    // The connection is tied to this local object and ends when the function returns. Without it a
    // later tick would write to the counter after it has gone out of scope.
    QObject scope;
    int fired = 0;
    QObject::connect(timer, &QTimer::timeout, &scope, [&fired] { ++fired; });
    // The default limit of waitFor applies, so a stopped timer gives false after about three
    // seconds instead of hanging the test.
    return waitFor([&fired, ticks] { return fired >= ticks; });
}

// The windows live once per test process; the link starts as the first show would start it.
class AppWindowsEnvironment : public ::testing::Environment
{
public:
    // The three IDs are typed in before the endpoints open and before the start button is clicked,
    // so the link starts on the numbers the tests use. The first-show flag is set as well, because
    // the status tick leaves the state labels alone until then.
    void SetUp() override
    {
        TestApp::create();
        connectionUi().panelServerIdEdit->setText(QString::number(panelId()));
        connectionUi().mt4ServerIdEdit->setText(QString::number(mt4Id()));
        connectionUi().hookTimeIdEdit->setText(QString::number(hookId()));
        session().setFirstShowDone(true);
        link().openEndpoints();
        connectionUi().startButton->click();
    }
    // The endpoints close while the windows and the application still exist; destroying the
    // application comes last.
    void TearDown() override
    {
        link().closeEndpoints();
        TestApp::destroy();
    }
};

// The variable exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest takes ownership of the environment and deletes it, so nothing here may.
const auto *const environment = ::testing::AddGlobalTestEnvironment(new AppWindowsEnvironment);

// Builds one trade information message of 16 comma-separated fields, with chosen fields replaced
// by index. The tests rely on 0 for the current price, 8 for the digits, 10 and 11 for bid and
// ask, 12 to 14 for the line prices and 15 for the hook-time field. An index must lie between 0
// and 15.
QString tradeInfo(std::initializer_list<std::pair<int, const char *>> replaced = {})
{
    QStringList fields = { "1.10000", "10000.00", "9990.00", "100.00", "9890.00", "9990.00%", "-10.00", "25.50", "5",
        "0", "1.09990", "1.10010", "1.10500", "1.09500", "1.10200", "HT42" };
    // Later pairs overwrite earlier ones with the same index. A replacement text must not contain
    // a comma, since that would shift the fields after it once the list is joined.
    for (const auto &[index, text] : replaced)
        fields[index] = QString::fromLatin1(text);
    return fields.join(QLatin1Char(','));
}

// Gives the tickets in the order of the model's rows, as the model stores them. The padding the
// tests expect, such as "007" for order 7, is therefore already in the model and is not added
// here.
QStringList captions(const OrderTableModel *model)
{
    QStringList result;
    for (const OrderRecord &row : model->rows())
        result << row.ticket;
    return result;
}

// The next frame at the agent that is not one of the fetch requests the fetch tick keeps sending.
QString nextCommand(LinkPeer &agent)
{
    // The 3000 ms limit holds for each frame, not for the whole search: a skipped fetch request
    // starts a new wait. The loop ends without a command when one full wait brings no frame.
    while (const auto frame = agent.next(3000)) {
        if (!frame->text.startsWith(QLatin1String("Fetch_MT4_Data")))
            return frame->text;
    }
    // A visible word instead of an empty string makes a failed comparison show that nothing
    // arrived.
    return QStringLiteral("<nothing>");
}

// Reads column 1 of a row in the panel's list. The rows begin with field 1 of the message, so row
// 0 shows field 1 and row 6 shows field 7. The row must exist, because the item pointer is used
// without a check.
QString tradeInfoValue(int row)
{
    return panelUi().tradeInfoList->topLevelItem(row)->text(1);
}

// Standard output of one test step.
class CoutCapture
{
public:
    // Standard output is redirected by swapping its buffer, so text printed anywhere in the
    // process lands here until the destructor runs. The text accumulates: a later call of text()
    // returns the earlier lines too.
    CoutCapture() { m_old = std::cout.rdbuf(m_text.rdbuf()); }
    // The old buffer goes back before the members are destroyed, so the stream is never left
    // pointing at the buffer of a dead string stream.
    ~CoutCapture() { std::cout.rdbuf(m_old); }
    std::string text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf *m_old;
};

// The windows, session and link outlive each test, while the fixture and its agent do not. A test
// therefore starts from whatever values the one before left, with the server running and no agent.
// Tests set the fields they depend on and put back what would disturb others.
class ConnectionWindowTest : public ::testing::Test
{
protected:
    // The button is a toggle, so its caption is read first: an unconditional click would stop a
    // server that is already running. This also repairs the state after tests that end with the
    // server stopped.
    void SetUp() override
    {
        if (connectionUi().startButton->text() != QLatin1String("Stop server"))
            connectionUi().startButton->click();
    }

    // The terminal agent's endpoint, so the link is up.
    void startAgent()
    {
        // The agent is only an endpoint that listens on the MT4 server ID. The status tick notices
        // it and changes the label, which also works while the panel server is stopped. A failed
        // assertion here leaves this helper, not the calling test.
        agent = std::make_unique<LinkPeer>(mt4Id());
        ASSERT_TRUE(waitFor([] { return connectionUi().mt4ServerState->text() == QLatin1String("Active"); }));
    }

    // Sends to the panel server and waits until the hook tick has applied it.
    void deliver(int slot, const QString &text, const std::function<bool()> &applied)
    {
        // The slot selects how the message is read: the tests use 0 for trade information, 1 for
        // order lists and 2 for the terminal status. The condition should be false before the
        // call, otherwise the wait ends before the message has been handled.
        ASSERT_TRUE(LinkPeer::send(panelId(), slot, text));
        ASSERT_TRUE(waitFor(applied)) << text.toStdString();
    }

    // Empty until startAgent() runs. Resetting it closes the endpoint, which is how a test plays a
    // terminal that goes away.
    std::unique_ptr<LinkPeer> agent;
};

TEST_F(ConnectionWindowTest, StartAndStopSwitchTheLinkAndTheStateLabels)
{
    EXPECT_EQ(connectionUi().startButton->text(), "Stop server");
    EXPECT_EQ(connectionUi().panelServerState->text(), "Active");
    EXPECT_TRUE(connectionUi().panelServerState->font().bold());
    EXPECT_EQ(connectionUi().panelServerState->palette().color(QPalette::WindowText), Colors::fixedColor(0x00FF00));
    EXPECT_TRUE(link().hookTimer()->isActive());
    EXPECT_TRUE(link().fetchTimer()->isActive());
    EXPECT_FALSE(connectionUi().panelServerIdEdit->isEnabled());
    EXPECT_FALSE(connectionUi().mt4ServerIdEdit->isEnabled());
    EXPECT_FALSE(orderListUi().openedTable->font().strikeOut());
    // Without the terminal agent the MT4 server and the hook-time endpoint read inactive.
    ASSERT_TRUE(waitForTicks(link().statusTimer(), 2));
    EXPECT_EQ(connectionUi().mt4ServerState->text(), "Inactive");
    EXPECT_EQ(connectionUi().hookTimeState->text(), "Inactive");
    EXPECT_TRUE(connectionUi().mt4ServerState->font().italic());

    // From here the same button stops the server. The expectations that follow run without pumping
    // events, so they show what the click itself changes, not what a later tick does.
    connectionUi().startButton->click();
    EXPECT_EQ(connectionUi().startButton->text(), "Start server");
    EXPECT_EQ(connectionUi().panelServerState->text(), "Inactive");
    EXPECT_TRUE(connectionUi().panelServerState->font().italic());
    EXPECT_FALSE(link().hookTimer()->isActive());
    EXPECT_FALSE(link().fetchTimer()->isActive());
    EXPECT_TRUE(connectionUi().panelServerIdEdit->isEnabled());
    EXPECT_TRUE(connectionUi().hookTimeIdEdit->isEnabled());
    EXPECT_TRUE(orderListUi().openedTable->font().strikeOut());
    EXPECT_FALSE(LinkPeer::send(panelId(), 0, tradeInfo())); // the panel server no longer accepts
}

// Messages the link gave up on show in the MT4 server's state; the status tick keeps the
// count the link's client reports (none here, so the state word comes back). A failed send
// shows in its hint.
TEST_F(ConnectionWindowTest, DroppedMessagesShowInTheMt4ServerState)
{
    // One status tick first settles the state as inactive, which the hint below depends on. No
    // event runs from here to the next wait, so the count of 3 set by hand cannot be overwritten
    // before it is checked.
    ASSERT_TRUE(waitForTicks(link().statusTimer(), 1));
    session().setDroppedMessages(3);
    EXPECT_EQ(connectionUi().mt4ServerState->text(), "3 dropped");
    EXPECT_EQ(connectionUi().mt4ServerState->toolTip(), "MT4 server: inactive; 3 messages dropped, not delivered");
    ASSERT_TRUE(waitForTicks(link().statusTimer(), 1));
    EXPECT_EQ(session().droppedMessages(), 0u);
    EXPECT_EQ(connectionUi().mt4ServerState->text(), "Inactive");
    EXPECT_EQ(connectionUi().mt4ServerState->toolTip(), "MT4 server");

    // Why the last failed send failed stays in the hint until a send works again.
    session().setSendFailure(QStringLiteral("MT4 server: the message was not handed over in time"));
    EXPECT_EQ(connectionUi().mt4ServerState->toolTip(),
        "MT4 server; last failed send: MT4 server: the message was not handed over in time");
    session().setSendFailure(QString());
    EXPECT_EQ(connectionUi().mt4ServerState->toolTip(), "MT4 server");
}

// The hook-time endpoint is listening from the start, yet three ticks leave the label at
// "Inactive". Once the flag is set again the label turns, which shows that the flag and not a
// missing endpoint held it back.
TEST_F(ConnectionWindowTest, StatusTickWaitsForTheFirstShow)
{
    session().setFirstShowDone(false);
    LinkPeer hook(hookId());
    ASSERT_TRUE(waitForTicks(link().statusTimer(), 3));
    EXPECT_EQ(connectionUi().hookTimeState->text(), "Inactive");
    session().setFirstShowDone(true);
    EXPECT_TRUE(waitFor([] { return connectionUi().hookTimeState->text() == QLatin1String("Active"); }));
    EXPECT_TRUE(connectionUi().hookTimeState->font().bold());
    // The hook-time endpoint never brings the link up.
    EXPECT_EQ(panelUi().buyButton->toolTip(), "MT4Server: Inactive");
}

TEST_F(ConnectionWindowTest, StatusTickRestylesForTheMt4ServerState)
{
    EXPECT_TRUE(waitFor([] { return panelUi().buyStopButton->toolTip() == QLatin1String("MT4Server: Inactive"); }));
    EXPECT_EQ(panelUi().buyButton->color(), Colors::fixedColor(Colors::MoneyGreen));
    EXPECT_EQ(panelUi().sellButton->fontColor(), Colors::fixedColor(0x000080));
    EXPECT_EQ(orderListUi().marketGroup->closeButton()->toolTip(), "MT4Server: Inactive");
    EXPECT_EQ(orderListUi().openedTable->toolTip(), "PanelServer: Active\r\nMT4Server: Inactive");
    EXPECT_FALSE(orderListUi().closeOrderAction->isEnabled());

    // Levels for which the hook tick enables Buy Stop and Sell Limit only.
    session().setCurrentPrice(1.1);
    // Both protection prices are 0, which counts as not set, and the pending price 1.105 lies
    // above the current 1.1. That leaves Buy Stop and Sell Limit as the possible orders.
    panelUi().takeProfitSpin->setValue(0);
    panelUi().stopLossSpin->setValue(0);
    panelUi().pendingPriceSpin->setValue(1.105);
    startAgent();
    ASSERT_TRUE(waitFor([] { return panelUi().buyButton->color() == Colors::fixedColor(0x008000); }));
    // The colours awaited above come with the status tick, but the pending buttons are enabled by
    // the hook tick, a separate timer. Without this wait their font colours could still belong to
    // the earlier state.
    ASSERT_TRUE(waitForTicks(link().hookTimer(), 1));
    EXPECT_EQ(panelUi().sellButton->color(), Colors::fixedColor(0x0000FF));
    EXPECT_EQ(panelUi().sellLimitButton->color(), Colors::fixedColor(0xFF00FF));
    EXPECT_EQ(panelUi().buyStopButton->fontColor(), Colors::fixedColor(Colors::Black));
    EXPECT_EQ(panelUi().buyLimitButton->fontColor(), Colors::design(Colors::SystemScrollBar));
    EXPECT_EQ(panelUi().buyButton->toolTip(), "Click to send market execution order");
    EXPECT_EQ(panelUi().sellStopButton->toolTip(), "Click to send pending order");
    EXPECT_EQ(orderListUi().marketGroup->closeButton()->toolTip(), "Ctrl+Click to Close All Orders");
    EXPECT_EQ(orderListUi().openedTable->toolTip(), "");
    for (QAction *item : { orderListUi().closeOrderAction, orderListUi().modifyAction,
             orderListUi().modifyTakeProfitAction, orderListUi().modifyStopLossAction, orderListUi().modifyBothAction })
        EXPECT_TRUE(item->isEnabled());
    for (GroupCloseBox *group :
        { panelUi().marketGroup, panelUi().pendingGroup, orderListUi().marketGroup, orderListUi().pendingGroup })
        EXPECT_TRUE(group->closeButton()->isEnabled());
}

TEST_F(ConnectionWindowTest, FetchRequestsAlternateAndFollowTheInterval)
{
    startAgent();
    QStringList requests;
    // Four requests in a row are collected without assuming which kind comes first, as the counter
    // carries over from earlier tests. Neighbours that differ, drawn from two allowed texts, prove
    // the alternation.
    while (requests.size() < 4) {
        const auto frame = agent->next(2000);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->slot, 1);
        requests << frame->text;
    }
    for (int i = 1; i < requests.size(); ++i)
        EXPECT_NE(requests[i], requests[i - 1]);
    for (const QString &request : requests) {
        EXPECT_TRUE(request == QLatin1String("Fetch_MT4_Data,TradeInfo")
            || request == QLatin1String("Fetch_MT4_Data,OrderList"));
    }

    // The alternation survives Stop and Start.
    connectionUi().startButton->click();
    // Read after the stop, when the fetch timer can no longer advance it. No event runs before the
    // comparison after the restart, so a difference could only come from the buttons' own
    // handling.
    const int counter = link().fetchCounter();
    connectionUi().startButton->click();
    EXPECT_EQ(link().fetchCounter(), counter);

    // The windows live once per process: the steps start from the default interval, and the
    // default comes back for the tests after this one.
    connectionUi().fetchIntervalSpin->setValue(TradeSession::DefaultFetchInterval);
    // The guard runs however the test is left, so a shortened or lengthened interval does not slow
    // down or crowd the fetch requests of later tests.
    const auto restore
        = qScopeGuard([] { connectionUi().fetchIntervalSpin->setValue(TradeSession::DefaultFetchInterval); });
    connectionUi().fetchIntervalSpin->stepBy(16); // 200 + 16 * 50, held at 1000
    EXPECT_EQ(connectionUi().fetchIntervalSpin->value(), 1000);
    EXPECT_EQ(link().fetchTimer()->interval(), 1000);
    EXPECT_TRUE(link().fetchTimer()->isActive());
    // 1000 - 40 * 50 would be -1000; the field holds it at its lower limit of 100, and the running
    // timer takes that value.
    connectionUi().fetchIntervalSpin->stepBy(-40);
    EXPECT_EQ(link().fetchTimer()->interval(), 100);
}

TEST_F(ConnectionWindowTest, FetchTickAlternatesFromTheCounter)
{
    connectionUi().startButton->click(); // stopped: the test drives the tick itself
    startAgent();
    // A known start makes the order predictable: 0 asks for the trade information and 1 for the
    // order list. Three ticks take the counter 0, 1, 0, 1, which is why it ends at 1.
    link().setFetchCounter(0);
    const char *expected[] = { "Fetch_MT4_Data,TradeInfo", "Fetch_MT4_Data,OrderList", "Fetch_MT4_Data,TradeInfo" };
    for (const char *text : expected) {
        link().onFetchTick();
        const auto frame = agent->next(2000);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->text, QLatin1String(text));
    }
    EXPECT_EQ(link().fetchCounter(), 1);
}

TEST_F(ConnectionWindowTest, OrderListsOverTheLink)
{
    startAgent();
    // The design rows never match a real key, so the first list replaces them.
    deliver(1,
        QStringLiteral("7,Buy,1.1,0,0,t1,0.10,5.00,a,b,12.50\n1234,Sell,1.2,0,0,t2,0.20,7.50\n---\n"
                       "5,Buy,1.0,0,0,1.1,t0,t1,0.10,3.00"),
        [] { return session().openedOrders()->count() == 2 && session().historyOrders()->count() == 1; });
    // Tickets shorter than three digits are padded with zeros, longer ones are kept, so 7 becomes
    // "007" and 1234 stays.
    EXPECT_EQ(captions(session().openedOrders()), QStringList({ "007", "1234" }));
    EXPECT_EQ(orderListUi().openedCountLabel->text(), "2");
    // The total is taken from the eleventh word of the first opened line and is not added up. Here
    // 5.00 + 7.50 happens to give 12.50 too; the message further down, whose first line is
    // shorter, tells the two apart.
    EXPECT_EQ(orderListUi().openedProfitLabel->text(), "12.50");
    EXPECT_EQ(orderListUi().historyCountLabel->text(), "1");

    // Order 7 closes: its row goes, the history gains it, the old history row keeps its cells.
    deliver(1,
        QStringLiteral("1234,Sell,1.2,0,0,t2,0.20,9.00,a,b,9.00\n---\n"
                       "5,Buy,9,9,9,9,9,9,9,9\n7,Buy,1.1,0,0,1.2,t1,t3,0.10,6.00"),
        [] { return session().historyOrders()->count() == 2; });
    EXPECT_EQ(captions(session().openedOrders()), QStringList({ "1234" }));
    // A known opened order is refreshed by each list: the profit of 1234 goes from 7.50 to 9.00.
    EXPECT_EQ(OrderCellText::number(session().openedOrders()->row(0).profit), "9.00");
    EXPECT_EQ(session().historyOrders()->row(0).type, "Buy");
    // The second message carried 9 in this cell. Still reading 1.0 shows that a ticket already in
    // the history is not rewritten, unlike a row of the opened table.
    EXPECT_EQ(OrderCellText::number(session().historyOrders()->row(0).openPrice), "1.0");
    EXPECT_EQ(orderListUi().openedProfitLabel->text(), "9.00");

    // Without the separator the whole text is the opened section; the history stays.
    deliver(1, QStringLiteral("1234,Sell,1.2,0,0,t2,0.20,1.00\n42,Buy"),
        [] { return session().openedOrders()->count() == 2; });
    EXPECT_EQ(captions(session().historyOrders()), QStringList({ "005", "007" }));
    EXPECT_EQ(orderListUi().openedProfitLabel->text(), ""); // the first line has fewer than 11 words

    // The word "none" stands for an empty section. It clears a table, whereas a missing section
    // leaves the table as it was.
    deliver(1, QStringLiteral("none\n---\nnone"), [] { return session().openedOrders()->count() == 0; });
    EXPECT_EQ(session().historyOrders()->count(), 0);
    for (QLabel *total : { orderListUi().openedCountLabel, orderListUi().openedProfitLabel,
             orderListUi().historyCountLabel, orderListUi().historyProfitLabel })
        EXPECT_EQ(total->text(), "0");
}

TEST_F(ConnectionWindowTest, OrderListsOfAnyShapeKeepTheWindowWorking)
{
    startAgent();
    // The text before the separator is a single line break here, which is not empty. It becomes
    // one row whose missing ticket reads "000".
    link().applyOrderList(QStringLiteral("\n\n---\n"));
    EXPECT_EQ(captions(session().openedOrders()), QStringList({ "000" }));
    link().applyOrderList(QStringLiteral("\n---\n1,a")); // empty opened section: nothing changes
    EXPECT_EQ(captions(session().openedOrders()), QStringList({ "000" }));

    QString junk;
    // The tickets repeat every 977 lines, so 100000 lines hold 977 different ones, from 0 to 976.
    // Repeated tickets must share one row, which gives the count expected below.
    for (int i = 0; i < 100000; ++i)
        junk += QString::number(i % 977) + QStringLiteral(",\x01\x7f,,x\r\n");
    link().applyOrderList(junk + QStringLiteral("\n---\n") + junk);
    // The first call fills the tables and the second finds its tickets already there, so both the
    // adding and the matching of rows are run with this amount of text.
    link().applyOrderList(junk + QStringLiteral("\n---\n") + junk);
    EXPECT_EQ(session().openedOrders()->count(), 977);
    EXPECT_EQ(session().historyOrders()->count(), 977);
    // Empties the shared tables for the tests that follow, and shows that a message sent over the
    // link is still handled after the junk.
    deliver(1, QStringLiteral("none\n---\nnone"), [] { return session().openedOrders()->count() == 0; });
}

TEST_F(ConnectionWindowTest, TradeInfoFillsThePanelAndRelaysTheHookField)
{
    startAgent();
    // The hook endpoint has to listen before the message is delivered, because the field is
    // relayed at that moment and only to a running endpoint.
    LinkPeer hook(hookId());
    deliver(0, tradeInfo({ { 8, "3" }, { 10, "145.201" }, { 11, "145.215" } }),
        [] { return panelUi().bidLabel->text() == QLatin1String("145.201"); });
    EXPECT_EQ(panelUi().askLabel->text(), "145.215");
    EXPECT_EQ(tradeInfoValue(0), "10000.00");
    EXPECT_EQ(tradeInfoValue(4), "9990.00%");
    EXPECT_EQ(tradeInfoValue(6), "25.50");
    EXPECT_EQ(session().realizedProfitText(), "25.50");
    EXPECT_EQ(session().priceDigits(), 3);
    EXPECT_EQ(session().currentPrice(), 1.1);
    // The digits field was replaced by 3, so the price fields must drop to three decimals together
    // with the 145.201 style of quote.
    for (QDoubleSpinBox *field : { panelUi().takeProfitSpin, panelUi().stopLossSpin, panelUi().pendingPriceSpin })
        EXPECT_EQ(field->decimals(), 3);
    const auto relayed = hook.next(3000);
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->slot, 0);
    EXPECT_EQ(relayed->text, "HT42");

    // The history total shows the realized P/L of an earlier trade information message.
    deliver(1, QStringLiteral("none\n---\n9,Buy"), [] { return session().historyOrders()->count() == 1; });
    EXPECT_EQ(orderListUi().historyProfitLabel->text(), "25.50");
}

TEST_F(ConnectionWindowTest, RelayOnlyToARunningHookEndpointAndClientReaimedEitherWay)
{
    startAgent();
    for (bool hookRunning : { false, true }) {
        // Created inside the loop, so the endpoint closes at the end of its pass. The pass without
        // a hook comes first and cannot meet one left over.
        std::unique_ptr<LinkPeer> hook;
        if (hookRunning)
            hook = std::make_unique<LinkPeer>(hookId());
        link().applyTradeInfo(tradeInfo({ { 15, hookRunning ? "up" : "down" } }));
        // No event ran in between: a command still goes to the MT4 server.
        EXPECT_TRUE(link().sendCommand(QStringLiteral("probe")));
        EXPECT_EQ(nextCommand(*agent), "probe") << hookRunning;
        if (hook) {
            const auto relayed = hook->next(3000);
            ASSERT_TRUE(relayed);
            EXPECT_EQ(relayed->text, "up");
        }
    }
}

TEST_F(ConnectionWindowTest, LinePricesFollowTheTickedBoxes)
{
    startAgent();
    // The fields are shared between tests. Starting from 0 makes the wait for a nonzero take
    // profit depend on this message alone.
    panelUi().takeProfitSpin->setValue(0);
    panelUi().stopLossSpin->setValue(0);
    panelUi().pendingPriceSpin->setValue(0);
    panelUi().takeProfitFollowsLine->setChecked(true);
    panelUi().pendingPriceFollowsLine->setChecked(true);
    deliver(0, tradeInfo({ { 12, "1.23456" }, { 13, "1.0" }, { 14, "1.11111" } }),
        [] { return panelUi().takeProfitSpin->value() != 0; });
    // All five decimals survive, so the digits from the message were applied before the price. An
    // earlier test may have left the field at three decimals, which would have rounded this to
    // 1.235.
    EXPECT_DOUBLE_EQ(panelUi().takeProfitSpin->value(), 1.23456);
    EXPECT_EQ(panelUi().stopLossSpin->value(), 0); // its box is not ticked
    EXPECT_DOUBLE_EQ(panelUi().pendingPriceSpin->value(), 1.11111);
    panelUi().takeProfitFollowsLine->setChecked(false);
    panelUi().pendingPriceFollowsLine->setChecked(false);
}

// A bad field costs only what depends on it; each reason is reported once per run.
TEST_F(ConnectionWindowTest, BadTradeInfoFieldsCostOnlyThemselves)
{
    startAgent();
    panelUi().takeProfitFollowsLine->setChecked(true);
    // A good message sets the baseline that the bad ones must not disturb: bid 1.09990, price 1.1,
    // five digits and a take profit of 1.105 from the ticked line.
    link().applyTradeInfo(tradeInfo());
    const double tp = panelUi().takeProfitSpin->value();
    ASSERT_EQ(tp, 1.105);
    LinkPeer hook(hookId());

    const struct
    {
        const char *name;
        QString text;
        const char *bid; // what the panel shows afterwards
        bool relayed; // the hook-time field went on
    } cases[] = {
        { "too short: nothing applies", QStringLiteral("1.2,2,3"), "1.09990", false },
        { "bad current price", tradeInfo({ { 0, "n/a" }, { 10, "9.1" } }), "9.1", true },
        { "bad digits", tradeInfo({ { 8, "12" }, { 10, "9.2" } }), "9.2", true },
        { "bad TP line", tradeInfo({ { 12, "line" }, { 10, "9.3" } }), "9.3", true },
        { "no hook field", tradeInfo({ { 10, "9.4" } }).section(QLatin1Char(','), 0, 14), "9.4", false },
    };
    CoutCapture out;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same bad message is applied three times, as repeated ticks would do. It must be
        // relayed each time, giving 3, but be reported once.
        for (int tick = 0; tick < 3; ++tick)
            link().applyTradeInfo(c.text);
        EXPECT_EQ(panelUi().bidLabel->text(), QLatin1String(c.bid));
        EXPECT_EQ(session().currentPrice(), 1.1);
        EXPECT_EQ(session().priceDigits(), 5);
        EXPECT_EQ(panelUi().takeProfitSpin->value(), tp);
        // A good message with a marker in its hook-time field ends what this case relayed.
        link().applyTradeInfo(tradeInfo({ { 15, "MARK" } }));
        int relayed = 0;
        // Counts the relayed fields up to the marker, which arrives last because it was sent last.
        // An empty frame after the time limit ends the loop as well.
        for (auto frame = hook.next(2000); frame && frame->text != QLatin1String("MARK"); frame = hook.next(2000))
            relayed += frame->text == QLatin1String("HT42");
        EXPECT_EQ(relayed, c.relayed ? 3 : 0);
    }
    // One line per reason, not one per tick.
    const std::string report = out.text();
    // Five cases applied three times each give 15 bad messages but 5 lines. The good marker
    // message between the cases ends each run, so the next case starts fresh.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 5) << report;

    link().applyTradeInfo(tradeInfo({ { 10, "1.2" } }));
    EXPECT_EQ(panelUi().bidLabel->text(), "1.2");
    link().applyTradeInfo(cases[0].text);
    const std::string again = out.text();
    // The captured text still holds the first 5 lines, so one new report makes 6.
    EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 6); // reported again after a good one
    panelUi().takeProfitFollowsLine->setChecked(false);
}

TEST_F(ConnectionWindowTest, OnInitResetsThePanel)
{
    startAgent();
    panelUi().takeProfitSpin->setValue(1.5);
    panelUi().stopLossSpin->setValue(1.2);
    panelUi().pendingPriceSpin->setValue(1.3);
    for (QCheckBox *box :
        { panelUi().takeProfitFollowsLine, panelUi().stopLossFollowsLine, panelUi().pendingPriceFollowsLine })
        box->setChecked(true);
    orderListUi().tabs->setCurrentIndex(orderListUi().tabs->count() - 1);
    connectionUi().speedKnob->setPosition(2);
    QList<double> tpValues;
    // The receiver context ends the connection with the test, so no later change writes here.
    QObject scope;
    QObject::connect(panelUi().takeProfitSpin, &QDoubleSpinBox::valueChanged, &scope, [&](double v) { tpValues << v; });

    // The message about the terminal shutting down must leave the panel alone; the reset belongs
    // to OnInit. Applied directly, it is finished before the next check.
    link().applyTerminalStatus(QStringLiteral("MT4_Status,OnDeinit"));
    EXPECT_TRUE(panelUi().takeProfitFollowsLine->isChecked());

    deliver(2, QStringLiteral("MT4_Status,OnInit"), [] { return !panelUi().takeProfitFollowsLine->isChecked(); });
    EXPECT_FALSE(panelUi().stopLossFollowsLine->isChecked());
    EXPECT_FALSE(panelUi().pendingPriceFollowsLine->isChecked());
    EXPECT_EQ(panelUi().takeProfitSpin->value(), 0);
    EXPECT_EQ(panelUi().stopLossSpin->value(), 0);
    EXPECT_EQ(panelUi().pendingPriceSpin->value(), 0);
    // The TP field passes through 0.01 on its way to 0, so its change handler runs even when it was 0.
    ASSERT_GE(tpValues.size(), 2);
    // Only the last two changes are compared, since the list may hold earlier ones. The spin box
    // signals a change only when its value differs, so writing 0 over 0 would reach no handler
    // without the 0.01 in between.
    EXPECT_EQ(tpValues.mid(tpValues.size() - 2), QList<double>({ 0.01, 0 }))
        << tpValues.first() << " " << tpValues.size();
    EXPECT_EQ(orderListUi().tabs->currentIndex(), 0);
    EXPECT_EQ(connectionUi().speedKnob->position(), 5);
    EXPECT_EQ(panelUi().speedKnob->position(), 5);
}

TEST_F(ConnectionWindowTest, PendingButtonsFollowTheLevels)
{
    // A running hook tick would recompute the buttons on its own; with the timer stopped, only the
    // explicit calls below do so.
    connectionUi().startButton->click(); // stopped: the test runs the rule itself
    const struct
    {
        double p, tp, sl, pd;
        bool buyStop, buyLimit, sellLimit, sellStop;
    } cases[] = {
        { 1.1, 0, 0, 0, false, false, false, false },
        { 1.1, 0, 0, 1.105, true, false, true, false },
        { 1.1, 1.11, 1.1, 1.105, true, false, false, false },
        { 1.1, 1.09, 0, 1.095, false, false, false, true },
        { 1.1, 1.11, 1.108, 1.105, false, false, false, false },
    };
    // A pending price above the current one allows Buy Stop and Sell Limit, one below it Buy Limit
    // and Sell Stop. Set levels then narrow this. With 1.105 pending, a take profit of 1.11 and a
    // stop loss of 1.1 fit a buy, so Buy Stop remains. With the stop loss at 1.108 both levels lie
    // above the entry and nothing fits.
    for (const auto &c : cases) {
        session().setCurrentPrice(c.p);
        panelUi().takeProfitSpin->setValue(c.tp);
        panelUi().stopLossSpin->setValue(c.sl);
        panelUi().pendingPriceSpin->setValue(c.pd);
        link().updatePendingButtons();
        EXPECT_EQ(panelUi().buyStopButton->isEnabled(), c.buyStop) << c.tp << ' ' << c.sl << ' ' << c.pd;
        EXPECT_EQ(panelUi().buyLimitButton->isEnabled(), c.buyLimit);
        EXPECT_EQ(panelUi().sellLimitButton->isEnabled(), c.sellLimit);
        EXPECT_EQ(panelUi().sellStopButton->isEnabled(), c.sellStop);
    }
    // P = PD: the buttons keep their states.
    panelUi().buyLimitButton->setEnabled(true);
    session().setCurrentPrice(1.105);
    panelUi().takeProfitSpin->setValue(1.11);
    panelUi().stopLossSpin->setValue(0);
    link().updatePendingButtons();
    EXPECT_TRUE(panelUi().buyLimitButton->isEnabled());
    EXPECT_FALSE(panelUi().buyStopButton->isEnabled());
}

TEST_F(ConnectionWindowTest, LinkDownEmptiesTheTablesAndRestoresBidAsk)
{
    startAgent();
    // The windows live once per process and an earlier test may have left tables and a quote:
    // each wait asks for what only these messages give, so none passes on what was there.
    deliver(1, QStringLiteral("1,Buy\n---\n2,Sell"),
        [] { return session().openedOrders()->count() == 1 && session().historyOrders()->count() == 1; });
    deliver(0, tradeInfo({ { 10, "1.09987" } }), [] { return panelUi().bidLabel->text() == QLatin1String("1.09987"); });
    // Closes the agent's endpoint while the panel server keeps running, so what follows is caused
    // by the lost terminal alone.
    agent.reset();
    EXPECT_TRUE(waitFor([] { return session().openedOrders()->count() == 0; }));
    EXPECT_EQ(session().historyOrders()->count(), 0);
    EXPECT_EQ(panelUi().bidLabel->text(), "Bid");
    EXPECT_EQ(panelUi().askLabel->text(), "Ask");
    EXPECT_FALSE(orderListUi().modifyBothAction->isEnabled());
    EXPECT_EQ(orderListUi().openedTable->palette().color(QPalette::Text), Colors::design(Colors::SystemGrayText));
}

TEST_F(ConnectionWindowTest, StopEmptiesTheTablesOnTheNextStatusTick)
{
    startAgent();
    deliver(1, QStringLiteral("1,Buy\n---\n2,Sell"),
        [] { return session().openedOrders()->count() == 1 && session().historyOrders()->count() == 1; });
    // The agent stays up, as the hint at the end confirms. The tables are emptied by the next
    // status tick, which goes on running after the stop, and not by the click.
    connectionUi().startButton->click();
    EXPECT_TRUE(
        waitFor([] { return session().openedOrders()->count() == 0 && session().historyOrders()->count() == 0; }));
    EXPECT_EQ(panelUi().bidLabel->text(), "Bid");
    EXPECT_FALSE(orderListUi().closeOrderAction->isEnabled());
    EXPECT_EQ(orderListUi().openedTable->toolTip(), "PanelServer: Inactive\r\nMT4Server: Active");
}

TEST_F(ConnectionWindowTest, IdFieldsFallBackToOne)
{
    connectionUi().startButton->click(); // the ID fields are enabled while stopped
    const struct
    {
        const char *typed;
        const char *kept;
    } cases[] = {
        { "", "1" },
        { "0", "1" },
        { "abc", "1" },
        { "-5", "1" },
        { "99999999999", "1" },
        { "42", "42" },
        { "007", "007" },
    };
    for (QLineEdit *edit :
        { connectionUi().panelServerIdEdit, connectionUi().mt4ServerIdEdit, connectionUi().hookTimeIdEdit }) {
        // The fields hold the IDs the whole test process depends on, so each is put back. The next
        // start of the server reads them again.
        const QString original = edit->text();
        for (const auto &c : cases) {
            // Text that is not a positive number within range becomes "1" as soon as it is set;
            // 99999999999 is too large. A valid entry is kept as typed, including the leading
            // zeros of "007".
            edit->setText(QString::fromLatin1(c.typed));
            EXPECT_EQ(edit->text(), QLatin1String(c.kept)) << c.typed;
        }
        edit->setText(original);
    }
    EXPECT_EQ(link().mt4ServerId(), mt4Id());
    EXPECT_FALSE(connectionUi().panelServerIdEdit->validator() == nullptr);
}

TEST_F(ConnectionWindowTest, KnobsMirrorWithoutPingPongAndSendTheSpeed)
{
    startAgent();
    int panelChanges = 0, connectionChanges = 0;
    QObject scope; // ends both connections with the test
    QObject::connect(panelUi().speedKnob, &SpeedKnob::changed, &scope, [&] { ++panelChanges; });
    QObject::connect(connectionUi().speedKnob, &SpeedKnob::changed, &scope, [&] { ++connectionChanges; });

    // The connection knob changes twice, to 2.5 and then to 2, while the panel knob receives just
    // the rounded value. A higher count would mean that the knobs keep answering each other.
    connectionUi().speedKnob->setPosition(2.5); // half goes to the even neighbour
    EXPECT_EQ(connectionUi().speedKnob->position(), 2);
    EXPECT_EQ(panelUi().speedKnob->position(), 2);
    EXPECT_EQ(panelChanges, 1);
    EXPECT_EQ(connectionChanges, 2); // the drag value, then the rounded one

    panelUi().speedKnob->setPosition(6);
    EXPECT_EQ(connectionUi().speedKnob->position(), 6);

    const struct
    {
        double from;
        int delta;
        double to;
        const char *sent;
    } wheel[]
        = { { 1, 120, 1, "Speed,30" }, { 7, -120, 7, "Speed,0" }, { 4, 120, 3, "Speed,20" }, { 4, 0, 5, "Speed,10" } };
    // A positive delta lowers the position by one and any other raises it, even 0, within 1 to 7.
    // At either end the knob stays put but the speed is still sent: 1 gives 30, 3 gives 20, 5
    // gives 10 and 7 gives 0.
    for (const auto &w : wheel) {
        connectionUi().speedKnob->setPosition(w.from);
        bool handled = false;
        emit connectionUi().speedKnob->mouseWheel(w.delta, Qt::NoModifier, &handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(connectionUi().speedKnob->position(), w.to);
        EXPECT_EQ(panelUi().speedKnob->position(), w.to);
        EXPECT_EQ(nextCommand(*agent), QLatin1String(w.sent)) << w.from << ' ' << w.delta;
    }

    connectionUi().speedKnob->setPosition(6);
    // Letting go of the mouse sends the speed of the present position, 5 for position 6, without
    // the position having to change.
    emit connectionUi().speedKnob->mouseUp(Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(nextCommand(*agent), "Speed,5");
}

TEST_F(ConnectionWindowTest, WindowLooksAndMinimiseToggle)
{
    EXPECT_TRUE(connection().windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(connection().windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(connection().size(), QSize(387, 180));
    EXPECT_EQ(connection().minimumHeight(), 110);
    EXPECT_EQ(connection().palette().color(QPalette::Window), Colors::fixedColor(0x2B2B2B));
    EXPECT_EQ(connectionUi().hookTimeIdCaption->text(), "Hook time  ID");
    EXPECT_EQ(connectionUi().fetchIntervalCaption->toolTip(), "MT4 terminal fetching interval");
    EXPECT_EQ(connectionUi().fetchIntervalSpin->singleStep(), 50);

    // The first click folds the window to 140 by 144 and hides the settings; the second must
    // restore the exact size, which also leaves the shared window as other tests expect it.
    QTest::mouseClick(connectionUi().minimiseSign, Qt::LeftButton);
    EXPECT_EQ(connectionUi().minimiseSign->text(), QString::fromUtf8("\u2610"));
    EXPECT_EQ(connectionUi().minimiseSign->toolTip(), "Toggle maximized");
    EXPECT_TRUE(connectionUi().settingsPanel->isHidden());
    EXPECT_EQ(connection().size(), QSize(140, 144));
    QTest::mouseClick(connectionUi().minimiseSign, Qt::LeftButton);
    EXPECT_EQ(connectionUi().minimiseSign->text(), QString::fromUtf8("\u2014"));
    EXPECT_EQ(connectionUi().minimiseSign->toolTip(), "Toggle minimized");
    EXPECT_FALSE(connectionUi().settingsPanel->isHidden());
    EXPECT_EQ(connection().size(), QSize(387, 180));

    // Shown first so that the check after the click means something: a window that was never
    // visible would pass it without the sign doing anything.
    connection().show();
    QTest::mouseClick(connectionUi().hideSign, Qt::LeftButton);
    EXPECT_FALSE(connection().isVisible());
}

} // namespace
