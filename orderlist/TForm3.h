#pragma once

#include <QWidget>
#include <vector>

class OrderTableModel;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace OrderSort {
enum class Comparison;
}

// The order list window: opened and history orders, per-order and group actions.
class TForm3 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr; // "Opened Orders"
    QWidget *TabSheet2 = nullptr; // "Hx Orders"
    QFrame *Panel2 = nullptr; // fills TabSheet1
    QFrame *Panel4 = nullptr; // fills TabSheet2
    QTreeView *ListView1 = nullptr; // opened orders
    QTreeView *ListView2 = nullptr; // history orders
    OrderTableModel *OpenedOrders = nullptr; // model of ListView1
    OrderTableModel *HistoryOrders = nullptr; // model of ListView2

    QLabel *Label1 = nullptr; // "Opened orders list"
    QLabel *Label2 = nullptr; // "Total orders"
    QLabel *Label3 = nullptr; // total orders
    QLabel *Label4 = nullptr; // "Total P/L"
    QLabel *Label5 = nullptr; // total P/L
    QLabel *Label6 = nullptr; // "History orders list"
    QLabel *Label7 = nullptr; // "Total Hx orders"
    QLabel *Label8 = nullptr; // total history orders
    QLabel *Label9 = nullptr; // "Total Hx P/L"
    QLabel *Label10 = nullptr; // total history P/L

    QMenu *PopupMenu1 = nullptr;
    QAction *MenuItem1 = nullptr; // "Close order"
    QAction *MenuItem2 = nullptr; // "Modify" submenu
    QAction *MenuItem3 = nullptr; // TP level
    QAction *MenuItem4 = nullptr; // SL level
    QAction *MenuItem5 = nullptr; // "Both TP SL"

    QFrame *Panel1 = nullptr; // market group
    QFrame *Panel3 = nullptr; // pending group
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

    // Index of the selected row of ListView1 as last seen; -1 when none is selected.
    int SelectIndex = 0;

    // Direction of the next header-click sort, one flag per table.
    bool ListView1Ascending = true;
    bool ListView2Ascending = true;

    // Index of the last selected row of ListView1, -1 when none is selected.
    int GetListViewSelectIndex() const;

public slots:
    // Group closes, run on a mouse release over either window's close buttons.
    void Button1MouseUp(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Button2MouseUp(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

    void ListView1Change();
    void ListView1SelectItem();
    void ListView1ColumnClick(int column);
    void ListView2ColumnClick(int column);

    void PopupMenu1Popup();
    void MenuItem1Click();
    void MenuItem3Click();
    void MenuItem4Click();
    void MenuItem5Click();

    void CheckBox1Change(bool checked);
    void CheckBox2Change(bool checked);
    void CheckBox3Change(bool checked);
    void CheckBox4Change(bool checked);
    void CheckBox5Change(bool checked);
    void CheckBox6Change(bool checked);
    void CheckBox7Change(bool checked);
    void CheckBox8Change(bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildOpenedOrdersTab();
    void buildHistoryTab();
    QFrame *buildMarketGroup();
    QFrame *buildPendingGroup();
    void setupTable(
        QTreeView *view, OrderTableModel *model, const std::vector<int> &widths, const std::vector<int> &minimumWidths);
    void fillPlaceholders(OrderTableModel *model);
    // The sort indicator a table shows, kept here because the header flips its own on every click.
    struct SortIndicator
    {
        int section = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    void sortTable(QTreeView *view, OrderTableModel *model, const std::vector<OrderSort::Comparison> &comparisons,
        int column, bool &ascending, SortIndicator &indicator);
    QString selectedTicket();
    void sendCommand(const QString &text);
    void showContextMenu(const QPoint &position);

    SortIndicator m_indicator1;
    SortIndicator m_indicator2;
    bool m_placed = false;
};

extern TForm3 *Form3;
