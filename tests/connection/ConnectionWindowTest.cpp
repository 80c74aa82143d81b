// The connection window driven for real: its timers run, a second process on the link
// plays the terminal agent (listening on the MT4 server ID) and sends the agent's
// messages to the panel server.
#include "korvel_link.h"
#include "core/terminal/LinkRoutines.h"
#include "link/TForm2.h"
#include "core/orders/OrderTableModel.h"
#include "orderlist/TForm3.h"
#include "panel/TForm1.h"
#include "panel/TuEButton.h"
#include "panel/TuEKnob.h"
#include "shell/AppWindows.h"
#include "gui/style/Colors.h"
#include "support/LinkPeer.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

// Drives the connection window through its real timers, with LinkPeer objects in the places of the
// terminal agent and the hook-time endpoint. The windows are created once and shared by all tests
// here, so a test that stops the server, ticks a box or types an ID affects later ones unless it
// is undone; the fixture itself only starts the server again. Messages go to the panel server in
// slots, 0 for trade information, 1 for order lists and 2 for the terminal status, and show in the
// forms after a timer tick. Some tests call the Apply functions or a tick directly, so that no
// other event comes in between.
int panelId()
{
    return uniqueEndpointId(0);
}
int mt4Id()
{
    return uniqueEndpointId(1);
}
int hookId()
{
    return uniqueEndpointId(2);
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Lets the window's timers fire and its queued events run. The state waited for comes from
        // those ticks, so a plain sleep would not bring it about.
        pumpEvents(10);
    }
    return true;
}

// The windows live once per test process; the link starts as the first show would start it.
class AppWindowsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CreateAppWindows();
        // The three ID fields must hold the test's own IDs before the button is clicked, so that
        // the window and the peers use the same endpoints.
        Form2->Edit1->setText(QString::number(panelId()));
        Form2->Edit2->setText(QString::number(mt4Id()));
        Form2->Edit3->setText(QString::number(hookId()));
        // The status tick does nothing until the first show is done. No window is shown here, so
        // the flag is set by hand.
        Form1->FirstShowDone = true;
        ServerCreate(panelId());
        CreateClient(mt4Id());
        Form2->Button1->click();
    }
    void TearDown() override
    {
        ServerDestroy();
        DestroyClient();
        DestroyAppWindows();
    }
};

// Registered while static objects are set up, before the tests run. GoogleTest takes ownership of
// the environment, so nothing here deletes it.
const auto *const environment = ::testing::AddGlobalTestEnvironment(new AppWindowsEnvironment);

QString tradeInfo(std::initializer_list<std::pair<int, const char *>> replaced = {})
{
    // One trade information message of 16 fields. Field 0 is the current price, 8 the number of
    // price digits, 10 and 11 the values of the two price labels, 12 to 14 the line prices and 15
    // the text for the hook-time endpoint.
    QStringList fields = { "1.10000", "10000.00", "9990.00", "100.00", "9890.00", "9990.00%", "-10.00", "25.50", "5",
        "0", "1.09990", "1.10010", "1.10500", "1.09500", "1.10200", "HT42" };
    // Replaces a field by its index, so { 10, "1.2" } changes the first price label alone. An
    // index has to lie within 0 to 15.
    for (const auto &[index, text] : replaced)
        fields[index] = QString::fromLatin1(text);
    return fields.join(QLatin1Char(','));
}

QStringList captions(const OrderTableModel *model)
{
    QStringList result;
    for (const OrderRow &row : model->rows())
        result << row.caption;
    return result;
}

// The next frame at the agent that is not one of the fetch requests the fetch tick keeps sending.
QString nextCommand(LinkPeer &agent)
{
    // Fetch requests arrive between the commands for as long as the fetch timer runs, so a test
    // that compared the very next frame would depend on timing.
    while (const auto frame = agent.next(3000)) {
        if (!frame->text.startsWith(QLatin1String("Fetch_MT4_Data")))
            return frame->text;
    }
    // A visible text instead of an empty one, so that a failed comparison shows that no command
    // came.
    return QStringLiteral("<nothing>");
}

QString tradeInfoValue(int row)
{
    // Column 1 holds the value. Row n shows field n + 1 of the message: row 0 has "10000.00" from
    // field 1 and row 6 has "25.50" from field 7.
    return Form1->ListView1->topLevelItem(row)->text(1);
}

// Standard output of one test step.
class CoutCapture
{
public:
    // Sends cout into a string for as long as the object lives. The old buffer has to be put back
    // before m_text goes, or cout would write into a destroyed stream.
    CoutCapture() { m_old = std::cout.rdbuf(m_text.rdbuf()); }
    ~CoutCapture() { std::cout.rdbuf(m_old); }
    std::string text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf *m_old;
};

class ConnectionWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The caption names the next action, so "Stop server" means that the server is running. A
        // test that left it stopped is made good here, and a running server is not toggled off.
        if (Form2->Button1->text() != QLatin1String("Stop server"))
            Form2->Button1->click();
    }

    // The terminal agent's endpoint, so the link is up.
    void startAgent()
    {
        agent = std::make_unique<LinkPeer>(mt4Id());
        // The label changes on a status tick after the endpoint has appeared. Waiting for it makes
        // sure that the window itself has noticed the agent, not just that the endpoint exists.
        ASSERT_TRUE(waitFor([] { return Form2->Label4->text() == QLatin1String("Active"); }));
    }

    // Sends to the panel server and waits until the hook tick has applied it.
    void deliver(int slot, const QString &text, const std::function<bool()> &applied)
    {
        ASSERT_TRUE(LinkPeer::send(panelId(), slot, text));
        // The condition must be false before the message is sent. If it already held, the wait
        // would end at once and the checks after it would run before the message was applied.
        ASSERT_TRUE(waitFor(applied)) << text.toStdString();
    }

    // Belongs to the fixture, so it goes away after each test and the next one begins without an
    // agent.
    std::unique_ptr<LinkPeer> agent;
};

TEST_F(ConnectionWindowTest, StartAndStopSwitchTheLinkAndTheStateLabels)
{
    EXPECT_EQ(Form2->Button1->text(), "Stop server");
    EXPECT_EQ(Form2->Label3->text(), "Active");
    EXPECT_TRUE(Form2->Label3->font().bold());
    EXPECT_EQ(Form2->Label3->palette().color(QPalette::WindowText), Colors::fromBgr(0x00FF00));
    EXPECT_TRUE(Form2->HookPanelServerTimer->isActive());
    // Starting the server runs both timers: one picks up what the panel server received, the other
    // sends the fetch requests.
    EXPECT_TRUE(Form2->FetchMT4Timer->isActive());
    EXPECT_FALSE(Form2->Edit1->isEnabled());
    EXPECT_FALSE(Form2->Edit2->isEnabled());
    EXPECT_FALSE(Form3->ListView1->font().strikeOut());
    // Without the terminal agent the MT4 server and the hook-time endpoint read inactive.
    pumpEvents(250);
    EXPECT_EQ(Form2->Label4->text(), "Inactive");
    EXPECT_EQ(Form2->Label8->text(), "Inactive");
    EXPECT_TRUE(Form2->Label4->font().italic());

    Form2->Button1->click();
    EXPECT_EQ(Form2->Button1->text(), "Start server");
    EXPECT_EQ(Form2->Label3->text(), "Inactive");
    EXPECT_TRUE(Form2->Label3->font().italic());
    EXPECT_FALSE(Form2->HookPanelServerTimer->isActive());
    EXPECT_FALSE(Form2->FetchMT4Timer->isActive());
    EXPECT_TRUE(Form2->Edit1->isEnabled());
    EXPECT_TRUE(Form2->Edit3->isEnabled());
    // The struck-out list marks its contents as no longer kept up to date.
    EXPECT_TRUE(Form3->ListView1->font().strikeOut());
    EXPECT_FALSE(LinkPeer::send(panelId(), 0, tradeInfo())); // the panel server no longer accepts
}

TEST_F(ConnectionWindowTest, StatusTickWaitsForTheFirstShow)
{
    Form1->FirstShowDone = false;
    LinkPeer hook(hookId());
    pumpEvents(300);
    // The endpoint exists and 300 ms of events have passed, but the tick is held back by the flag,
    // so the label still shows the old state.
    EXPECT_EQ(Form2->Label8->text(), "Inactive");
    Form1->FirstShowDone = true;
    EXPECT_TRUE(waitFor([] { return Form2->Label8->text() == QLatin1String("Active"); }));
    EXPECT_TRUE(Form2->Label8->font().bold());
    // The hook-time endpoint never brings the link up.
    EXPECT_EQ(Form1->uEButton1->toolTip(), "MT4Server: Inactive");
}

