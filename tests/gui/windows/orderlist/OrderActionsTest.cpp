// SPDX-License-Identifier: MIT
#include "OrderListFixture.h"

#include "support/TestApp.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace TestApp;

namespace {

// Drives the order list window's popup menu and group close buttons, and compares what they send
// with the exact text that reaches the link peer. Input comes from three places: the row selected
// by a mouse click, the take profit and stop loss spin boxes of the order panel, and the ticked
// group boxes. A command that should arrive is taken with nextCommand(), one frame per call and in
// sending order; where nothing may arrive, commandsBeforeMarker() has to come back empty. The
// windows are shared between tests, so a test must undo whatever the fixture's SetUp() does not
// reset.
class OrderActions : public OrderListTest
{
protected:
    // The base class goes first because it clears both tables; filling before it would leave the
    // tests without rows. No row is selected afterwards.
    void SetUp() override
    {
        OrderListTest::SetUp();
        fillOpened({ opened("001", "Buy", "0", "0.10"), opened("012", "Sell", "0", "0.20") });
    }

    // The items that appear and vanish together. modifyAction is in this list for its visibility,
    // while the tests that trigger items leave it out.
    static std::vector<QAction *> menuItems()
    {
        return { orderListUi().closeOrderAction, orderListUi().modifyAction, orderListUi().modifyTakeProfitAction,
            orderListUi().modifyStopLossAction, orderListUi().modifyBothAction };
    }

    static void expectMenuItemsVisible(bool visible)
    {
        for (QAction *item : menuItems())
            EXPECT_EQ(item->isVisible(), visible) << item->text().toStdString();
    }

