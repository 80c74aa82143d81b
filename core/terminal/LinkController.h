// SPDX-License-Identifier: MIT
#pragma once

#include "core/terminal/LinkEndpoint.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class ArrivalWatch;
class QAbstractItemModel;
class QTimer;
class TradeSession;

// Drives the link: the endpoint IDs, start and stop, and three timers. The status tick
// (100 ms) watches the endpoints; the fetch tick (every fetch interval) asks the terminal
// agent alternately for trade information and for the order list; the hook tick (100 ms)
// reads the panel server's slots and applies the terminal agent's messages to the session
// and its order tables. While the hook timer runs, a message that arrives also starts a hook
// pass at once, so an answer is shown as soon as it comes, not up to a hook interval later;
// the hook tick stays as the pass that reads what the watch did not tell (it tells once per
// pass). Every send names its peer, and a failed one is put in the session.
class LinkController : public QObject
{
    Q_OBJECT
public:
    static constexpr int StatusInterval = 100;
    static constexpr int HookInterval = 100;
    // Status ticks between two attempts to retake a panel server name held by another process.
    static constexpr int RetakeEveryTicks = 10;

    explicit LinkController(TradeSession &session, QObject *parent = nullptr);
    ~LinkController() override;

    // An endpoint ID as typed: plain digits, a 32-bit integer of at least 1.
    static std::optional<int> endpointIdFromText(const QString &text);

    // The settings in use, from the session.
    int panelServerId() const;
    int mt4ServerId() const;
    int hookTimeId() const;
    int fetchInterval() const;

    // Opens the client and the watch for arrivals, and listens under the panel server ID
    // when the link is started (after closeEndpoints); closes all of them.
    void openEndpoints();
    void closeEndpoints();
    // Starts the link when stopped and stops it when started.
    void toggleStarted();

    // Sends a command (slot 0) to the MT4 server when it runs; false when it was not sent.
    bool sendCommand(const QString &text);

    QTimer *statusTimer() const { return m_statusTimer; }
    QTimer *hookTimer() const { return m_hookTimer; }
    QTimer *fetchTimer() const { return m_fetchTimer; }
    // Fetch ticks since the last order list request.
    int fetchCounter() const { return m_fetchCounter; }
    void setFetchCounter(int count) { m_fetchCounter = count; }

    // The handlers of the terminal agent's messages, in the order the hook tick calls them.
    void applyOrderList(const QString &text);
    void applyTradeInfo(const QString &text);
    void applyTerminalStatus(const QString &text);
    void updatePendingButtons();

signals:
    // The terminal agent reported its start ("MT4_Status,OnInit"): the panel resets.
    void terminalStarted();

public slots:
    void onStatusTick();
    void onHookTick();
    void onFetchTick();

private:
    void applyOpenedOrders(QStringView text);
    void applyHistoryOrders(QStringView text);
    void retakePanelServerName();
    // Listens under the panel server ID; whether the name could be taken.
    bool listenAsPanelServer();
    // Posts to endpoint id when it runs; a failure other than a peer not running is put in
    // the session (naming the peer) for the connection window to show.
    bool send(int id, int slot, const QString &text, const QString &peer);
    void onArrival();
    // Prints why (part of) a trade information message was not applied, once per run of bad
    // messages with the same reason.
    void reportBadTradeInfo(const QString &reason);

    TradeSession &m_session;
    QTimer *m_statusTimer = nullptr;
    QTimer *m_hookTimer = nullptr;
    QTimer *m_fetchTimer = nullptr;
    int m_fetchCounter = 0;
    int m_ticksSinceRetake = 0;
    QString m_lastBadTradeInfoReason;
    // A table's section as last applied in full, and the table's change count right after it:
    // an equal section to a table nothing touched since needs no work.
    struct AppliedSection
    {
        QString text;
        quint64 tableChanges = 0;
        quint64 changesWhenApplied = ~quint64(0);

        void watch(const QAbstractItemModel *table, QObject *context);
        bool matches(QStringView section) const;
        void record(QStringView section);
    };
    LinkEndpoint m_endpoint; // before the watch that waits on it
    std::unique_ptr<ArrivalWatch> m_arrivals;
    AppliedSection m_openedApplied;
    AppliedSection m_historyApplied;
    QString m_openedAppliedProfit;
};