TEST_F(ConnectionWindowTest, StatusTickRestylesForTheMt4ServerState)
{
    // The agent of an earlier test may have gone just now, so the inactive state is waited for and
    // not taken for granted.
    EXPECT_TRUE(waitFor([] { return Form1->uEButton3->toolTip() == QLatin1String("MT4Server: Inactive"); }));
    EXPECT_EQ(Form1->uEButton1->color(), Colors::fromBgr(Colors::clMoneyGreen));
    EXPECT_EQ(Form1->uEButton2->fontColor(), Colors::fromBgr(0x000080));
    EXPECT_EQ(Form3->Button1->toolTip(), "MT4Server: Inactive");
    EXPECT_EQ(Form3->ListView1->toolTip(), "PanelServer: Active\r\nMT4Server: Inactive");
    EXPECT_FALSE(Form3->MenuItem1->isEnabled());

    // Levels for which the hook tick enables Buy Stop and Sell Limit only.
    Form1->CurrentPrice = 1.1;
    Form1->FloatSpinEdit2->setValue(0);
    Form1->FloatSpinEdit3->setValue(0);
    // The pending price 1.105 lies above the current price 1.1, and the zero levels set no limit.
    // That suits a Buy Stop or a Sell Limit.
    Form1->FloatSpinEdit4->setValue(1.105);
    startAgent();
    pumpEvents(150);
    EXPECT_EQ(Form1->uEButton1->color(), Colors::fromBgr(0x008000));
    EXPECT_EQ(Form1->uEButton2->color(), Colors::fromBgr(0x0000FF));
    EXPECT_EQ(Form1->uEButton5->color(), Colors::fromBgr(0xFF00FF));
    // The third button is enabled at these levels and gets black text, while the fourth is
    // disabled and gets the dimmed colour. Restyling therefore follows the enabled state as well
    // as the link.
    EXPECT_EQ(Form1->uEButton3->fontColor(), Colors::fromBgr(Colors::clBlack));
    EXPECT_EQ(Form1->uEButton4->fontColor(), Colors::design(Colors::clScrollBar));
    EXPECT_EQ(Form1->uEButton1->toolTip(), "Click to send market execution order");
    EXPECT_EQ(Form1->uEButton6->toolTip(), "Click to send pending order");
    EXPECT_EQ(Form3->Button1->toolTip(), "Ctrl+Click to Close All Orders");
    EXPECT_EQ(Form3->ListView1->toolTip(), "");
    for (QAction *item : { Form3->MenuItem1, Form3->MenuItem2, Form3->MenuItem3, Form3->MenuItem4, Form3->MenuItem5 })
        EXPECT_TRUE(item->isEnabled());
    // Turned off by hand, it comes back on without any change of the link. The status tick
    // therefore sets the state again and does not act on changes alone.
    Form3->Button2->setEnabled(false);
    EXPECT_TRUE(waitFor([] { return Form3->Button2->isEnabled(); }));
}

TEST_F(ConnectionWindowTest, FetchRequestsAlternateAndFollowTheInterval)
{
    startAgent();
    QStringList requests;
    while (requests.size() < 4) {
        const auto frame = agent->next(2000);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->slot, 1);
        requests << frame->text;
    }
    // The first request may be of either kind, as it depends on where the counter stood. What is
    // fixed is that two neighbours differ.
    for (int i = 1; i < requests.size(); ++i)
        EXPECT_NE(requests[i], requests[i - 1]);
    for (const QString &request : requests) {
        EXPECT_TRUE(request == QLatin1String("Fetch_MT4_Data,TradeInfo")
            || request == QLatin1String("Fetch_MT4_Data,OrderList"));
    }

    // The alternation survives Stop and Start.
    Form2->Button1->click();
    // Read while the timer is stopped, so no tick can change it before the comparison after the
    // restart.
    const int counter = Form2->FetchCounter;
    Form2->Button1->click();
    EXPECT_EQ(Form2->FetchCounter, counter);

    Form2->SpinEdit1->stepBy(16); // 200 + 16 * 50, held at 1000
    EXPECT_EQ(Form2->SpinEdit1->value(), 1000);
    EXPECT_EQ(Form2->FetchMT4Timer->interval(), 1000);
    EXPECT_TRUE(Form2->FetchMT4Timer->isActive());
    // 40 steps of 50 down from 1000 would give -1000, which is held at the lower limit of 100.
    // Nothing in this test sets the interval back, so the shared window keeps the fast rate.
    Form2->SpinEdit1->stepBy(-40);
    EXPECT_EQ(Form2->FetchMT4Timer->interval(), 100);
}

