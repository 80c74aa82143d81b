/*
 * Checks which commands the order list window sends to the linked server, and when it must send
 * none. Each test sets up rows, price levels or ticked boxes in the shared Form3 and Form1,
 * triggers a menu item or releases a button, and reads the resulting text from the fixture's peer.
 * Menu commands depend on the selected row and the two price fields of Form1; group closes depend
 * on the check boxes, which are mirrored in Form1. Because the windows are reused, tests undo what
 * the fixture's SetUp() does not reset.
 */
#include "OrderListFixture.h"

#include "orderlist/TForm3.h"
#include "panel/TForm1.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {

class OrderActions : public OrderListTest
{
protected:
    void SetUp() override
    {
        // The base class has to go first, since it empties the tables filled next.
        OrderListTest::SetUp();
        fillOpened({ opened("001", "Buy", "0", "0.10"), opened("012", "Sell", "0", "0.20") });
    }

    static std::vector<QAction *> menuItems()
    {
        return { Form3->MenuItem1, Form3->MenuItem2, Form3->MenuItem3, Form3->MenuItem4, Form3->MenuItem5 };
    }

    static void expectMenuItemsVisible(bool visible)
    {
        for (QAction *item : menuItems())
            EXPECT_EQ(item->isVisible(), visible) << item->text().toStdString();
    }

    static QString nextCommand()
    {
        // A missing frame becomes a readable text, so the caller's comparison fails with a clear
        // message instead of reading an empty result.
        const auto frame = peer().next();
        if (!frame)
            return QStringLiteral("<nothing>");
        EXPECT_EQ(frame->slot, 0);
        return frame->text;
    }
};

TEST_F(OrderActions, PopupOffersItemsOnlyForASelectedRowAndAlwaysRefreshesTheLevelCaptions)
{
    // The fixture sets five price digits, so 1.2345 must appear padded as 1.23450.
    Form1->FloatSpinEdit2->setValue(1.2345);
    Form1->FloatSpinEdit3->setValue(1.215);

    Form3->PopupMenu1Popup(); // rows, but none selected
    expectMenuItemsVisible(false);
    EXPECT_EQ(Form3->MenuItem3->text(), QStringLiteral("TP Level 1.23450"));
    EXPECT_EQ(Form3->MenuItem4->text(), QStringLiteral("SL Level 1.21500"));

    selectRow(Form3->ListView1, 1);
    Form3->PopupMenu1Popup();
    expectMenuItemsVisible(true);
    EXPECT_EQ(Form3->MenuItem5->text(), QStringLiteral("Both TP SL"));

    Form3->SelectIndex = 0;
    Form3->OpenedOrders->clear();
    Form3->SelectIndex = 0; // even a stale index offers nothing on an empty table
    // A level of zero is still written with five decimals, and the captions change even though the
    // items are hidden.
    Form1->FloatSpinEdit2->setValue(0);
    Form3->PopupMenu1Popup();
    expectMenuItemsVisible(false);
    EXPECT_EQ(Form3->MenuItem3->text(), QStringLiteral("TP Level 0.00000"));
}

TEST_F(OrderActions, RightClickOpensTheMenuOnlyOverASelectedRow)
{
    // Two rows do not reach the bottom right corner, so this point lies below them. No row is
    // selected yet either.
    const QPoint emptyArea = Form3->ListView1->viewport()->rect().bottomRight() - QPoint(5, 5);
    emit Form3->ListView1->customContextMenuRequested(emptyArea);
    EXPECT_FALSE(Form3->PopupMenu1->isVisible());

    selectRow(Form3->ListView1, 0);
    // visualRect() answers in viewport coordinates, the same ones the signal carries.
    const QPoint onRow = Form3->ListView1->visualRect(Form3->OpenedOrders->index(0, 0)).center();
    emit Form3->ListView1->customContextMenuRequested(onRow);
    EXPECT_TRUE(Form3->PopupMenu1->isVisible());
    // An open popup would take the mouse events of later tests, which use the same window.
    Form3->PopupMenu1->hide();
}

// Pairs an action with the exact text it must send. The member pointer names the action without
// needing a window, and Form3 is applied when the case runs.
struct OrderCommandCase
{
    QAction *TForm3::*item;
    const char *expected;
};

