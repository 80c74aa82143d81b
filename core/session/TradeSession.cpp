// SPDX-License-Identifier: MIT
#include "core/session/TradeSession.h"
#include "core/orders/OrderTableModel.h"
#include "core/rules/RiskReward.h"

#include <algorithm>
#include <cmath>

namespace {

template <typename T> bool assign(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

TradeSession::TradeSession(QObject *parent)
    : QObject(parent)
{
    m_openedOrders = new OrderTableModel(OrderTableModel::openedColumns(), this);
    m_historyOrders = new OrderTableModel(OrderTableModel::historyColumns(), this);
    m_historyOrders->setTakeProfitStopLossTint(true);
}

TradeSession::~TradeSession() = default;

void TradeSession::setCurrentPrice(double price)
{
    if (assign(m_currentPrice, price))
        emit currentPriceChanged();
}

void TradeSession::setPriceDigits(int digits)
{
    if (assign(m_priceDigits, digits))
        emit priceDigitsChanged(digits);
}

void TradeSession::setQuote(const QString &bid, const QString &ask)
{
    const bool bidChanged = assign(m_bidText, bid);
    if (assign(m_askText, ask) || bidChanged)
        emit quoteChanged();
}

void TradeSession::setAccountValues(const QStringList &values)
{
    if (assign(m_accountValues, values))
        emit accountValuesChanged();
}

void TradeSession::setLots(double lots)
{
    if (assign(m_lots, lots))
        emit lotsChanged(lots);
}

void TradeSession::setLevel(protocol::Line line, double value)
{
    value = std::isnan(value) ? 0 : std::clamp(value, 0.0, MaximumLevel);
    if (!assign(m_levels[index(line)], value))
        return;
    emit levelChanged(line, value);
    updateRatioCaption();
}

void TradeSession::clearLevels()
{
    using protocol::Line;
    setLevel(Line::TP, 0.01);
    setLevel(Line::TP, 0);
    setLevel(Line::SL, 0);
    setLevel(Line::PD, 0);
    setOrderListPage(0);
}

void TradeSession::setFollowsLine(protocol::Line line, bool follows)
{
    if (assign(m_follows[index(line)], follows))
        emit followsLineChanged(line, follows);
}

void TradeSession::setOrderMode(OrderMode mode)
{
    if (assign(m_orderMode, mode))
        emit orderModeChanged(mode);
}

void TradeSession::updateRatioCaption()
{
    const QString caption = riskRewardCaption(m_orderMode == OrderMode::Market, m_currentPrice,
        level(protocol::Line::TP), level(protocol::Line::SL), level(protocol::Line::PD));
    if (assign(m_ratioCaption, caption))
        emit ratioCaptionChanged(caption);
}

void TradeSession::setSpeedPosition(double position)
{
    if (assign(m_speedPosition, position))
        emit speedPositionChanged(position);
}

void TradeSession::setGroupBoxTicked(GroupBox box, bool ticked)
{
    if (assign(m_groupBoxes[std::size_t(box)], ticked))
        emit groupBoxChanged(box, ticked);
}

void TradeSession::setPendingButtons(PendingButtonStates states)
{
    if (assign(m_pendingButtons, states))
        emit pendingButtonsChanged();
}

void TradeSession::setOrderListPage(int page)
{
    if (assign(m_orderListPage, page))
        emit orderListPageChanged(page);
}

void TradeSession::setPanelServerId(int id)
{
    if (assign(m_panelServerId, id))
        emit linkSettingsChanged();
}

void TradeSession::setMt4ServerId(int id)
{
    if (assign(m_mt4ServerId, id))
        emit linkSettingsChanged();
}

void TradeSession::setHookTimeId(int id)
{
    if (assign(m_hookTimeId, id))
        emit linkSettingsChanged();
}

void TradeSession::setFetchInterval(int ms)
{
    if (assign(m_fetchInterval, std::clamp(ms, MinimumFetchInterval, MaximumFetchInterval)))
        emit linkSettingsChanged();
}

void TradeSession::setSortState(OrderTable table, TableSortState state)
{
    if (assign(m_sortStates[std::size_t(table)], state))
        emit sortStateChanged(table);
}

void TradeSession::setLinkStarted(bool started)
{
    if (assign(m_linkStarted, started))
        emit linkStateChanged();
}

void TradeSession::setPanelServerNameTaken(bool taken)
{
    if (assign(m_panelServerNameTaken, taken))
        emit linkStateChanged();
}

void TradeSession::setMt4ServerRunning(bool running)
{
    if (assign(m_mt4ServerRunning, running))
        emit linkStateChanged();
}

void TradeSession::setHookTimeRunning(bool running)
{
    if (assign(m_hookTimeRunning, running))
        emit linkStateChanged();
}

void TradeSession::setDroppedMessages(std::uint64_t count)
{
    if (assign(m_droppedMessages, count))
        emit linkStateChanged();
}

void TradeSession::setSendFailure(const QString &failure)
{
    if (assign(m_sendFailure, failure))
        emit linkStateChanged();
}

void TradeSession::setOpenedTotals(const QString &count, const QString &profit)
{
    const bool countChanged = assign(m_openedCount, count);
    if (assign(m_openedProfit, profit) || countChanged)
        emit totalsChanged();
}

void TradeSession::setHistoryTotals(const QString &count, const QString &profit)
{
    const bool countChanged = assign(m_historyCount, count);
    if (assign(m_historyProfit, profit) || countChanged)
        emit totalsChanged();
}