TEST_F(ConnectionWindowTest, FetchTickAlternatesFromTheCounter)
{
    Form2->Button1->click(); // stopped: the test drives the tick itself
    // Works although the server is stopped, because the status tick goes on and still detects the
    // MT4 server.
    startAgent();
    Form2->FetchCounter = 0;
    const char *expected[] = { "Fetch_MT4_Data,TradeInfo", "Fetch_MT4_Data,OrderList", "Fetch_MT4_Data,TradeInfo" };
    for (const char *text : expected) {
        Form2->FetchMT4TimerTimer();
        const auto frame = agent->next(2000);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->text, QLatin1String(text));
    }
    // The counter began at 0 and is 1 after three ticks, as it alternates between two values and
    // does not count on.
    EXPECT_EQ(Form2->FetchCounter, 1);
}

TEST_F(ConnectionWindowTest, OrderListsOverTheLink)
{
    startAgent();
    // The design rows never match a real key, so the first list replaces them.
    deliver(1,
        QStringLiteral("7,Buy,1.1,0,0,t1,0.10,5.00,a,b,12.50\n1234,Sell,1.2,0,0,t2,0.20,7.50\n---\n"
                       "5,Buy,1.0,0,0,1.1,t0,t1,0.10,3.00"),
        [] { return Form3->OpenedOrders->count() == 2 && Form3->HistoryOrders->count() == 1; });
    // Order numbers are padded to at least three digits: 7 becomes "007", while 1234 stays as it
    // is.
    EXPECT_EQ(captions(Form3->OpenedOrders), QStringList({ "007", "1234" }));
    EXPECT_EQ(Form3->Label3->text(), "2");
    // The total is the eleventh word of the first opened line, here "12.50". The shorter second
    // line adds nothing to it.
    EXPECT_EQ(Form3->Label5->text(), "12.50");
    EXPECT_EQ(Form3->Label8->text(), "1");

    // Order 7 closes: its row goes, the history gains it, the old history row keeps its cells.
    deliver(1,
        QStringLiteral("1234,Sell,1.2,0,0,t2,0.20,9.00,a,b,9.00\n---\n"
                       "5,Buy,9,9,9,9,9,9,9,9\n7,Buy,1.1,0,0,1.2,t1,t3,0.10,6.00"),
        [] { return Form3->HistoryOrders->count() == 2; });
    EXPECT_EQ(captions(Form3->OpenedOrders), QStringList({ "1234" }));
    // The opened row of order 1234 went from 7.50 to 9.00. Rows of opened orders are refreshed,
    // unlike the history rows checked next.
    EXPECT_EQ(Form3->OpenedOrders->row(0).subItems.last(), "9.00");
    EXPECT_EQ(Form3->HistoryOrders->row(0).subItems.first(), "Buy");
    // The message sent 9 in every cell after "Buy" for order 5, yet the old 1.0 stays. A closed
    // order does not change, so a known history row is kept as it was first received.
    EXPECT_EQ(Form3->HistoryOrders->row(0).subItems.at(1), "1.0");
    EXPECT_EQ(Form3->Label5->text(), "9.00");

    // Without the separator the whole text is the opened section; the history stays.
    deliver(
        1, QStringLiteral("1234,Sell,1.2,0,0,t2,0.20,1.00\n42,Buy"), [] { return Form3->OpenedOrders->count() == 2; });
    EXPECT_EQ(captions(Form3->HistoryOrders), QStringList({ "005", "007" }));
    EXPECT_EQ(Form3->Label5->text(), ""); // the first line has fewer than 11 words

    // The word "none" states that a section has no orders and empties its table, which is
    // different from an empty section that changes nothing.
    deliver(1, QStringLiteral("none\n---\nnone"), [] { return Form3->OpenedOrders->count() == 0; });
    EXPECT_EQ(Form3->HistoryOrders->count(), 0);
    for (QLabel *total : { Form3->Label3, Form3->Label5, Form3->Label8, Form3->Label10 })
        EXPECT_EQ(total->text(), "0");
}