TEST_F(OrderActions, MenuItemsSendTheCommandForTheSelectedRow)
{
    Form1->FloatSpinEdit2->setValue(1.2345);
    Form1->FloatSpinEdit3->setValue(1.215);
    selectRow(Form3->ListView1, 1); // "012"
    const OrderCommandCase cases[] = {
        { &TForm3::MenuItem1, "Close_Order,012" },
        { &TForm3::MenuItem3, "Modify_TP,012,1.23450" },
        { &TForm3::MenuItem4, "Modify_SL,012,1.21500" },
        { &TForm3::MenuItem5, "Modify_Both_TP_SL,012,1.23450,1.21500" },
    };
    // nextCommand() takes one frame per trigger, so an additional frame from one item would be
    // reported as a mismatch in the next case.
    for (const OrderCommandCase &c : cases) {
        (Form3->*c.item)->trigger();
        EXPECT_EQ(nextCommand(), QString::fromLatin1(c.expected));
    }
}

TEST_F(OrderActions, MenuItemsSendNothingWithoutASelectedRow)
{
    // SelectIndex may still name a row; the action looks at the selection afresh.
    Form3->SelectIndex = 1;
    for (QAction *item : { Form3->MenuItem1, Form3->MenuItem3, Form3->MenuItem4, Form3->MenuItem5 })
        item->trigger();
    // The stale 1 has become -1, which shows that the trigger looked at the selection again.
    EXPECT_EQ(Form3->SelectIndex, -1);
    EXPECT_TRUE(peer().drain(300).isEmpty());
}

// One press of a group button: the boxes ticked beforehand, how the button is clicked, and the
// command text expected from it.
struct GroupCloseCase
{
    std::vector<QCheckBox * TForm3::*> ticked;
    QPushButton *TForm3::*button;
    Qt::MouseButton mouseButton;
    Qt::KeyboardModifiers modifiers;
    const char *expected;
};

// Pointers to members rather than to widgets, because these constants are set up before any window
// exists. The order within each list is the order in which the boxes are to be unticked.
const std::vector<QCheckBox *TForm3::*> MarketBoxes
    = { &TForm3::CheckBox1, &TForm3::CheckBox2, &TForm3::CheckBox3, &TForm3::CheckBox4 };
const std::vector<QCheckBox *TForm3::*> PendingBoxes
    = { &TForm3::CheckBox5, &TForm3::CheckBox6, &TForm3::CheckBox7, &TForm3::CheckBox8 };

// The order panel's twin of each box of this window.
QCheckBox *twinOf(QCheckBox *TForm3::*box)
{
    const std::pair<QCheckBox * TForm3::*, QCheckBox * TForm1::*> twins[] = {
        { &TForm3::CheckBox1, &TForm1::CheckBox4 },
        { &TForm3::CheckBox2, &TForm1::CheckBox9 },
        { &TForm3::CheckBox3, &TForm1::CheckBox10 },
        { &TForm3::CheckBox4, &TForm1::CheckBox11 },
        { &TForm3::CheckBox5, &TForm1::CheckBox5 },
        { &TForm3::CheckBox6, &TForm1::CheckBox6 },
        { &TForm3::CheckBox7, &TForm1::CheckBox7 },
        { &TForm3::CheckBox8, &TForm1::CheckBox8 },
    };
    // Callers use the result without testing it for null, so a box added to one of the groups
    // needs its entry in the table above.
    for (const auto &[mine, theirs] : twins)
        if (mine == box)
            return Form1->*theirs;
    return nullptr;
}

TEST_F(OrderActions, ReleasingAGroupCloseButtonSendsItsGroupAndUnticksIt)
{
    // A box that is not ticked leaves "none" in its place, so the text has four fields after the
    // command name in every case. Which mouse button is used makes no difference, but Ctrl sends
    // the whole group whatever is ticked.
    const GroupCloseCase cases[] = {
        { { &TForm3::CheckBox1, &TForm3::CheckBox4 }, &TForm3::Button1, Qt::LeftButton, {},
            "Group_Order,AllBuy,none,none,AllLoss" },
        { {}, &TForm3::Button1, Qt::LeftButton, {}, "Group_Order,none,none,none,none" },
        { { &TForm3::CheckBox2 }, &TForm3::Button1, Qt::RightButton, {}, "Group_Order,none,AllSell,none,none" },
        { { &TForm3::CheckBox3 }, &TForm3::Button1, Qt::LeftButton, Qt::ControlModifier,
            "Group_Order,AllBuy,AllSell,AllProfit,AllLoss" },
        { { &TForm3::CheckBox5 }, &TForm3::Button2, Qt::LeftButton, Qt::ControlModifier,
            "Group_Pending_Order,AllBS,AllBL,AllSS,AllSL" },
        // The box captioned "All SL" gives "AllSS" in third place, "All SS" gives "AllSL" in fourth.
        { { &TForm3::CheckBox6 }, &TForm3::Button2, Qt::LeftButton, {}, "Group_Pending_Order,none,none,AllSS,none" },
        { { &TForm3::CheckBox8 }, &TForm3::Button2, Qt::LeftButton, {}, "Group_Pending_Order,none,none,none,AllSL" },
        { { &TForm3::CheckBox5, &TForm3::CheckBox7 }, &TForm3::Button2, Qt::MiddleButton, {},
            "Group_Pending_Order,AllBS,AllBL,none,none" },
    };
    for (const GroupCloseCase &c : cases) {
        const bool market = c.button == &TForm3::Button1;
        // A box of the other group stays ticked through the close.
        QCheckBox *bystander = Form3->*(market ? PendingBoxes : MarketBoxes).front();
        bystander->setChecked(true);
        for (auto box : c.ticked)
            (Form3->*box)->setChecked(true);

        // Sends a real press and release at the centre of the button, unlike click(), which would
        // not deliver mouse events.
        QTest::mouseClick(Form3->*c.button, c.mouseButton, c.modifiers);
        EXPECT_EQ(nextCommand(), QString::fromLatin1(c.expected));
        // Goes through the whole group, not just the ticked boxes, and checks the mirrored boxes
        // in Form1 as well.
        for (auto box : market ? MarketBoxes : PendingBoxes) {
            EXPECT_FALSE((Form3->*box)->isChecked()) << c.expected;
            EXPECT_FALSE(twinOf(box)->isChecked()) << c.expected;
        }
        EXPECT_TRUE(bystander->isChecked());
        // Left ticked, it would join the next case of its own group: CheckBox5 would put "AllBS"
        // where "none" is expected.
        bystander->setChecked(false);
    }
}

