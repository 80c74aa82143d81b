// SPDX-License-Identifier: MIT
// Applying the terminal agent's messages to the session and its tables, without a link peer.
#include "core/terminal/LinkController.h"
#include "core/orders/OrderListSync.h"
#include "core/orders/OrderTableModel.h"
#include "core/session/TradeSession.h"
#include "core/terminal/TradeCommands.h"
#include "protocol/TerminalMessages.h"

#include <QSignalSpy>

#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

namespace {

using protocol::Line;

// A well-formed trade information message with the given fields replaced.
QString tradeInfo(std::initializer_list<std::pair<int, const char *>> replaced = {})
{
    // The tests rely on these positions: 0 is the current price, 1 to 7 the account values (7 also
    // the realized profit), 8 the digits, 10 and 11 bid and ask, 12 to 14 the TP, SL and PD lines,
    // 15 the hook field.
    QStringList fields = { "1.10000", "10000", "9990", "100", "9890", "9990.00", "-10", "25", "5", "x", "1.09990",
        "1.10010", "1.10500", "1.09500", "1.10200", "2026.01.02 10:00" };
    // Only existing fields can be replaced, so an index must be 0 to 15. A replacement text with a
    // comma would shift all fields behind it.
    for (const auto &[index, text] : replaced)
        fields[index] = QString::fromLatin1(text);
    return fields.join(QLatin1Char(','));
}

// Standard output of the test, read back.
class StdoutRecorder
{
public:
    // Redirects std::cout into m_text and keeps the buffer it had. Members are initialized in the
    // order of their declaration, so m_text has to stay declared before m_previous.
    StdoutRecorder()
        : m_previous(std::cout.rdbuf(m_text.rdbuf()))
    { }
    // The destructor body runs before the members go, so std::cout has its own buffer back by the
    // time m_text is destroyed.
    ~StdoutRecorder() { std::cout.rdbuf(m_previous); }
    // Counts the line ends written since construction. The count is never reset, so later checks
    // in a test have to add to earlier ones.
    int lines() const
    {
        const std::string text = m_text.str();
        return int(std::count(text.begin(), text.end(), '\n'));
    }

private:
    std::ostringstream m_text;
    std::streambuf *m_previous;
};

// The tests call the apply functions and ticks directly and open no endpoints. The session is
// declared first because the controller is built on it and has to be destroyed before it.
class LinkControllerTest : public ::testing::Test
{
protected:
    TradeSession session;
    LinkController link { session };
};

TEST_F(LinkControllerTest, TradeInformationReachesTheSession)
{
    link.applyTradeInfo(tradeInfo());
    EXPECT_EQ(session.currentPrice(), 1.1);
    EXPECT_EQ(session.priceDigits(), 5);
    EXPECT_EQ(session.bidText(), QStringLiteral("1.09990"));
    EXPECT_EQ(session.askText(), QStringLiteral("1.10010"));
    // These are fields 1 to 7 in message order, passed on as text without conversion.
    EXPECT_EQ(session.accountValues(), QStringList({ "10000", "9990", "100", "9890", "9990.00", "-10", "25" }));
    EXPECT_EQ(session.realizedProfitText(), QStringLiteral("25"));
    // Line prices reach only the levels that follow their line, rounded to the digits.
    EXPECT_EQ(session.level(Line::TP), 0);
    session.setFollowsLine(Line::TP, true);
    // The digits and the line price come in one message, and the new digits already count for the
    // rounding: 1.123456 with 3 digits becomes 1.123.
    link.applyTradeInfo(tradeInfo({ { 8, "3" }, { 12, "1.123456" } }));
    EXPECT_EQ(session.level(Line::TP), 1.123);
    // The message carried 1.09500 for SL, but SL does not follow its line.
    EXPECT_EQ(session.level(Line::SL), 0);
}

// A level holds what a price field can: a line price below 0 or past the field's maximum
// is clamped, so the session never keeps a level the panel's field cannot show.
TEST_F(LinkControllerTest, LinePricesOutsideAFieldsRangeAreClamped)
{
    session.setFollowsLine(Line::TP, true);
    session.setFollowsLine(Line::SL, true);
    session.setFollowsLine(Line::PD, true);
    // One message covers both ends of the range: -0.5 goes to 0 and the huge SL price to
    // MaximumLevel. For "-0" the check accepts either sign of zero, since the two compare equal.
    link.applyTradeInfo(tradeInfo({ { 12, "-0.50000" }, { 13, "100000000000000000000.0" }, { 14, "-0" } }));
    EXPECT_EQ(session.level(Line::TP), 0);
    EXPECT_EQ(session.level(Line::SL), TradeSession::MaximumLevel);
    EXPECT_EQ(session.level(Line::PD), 0);
}

// The digits are announced only when they really change, so fields being typed in are not
// rewritten by every message.
TEST_F(LinkControllerTest, RepeatedDigitsAreNotAChange)
{
    int digitsChanges = 0;
    QObject::connect(&session, &TradeSession::priceDigitsChanged, [&digitsChanges] { ++digitsChanges; });
    for (int i = 0; i < 5; ++i)
        link.applyTradeInfo(tradeInfo({ { 8, "4" } }));
    // The first message moves the digits from their initial value to 4; the other four bring
    // nothing new.
    EXPECT_EQ(digitsChanges, 1);
}

// Each bad message breaks one field and also carries a new bid and an SL line of 1.0. The bad part
// must leave the last good value in place while the rest of the message still gets through.
TEST_F(LinkControllerTest, OneBadFieldCostsOnlyWhatDependsOnIt)
{
    session.setFollowsLine(Line::TP, true);
    session.setFollowsLine(Line::SL, true);
    // A good message first, so that there are values to keep: price 1.1, 5 digits and TP 1.105.
    link.applyTradeInfo(tradeInfo());
    ASSERT_EQ(session.level(Line::TP), 1.105);

    // Recording starts after the good message, so the counts below cover the bad ones only.
    StdoutRecorder output;
    const struct
    {
        const char *name;
        QString text;
    } bad[] = {
        { "bad current price", tradeInfo({ { 0, "abc" }, { 10, "1.2" }, { 13, "1.0" } }) },
        { "bad digits", tradeInfo({ { 8, "5.0" }, { 10, "1.3" }, { 13, "1.0" } }) },
        { "bad TP line", tradeInfo({ { 12, "high" }, { 10, "1.4" }, { 13, "1.0" } }) },
        { "no hook field", tradeInfo({ { 10, "1.5" }, { 13, "1.0" } }).section(QLatin1Char(','), 0, 14) },
    };
    QString lastBid;
    for (const auto &c : bad) {
        SCOPED_TRACE(c.name);
        link.applyTradeInfo(c.text);
        EXPECT_EQ(session.currentPrice(), 1.1); // the last good one, or this good one
        EXPECT_EQ(session.priceDigits(), 5);
        EXPECT_EQ(session.level(Line::TP), 1.105);
        EXPECT_EQ(session.level(Line::SL), 1.0); // the good line still applies
        // Every row has its own bid, 1.2 to 1.5, so a bid equal to the previous one would mean the
        // whole message was dropped.
        EXPECT_NE(session.bidText(), lastBid);
        lastBid = session.bidText();
        // Moves SL away from 1.0, so the next row passes only if its own SL line is applied.
        session.setLevel(Line::SL, 0.5);
    }
    EXPECT_EQ(output.lines(), 4); // one per reason

    // A run of the same bad message reports once.
    for (int i = 0; i < 3; ++i)
        link.applyTradeInfo(tradeInfo({ { 0, "abc" } }));
    // Five, not four: the same bad price was reported in the first row, but other reasons came
    // after it, so it is reported again. The two repeats directly behind it stay silent.
    EXPECT_EQ(output.lines(), 5);
}

// Opened orders stand before the "---" line, history orders after it. The opened profit total is
// the last field of an order line, here 7.25, while the history total is the realized profit of
// the latest trade information, so that message has to come first.
TEST_F(LinkControllerTest, OrderListFillsTheTablesAndTheirTotals)
{
    link.applyTradeInfo(tradeInfo({ { 7, "42.50" } }));
    link.applyOrderList(QStringLiteral("1001,Buy,1.1,0,0,2024.01.15 00:03:15,0.10,5.00,x,x,7.25\n---\n"
                                       "2001,Sell,1.2,0,0,1.1,2024.01.14 10:00:00,2024.01.14 11:00:00,0.10,3.00"));
    EXPECT_EQ(session.openedOrders()->count(), 1);
    EXPECT_EQ(session.openedTotalsCount(), QStringLiteral("1"));
    EXPECT_EQ(session.openedTotalsProfit(), QStringLiteral("7.25"));
    EXPECT_EQ(session.historyOrders()->count(), 1);
    EXPECT_EQ(session.historyTotalsProfit(), QStringLiteral("42.50"));

    // A section that reads "none" has no orders: its table is emptied and its count becomes "0".
    link.applyOrderList(QStringLiteral("none\n---\nnone"));
    EXPECT_EQ(session.openedOrders()->count(), 0);
    EXPECT_EQ(session.openedTotalsCount(), QStringLiteral("0"));
    EXPECT_EQ(session.historyTotalsCount(), QStringLiteral("0"));
}

// An unchanged history is skipped; whatever changed the table since brings it in line again,
// exactly as a full apply does.
TEST_F(LinkControllerTest, AnUnchangedHistoryIsAppliedAgainOnceTheTableChanged)
{
    const QString list = QStringLiteral("1001,Buy,1.1,0,0,2024.01.15 00:03:15,0.10,5.00,x,x,7.25\n---\n"
                                        "2001,Sell,1.2,0,0,1.1,2024.01.14 10:00:00,2024.01.14 11:00:00,0.10,3.00\n"
                                        "2002,Buy,1.2,0,0,1.3,2024.01.14 10:00:00,2024.01.14 12:00:00,0.10,9.00");
    QStringList historyLines;
    // Section 2 is the history part of the message, split by the same parser the protocol
    // provides.
    for (const std::string &line : protocol::orderSection(list.toStdString(), 2).lines)
        historyLines.append(QString::fromStdString(line));
    OrderTableModel &history = *session.historyOrders();
    // The ways the table can differ from the last list. The added ticket 9999 is not in that list
    // and has to go again; the last entry changes nothing, which is the case where the history may
    // be skipped.
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        { "emptied", [&] { history.clear(); } },
        { "a row removed", [&] { history.removeRow(0); } },
        { "a row added",
            [&] {
                OrderRecord added;
                added.ticket = QStringLiteral("9999");
                added.type = QStringLiteral("Buy");
                history.appendRow(added);
            } },
        { "nothing", [] {} },
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        // Clearing first makes the list fill the table again, so each case starts from the same
        // two rows whatever the previous one left.
        history.clear();
        link.applyOrderList(list);
        change();
        // The expected table starts from the rows as the change left them and then gets the full
        // apply. It has to be built before the second applyOrderList, which alters the real table.
        OrderTableModel expected(OrderTableModel::historyColumns());
        expected.appendRows(history.rows());
        OrderListSync::applyHistoryLines(expected, historyLines);
        // A new realized profit with the same list: the history total must become 12.00 even when
        // the rows themselves are skipped.
        link.applyTradeInfo(tradeInfo({ { 7, "12.00" } }));
        link.applyOrderList(list);
        EXPECT_EQ(history.rows(), expected.rows());
        // Guards against both tables agreeing on a wrong result.
        EXPECT_EQ(history.count(), 2);
        EXPECT_EQ(session.historyTotalsCount(), QStringLiteral("2"));
        EXPECT_EQ(session.historyTotalsProfit(), QStringLiteral("12.00"));
    }
}

