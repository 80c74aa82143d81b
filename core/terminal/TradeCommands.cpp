// SPDX-License-Identifier: MIT
#include "core/terminal/TradeCommands.h"

#include "core/rules/KnobRules.h"
#include "core/rules/OrderChecks.h"
#include "core/session/TradeSession.h"
#include "core/terminal/LinkController.h"

#include "protocol/Commands.h"
#include "protocol/Numbers.h"

#include <algorithm>

using protocol::Line;
using protocol::LineAction;

namespace {

// The command's text as the link carries it: one byte per character.
QString text(const protocol::Command &command)
{
    const std::string encoded = protocol::encode(command);
    return QString::fromLatin1(encoded.data(), qsizetype(encoded.size()));
}

std::string ticketText(const QString &ticket)
{
    return ticket.toLatin1().toStdString();
}

} // namespace

TradeCommands::TradeCommands(TradeSession &session, LinkController &link, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_link(link)
{
    connect(&m_link, &LinkController::terminalStarted, this, &TradeCommands::onTerminalStarted);
}

TradeCommands::~TradeCommands() = default;

void TradeCommands::firstShow()
{
    if (m_session.firstShowDone())
        return;
    m_session.setFirstShowDone();
    m_link.openEndpoints();
    // Each box is flipped twice, so every line is shown and hidden once (the boxes start
    // unticked) and every level ends editable at 0.
    for (const Line line : { Line::TP, Line::SL, Line::PD }) {
        const bool follows = m_session.followsLine(line);
        setFollowsLine(line, !follows);
        setFollowsLine(line, follows);
    }
    m_link.toggleStarted();
    resetLevels();
    m_link.sendCommand(
        text(protocol::ResetTradePanel { protocol::speedValue(SpeedKnobMax, m_session.speedPosition()) }));
}

void TradeCommands::setFollowsLine(Line line, bool follows)
{
    if (m_session.followsLine(line) == follows)
        return;
    m_session.setFollowsLine(line, follows);
    if (follows) {
        m_link.sendCommand(text(protocol::LineCommand { line, LineAction::Show }));
        return;
    }
    m_session.setLevel(line, 0);
    m_link.sendCommand(text(protocol::LineCommand { line, LineAction::Hide }));
}

void TradeCommands::resetLevels()
{
    for (const Line line : { Line::TP, Line::SL, Line::PD })
        setFollowsLine(line, false);
    m_session.clearLevels();
}

void TradeCommands::onTerminalStarted()
{
    resetLevels();
    m_session.setSpeedPosition(SpeedKnobOnInit);
}

std::optional<QString> TradeCommands::placeMarketOrder(protocol::Side side)
{
    const double tp = m_session.level(Line::TP);
    const double sl = m_session.level(Line::SL);
    const int digits = m_session.priceDigits();
    if (auto refusal = marketOrderRefusal(side, tp, sl, m_session.currentPrice(), digits))
        return refusal;
    m_link.sendCommand(text(protocol::MarketOrder { side, m_session.lots(), tp, sl, digits }));
    return std::nullopt;
}

std::optional<QString> TradeCommands::placePendingOrder(protocol::PendingKind kind)
{
    const double tp = m_session.level(Line::TP);
    const double sl = m_session.level(Line::SL);
    const double pd = m_session.level(Line::PD);
    if (auto refusal = pendingOrderRefusal(kind, tp, sl, pd, m_session.currentPrice()))
        return refusal;
    m_link.sendCommand(text(protocol::PendingOrder { kind, pd, m_session.lots(), tp, sl, m_session.priceDigits() }));
    return std::nullopt;
}

void TradeCommands::toggleOrderMode()
{
    if (m_session.orderMode() == OrderMode::Market) {
        m_session.setOrderMode(OrderMode::Pending);
        const LineAction action = m_session.followsLine(Line::PD) ? LineAction::Show : LineAction::Hide;
        m_link.sendCommand(text(protocol::LineCommand { Line::PD, action }));
    } else {
        m_session.setOrderMode(OrderMode::Market);
        m_link.sendCommand(text(protocol::LineCommand { Line::PD, LineAction::Hide }));
    }
}

void TradeCommands::resetLineOrClearLevel(Line line)
{
    if (m_session.followsLine(line))
        resetLine(line);
    else
        m_session.setLevel(line, 0);
}

void TradeCommands::resetLine(Line line)
{
    m_link.sendCommand(text(protocol::LineCommand { line, LineAction::Reset }));
}

void TradeCommands::setSpeedFromKnob(double position)
{
    m_session.setSpeedPosition(roundHalfToEven(std::clamp(position, SpeedKnobMin, SpeedKnobMax)));
}

void TradeCommands::stepSpeed(int wheelDelta)
{
    const double step = wheelDelta > 0 ? -1 : 1;
    setSpeedFromKnob(m_session.speedPosition() + step);
    sendSpeed();
}

void TradeCommands::sendSpeed()
{
    m_link.sendCommand(text(protocol::SetSpeed { protocol::speedValue(SpeedKnobMax, m_session.speedPosition()) }));
}

void TradeCommands::closeMarketGroup(bool all)
{
    const auto ticked = [this](GroupBox box) { return m_session.groupBoxTicked(box); };
    m_link.sendCommand(text(all ? protocol::GroupClose { true, true, true, true }
                                : protocol::GroupClose { ticked(GroupBox::AllBuy), ticked(GroupBox::AllSell),
                                    ticked(GroupBox::AllProfit), ticked(GroupBox::AllLoss) }));
    for (const GroupBox box : { GroupBox::AllBuy, GroupBox::AllSell, GroupBox::AllProfit, GroupBox::AllLoss })
        m_session.setGroupBoxTicked(box, false);
}

void TradeCommands::closePendingGroup(bool all)
{
    const auto ticked = [this](GroupBox box) { return m_session.groupBoxTicked(box); };
    m_link.sendCommand(
        text(all ? protocol::GroupPendingClose { true, true, true, true }
                 : protocol::GroupPendingClose { ticked(GroupBox::AllBuyStop), ticked(GroupBox::AllBuyLimit),
                     ticked(GroupBox::AllSellLimit), ticked(GroupBox::AllSellStop) }));
    for (const GroupBox box :
        { GroupBox::AllBuyStop, GroupBox::AllSellLimit, GroupBox::AllBuyLimit, GroupBox::AllSellStop })
        m_session.setGroupBoxTicked(box, false);
}

void TradeCommands::closeOrder(const QString &ticket)
{
    m_link.sendCommand(text(protocol::CloseOrder { ticketText(ticket) }));
}

void TradeCommands::modifyTakeProfit(const QString &ticket)
{
    m_link.sendCommand(text(protocol::ModifyOrder { protocol::ModifyOrder::Levels::TP, ticketText(ticket),
        m_session.level(Line::TP), 0, m_session.priceDigits() }));
}

void TradeCommands::modifyStopLoss(const QString &ticket)
{
    m_link.sendCommand(text(protocol::ModifyOrder { protocol::ModifyOrder::Levels::SL, ticketText(ticket), 0,
        m_session.level(Line::SL), m_session.priceDigits() }));
}

void TradeCommands::modifyBoth(const QString &ticket)
{
    m_link.sendCommand(text(protocol::ModifyOrder { protocol::ModifyOrder::Levels::Both, ticketText(ticket),
        m_session.level(Line::TP), m_session.level(Line::SL), m_session.priceDigits() }));
}
