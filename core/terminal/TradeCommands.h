// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/Commands.h"

#include <QObject>
#include <QString>
#include <optional>

class LinkController;
class TradeSession;

// What each user action sends. An order action gives the refusal text to show, or nullopt
// once its command went out. Changes of the auto-line boxes, from the user or from code, show
// or hide their line in the terminal.
class TradeCommands : public QObject
{
    Q_OBJECT
public:
    TradeCommands(TradeSession &session, LinkController &link, QObject *parent = nullptr);
    ~TradeCommands() override;

    // The order panel's first show: opens the link, shows and hides each line once, starts
    // the link and resets the terminal agent's panel.
    void firstShow();

    std::optional<QString> placeMarketOrder(protocol::Side side);
    std::optional<QString> placePendingOrder(protocol::PendingKind kind);
    void toggleOrderMode();

    // A double click on a level's caption: reset the line when it is followed, else clear the level.
    void levelCaptionDoubleClicked(protocol::Line line);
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
    void onFollowsLineChanged(protocol::Line line, bool follows);

    TradeSession &m_session;
    LinkController &m_link;
};
