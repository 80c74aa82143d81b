// SPDX-License-Identifier: MIT
#pragma once

#include "core/session/TradeSession.h"

#include <QWidget>
#include <vector>

class GroupCloseBox;
class OrderSortProxy;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QTabWidget;
class QTreeView;
class TradeCommands;
class TradeSession;

// The order list window: the opened and the history orders of the session, per-order actions
// on the selected opened order, and the group closes.
class OrderListWindow : public QWidget
{
    Q_OBJECT
public:
    OrderListWindow(TradeSession &session, TradeCommands &commands, QWidget *parent = nullptr);
    ~OrderListWindow() override;

    struct Controls
    {
        QTabWidget *tabs = nullptr;
        QWidget *openedPage = nullptr;
        QWidget *historyPage = nullptr;
        QTreeView *openedTable = nullptr;
        QTreeView *historyTable = nullptr;
        // The two tables as the views show them, sorted by header clicks.
        OrderSortProxy *openedSorted = nullptr;
        OrderSortProxy *historySorted = nullptr;
        QLabel *openedTitle = nullptr;
        QLabel *openedCountCaption = nullptr;
        QLabel *openedCountLabel = nullptr;
        QLabel *openedProfitCaption = nullptr;
        QLabel *openedProfitLabel = nullptr;
        QLabel *historyTitle = nullptr;
        QLabel *historyCountCaption = nullptr;
        QLabel *historyCountLabel = nullptr;
        QLabel *historyProfitCaption = nullptr;
        QLabel *historyProfitLabel = nullptr;
        QMenu *orderMenu = nullptr;
        QAction *closeOrderAction = nullptr;
        QAction *modifyAction = nullptr; // the "Modify" submenu
        QAction *modifyTakeProfitAction = nullptr;
        QAction *modifyStopLossAction = nullptr;
        QAction *modifyBothAction = nullptr;
        GroupCloseBox *marketGroup = nullptr;
        GroupCloseBox *pendingGroup = nullptr;
    };
    const Controls &controls() const { return m_ui; }

    // Index of the selected opened order as last seen; -1 when none is selected.
    int selectedRow() const { return m_selectedRow; }
    // Direction of the next header-click sort of each table.
    bool openedSortAscending() const;
    bool historySortAscending() const;

    // Back to the first sort of each table: ascending, no indicator.
    void resetSorting();

    // Names the modify items after the current levels and hides every item when no order is
    // selected (what the menu does as it opens).
    void refreshOrderMenu();

    // Centres the window on another one the first time it is shown.
    void setCentreOnFirstShow(const QWidget *other) { m_centreOn = other; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildOpenedOrdersTab();
    void buildHistoryTab();
    void setupTable(
        QTreeView *view, OrderSortProxy *model, const std::vector<int> &widths, const std::vector<int> &minimumWidths);
    OrderSortProxy *sortedTable(OrderTable table) const;
    void sortTable(OrderTable table, int column);
    void applySortState(OrderTable table);
    void showSortIndicator(OrderTable table);
    void bindSession();
    void createOrderMenu();
    void onLinkStateChanged();
    void onTotalsChanged();
    int lastSelectedRow() const;
    QString selectedTicket();
    void showOrderMenu(const QPoint &position);
    void actOnSelection(void (TradeCommands::*action)(const QString &));

    TradeSession &m_session;
    TradeCommands &m_commands;
    Controls m_ui;
    int m_selectedRow = 0;
    const QWidget *m_centreOn = nullptr;
    bool m_placed = false;
};
