// SPDX-License-Identifier: MIT
#pragma once

#include "core/rules/PendingButtons.h"
#include "protocol/Commands.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class OrderTableModel;

enum class OrderMode
{
    Market,
    Pending
};

// The eight group-close boxes. Both the order panel and the order list window show them, as one
// selection. The pending captions are "All BS", "All SL", "All BL", "All SS".
enum class GroupBox
{
    AllBuy,
    AllSell,
    AllProfit,
    AllLoss,
    AllBuyStop,
    AllSellLimit,
    AllBuyLimit,
    AllSellStop,
};
inline constexpr int GroupBoxCount = 8;

enum class OrderTable
{
    Opened,
    History
};

// How a table was last sorted by a header click, and which way the next click sorts.
struct TableSortState
{
    bool nextAscending = true;
    int indicatorColumn = -1; // -1: no column shows an indicator
    bool indicatorAscending = true;

    bool operator==(const TableSortState &) const = default;
};

// Everything the windows show and the commands need, in one place. Each setter stores a value
// and emits its change signal only when the value really changes, so a value set from code and
// a value set by the user raise the same single event.
class TradeSession : public QObject
{
    Q_OBJECT
public:
    explicit TradeSession(QObject *parent = nullptr);
    ~TradeSession() override;

    // The terminal agent's figures.
    double currentPrice() const { return m_currentPrice; }
    void setCurrentPrice(double price);
    int priceDigits() const { return m_priceDigits; }
    void setPriceDigits(int digits);
    QString bidText() const { return m_bidText; }
    QString askText() const { return m_askText; }
    void setQuote(const QString &bid, const QString &ask);
    // Balance, Equity, Margin, Free margin, Margin level, Unrealized P/L, Realized P/L; empty
    // until the first trade information.
    QStringList accountValues() const { return m_accountValues; }
    void setAccountValues(const QStringList &values);
    QString realizedProfitText() const { return m_realizedProfitText; }
    void setRealizedProfitText(const QString &text) { m_realizedProfitText = text; }

    // What the trader enters.
    double lots() const { return m_lots; }
    void setLots(double lots);
    // A level is a price of at least 0 (0 means "not set") and at most what a price field
    // holds; a value outside, such as a line price a broken agent sends, is clamped.
    static constexpr double MaximumLevel = 10000000;
    double level(protocol::Line line) const { return m_levels[index(line)]; }
    void setLevel(protocol::Line line, double value);
    bool followsLine(protocol::Line line) const { return m_follows[index(line)]; }
    void setFollowsLine(protocol::Line line, bool follows);
    // Clears the three levels and shows the first order-list page. TP passes through 0.01 so
    // it changes twice and the reward-to-risk display is recomputed even when it was 0 already.
    // (Unticking the line boxes sends commands: TradeCommands does that first.)
    void clearLevels();
    OrderMode orderMode() const { return m_orderMode; }
    void setOrderMode(OrderMode mode);
    // The reward-to-risk caption, recomputed whenever a level changes.
    QString ratioCaption() const { return m_ratioCaption; }
    double speedPosition() const { return m_speedPosition; }
    void setSpeedPosition(double position);
    bool groupBoxTicked(GroupBox box) const { return m_groupBoxes[std::size_t(box)]; }
    void setGroupBoxTicked(GroupBox box, bool ticked);
    PendingButtonStates pendingButtons() const { return m_pendingButtons; }
    void setPendingButtons(PendingButtonStates states);
    // 0: opened orders, 1: history orders.
    int orderListPage() const { return m_orderListPage; }
    void setOrderListPage(int page);

    // The link's settings, as the connection window sets them.
    static constexpr int DefaultPanelServerId = 200;
    static constexpr int DefaultMt4ServerId = 100;
    static constexpr int DefaultHookTimeId = 300;
    static constexpr int DefaultFetchInterval = 200;
    static constexpr int MinimumFetchInterval = 100;
    static constexpr int MaximumFetchInterval = 1000;
    int panelServerId() const { return m_panelServerId; }
    void setPanelServerId(int id);
    int mt4ServerId() const { return m_mt4ServerId; }
    void setMt4ServerId(int id);
    int hookTimeId() const { return m_hookTimeId; }
    void setHookTimeId(int id);
    int fetchInterval() const { return m_fetchInterval; }
    // Held within the minimum and the maximum.
    void setFetchInterval(int ms);

