// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/Commands.h"

#include <QObject>
#include <QString>
#include <optional>

class LinkController;
class TradeSession;

// What each user action sends. An order action gives the refusal text to show, or nullopt
// once its command went out. Every command goes out from a call here, never as a side effect
// of a changed session value.
class TradeCommands : public QObject
{
    Q_OBJECT
public:
    TradeCommands(TradeSession &session, LinkController &link, QObject *parent = nullptr);
    ~TradeCommands() override;

    // The order panel's first show: opens the link, shows and hides each line once, starts
    // the link and resets the terminal agent's panel.
    void firstShow();

    // Ticks or unticks a level's auto-line box: a tick shows the line in the terminal, an
    // untick clears the level and hides the line. Nothing happens when the box stays as it is.
    void setFollowsLine(protocol::Line line, bool follows);
    // Unticks the boxes (hiding the lines that were shown) and clears the levels: the first
    // show and the terminal agent's start.
    void resetLevels();

    std::optional<QString> placeMarketOrder(protocol::Side side);
    std::optional<QString> placePendingOrder(protocol::PendingKind kind);
    void toggleOrderMode();

    // Resets the line when the level follows it, else clears the level.
    void resetLineOrClearLevel(protocol::Line line);
    void resetLine(protocol::Line line);

    // The speed knob: a position from a knob (snapped to a whole position), one wheel notch,
    // and the speed command itself.
    void setSpeedFromKnob(double position);
    void stepSpeed(int wheelDelta);
    void sendSpeed();

    // The group closes: all orders of the group, or those of the ticked boxes; the boxes are
    // cleared afterwards.
    void closeMarketGroup(bool all);
    void closePendingGroup(bool all);

    // Per-order actions on the order list window's selected order.
    void closeOrder(const QString &ticket);
    void modifyTakeProfit(const QString &ticket);
    void modifyStopLoss(const QString &ticket);
    void modifyBoth(const QString &ticket);

private:
    void onTerminalStarted();

    TradeSession &m_session;
    LinkController &m_link;
};