TEST_F(ConnectionWindowTest, OrderListsOfAnyShapeKeepTheWindowWorking)
{
    startAgent();
    // The separator is "---" with a line break on both sides. What is left before it is a single
    // line break, so the section is not empty, and its blank line becomes one row with the number
    // 0, shown as "000".
    Form2->ApplyOpenedOrders(QStringLiteral("\n\n---\n"));
    EXPECT_EQ(captions(Form3->OpenedOrders), QStringList({ "000" }));
    Form2->ApplyOpenedOrders(QStringLiteral("\n---\n1,a")); // empty opened section: nothing changes
    EXPECT_EQ(captions(Form3->OpenedOrders), QStringList({ "000" }));

    QString junk;
    // 100000 lines with the numbers 0 to 976 repeating. Duplicates share one row, so both tables
    // end with 977 rows. The control characters, empty fields and extra carriage returns must not
    // disturb that.
    for (int i = 0; i < 100000; ++i)
        junk += QString::number(i % 977) + QStringLiteral(",\x01\x7f,,x\r\n");
    Form2->ApplyOpenedOrders(junk + QStringLiteral("\n---\n") + junk);
    Form2->ApplyHistoryOrders(junk + QStringLiteral("\n---\n") + junk);
    EXPECT_EQ(Form3->OpenedOrders->count(), 977);
    EXPECT_EQ(Form3->HistoryOrders->count(), 977);
    // Empties the shared tables again, and shows that the regular path over the link still works
    // after the junk.
    deliver(1, QStringLiteral("none\n---\nnone"), [] { return Form3->OpenedOrders->count() == 0; });
}

TEST_F(ConnectionWindowTest, TradeInfoFillsThePanelAndRelaysTheHookField)
{
    startAgent();
    LinkPeer hook(hookId());
    deliver(0, tradeInfo({ { 8, "3" }, { 10, "145.201" }, { 11, "145.215" } }),
        [] { return Form1->Label3->text() == QLatin1String("145.201"); });
    EXPECT_EQ(Form1->Label6->text(), "145.215");
    EXPECT_EQ(tradeInfoValue(0), "10000.00");
    EXPECT_EQ(tradeInfoValue(4), "9990.00%");
    EXPECT_EQ(tradeInfoValue(6), "25.50");
    EXPECT_EQ(Form2->RealizedPLText, "25.50");
    EXPECT_EQ(Form1->PriceDigits, 3);
    // Comes from field 0, which was left at 1.10000, and not from either of the two price labels
    // set to about 145.2.
    EXPECT_EQ(Form1->CurrentPrice, 1.1);
    for (QDoubleSpinBox *field : { Form1->FloatSpinEdit2, Form1->FloatSpinEdit3, Form1->FloatSpinEdit4 })
        EXPECT_EQ(field->decimals(), 3);
    const auto relayed = hook.next(3000);
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->slot, 0);
    // The hook-time endpoint gets the last field by itself, not the whole message.
    EXPECT_EQ(relayed->text, "HT42");

    // The history total shows the realized P/L of an earlier trade information message.
    deliver(1, QStringLiteral("none\n---\n9,Buy"), [] { return Form3->HistoryOrders->count() == 1; });
    // The order list message carries no realized result, so the label uses the 25.50 remembered
    // from the trade information before it.
    EXPECT_EQ(Form3->Label10->text(), "25.50");
}

