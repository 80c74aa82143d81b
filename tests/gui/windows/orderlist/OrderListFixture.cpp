// SPDX-License-Identifier: MIT
#include "OrderListFixture.h"

#include "support/TestApp.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <memory>

using namespace TestApp;

namespace {
std::unique_ptr<LinkPeer> thePeer;
bool windowsCreated = false;
} // namespace

void OrderListTest::SetUpTestSuite()
{
    if (windowsCreated)
        return;
    windowsCreated = true;
    TestApp::create();
    // Wide enough for every column header to be clickable without scrolling.
    orderList().resize(1000, 420);
    orderList().show();
    const int id = uniqueEndpointId(1);
    thePeer = std::make_unique<LinkPeer>(id);
    session().setMt4ServerId(id);
    link().openEndpoints();
}

void OrderListTest::TearDownTestSuite() { }

namespace {
// Windows and the peer live until the test process ends.
class Cleanup : public ::testing::Environment
{
public:
    void TearDown() override
    {
        thePeer.reset();
        if (windowsCreated) {
            link().closeEndpoints();
            TestApp::destroy();
        }
    }
};
const auto *const cleanup = ::testing::AddGlobalTestEnvironment(new Cleanup);
} // namespace

void OrderListTest::SetUp()
{
    session().openedOrders()->clear();
    session().historyOrders()->clear();
    orderList().resetSorting();
    for (QCheckBox *box : { orderListUi().marketGroup->box(GroupBox::AllBuy),
             orderListUi().marketGroup->box(GroupBox::AllSell), orderListUi().marketGroup->box(GroupBox::AllProfit),
             orderListUi().marketGroup->box(GroupBox::AllLoss), orderListUi().pendingGroup->box(GroupBox::AllBuyStop),
             orderListUi().pendingGroup->box(GroupBox::AllSellLimit),
             orderListUi().pendingGroup->box(GroupBox::AllBuyLimit),
             orderListUi().pendingGroup->box(GroupBox::AllSellStop) })
        box->setChecked(false);
    session().setPriceDigits(5);
    panelUi().takeProfitSpin->setDecimals(5);
    panelUi().stopLossSpin->setDecimals(5);
    panelUi().takeProfitSpin->setValue(0);
    panelUi().stopLossSpin->setValue(0);
    commandsBeforeMarker();
}

LinkPeer &OrderListTest::peer()
{
    return *thePeer;
}

QStringList OrderListTest::commandsBeforeMarker()
{
    static int markers = 0;
    const QString marker = QStringLiteral("TestMarker,%1").arg(++markers);
    link().sendCommand(marker);
    const auto frames = thePeer->framesBefore(marker);
    EXPECT_TRUE(frames) << "the marker command did not arrive";
    QStringList texts;
    for (const LinkPeer::Frame &frame : frames.value_or(std::vector<LinkPeer::Frame> {}))
        texts << frame.text;
    return texts;
}

OrderRecord OrderListTest::opened(const char *id, const char *type, const char *tp, const char *lots)
{
    OrderRecord row;
    row.ticket = QString::fromLatin1(id);
    row.type = QString::fromLatin1(type);
    row.openPrice = OrderNumber::fromText(u"1.10000");
    row.takeProfit = OrderNumber::fromText(QString::fromLatin1(tp));
    row.stopLoss = OrderNumber::fromText(u"0");
    row.openTime = QStringLiteral("2024.01.02 10:00");
    row.lots = OrderNumber::fromText(QString::fromLatin1(lots));
    row.profit = OrderNumber::fromText(u"1.50");
    return row;
}

OrderRecord OrderListTest::history(const char *id, const char *type, const char *tp, const char *sl, const char *close)
{
    OrderRecord row;
    row.ticket = QString::fromLatin1(id);
    row.type = QString::fromLatin1(type);
    row.openPrice = OrderNumber::fromText(u"1.10000");
    row.takeProfit = OrderNumber::fromText(QString::fromLatin1(tp));
    row.stopLoss = OrderNumber::fromText(QString::fromLatin1(sl));
    row.closePrice = OrderNumber::fromText(QString::fromLatin1(close));
    row.openTime = QStringLiteral("2024.01.02 10:00");
    row.closeTime = QStringLiteral("2024.01.02 11:00");
    row.lots = OrderNumber::fromText(u"0.10");
    row.profit = OrderNumber::fromText(u"5.00");
    return row;
}

void OrderListTest::fillOpened(std::vector<OrderRecord> rows)
{
    session().openedOrders()->clear();
    session().openedOrders()->appendRows(std::move(rows));
}

QStringList OrderListTest::captions(const QAbstractItemModel *model)
{
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row)
        result << model->index(row, 0).data().toString();
    return result;
}

void OrderListTest::showTableOf(QTreeView *view)
{
    orderListUi().tabs->setCurrentWidget(
        view == orderListUi().openedTable ? orderListUi().openedPage : orderListUi().historyPage);
}

void OrderListTest::clickHeader(QTreeView *view, int column)
{
    showTableOf(view);
    QHeaderView *header = view->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

void OrderListTest::selectRow(QTreeView *view, int row)
{
    showTableOf(view);
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}