    // How each order table is sorted.
    TableSortState sortState(OrderTable table) const { return m_sortStates[std::size_t(table)]; }
    void setSortState(OrderTable table, TableSortState state);

    // The link's state.
    bool firstShowDone() const { return m_firstShowDone; }
    void setFirstShowDone(bool done = true) { m_firstShowDone = done; }
    bool linkStarted() const { return m_linkStarted; }
    void setLinkStarted(bool started);
    bool panelServerNameTaken() const { return m_panelServerNameTaken; }
    void setPanelServerNameTaken(bool taken);
    bool mt4ServerRunning() const { return m_mt4ServerRunning; }
    void setMt4ServerRunning(bool running);
    bool hookTimeRunning() const { return m_hookTimeRunning; }
    void setHookTimeRunning(bool running);
    // Messages the panel's link client gave up on (dropped, or their endpoint had gone).
    std::uint64_t droppedMessages() const { return m_droppedMessages; }
    void setDroppedMessages(std::uint64_t count);
    // Why the last send that failed with its peer running failed ("MT4 server: ..."); empty
    // once a send works again.
    QString sendFailure() const { return m_sendFailure; }
    void setSendFailure(const QString &failure);
    // Started and the terminal agent's endpoint runs: orders can go out.
    bool linkUp() const { return m_linkStarted && m_mt4ServerRunning; }

    // The order tables and their totals; the totals are empty until the first order list.
    OrderTableModel *openedOrders() const { return m_openedOrders; }
    OrderTableModel *historyOrders() const { return m_historyOrders; }
    QString openedTotalsCount() const { return m_openedCount; }
    QString openedTotalsProfit() const { return m_openedProfit; }
    void setOpenedTotals(const QString &count, const QString &profit);
    QString historyTotalsCount() const { return m_historyCount; }
    QString historyTotalsProfit() const { return m_historyProfit; }
    void setHistoryTotals(const QString &count, const QString &profit);

signals:
    void currentPriceChanged();
    void priceDigitsChanged(int digits);
    void quoteChanged();
    void accountValuesChanged();
    void lotsChanged(double lots);
    void levelChanged(protocol::Line line, double value);
    void followsLineChanged(protocol::Line line, bool follows);
    void orderModeChanged(OrderMode mode);
    void ratioCaptionChanged(const QString &caption);
    void speedPositionChanged(double position);
    void groupBoxChanged(GroupBox box, bool ticked);
    void pendingButtonsChanged();
    void orderListPageChanged(int page);
    void linkStateChanged();
    void linkSettingsChanged();
    void sortStateChanged(OrderTable table);
    void totalsChanged();

private:
    static std::size_t index(protocol::Line line) { return std::size_t(line); }
    void updateRatioCaption();

    double m_currentPrice = 0;
    int m_priceDigits = 5;
    QString m_bidText;
    QString m_askText;
    QStringList m_accountValues;
    QString m_realizedProfitText;
    double m_lots = 0.01;
    std::array<double, 3> m_levels {};
    std::array<bool, 3> m_follows {};
    OrderMode m_orderMode = OrderMode::Market;
    QString m_ratioCaption;
    double m_speedPosition = 5;
    std::array<bool, GroupBoxCount> m_groupBoxes {};
    PendingButtonStates m_pendingButtons { true, true, true, true };
    int m_orderListPage = 0;
    int m_panelServerId = DefaultPanelServerId;
    int m_mt4ServerId = DefaultMt4ServerId;
    int m_hookTimeId = DefaultHookTimeId;
    int m_fetchInterval = DefaultFetchInterval;
    std::array<TableSortState, 2> m_sortStates {};
    bool m_firstShowDone = false;
    bool m_linkStarted = false;
    bool m_panelServerNameTaken = false;
    bool m_mt4ServerRunning = false;
    bool m_hookTimeRunning = false;
    std::uint64_t m_droppedMessages = 0;
    QString m_sendFailure;
    OrderTableModel *m_openedOrders = nullptr;
    OrderTableModel *m_historyOrders = nullptr;
    QString m_openedCount;
    QString m_openedProfit;
    QString m_historyCount;
    QString m_historyProfit;
};
