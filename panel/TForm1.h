#pragma once

#include "link/Commands.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTimer;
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
    QLabel *Label1 = nullptr; // "TP Price"
    QLabel *Label2 = nullptr; // "SL Price"
    QLabel *Label7 = nullptr; // "PD Price"
    QLabel *Label4 = nullptr; // "RRR"
    QLabel *Label9 = nullptr; // "Tester speed"
    QLabel *Label11 = nullptr; // close sign
    QLabel *Label12 = nullptr; // minimise sign
    QLabel *Label13 = nullptr; // options sign
    QLabel *Label14 = nullptr; // title

    QPushButton *Button1 = nullptr; // "Close market orders"
    QPushButton *Button2 = nullptr; // "Close pending orders"

    QTreeWidget *ListView1 = nullptr; // Trade-Info list: 7 rows, value in column 1
    TuEKnob *uEKnob1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr; // "Trade-Info"
    QWidget *TabSheet2 = nullptr; // "Controller"
    QStackedWidget *Notebook1 = nullptr;
    QWidget *Page1 = nullptr; // market group controls
    QWidget *Page2 = nullptr; // pending group controls
    QWidget *Panel1 = nullptr; // body
    QFrame *Panel2 = nullptr; // Buy Stop / Buy Limit over BUY
    QFrame *Panel3 = nullptr; // Sell Limit / Sell Stop over SELL
    QFrame *Panel4 = nullptr; // pending group boxes
    QFrame *Panel5 = nullptr; // Controller tab body
    QFrame *Panel6 = nullptr; // knob frame
    QFrame *Panel7 = nullptr; // market group boxes
    QFrame *Panel8 = nullptr; // title bar

    QMenu *MainMenu1 = nullptr; // never shown; holds MenuItem7
    QAction *MenuItem7 = nullptr; // its caption is the order execution mode
    QMenu *PopupMenu1 = nullptr; // reset menu of the level labels
    QAction *MenuItem13 = nullptr;
    QMenu *PopupMenu2 = nullptr; // options menu
    QAction *MenuItem20 = nullptr;
    QAction *MenuItem15 = nullptr; // "Orders list"
    QAction *MenuItem16 = nullptr; // "Connections"
    QAction *MenuItem17 = nullptr; // "Debugger"
    QAction *MenuItem21 = nullptr; // "Visit <host>"
    QAction *MenuItem18 = nullptr; // "About"
    QAction *MenuItem19 = nullptr; // "Exit"

    QTimer *DropShadowCorrectionTimer = nullptr;

    // Signed reward-to-risk ratio of the TP and SL fields for an entry price.
    double RiskRewardRatio(double entry) const;
    void UpdateRiskRewardLabel();

public slots:
    // Order entry.
    void uEButton1Click();
    void uEButton2Click();
    void uEButton3Click();
    void uEButton4Click();
    void uEButton5Click();
    void uEButton6Click();
    void uEButton1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void uEButton1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void uEButton2MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void uEButton2MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void FloatSpinEdit1MouseWheel(int delta, Qt::KeyboardModifiers modifiers);
    void MenuItem7Click();
    void Label8DblClick();

    // Price levels.
    void CheckBox1Change();
    void CheckBox2Change();
    void CheckBox3Change();
    void Label1DblClick();
    void Label2DblClick();
    void Label7DblClick();
    void PopupMenu1Popup();
    void MenuItem13Click();
    void FloatSpinEdit2Change();
    void FloatSpinEdit3Change();

    // Controller tab.
    void uEKnob1Change();
    void uEKnob1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void uEKnob1MouseWheel(int delta, Qt::KeyboardModifiers modifiers, bool *handled);
    void CheckBox4Change();
    void CheckBox5Change();
    void CheckBox6Change();
    void CheckBox7Change();
    void CheckBox8Change();
    void CheckBox9Change();
    void CheckBox10Change();
    void CheckBox11Change();
    void Button1MouseUp(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Button2MouseUp(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Button1Click();

    // Window and menus.
    void FormShow();
    void FormClose();
    void Panel1MouseDown();
    void Panel1Click();
    void Label11Click();
    void Label12Click();
    void Label13Click();
    void Label8MouseEnter();
    void Label8MouseLeave();
    void PageControl1Change(int index);
    void DropShadowCorrectionTimerTimer();
    void MenuItem2Click();
    void MenuItem3Click();
    void MenuItem4Click();
    void MenuItem5Click();
    void MenuItem19Click();
    void MenuItem21Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void createTitleBar();
    void createOrderArea();
    void createLevelRows();
    void createTabs();
    QWidget *createTradeInfoPage();
    QWidget *createControllerPage();
    void createMenus();
    void layoutBody();
    void autoLineChanged(QCheckBox *box, QDoubleSpinBox *field, Commands::Line line);
    void levelDoubleClicked(QCheckBox *box, QDoubleSpinBox *field, Commands::Line line);
    void placeMarketOrder(Commands::Side side);
    void placePendingOrder(Commands::PendingKind kind);
    void changeHeightBy(int delta, int minimumHeight);
    void nudgeHeight();
    void startWindowDrag();
    void sendSpeed();
};

extern TForm1 *Form1;