TEST_F(ConnectionWindowTest, RelayOnlyToARunningHookEndpointAndClientReaimedEitherWay)
{
    startAgent();
    for (bool hookRunning : { false, true }) {
        std::unique_ptr<LinkPeer> hook;
        if (hookRunning)
            hook = std::make_unique<LinkPeer>(hookId());
        // Called directly and not through the link, so that no timer tick can point the client
        // elsewhere between this call and the probe.
        Form2->ApplyTradeInfo(tradeInfo({ { 15, hookRunning ? "up" : "down" } }));
        // No event ran in between: the client points at the MT4 server again.
        EXPECT_TRUE(SendMessageToTarget(0, QStringLiteral("probe")));
        // Relaying aims the shared client at the hook-time endpoint for a moment. The probe must
        // reach the agent whether or not that endpoint runs, or later orders would go to the wrong
        // receiver.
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
    Form1->FloatSpinEdit2->setValue(0);
    Form1->FloatSpinEdit3->setValue(0);
    Form1->FloatSpinEdit4->setValue(0);
    Form1->CheckBox1->setChecked(true);
    Form1->CheckBox3->setChecked(true);
    // Field 8 of this message is 5, so the price fields hold five decimals. With the 3 decimals
    // another test may leave behind, 1.23456 would be rounded to 1.235.
    deliver(0, tradeInfo({ { 12, "1.23456" }, { 13, "1.0" }, { 14, "1.11111" } }),
        [] { return Form1->FloatSpinEdit2->value() != 0; });
    EXPECT_DOUBLE_EQ(Form1->FloatSpinEdit2->value(), 1.23456);
    EXPECT_EQ(Form1->FloatSpinEdit3->value(), 0); // its box is not ticked
    EXPECT_DOUBLE_EQ(Form1->FloatSpinEdit4->value(), 1.11111);
    // The boxes belong to the shared window. Left ticked, they would let trade information in
    // later tests overwrite the price fields.
    Form1->CheckBox1->setChecked(false);
    Form1->CheckBox3->setChecked(false);
}

TEST_F(ConnectionWindowTest, BadTradeInfoChangesNothingAndIsReportedOnce)
{
    startAgent();
    Form1->CheckBox1->setChecked(true);
    // A good message first gives known values to compare with, and lets the first bad one count as
    // a new problem.
    Form2->ApplyTradeInfo(tradeInfo());
    Form2->ApplyLinePrices(tradeInfo());
    const double tp = Form1->FloatSpinEdit2->value();
    LinkPeer hook(hookId());

    // In order: too few fields, a price that is no number, a digit count of 12 that is not
    // accepted, and a line price that is no number. Most also carry 9.9 for the price label, so a
    // message applied in part would show.
    const QString bad[] = {
        QStringLiteral("1.2,2,3"),
        tradeInfo({ { 0, "n/a" }, { 10, "9.9" } }),
        tradeInfo({ { 8, "12" }, { 10, "9.9" } }),
        tradeInfo({ { 12, "line" }, { 10, "9.9" }, { 1, "1" } }),
    };
    CoutCapture out;
    for (const QString &text : bad) {
        // Repeats each text as the timer would while the same message stays in place. Both
        // functions see the bad text, and still there is one report for the reason.
        for (int tick = 0; tick < 3; ++tick) {
            Form2->ApplyTradeInfo(text);
            Form2->ApplyLinePrices(text);
        }
        EXPECT_EQ(Form1->Label3->text(), "1.09990") << text.toStdString();
        EXPECT_EQ(tradeInfoValue(0), "10000.00");
        EXPECT_EQ(Form1->PriceDigits, 5);
        EXPECT_EQ(Form1->FloatSpinEdit2->value(), tp);
    }
    EXPECT_FALSE(hook.next(300)) << "nothing relayed";
    // One line per reason, not one per tick.
    const std::string report = out.text();
    // Four reasons make four lines, although the texts were applied twelve times.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4) << report;

    Form2->ApplyTradeInfo(tradeInfo({ { 10, "1.2" } }));
    EXPECT_EQ(Form1->Label3->text(), "1.2");
    Form2->ApplyTradeInfo(bad[0]);
    const std::string again = out.text();
    // The capture keeps the earlier text, so four old lines and one new one make 5. The good
    // message in between is what allows a known reason to be reported again.
    EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 5); // reported again after a good one
    Form1->CheckBox1->setChecked(false);
}

TEST_F(ConnectionWindowTest, OnInitResetsThePanel)
{
    startAgent();
    Form1->FloatSpinEdit2->setValue(1.5);
    Form1->FloatSpinEdit3->setValue(1.2);
    Form1->FloatSpinEdit4->setValue(1.3);
    for (QCheckBox *box : { Form1->CheckBox1, Form1->CheckBox2, Form1->CheckBox3 })
        box->setChecked(true);
    Form3->PageControl1->setCurrentIndex(Form3->PageControl1->count() - 1);
    Form2->uEKnob1->setPosition(2);
    QList<double> tpValues;
    QObject::connect(Form1->FloatSpinEdit2, &QDoubleSpinBox::valueChanged, [&](double v) { tpValues << v; });

    // A status other than OnInit leaves the panel alone, which the ticked box shows.
    Form2->ApplyTerminalStatus(QStringLiteral("MT4_Status,OnDeinit"));
    EXPECT_TRUE(Form1->CheckBox1->isChecked());

    deliver(2, QStringLiteral("MT4_Status,OnInit"), [] { return !Form1->CheckBox1->isChecked(); });
    EXPECT_FALSE(Form1->CheckBox2->isChecked());
    EXPECT_FALSE(Form1->CheckBox3->isChecked());
    EXPECT_EQ(Form1->FloatSpinEdit2->value(), 0);
    EXPECT_EQ(Form1->FloatSpinEdit3->value(), 0);
    EXPECT_EQ(Form1->FloatSpinEdit4->value(), 0);
    // The TP field passes through 0.01 on its way to 0, so its change handler runs even when it was 0.
    ASSERT_GE(tpValues.size(), 2);
    // Just the last two values are compared, since the changes before them depend on the state the
    // field started from.
    EXPECT_EQ(tpValues.mid(tpValues.size() - 2), QList<double>({ 0.01, 0 }))
        << tpValues.first() << " " << tpValues.size();
    EXPECT_EQ(Form3->PageControl1->currentIndex(), 0);
    EXPECT_EQ(Form2->uEKnob1->position(), 5);
    // The knobs of both forms end at 5, although just the one on the connection window was moved.
    EXPECT_EQ(Form1->uEKnob1->position(), 5);
}