    // Takes the next frame off the peer. If none came, the placeholder text makes the caller's
    // comparison fail with a readable message instead of reading an empty result. The slot check
    // does not stop the test, so the text is still returned.
    static QString nextCommand()
    {
        const auto frame = peer().next();
        if (!frame)
            return QStringLiteral("<nothing>");
        EXPECT_EQ(frame->slot, 0);
        return frame->text;
    }
};

TEST_F(OrderActions, PopupOffersItemsOnlyForASelectedRowAndAlwaysRefreshesTheLevelCaptions)
{
    panelUi().takeProfitSpin->setValue(1.2345);
    panelUi().stopLossSpin->setValue(1.215);

    orderList().refreshOrderMenu(); // rows, but none selected
    expectMenuItemsVisible(false);
    // The fixture sets price digits and spin box decimals to 5, so 1.2345 is padded to 1.23450.
    // The captions change although the items are hidden.
    EXPECT_EQ(orderListUi().modifyTakeProfitAction->text(), QStringLiteral("TP Level 1.23450"));
    EXPECT_EQ(orderListUi().modifyStopLossAction->text(), QStringLiteral("SL Level 1.21500"));

    selectRow(orderListUi().openedTable, 1);
    orderList().refreshOrderMenu();
    expectMenuItemsVisible(true);
    EXPECT_EQ(orderListUi().modifyBothAction->text(), QStringLiteral("Both TP SL"));

    // A row is selected before the table is emptied, so this covers losing a selection and not
    // just never having had one.
    selectRow(orderListUi().openedTable, 0);
    session().openedOrders()->clear(); // an emptied table offers nothing
    // A new value makes the caption check below meaningful: the text could otherwise be left over
    // from the earlier refresh.
    panelUi().takeProfitSpin->setValue(0);
    orderList().refreshOrderMenu();
    expectMenuItemsVisible(false);
    EXPECT_EQ(orderListUi().modifyTakeProfitAction->text(), QStringLiteral("TP Level 0.00000"));
}

TEST_F(OrderActions, RightClickOpensTheMenuOnlyOverASelectedRow)
{
    // Five pixels inside the corner is still within the viewport but below the two rows. Emitting
    // the signal directly leaves the selection alone, which a real mouse click might change.
    const QPoint emptyArea = orderListUi().openedTable->viewport()->rect().bottomRight() - QPoint(5, 5);
    emit orderListUi().openedTable->customContextMenuRequested(emptyArea);
    EXPECT_FALSE(orderListUi().orderMenu->isVisible());

    selectRow(orderListUi().openedTable, 0);
    const QPoint onRow = orderListUi().openedTable->visualRect(orderListUi().openedSorted->index(0, 0)).center();
    emit orderListUi().openedTable->customContextMenuRequested(onRow);
    // The check runs straight after the signal, so the menu has to open without blocking; a nested
    // menu loop would hold the test here.
    EXPECT_TRUE(orderListUi().orderMenu->isVisible());
    // The window outlives this test, and an open popup would catch the mouse input of the next
    // one.
    orderListUi().orderMenu->hide();
}

struct OrderCommandCase
{
    // A pointer to a member of the controls, not to an action, so the table can name an item and
    // the loop looks it up in the live window.
    QAction *OrderListWindow::Controls::*item;
    const char *expected;
};

TEST_F(OrderActions, MenuItemsSendTheCommandForTheSelectedRow)
{
    panelUi().takeProfitSpin->setValue(1.2345);
    panelUi().stopLossSpin->setValue(1.215);
    selectRow(orderListUi().openedTable, 1); // "012"
    // Each command is a name, the ticket and then the levels, take profit before stop loss. The
    // ticket travels as text: "012" keeps its leading zero.
    const OrderCommandCase cases[] = {
        { &OrderListWindow::Controls::closeOrderAction, "Close_Order,012" },
        { &OrderListWindow::Controls::modifyTakeProfitAction, "Modify_TP,012,1.23450" },
        { &OrderListWindow::Controls::modifyStopLossAction, "Modify_SL,012,1.21500" },
        { &OrderListWindow::Controls::modifyBothAction, "Modify_Both_TP_SL,012,1.23450,1.21500" },
    };
    for (const OrderCommandCase &c : cases) {
        (orderListUi().*c.item)->trigger();
        EXPECT_EQ(nextCommand(), QString::fromLatin1(c.expected));
    }
}

TEST_F(OrderActions, MenuItemsSendNothingWithoutASelectedRow)
{
    // The action looks at the selection afresh.
    selectRow(orderListUi().openedTable, 1);
    // Clearing the selection leaves the current index on row 1, so a handler that read the current
    // index instead of the selection would still send a command for "012".
    orderListUi().openedTable->selectionModel()->clearSelection();
    for (QAction *item : { orderListUi().closeOrderAction, orderListUi().modifyTakeProfitAction,
             orderListUi().modifyStopLossAction, orderListUi().modifyBothAction })
        item->trigger();
    EXPECT_EQ(orderList().selectedRow(), -1);
    // The marker travels behind anything the triggers sent, so an empty list proves silence
    // without waiting for a timeout.
    EXPECT_TRUE(commandsBeforeMarker().isEmpty());
}

// One click on a close button: the boxes ticked beforehand, which belong to the group chosen by
// "market", how the mouse is used, and the whole command that must follow.
struct GroupCloseCase
{
    std::vector<GroupBox> ticked;
    bool market; // the market group's close button, else the pending group's
    Qt::MouseButton mouseButton;
    Qt::KeyboardModifiers modifiers;
    const char *expected;
};

const std::vector<GroupBox> MarketBoxes
    = { GroupBox::AllBuy, GroupBox::AllSell, GroupBox::AllProfit, GroupBox::AllLoss };
// This is the order in which a close unticks the boxes. The command has another order: buy limit
// comes second there and third here.
const std::vector<GroupBox> PendingBoxes
    = { GroupBox::AllBuyStop, GroupBox::AllSellLimit, GroupBox::AllBuyLimit, GroupBox::AllSellStop };

// A box missing from MarketBoxes counts as pending, so a new market box must be added to that list
// or the lookups below will ask the wrong group.
bool isMarket(GroupBox box)
{
    return std::find(MarketBoxes.begin(), MarketBoxes.end(), box) != MarketBoxes.end();
}

// A box of this window, and its twin on the order panel.
QCheckBox *listBox(GroupBox box)
{
    return (isMarket(box) ? orderListUi().marketGroup : orderListUi().pendingGroup)->box(box);
}
QCheckBox *twinOf(GroupBox box)
{
    return (isMarket(box) ? panelUi().marketGroup : panelUi().pendingGroup)->box(box);
}

TEST_F(OrderActions, ReleasingAGroupCloseButtonSendsItsGroupAndUnticksIt)
{
    // A command has four fixed places, with "none" for an unticked box, and it is sent even when
    // all four are "none". Holding Ctrl fills all four places whatever is ticked: "All Profit"
    // alone gives the same text as four ticks. The right and middle buttons work like the left
    // one.
    const GroupCloseCase cases[] = {
        { { GroupBox::AllBuy, GroupBox::AllLoss }, true, Qt::LeftButton, {}, "Group_Order,AllBuy,none,none,AllLoss" },
        { {}, true, Qt::LeftButton, {}, "Group_Order,none,none,none,none" },
        { { GroupBox::AllSell }, true, Qt::RightButton, {}, "Group_Order,none,AllSell,none,none" },
        { { GroupBox::AllProfit }, true, Qt::LeftButton, Qt::ControlModifier,
            "Group_Order,AllBuy,AllSell,AllProfit,AllLoss" },
        { { GroupBox::AllBuyStop }, false, Qt::LeftButton, Qt::ControlModifier,
            "Group_Pending_Order,AllBS,AllBL,AllSS,AllSL" },
        // The box captioned "All SL" gives "AllSS" in third place, "All SS" gives "AllSL" in fourth.
        { { GroupBox::AllSellLimit }, false, Qt::LeftButton, {}, "Group_Pending_Order,none,none,AllSS,none" },
        { { GroupBox::AllSellStop }, false, Qt::LeftButton, {}, "Group_Pending_Order,none,none,none,AllSL" },
        { { GroupBox::AllBuyStop, GroupBox::AllBuyLimit }, false, Qt::MiddleButton, {},
            "Group_Pending_Order,AllBS,AllBL,none,none" },
    };
    for (const GroupCloseCase &c : cases) {
        const bool market = c.market;
        // A box of the other group stays ticked through the close.
        QCheckBox *bystander = listBox((market ? PendingBoxes : MarketBoxes).front());
        bystander->setChecked(true);
        for (auto box : c.ticked)
            listBox(box)->setChecked(true);

        QTest::mouseClick((market ? orderListUi().marketGroup : orderListUi().pendingGroup)->closeButton(),
            c.mouseButton, c.modifiers);
        EXPECT_EQ(nextCommand(), QString::fromLatin1(c.expected));
        // All four boxes of the group are checked, not just the ticked ones, together with their
        // twins on the order panel.
        for (auto box : market ? MarketBoxes : PendingBoxes) {
            EXPECT_FALSE(listBox(box)->isChecked()) << c.expected;
            EXPECT_FALSE(twinOf(box)->isChecked()) << c.expected;
        }
        EXPECT_TRUE(bystander->isChecked());
        // With the closed group already unticked, this lets the next case start with all eight
        // boxes clear.
        bystander->setChecked(false);
    }
}

TEST_F(OrderActions, GroupCloseUnticksItsBoxesInOrder)
{
    // Captions of the boxes in the order they lose their tick, across both groups.
    QStringList unticked;
    std::vector<QMetaObject::Connection> connections;
    for (const auto &group : { MarketBoxes, PendingBoxes }) {
        for (auto box : group) {
            listBox(box)->setChecked(true);
            QCheckBox *widget = listBox(box);
            // The lambda holds a reference to the local list, while the box is captured by value
            // because the loop variable is gone when the signal fires. Ticks are ignored.
            connections.push_back(QObject::connect(widget, &QCheckBox::toggled, [&unticked, widget](bool checked) {
                if (!checked)
                    unticked << widget->text();
            }));
        }
    }
    QTest::mouseClick(orderListUi().marketGroup->closeButton(), Qt::LeftButton);
    QTest::mouseClick(orderListUi().pendingGroup->closeButton(), Qt::LeftButton);
    // The boxes outlive this test. Left connected, a later untick would write to a list that no
    // longer exists.
    for (const auto &connection : connections)
        QObject::disconnect(connection);
    // Captions and command words differ: the box "All SL" unticks second in its group but is
    // reported as "AllSS" in third place.
    EXPECT_EQ(unticked,
        QStringList({ "All Buy", "All Sell", "All Profit", "All Loss", "All BS", "All SL", "All BL", "All SS" }));
    EXPECT_EQ(nextCommand(), QStringLiteral("Group_Order,AllBuy,AllSell,AllProfit,AllLoss"));
    EXPECT_EQ(nextCommand(), QStringLiteral("Group_Pending_Order,AllBS,AllBL,AllSS,AllSL"));
}

TEST_F(OrderActions, OnlyAMouseReleaseOverTheButtonCloses)
{
    orderListUi().marketGroup->box(GroupBox::AllBuy)->setChecked(true);
    // Keyboard activation and programmatic clicks emit "clicked" only.
    orderListUi().marketGroup->closeButton()->setFocus();
    QTest::keyClick(orderListUi().marketGroup->closeButton(), Qt::Key_Space);
    orderListUi().marketGroup->closeButton()->click();
    orderListUi().pendingGroup->closeButton()->click();
    // Pressed over the button, released outside it.
    QTest::mousePress(orderListUi().marketGroup->closeButton(), Qt::LeftButton);
    // The position is relative to the button's top left corner, so (-5, -5) lies outside it.
    QTest::mouseRelease(orderListUi().marketGroup->closeButton(), Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_TRUE(commandsBeforeMarker().isEmpty());
    // A close would also have unticked the box, so the remaining tick is a second sign that none
    // took place.
    EXPECT_TRUE(orderListUi().marketGroup->box(GroupBox::AllBuy)->isChecked());
}

TEST_F(OrderActions, BoxesMirrorTheirTwinsBothWays)
{
    for (const auto &group : { MarketBoxes, PendingBoxes }) {
        for (auto box : group) {
            QCheckBox *mine = listBox(box);
            QCheckBox *twin = twinOf(box);
            // Both boxes start unticked, so each step is a real change. The tick travels from this
            // window to the panel and the untick comes back, which tests each direction once and
            // leaves the pair clear.
            mine->setChecked(true);
            EXPECT_TRUE(twin->isChecked()) << mine->text().toStdString();
            twin->setChecked(false);
            EXPECT_FALSE(mine->isChecked()) << mine->text().toStdString();
        }
    }
}

} // namespace
