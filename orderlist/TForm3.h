#pragma once

#include <QWidget>

class OrderTableModel;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeView;

// The order list window: opened and history orders, per-order and group actions.
class TForm3 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

    QTabWidget *PageControl1 = nullptr;
    QTreeView *ListView1 = nullptr; // opened orders
    QTreeView *ListView2 = nullptr; // history orders
    OrderTableModel *OpenedOrders = nullptr; // model of ListView1
    OrderTableModel *HistoryOrders = nullptr; // model of ListView2

    QLabel *Label3 = nullptr;  // total orders
    QLabel *Label5 = nullptr;  // total P/L
    QLabel *Label8 = nullptr;  // total history orders
    QLabel *Label10 = nullptr; // total history P/L

    QMenu *PopupMenu1 = nullptr;
    QAction *MenuItem1 = nullptr; // "Close order"
    QAction *MenuItem2 = nullptr; // "Modify" submenu
    QAction *MenuItem3 = nullptr; // TP level
    QAction *MenuItem4 = nullptr; // SL level
    QAction *MenuItem5 = nullptr; // "Both TP SL"

    QPushButton *Button1 = nullptr; // "Close market orders"
    QPushButton *Button2 = nullptr; // "Close pending orders"
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QCheckBox *CheckBox4 = nullptr;
    QCheckBox *CheckBox5 = nullptr;
    QCheckBox *CheckBox6 = nullptr;
    QCheckBox *CheckBox7 = nullptr;
    QCheckBox *CheckBox8 = nullptr;

    int SelectIndex = 0;

public slots:
    // Group closes, run on a mouse release over either window's close buttons.
    void Button1MouseUp(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Button2MouseUp(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
};

extern TForm3 *Form3;