TEST_F(LinkControllerTest, AnUnchangedOpenedListIsAppliedAgainOnceTheTableChanged)
{
    const QString list = QStringLiteral("1001,Buy,1.1,0,0,t,0.10,5.00,x,x,7.25\n"
                                        "1002,Sell,1.2,0,0,t,0.10,1.00,x,x,7.25\n---\nnone");
    OrderTableModel &opened = *session.openedOrders();
    const auto tickets = [&] {
        QStringList result;
        for (const OrderRecord &row : opened.rows())
            result << row.ticket;
        return result;
    };
    link.applyOrderList(list);
    // Applying the same list twice must not double the rows.
    link.applyOrderList(list);
    EXPECT_EQ(tickets(), QStringList({ "1001", "1002" }));
    // Both lines end in 7.25 and the total is 7.25, not 14.50: the field already holds the total
    // for the whole list and is not summed.
    EXPECT_EQ(session.openedTotalsProfit(), QStringLiteral("7.25"));

    // The same list after the table changed: the lost row comes back, at the end.
    opened.removeRow(0);
    link.applyOrderList(list);
    // Ticket 1002 is still there and keeps its place, and 1001 is appended behind it, so the order
    // differs from the list's.
    EXPECT_EQ(tickets(), QStringList({ "1002", "1001" }));
    EXPECT_EQ(session.openedTotalsCount(), QStringLiteral("2"));
    opened.clear();
    // Resets the totals along with the rows, so the checks below show that applying the same list
    // again writes both.
    session.setOpenedTotals(QStringLiteral("0"), QStringLiteral("0"));
    link.applyOrderList(list);
    EXPECT_EQ(tickets(), QStringList({ "1001", "1002" }));
    EXPECT_EQ(session.openedTotalsCount(), QStringLiteral("2"));
    EXPECT_EQ(session.openedTotalsProfit(), QStringLiteral("7.25"));
}

