// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>

class GroupCloseBox;
class QLabel;
class QStackedWidget;
class SpeedKnob;
class TradeCommands;
class TradeSession;

// The order panel's Controller tab: the tester's speed knob in its frame, and beside it the
// group-close controls of the order mode in use (market or pending orders).
class ControllerPage : public QFrame
{
    Q_OBJECT
public:
    ControllerPage(TradeSession &session, TradeCommands &commands, QWidget *parent = nullptr);

    QFrame *knobFrame() const { return m_knobFrame; }
    SpeedKnob *speedKnob() const { return m_knob; }
    QLabel *speedCaption() const { return m_speedCaption; }
    QStackedWidget *groupPages() const { return m_groupPages; }
    GroupCloseBox *marketGroup() const { return m_marketGroup; }
    GroupCloseBox *pendingGroup() const { return m_pendingGroup; }

private:
    void createKnob();
    void createGroups();
    void showOrderMode();

    TradeSession &m_session;
    TradeCommands &m_commands;
    QFrame *m_knobFrame = nullptr;
    SpeedKnob *m_knob = nullptr;
    QLabel *m_speedCaption = nullptr;
    QStackedWidget *m_groupPages = nullptr;
    GroupCloseBox *m_marketGroup = nullptr;
    GroupCloseBox *m_pendingGroup = nullptr;
};
