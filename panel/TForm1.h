#pragma once

#include <QWidget>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class TuEButton;
class TuEKnob;

// The order panel: the program's main window.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Panel state shared with the other windows.
    double CurrentPrice = 0;
    int PriceDigits = 5;
    bool FirstShowDone = false;

    // Order buttons: BUY, SELL, Buy Stop, Buy Limit, Sell Limit, Sell Stop.
    TuEButton *uEButton1 = nullptr;
    TuEButton *uEButton2 = nullptr;
    TuEButton *uEButton3 = nullptr;
    TuEButton *uEButton4 = nullptr;
    TuEButton *uEButton5 = nullptr;
    TuEButton *uEButton6 = nullptr;

    // Lot size, TP, SL, PD.
    QDoubleSpinBox *FloatSpinEdit1 = nullptr;
    QDoubleSpinBox *FloatSpinEdit2 = nullptr;
    QDoubleSpinBox *FloatSpinEdit3 = nullptr;
    QDoubleSpinBox *FloatSpinEdit4 = nullptr;

    // Auto-line boxes: TP, SL, PD.
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    // Group-close boxes of the Controller tab (market: 4, 9, 10, 11; pending: 5, 6, 7, 8).
    QCheckBox *CheckBox4 = nullptr;
    QCheckBox *CheckBox5 = nullptr;
    QCheckBox *CheckBox6 = nullptr;
    QCheckBox *CheckBox7 = nullptr;
    QCheckBox *CheckBox8 = nullptr;
    QCheckBox *CheckBox9 = nullptr;
    QCheckBox *CheckBox10 = nullptr;
    QCheckBox *CheckBox11 = nullptr;

    QLabel *Label3 = nullptr; // "Bid"
    QLabel *Label6 = nullptr; // "Ask"
    QLabel *Label5 = nullptr; // reward-to-risk display
    QLabel *Label8 = nullptr; // "[Market]"

    QPushButton *Button1 = nullptr; // "Close market orders"
    QPushButton *Button2 = nullptr; // "Close pending orders"

    QTreeWidget *ListView1 = nullptr; // Trade-Info list: 7 rows, value in column 1
    TuEKnob *uEKnob1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QStackedWidget *Notebook1 = nullptr;
    QWidget *Panel1 = nullptr;

    QMenu *MainMenu1 = nullptr;  // never shown; holds MenuItem7
    QAction *MenuItem7 = nullptr; // its caption is the order execution mode
    QMenu *PopupMenu2 = nullptr;  // options menu
    QAction *MenuItem20 = nullptr;
};

extern TForm1 *Form1;
