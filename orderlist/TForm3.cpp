#include "orderlist/TForm3.h"

#include "orderlist/OrderTableModel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Order list"));
    PageControl1 = new QTabWidget(this);
    ListView1 = new QTreeView(this);
    ListView2 = new QTreeView(this);
    OpenedOrders = new OrderTableModel({"ID", "Type", "Open price", "TP", "SL", "Open time", "Lots", "P/L  "}, 7, this);
    HistoryOrders = new OrderTableModel(
        {"ID", "Type", "Open price", "TP", "SL", "Close price", "Open time", "Close time", "Lots", "P/L   "}, 9, this);
    ListView1->setModel(OpenedOrders);
    ListView2->setModel(HistoryOrders);
    Label3 = new QLabel(QStringLiteral("10"), this);
    Label5 = new QLabel(QStringLiteral("5000"), this);
    Label8 = new QLabel(QStringLiteral("10"), this);
    Label10 = new QLabel(QStringLiteral("5000"), this);
    PopupMenu1 = new QMenu(this);
    MenuItem1 = PopupMenu1->addAction(QStringLiteral("Close order"));
    QMenu *modify = PopupMenu1->addMenu(QStringLiteral("Modify"));
    MenuItem2 = modify->menuAction();
    MenuItem3 = modify->addAction(QStringLiteral("TP level"));
    MenuItem4 = modify->addAction(QStringLiteral("SL level"));
    MenuItem5 = modify->addAction(QStringLiteral("Both TP SL"));
    Button1 = new QPushButton(QStringLiteral("Close market orders"), this);
    Button2 = new QPushButton(QStringLiteral("Close pending orders"), this);
    for (QCheckBox **box : {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4, &CheckBox5, &CheckBox6, &CheckBox7,
                            &CheckBox8})
        *box = new QCheckBox(this);
}

TForm3::~TForm3() = default;

void TForm3::Button1MouseUp(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

void TForm3::Button2MouseUp(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
