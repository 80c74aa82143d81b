#include "panel/TForm1.h"

#include "panel/TuEButton.h"
#include "panel/TuEKnob.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Korvel Remote"));
    uEButton1 = new TuEButton(QStringLiteral("BUY"), this);
    uEButton2 = new TuEButton(QStringLiteral("SELL"), this);
    uEButton3 = new TuEButton(QStringLiteral("Buy Stop"), this);
    uEButton4 = new TuEButton(QStringLiteral("Buy Limit"), this);
    uEButton5 = new TuEButton(QStringLiteral("Sell Limit"), this);
    uEButton6 = new TuEButton(QStringLiteral("Sell Stop"), this);
    FloatSpinEdit1 = new QDoubleSpinBox(this);
    FloatSpinEdit2 = new QDoubleSpinBox(this);
    FloatSpinEdit3 = new QDoubleSpinBox(this);
    FloatSpinEdit4 = new QDoubleSpinBox(this);
    for (QCheckBox **box : {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4, &CheckBox5, &CheckBox6, &CheckBox7,
                            &CheckBox8, &CheckBox9, &CheckBox10, &CheckBox11})
        *box = new QCheckBox(this);
    Label3 = new QLabel(QStringLiteral("Bid"), this);
    Label6 = new QLabel(QStringLiteral("Ask"), this);
    Label5 = new QLabel(QStringLiteral("[BUY] 1:1"), this);
    Label8 = new QLabel(QStringLiteral("[Market]"), this);
    Button1 = new QPushButton(QStringLiteral("Close market orders"), this);
    Button2 = new QPushButton(QStringLiteral("Close pending orders"), this);
    ListView1 = new QTreeWidget(this);
    uEKnob1 = new TuEKnob(this);
    PageControl1 = new QTabWidget(this);
    Notebook1 = new QStackedWidget(this);
    Panel1 = new QWidget(this);
    MainMenu1 = new QMenu(this);
    MenuItem7 = MainMenu1->addAction(QStringLiteral("Market"));
    PopupMenu2 = new QMenu(this);
    MenuItem20 = PopupMenu2->addAction(QStringLiteral("Toggle to Pending"));
}

TForm1::~TForm1() = default;