TEST_F(LinkControllerTest, OnInitStatusResetsLevelsLinesAndSpeed)
{
    TradeCommands commands(session, link); // the reset unticks boxes, which sends their Hide
    QSignalSpy started(&link, &LinkController::terminalStarted);
    session.setFollowsLine(Line::PD, true);
    session.setLevel(Line::TP, 1.2);
    session.setSpeedPosition(2);
    session.setOrderListPage(1);
    // OnDeinit comes first, while the changed values are still set, to show that it neither resets
    // them nor emits terminalStarted.
    link.applyTerminalStatus(QStringLiteral("MT4_Status,OnDeinit"));
    EXPECT_EQ(session.speedPosition(), 2);
    EXPECT_EQ(started.count(), 0);
    link.applyTerminalStatus(QStringLiteral("MT4_Status,OnInit"));
    EXPECT_EQ(started.count(), 1);
    EXPECT_FALSE(session.followsLine(Line::PD));
    EXPECT_EQ(session.level(Line::TP), 0);
    EXPECT_EQ(session.speedPosition(), 5);
    EXPECT_EQ(session.orderListPage(), 0);
}

// With the price at 1.1, PD 1.15 above it, TP 1.2 above PD and no SL, the levels describe a buy
// above the market, so Buy Stop is on and Buy Limit off.
TEST_F(LinkControllerTest, PendingButtonsFollowThePriceAndLevels)
{
    session.setCurrentPrice(1.1);
    session.setLevel(Line::TP, 1.2);
    session.setLevel(Line::PD, 1.15);
    link.updatePendingButtons();
    const PendingButtonStates states = session.pendingButtons();
    EXPECT_TRUE(states.buyStop);
    EXPECT_FALSE(states.buyLimit);
}

