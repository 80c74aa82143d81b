// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class LinkController;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class SpeedKnob;
class TradeCommands;
class TradeSession;
class WindowDragHelper;

// The connection window: the three endpoint IDs, the fetch interval, start and stop, the
// endpoints' states, and a second tester speed knob. A view over the link controller and the
// trade session.
class ConnectionWindow : public QWidget
{
    Q_OBJECT
public:
    ConnectionWindow(TradeSession &session, LinkController &link, TradeCommands &commands, QWidget *parent = nullptr);
    ~ConnectionWindow() override;

    struct Controls
    {
        QFrame *settingsPanel = nullptr; // IDs, states and the start button
        QFrame *knobPanel = nullptr;
        QLabel *panelServerIdCaption = nullptr;
        QLabel *mt4ServerIdCaption = nullptr;
        QLabel *hookTimeIdCaption = nullptr;
        QLabel *fetchIntervalCaption = nullptr;
        QLineEdit *panelServerIdEdit = nullptr;
        QLineEdit *mt4ServerIdEdit = nullptr;
        QLineEdit *hookTimeIdEdit = nullptr;
        QSpinBox *fetchIntervalSpin = nullptr;
        QLabel *panelServerState = nullptr;
        QLabel *mt4ServerState = nullptr;
        QLabel *hookTimeState = nullptr;
        QPushButton *startButton = nullptr;
        SpeedKnob *speedKnob = nullptr;
        QLabel *speedCaption = nullptr;
        QLabel *hideSign = nullptr;
        QLabel *minimiseSign = nullptr;
    };
    const Controls &controls() const { return m_ui; }

signals:
    // A press on a drag surface started moving the borderless window.
    void windowMoveStarted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createControls();
    void bindLink();
    void placeControls();
    void toggleMinimised();
    void onLinkStateChanged();

    TradeSession &m_session;
    LinkController &m_link;
    TradeCommands &m_commands;
    Controls m_ui;
    WindowDragHelper *m_drag = nullptr;
};
