// SPDX-License-Identifier: MIT
#include "core/terminal/LinkController.h"

#include "core/orders/OrderListSync.h"
#include "core/orders/OrderTableModel.h"
#include "core/rules/KnobRules.h"
#include "core/rules/PendingButtons.h"
#include "core/session/TradeSession.h"
#include "core/terminal/ArrivalWatch.h"
#include "protocol/Commands.h"
#include "protocol/MessageFields.h"
#include "protocol/TerminalMessages.h"

#include <QTimer>
#include <charconv>
#include <cmath>
#include <iostream>
#include <string>

namespace {

using protocol::Line;

using protocol::OrderListSlot;
using protocol::StatusSlot;
using protocol::TradeInfoSlot;
// Most messages one hook tick takes from a slot, so a flood cannot hold the window.
constexpr int MaxReadsPerTick = 4096;

// The link carries one byte per character.
std::string bytesOf(QStringView text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

const QString &sectionSeparator()
{
    static const QString separator
        = QString::fromLatin1(protocol::SectionSeparator.data(), qsizetype(protocol::SectionSeparator.size()));
    return separator;
}

QString textOf(const std::string &bytes)
{
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// Every waiting message of a slot, oldest first (the link stores no empty text).
QStringList allInSlot(LinkEndpoint &endpoint, int slot)
{
    QStringList texts;
    for (int i = 0; i < MaxReadsPerTick; ++i) {
        const std::optional<std::string> text = endpoint.take(slot);
        if (!text)
            break;
        texts << textOf(*text);
    }
    return texts;
}

// The newest waiting message of a slot; the older ones are superseded and dropped.
QString newestInSlot(LinkEndpoint &endpoint, int slot)
{
    std::optional<std::string> newest;
    for (int i = 0; i < MaxReadsPerTick; ++i) {
        std::optional<std::string> text = endpoint.take(slot);
        if (!text)
            break;
        newest = std::move(text);
    }
    return newest ? textOf(*newest) : QString();
}

QStringList textsOf(const auto &list)
{
    QStringList texts;
    texts.reserve(qsizetype(list.size()));
    for (const std::string &bytes : list)
        texts.append(textOf(bytes));
    return texts;
}

// A line price as the price field holds it: rounded to the price decimals.
double roundToDigits(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    const double rounded = std::round(value * scale) / scale;
    return std::isfinite(rounded) ? rounded : value;
}

} // namespace

LinkController::LinkController(TradeSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    m_statusTimer = new QTimer(this);
    m_statusTimer->setInterval(StatusInterval);
    m_hookTimer = new QTimer(this);
    m_hookTimer->setInterval(HookInterval);
    m_fetchTimer = new QTimer(this);
    m_fetchTimer->setInterval(m_session.fetchInterval());
    // A running fetch timer takes a new interval at once.
    connect(&m_session, &TradeSession::linkSettingsChanged, this,
        [this] { m_fetchTimer->setInterval(m_session.fetchInterval()); });
    connect(m_statusTimer, &QTimer::timeout, this, &LinkController::onStatusTick);
    connect(m_hookTimer, &QTimer::timeout, this, &LinkController::onHookTick);
    connect(m_fetchTimer, &QTimer::timeout, this, &LinkController::onFetchTick);
    m_openedApplied.watch(m_session.openedOrders(), this);
    m_historyApplied.watch(m_session.historyOrders(), this);
    m_statusTimer->start();
}

LinkController::~LinkController() = default;

std::optional<int> LinkController::endpointIdFromText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const std::string digits = text.toStdString();
    int id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (error != std::errc() || end != digits.data() + digits.size() || id < 1)
        return std::nullopt;
    return id;
}

int LinkController::panelServerId() const
{
    return m_session.panelServerId();
}

int LinkController::mt4ServerId() const
{
    return m_session.mt4ServerId();
}

int LinkController::hookTimeId() const
{
    return m_session.hookTimeId();
}

int LinkController::fetchInterval() const
{
    return m_fetchTimer->interval();
}

void LinkController::openEndpoints()
{
    m_endpoint.openClient();
    if (!m_arrivals) {
        // Told on the watch's thread; the pass runs here, on this object's thread.
        m_arrivals = std::make_unique<ArrivalWatch>(
            m_endpoint, [this] { QMetaObject::invokeMethod(this, &LinkController::onArrival, Qt::QueuedConnection); });
    }
    // The server listens once the link starts, and again here after closeEndpoints.
    if (m_session.linkStarted() && !m_endpoint.listening())
        listenAsPanelServer();
}

void LinkController::closeEndpoints()
{
    m_statusTimer->stop();
    m_hookTimer->stop();
    m_fetchTimer->stop();
    m_arrivals.reset();
    m_endpoint.stopListening();
    m_endpoint.closeClient();
}

bool LinkController::listenAsPanelServer()
{
    // The panel reads slots 0 to 2 only: frames for any other slot are refused at once,
    // so nothing parked elsewhere can take the room trade information needs.
    const bool listening = m_endpoint.listen(panelServerId(), TradeInfoSlot, StatusSlot).ok();
    m_session.setPanelServerNameTaken(!listening);
    return listening;
}

void LinkController::toggleStarted()
{
    const bool starting = !m_session.linkStarted();
    if (starting) {
        listenAsPanelServer();
        m_ticksSinceRetake = 0;
        m_hookTimer->start();
        m_fetchTimer->start();
    } else {
        m_endpoint.stopListening();
        m_session.setPanelServerNameTaken(false);
        m_hookTimer->stop();
        m_fetchTimer->stop();
    }
    m_session.setLinkStarted(starting);
}

bool LinkController::sendCommand(const QString &text)
{
    return send(mt4ServerId(), protocol::CommandSlot, text, QStringLiteral("MT4 server"));
}

bool LinkController::send(int id, int slot, const QString &text, const QString &peer)
{
    const LinkResult result = m_endpoint.post(id, slot, bytesOf(text));
    // A peer that is not running is shown by its state label; any other failure is shown
    // beside the dropped count until a send works again.
    if (result.ok())
        m_session.setSendFailure(QString());
    else if (!result.notRunning())
        m_session.setSendFailure(peer + QStringLiteral(": ") + QString::fromStdString(result.text()));
    if (!result.ok())
        m_session.setDroppedMessages(m_endpoint.dropped());
    return result.ok();
}

void LinkController::onStatusTick()
{
    if (!m_session.firstShowDone())
        return;
    retakePanelServerName();
    m_session.setHookTimeRunning(m_endpoint.running(hookTimeId()));
    m_session.setMt4ServerRunning(m_endpoint.running(mt4ServerId()));
    m_session.setDroppedMessages(m_endpoint.dropped());
    if (!m_session.linkUp()) {
        // Emptied tables show emptied totals, not the figures of the orders just removed.
        m_session.setQuote(QString(), QString()); // no quote
        m_session.openedOrders()->clear();
        m_session.historyOrders()->clear();
        m_session.setOpenedTotals(QStringLiteral("0"), QStringLiteral("0"));
        m_session.setHistoryTotals(QStringLiteral("0"), QStringLiteral("0"));
    }
}

// While started, a panel server whose name another process holds tries again about once a
// second, and only once the name is free, so the attempt prints nothing while it cannot work.
void LinkController::retakePanelServerName()
{
    if (!m_session.linkStarted())
        return;
    const bool listening = m_endpoint.listening();
    m_session.setPanelServerNameTaken(!listening);
    if (listening || ++m_ticksSinceRetake < RetakeEveryTicks)
        return;
    m_ticksSinceRetake = 0;
    if (!m_endpoint.running(panelServerId()))
        listenAsPanelServer();
}

void LinkController::onFetchTick()
{
    ++m_fetchCounter;
    if (m_fetchCounter % 2 == 0) {
        send(mt4ServerId(), protocol::FetchSlot, textOf(protocol::encode(protocol::FetchOrderList {})),
            QStringLiteral("MT4 server"));
        m_fetchCounter = 0;
    } else {
        send(mt4ServerId(), protocol::FetchSlot, textOf(protocol::encode(protocol::FetchTradeInfo {})),
            QStringLiteral("MT4 server"));
    }
}

void LinkController::onArrival()
{
    // Only while the hook timer runs: a stopped link (or a test running the ticks itself)
    // reads nothing early, and the watch waits for the next hook pass.
    if (m_hookTimer->isActive())
        onHookTick();
}

void LinkController::onHookTick()
{
    // Trade information and order lists are snapshots: only the newest waiting one counts.
    // Status messages are events: each one is applied, in order.
    const QString orderList = newestInSlot(m_endpoint, OrderListSlot);
    const QString tradeInfo = newestInSlot(m_endpoint, TradeInfoSlot);
    const QStringList statuses = allInSlot(m_endpoint, StatusSlot);
    applyOrderList(orderList);
    applyTradeInfo(tradeInfo);
    for (const QString &status : statuses)
        applyTerminalStatus(status);
    updatePendingButtons();
    if (m_arrivals)
        m_arrivals->rearm();
}

void LinkController::applyOrderList(const QString &text)
{
    // Each handler reads only its own section: the opened orders up to the first section
    // separator, the history after it.
    const QStringView message(text);
    const qsizetype separatorAt = message.indexOf(sectionSeparator());
    applyOpenedOrders(separatorAt < 0 ? message : message.left(separatorAt));
    applyHistoryOrders(separatorAt < 0 ? QStringView() : message.mid(separatorAt + sectionSeparator().size()));
}

// The section a handler reads is the first section of its text (a history followed by another
// separator ends there).
void LinkController::applyOpenedOrders(QStringView text)
{
    using protocol::OrderSection;
    // A section equal to the one applied last, to a table nothing touched since, would leave
    // every row as it is: it is not split or compared row by row again.
    if (m_openedApplied.matches(text)) {
        m_session.setOpenedTotals(QString::number(m_session.openedOrders()->count()), m_openedAppliedProfit);
        return;
    }
    const OrderSection section = protocol::orderSection(bytesOf(text), 1);
    OrderTableModel &model = *m_session.openedOrders();
    switch (section.kind) {
    case OrderSection::Kind::Empty: return;
    case OrderSection::Kind::None:
        model.clear();
        m_session.setOpenedTotals(QStringLiteral("0"), QStringLiteral("0"));
        return;
    case OrderSection::Kind::Lines:
        OrderListSync::applyOpenedLines(model, textsOf(section.lines));
        m_openedAppliedProfit
            = textOf(protocol::word(protocol::lineWords(section.lines.front()), OrderListSync::OpenedTotalPLWord));
        m_session.setOpenedTotals(QString::number(model.count()), m_openedAppliedProfit);
        m_openedApplied.record(text);
        return;
    }
}

void LinkController::applyHistoryOrders(QStringView text)
{
    using protocol::OrderSection;
    // As for the opened orders; with thousands of closed orders this is most of a tick's cost.
    if (m_historyApplied.matches(text)) {
        m_session.setHistoryTotals(QString::number(m_session.historyOrders()->count()), m_session.realizedProfitText());
        return;
    }
    const OrderSection section = protocol::orderSection(bytesOf(text), 1);
    OrderTableModel &model = *m_session.historyOrders();
    switch (section.kind) {
    case OrderSection::Kind::Empty: return;
    case OrderSection::Kind::None:
        model.clear();
        m_session.setHistoryTotals(QStringLiteral("0"), QStringLiteral("0"));
        return;
    case OrderSection::Kind::Lines:
        OrderListSync::applyHistoryLines(model, textsOf(section.lines));
        m_session.setHistoryTotals(QString::number(model.count()), m_session.realizedProfitText());
        m_historyApplied.record(text);
        return;
    }
}

void LinkController::AppliedSection::watch(const QAbstractItemModel *table, QObject *context)
{
    // Every change of the table, whoever makes it, voids the applied section.
    const auto countChange = [this] { ++tableChanges; };
    connect(table, &QAbstractItemModel::modelReset, context, countChange);
    connect(table, &QAbstractItemModel::rowsInserted, context, countChange);
    connect(table, &QAbstractItemModel::rowsRemoved, context, countChange);
    connect(table, &QAbstractItemModel::dataChanged, context, countChange);
    connect(table, &QAbstractItemModel::layoutChanged, context, countChange);
}

bool LinkController::AppliedSection::matches(QStringView section) const
{
    return !section.isEmpty() && tableChanges == changesWhenApplied && section == text;
}

void LinkController::AppliedSection::record(QStringView section)
{
    text = section.toString();
    changesWhenApplied = tableChanges;
}

void LinkController::reportBadTradeInfo(const QString &reason)
{
    if (reason == m_lastBadTradeInfoReason)
        return;
    m_lastBadTradeInfoReason = reason;
    if (!reason.isEmpty())
        std::cout << "Trade information message ignored in part: " << reason.toStdString() << std::endl;
}

void LinkController::applyTradeInfo(const QString &text)
{
    if (text.isEmpty())
        return;
    const protocol::TradeInfoRead parsed = protocol::readTradeInfo(bytesOf(text));
    if (!parsed.fields) {
        reportBadTradeInfo(QStringLiteral("nothing applied: ") + textOf(parsed.error));
        return;
    }
    const protocol::TradeInfoFields &info = *parsed.fields;
    const protocol::LineBoxes ticked
        = { m_session.followsLine(Line::TP), m_session.followsLine(Line::SL), m_session.followsLine(Line::PD) };
    reportBadTradeInfo(textsOf(protocol::tradeInfoProblems(info, ticked)).join(QStringLiteral("; ")));

    m_session.setAccountValues(textsOf(info.values));
    if (info.terminalTimeField)
        send(hookTimeId(), protocol::CommandSlot, textOf(protocol::terminalTimeRelay(*info.terminalTimeField)),
            QStringLiteral("Hook time"));
    m_session.setRealizedProfitText(textOf(info.realizedPL));
    if (info.digits)
        m_session.setPriceDigits(*info.digits);
    if (info.currentPrice)
        m_session.setCurrentPrice(*info.currentPrice);
    m_session.setQuote(textOf(info.bid), textOf(info.ask));

    const std::pair<Line, const std::optional<double> &> linePrices[]
        = { { Line::TP, info.tpLine }, { Line::SL, info.slLine }, { Line::PD, info.pdLine } };
    for (const auto &[line, price] : linePrices) {
        if (m_session.followsLine(line) && price)
            m_session.setLevel(line, roundToDigits(*price, m_session.priceDigits()));
    }
}

void LinkController::applyTerminalStatus(const QString &text)
{
    if (!protocol::isOnInit(bytesOf(text)))
        return;
    emit terminalStarted();
}

void LinkController::updatePendingButtons()
{
    const auto states = pendingButtonStates(
        m_session.currentPrice(), m_session.level(Line::TP), m_session.level(Line::SL), m_session.level(Line::PD));
    if (states)
        m_session.setPendingButtons(*states);
}