// Without the terminal agent the tables are emptied, and their totals with them.
TEST_F(LinkControllerTest, LinkDownEmptiesTablesAndTotals)
{
    session.setFirstShowDone(true);
    session.setMt4ServerId(2147483000); // nobody listens there
    session.setHookTimeId(2147483001);
    link.applyTradeInfo(tradeInfo());
    link.applyOrderList(QStringLiteral("1,Buy,1.1,0,0,t,0.10,5.00,x,x,7.25\n---\n2,Sell"));
    // Makes sure there is something to empty, otherwise the checks after the tick would prove
    // nothing.
    ASSERT_EQ(session.openedTotalsCount(), QStringLiteral("1"));
    link.onStatusTick();
    EXPECT_EQ(session.openedOrders()->count(), 0);
    EXPECT_EQ(session.historyOrders()->count(), 0);
    // The totals become the text "0", unlike in a new session, where they are empty.
    EXPECT_EQ(session.openedTotalsCount(), QStringLiteral("0"));
    EXPECT_EQ(session.openedTotalsProfit(), QStringLiteral("0"));
    EXPECT_EQ(session.historyTotalsCount(), QStringLiteral("0"));
    EXPECT_EQ(session.bidText(), QString()); // no quote while the link is down
    EXPECT_EQ(session.askText(), QString());
}

// An ID must fit a positive 32-bit int: 2147483647 is the largest accepted and 2147483648 is
// refused. Exponents and leading spaces are refused too, so "1e3" is not 1000 and " 1" is not 1.
TEST(LinkControllerIds, EndpointIdsArePositiveWholeNumbers)
{
    EXPECT_EQ(LinkController::endpointIdFromText(QStringLiteral("200")), 200);
    EXPECT_EQ(LinkController::endpointIdFromText(QStringLiteral("2147483647")), 2147483647);
    for (const char *bad : { "", "0", "-1", "2147483648", "1e3", " 1" })
        EXPECT_FALSE(LinkController::endpointIdFromText(QString::fromLatin1(bad))) << bad;
}

} // namespace