TEST_F(ConnectionWindowTest, PendingButtonsFollowTheLevels)
{
    Form2->Button1->click(); // stopped: the test runs the rule itself
    // Columns are the current price, take profit, stop loss and pending price. In the third row
    // 1.105 lies between stop loss 1.1 and take profit 1.11, which fits a buy but not a sell. In
    // the last row both levels lie above 1.105, which fits neither.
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
    for (const auto &c : cases) {
        Form1->CurrentPrice = c.p;
        Form1->FloatSpinEdit2->setValue(c.tp);
        Form1->FloatSpinEdit3->setValue(c.sl);
        Form1->FloatSpinEdit4->setValue(c.pd);
        Form2->UpdatePendingButtons();
        EXPECT_EQ(Form1->uEButton3->isEnabled(), c.buyStop) << c.tp << ' ' << c.sl << ' ' << c.pd;
        EXPECT_EQ(Form1->uEButton4->isEnabled(), c.buyLimit);
        EXPECT_EQ(Form1->uEButton5->isEnabled(), c.sellLimit);
        EXPECT_EQ(Form1->uEButton6->isEnabled(), c.sellStop);
    }
    // P = PD: the buttons keep their states.
    Form1->uEButton4->setEnabled(true);
    Form1->CurrentPrice = 1.105;
    Form1->FloatSpinEdit2->setValue(1.11);
    Form1->FloatSpinEdit3->setValue(0);
    Form2->UpdatePendingButtons();
    // Equal prices are neither above nor below, so nothing is decided. The fourth button keeps the
    // state set by hand, and the third keeps the one from the last row of the table.
    EXPECT_TRUE(Form1->uEButton4->isEnabled());
    EXPECT_FALSE(Form1->uEButton3->isEnabled());
}

TEST_F(ConnectionWindowTest, LinkDownEmptiesTheTablesAndRestoresBidAsk)
{
    startAgent();
    deliver(1, QStringLiteral("1,Buy\n---\n2,Sell"), [] { return Form3->HistoryOrders->count() == 1; });
    deliver(0, tradeInfo(), [] { return Form1->Label3->text() == QLatin1String("1.09990"); });
    // Ends the agent's endpoint, which the next status tick finds gone. The server keeps running,
    // so this is a lost link and not a stop.
    agent.reset();
    EXPECT_TRUE(waitFor([] { return Form3->OpenedOrders->count() == 0; }));
    EXPECT_EQ(Form3->HistoryOrders->count(), 0);
    // The labels go back to their captions, so an outdated price is not taken for a current one.
    EXPECT_EQ(Form1->Label3->text(), "Bid");
    EXPECT_EQ(Form1->Label6->text(), "Ask");
    EXPECT_FALSE(Form3->MenuItem5->isEnabled());
    EXPECT_EQ(Form3->ListView1->palette().color(QPalette::Text), Colors::design(Colors::clGrayText));
}

TEST_F(ConnectionWindowTest, StopEmptiesTheTablesOnTheNextStatusTick)
{
    startAgent();
    deliver(1, QStringLiteral("1,Buy\n---\n2,Sell"), [] { return Form3->HistoryOrders->count() == 1; });
    Form2->Button1->click();
    EXPECT_TRUE(waitFor([] { return Form3->OpenedOrders->count() == 0 && Form3->HistoryOrders->count() == 0; }));
    EXPECT_EQ(Form1->Label3->text(), "Bid");
    EXPECT_FALSE(Form3->MenuItem1->isEnabled());
    // The agent still runs here and the panel server does not, the reverse of a lost agent. Either
    // one being down is enough to disable the menu and empty the tables.
    EXPECT_EQ(Form3->ListView1->toolTip(), "PanelServer: Inactive\r\nMT4Server: Active");
}

TEST_F(ConnectionWindowTest, IdFieldsFallBackToOne)
{
    Form2->Button1->click(); // the ID fields are enabled while stopped
    // Text that is empty, not a number, below 1 or too large for a 32-bit integer becomes "1". A
    // valid entry keeps its spelling, so "007" is not rewritten as "7".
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
    for (QLineEdit *edit : { Form2->Edit1, Form2->Edit2, Form2->Edit3 }) {
        const QString original = edit->text();
        for (const auto &c : cases) {
            edit->setText(QString::fromLatin1(c.typed));
            EXPECT_EQ(edit->text(), QLatin1String(c.kept)) << c.typed;
        }
        // The fields must end with the IDs of this test run, since the next start of the server
        // and the status tick depend on them.
        edit->setText(original);
    }
    EXPECT_EQ(Form2->mt4ServerId(), mt4Id());
    EXPECT_FALSE(Form2->Edit1->validator() == nullptr);
}

