/*
 * Gives the order list tests one set of application windows and one link peer, shared by every
 * suite built on the fixture and torn down when the test program ends. The first suite creates
 * them and connects the client to the peer; before each test, SetUp() brings the tables, boxes and
 * price fields back to a known state and throws away old frames. The helpers build rows and
 * operate the tables with real mouse clicks, so the views' own selection and sorting code runs.
 */
#include "OrderListFixture.h"

#include "link/lib/korvel_link.h"
#include "orderlist/TForm3.h"
#include "panel/TForm1.h"
#include "shell/AppWindows.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace {
std::unique_ptr<LinkPeer> thePeer;
bool windowsCreated = false;
} // namespace

void OrderListTest::SetUpTestSuite()
{
    // Runs once for each suite derived from this class, but the windows and the client are to be
    // made only once.
    if (windowsCreated)
        return;
    windowsCreated = true;
    CreateAppWindows();
    // Wide enough for every column header to be clickable without scrolling.
    Form3->resize(1000, 420);
    Form3->show();
    const int id = uniqueEndpointId(1);
    // The peer comes before the client, so the endpoint exists when the client is created with its
    // id.
    thePeer = std::make_unique<LinkPeer>(id);
    CreateClient(id);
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
        // Stays false when no suite of this fixture was selected to run, and then there is nothing
        // to destroy.
        if (windowsCreated) {
            DestroyClient();
            DestroyAppWindows();
        }
    }
};
// The initialiser registers the object before main; GoogleTest owns and deletes it.
const auto *const cleanup = ::testing::AddGlobalTestEnvironment(new Cleanup);
} // namespace

void OrderListTest::SetUp()
{
    Form3->OpenedOrders->clear();
    Form3->HistoryOrders->clear();
    Form3->ListView1Ascending = true;
    Form3->ListView2Ascending = true;
    for (QCheckBox *box : { Form3->CheckBox1, Form3->CheckBox2, Form3->CheckBox3, Form3->CheckBox4, Form3->CheckBox5,
             Form3->CheckBox6, Form3->CheckBox7, Form3->CheckBox8 })
        box->setChecked(false);
    Form1->PriceDigits = 5;
    // Set before any price, because a spin box rounds its value to its decimals: with two, 1.2345
    // would not survive.
    Form1->FloatSpinEdit2->setDecimals(5);
    Form1->FloatSpinEdit3->setDecimals(5);
    Form1->FloatSpinEdit2->setValue(0);
    Form1->FloatSpinEdit3->setValue(0);
    // Last, so that frames caused by the resets above are dropped along with leftovers of the
    // previous test.
    peer().drain(100);
}

LinkPeer &OrderListTest::peer()
{
    return *thePeer;
}

OrderRow OrderListTest::opened(const char *id, const char *type, const char *tp, const char *lots)
{
    // The caption is column 0, so entry n of this list appears in column n + 1: the lots, entry 5,
    // are in column 6.
    return { QString::fromLatin1(id),
        { QString::fromLatin1(type), QStringLiteral("1.10000"), QString::fromLatin1(tp), QStringLiteral("0"),
            QStringLiteral("2024.01.02 10:00"), QString::fromLatin1(lots), QStringLiteral("1.50") } };
}

OrderRow OrderListTest::history(const char *id, const char *type, const char *tp, const char *sl, const char *close)
{
    return { QString::fromLatin1(id),
        { QString::fromLatin1(type), QStringLiteral("1.10000"), QString::fromLatin1(tp), QString::fromLatin1(sl),
            QString::fromLatin1(close), QStringLiteral("2024.01.02 10:00"), QStringLiteral("2024.01.02 11:00"),
            QStringLiteral("0.10"), QStringLiteral("5.00") } };
}

void OrderListTest::fillOpened(std::vector<OrderRow> rows)
{
    Form3->OpenedOrders->clear();
    Form3->OpenedOrders->appendRows(std::move(rows));
}

QStringList OrderListTest::captions(const OrderTableModel *model)
{
    QStringList result;
    for (const OrderRow &row : model->rows())
        result << row.caption;
    return result;
}

void OrderListTest::showTableOf(QTreeView *view)
{
    // A view on the hidden page would not be laid out or receive the clicks, so its page is
    // brought forward first.
    Form3->PageControl1->setCurrentWidget(view == Form3->ListView1 ? Form3->TabSheet1 : Form3->TabSheet2);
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
    // The row has to exist and be in view; otherwise the centre of its rectangle is no point on
    // that row.
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}