TEST_F(OrderActions, GroupCloseUnticksItsBoxesInOrder)
{
    QStringList unticked;
    std::vector<QMetaObject::Connection> connections;
    for (const auto &group : { MarketBoxes, PendingBoxes }) {
        for (auto box : group) {
            (Form3->*box)->setChecked(true);
            QCheckBox *widget = Form3->*box;
            // Records captions only as boxes become unticked, in the order the signals arrive. The
            // captions are stored rather than the widgets so that the list can be compared
            // directly.
            connections.push_back(QObject::connect(widget, &QCheckBox::toggled, [&unticked, widget](bool checked) {
                if (!checked)
                    unticked << widget->text();
            }));
        }
    }
    // Calls the release handlers directly, with a position just inside the button, so that no
    // other mouse handling takes part.
    Form3->Button1MouseUp(Form3->Button1, Qt::LeftButton, {}, 1, 1);
    Form3->Button2MouseUp(Form3->Button2, Qt::LeftButton, {}, 1, 1);
    // The handlers refer to the local list, while the boxes live on. Without this, the next change
    // of a box after the test would write to a list that is gone.
    for (const auto &connection : connections)
        QObject::disconnect(connection);
    EXPECT_EQ(unticked,
        QStringList({ "All Buy", "All Sell", "All Profit", "All Loss", "All BS", "All SL", "All BL", "All SS" }));
    // Every name is present, so the ticks were read before they were removed.
    EXPECT_EQ(nextCommand(), QStringLiteral("Group_Order,AllBuy,AllSell,AllProfit,AllLoss"));
    EXPECT_EQ(nextCommand(), QStringLiteral("Group_Pending_Order,AllBS,AllBL,AllSS,AllSL"));
}

TEST_F(OrderActions, OnlyAMouseReleaseOverTheButtonCloses)
{
    Form3->CheckBox1->setChecked(true);
    // Keyboard activation and programmatic clicks emit "clicked" only.
    Form3->Button1->setFocus();
    QTest::keyClick(Form3->Button1, Qt::Key_Space);
    Form3->Button1->click();
    Form3->Button2->click();
    // Pressed over the button, released outside it.
    QTest::mousePress(Form3->Button1, Qt::LeftButton);
    // The release goes to the same button but five pixels outside its upper left corner.
    QTest::mouseRelease(Form3->Button1, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_TRUE(peer().drain(300).isEmpty());
    // A close would have unticked the box, so this confirms independently of the link that none
    // happened.
    EXPECT_TRUE(Form3->CheckBox1->isChecked());
}

TEST_F(OrderActions, BoxesMirrorTheirTwinsBothWays)
{
    for (const auto &group : { MarketBoxes, PendingBoxes }) {
        for (auto box : group) {
            QCheckBox *mine = Form3->*box;
            QCheckBox *twin = twinOf(box);
            // Ticking here and unticking at the twin tests both directions in one pass and leaves
            // the pair unticked.
            mine->setChecked(true);
            EXPECT_TRUE(twin->isChecked()) << mine->text().toStdString();
            twin->setChecked(false);
            EXPECT_FALSE(mine->isChecked()) << mine->text().toStdString();
        }
    }
}

} // namespace