TEST_F(ConnectionWindowTest, KnobsMirrorWithoutPingPongAndSendTheSpeed)
{
    startAgent();
    int form1Changes = 0, form2Changes = 0;
    QObject::connect(Form1->uEKnob1, &TuEKnob::changed, [&] { ++form1Changes; });
    QObject::connect(Form2->uEKnob1, &TuEKnob::changed, [&] { ++form2Changes; });

    // Rounding takes a half to the even number, so 2.5 becomes 2 and not 3.
    Form2->uEKnob1->setPosition(2.5); // half goes to the even neighbour
    EXPECT_EQ(Form2->uEKnob1->position(), 2);
    EXPECT_EQ(Form1->uEKnob1->position(), 2);
    // One change on the other form means that the mirrored value is not sent back. Without that
    // guard the two knobs would keep setting each other.
    EXPECT_EQ(form1Changes, 1);
    EXPECT_EQ(form2Changes, 2); // the drag value, then the rounded one

    Form1->uEKnob1->setPosition(6);
    EXPECT_EQ(Form2->uEKnob1->position(), 6);

    // Turning the wheel up lowers the position by one, and turning it down or a delta of 0 raises
    // it, held within 1 to 7. A lower position sends a higher speed: 1 gives 30, 3 gives 20, 5
    // gives 10 and 7 gives 0.
    const struct
    {
        double from;
        int delta;
        double to;
        const char *sent;
    } wheel[]
        = { { 1, 120, 1, "Speed,30" }, { 7, -120, 7, "Speed,0" }, { 4, 120, 3, "Speed,20" }, { 4, 0, 5, "Speed,10" } };
    for (const auto &w : wheel) {
        Form2->uEKnob1->setPosition(w.from);
        bool handled = false;
        emit Form2->uEKnob1->mouseWheel(w.delta, Qt::NoModifier, &handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(Form2->uEKnob1->position(), w.to);
        EXPECT_EQ(Form1->uEKnob1->position(), w.to);
        // In the third row the knob is first set to 4 and then turned to 3, and the first command
        // is "Speed,20". Setting the position alone therefore sends nothing; the wheel does.
        EXPECT_EQ(nextCommand(*agent), QLatin1String(w.sent)) << w.from << ' ' << w.delta;
    }

    Form2->uEKnob1->setPosition(6);
    // Letting go of a mouse button sends the speed for the present position, here 5 for position
    // 6.
    emit Form2->uEKnob1->mouseUp(Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(nextCommand(*agent), "Speed,5");
}

TEST_F(ConnectionWindowTest, WindowLooksAndMinimiseToggle)
{
    EXPECT_TRUE(Form2->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(Form2->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Form2->size(), QSize(387, 180));
    EXPECT_EQ(Form2->minimumHeight(), 110);
    EXPECT_EQ(Form2->palette().color(QPalette::Window), Colors::fromBgr(0x2B2B2B));
    EXPECT_EQ(Form2->Label7->text(), "Hook time  ID");
    EXPECT_EQ(Form2->Label11->toolTip(), "MT4 terminal fetching interval");
    EXPECT_EQ(Form2->SpinEdit1->singleStep(), 50);

    // The label works as a toggle. The first call shrinks the window to 140 by 144 and hides the
    // second panel, and the call after it has to bring back the exact size and texts from before.
    Form2->Label10Click();
    EXPECT_EQ(Form2->Label10->text(), QString::fromUtf8("\u2610"));
    EXPECT_EQ(Form2->Label10->toolTip(), "Toggle maximized");
    EXPECT_TRUE(Form2->Panel2->isHidden());
    EXPECT_EQ(Form2->size(), QSize(140, 144));
    Form2->Label10Click();
    EXPECT_EQ(Form2->Label10->text(), QString::fromUtf8("\u2014"));
    EXPECT_EQ(Form2->Label10->toolTip(), "Toggle minimized");
    EXPECT_FALSE(Form2->Panel2->isHidden());
    EXPECT_EQ(Form2->size(), QSize(387, 180));

    // Shown first, because the window has not been visible in this test and the check after
    // closing would hold anyway.
    Form2->show();
    Form2->Label9Click();
    EXPECT_FALSE(Form2->isVisible());
}

} // namespace
