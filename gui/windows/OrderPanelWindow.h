// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/Commands.h"

#include <QWidget>
#include <map>
#include <optional>

class ClickableLabel;
class ColorButton;
class ControllerPage;
class GroupCloseBox;
class LevelRow;
class OrderTicket;
class PanelTitleBar;
class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLayout;
class QMenu;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QTreeWidget;
class SpeedKnob;
class TradeCommands;
class TradeInfoList;
class TradeSession;
class WindowDragHelper;

// The order panel: the program's main window, a view over the trade session. Its buttons,
// fields and menus hand every action to the trade commands; it shows what the session holds.
// The other windows are asked for through signals.
class OrderPanelWindow : public QWidget
{
    Q_OBJECT
public:
    OrderPanelWindow(TradeSession &session, TradeCommands &commands, QWidget *parent = nullptr);
    ~OrderPanelWindow() override;

    // The window's controls, named by their role.
    struct Controls
    {
        QFrame *titleBar = nullptr;
        QLabel *titleLabel = nullptr;
        ClickableLabel *optionsSign = nullptr;
        ClickableLabel *minimiseSign = nullptr;
        ClickableLabel *closeSign = nullptr;
        QFrame *body = nullptr;

        ClickableLabel *bidLabel = nullptr;
        ClickableLabel *askLabel = nullptr;
        ClickableLabel *modeLabel = nullptr;
        ColorButton *buyButton = nullptr;
        ColorButton *sellButton = nullptr;
        QFrame *buyPendingPanel = nullptr; // Buy Stop and Buy Limit, over BUY
        QFrame *sellPendingPanel = nullptr; // Sell Limit and Sell Stop, over SELL
        ColorButton *buyStopButton = nullptr;
        ColorButton *buyLimitButton = nullptr;
        ColorButton *sellLimitButton = nullptr;
        ColorButton *sellStopButton = nullptr;
        QDoubleSpinBox *lotSpin = nullptr;

        ClickableLabel *takeProfitCaption = nullptr;
        ClickableLabel *stopLossCaption = nullptr;
        ClickableLabel *pendingPriceCaption = nullptr;
        QCheckBox *takeProfitFollowsLine = nullptr;
        QCheckBox *stopLossFollowsLine = nullptr;
        QCheckBox *pendingPriceFollowsLine = nullptr;
        QDoubleSpinBox *takeProfitSpin = nullptr;
        QDoubleSpinBox *stopLossSpin = nullptr;
        QDoubleSpinBox *pendingPriceSpin = nullptr;
        QLabel *ratioTitle = nullptr; // "RRR"
        QLabel *ratioLabel = nullptr;

        QTabWidget *tabs = nullptr;
        QTreeWidget *tradeInfoList = nullptr;
        QFrame *knobFrame = nullptr;
        SpeedKnob *speedKnob = nullptr;
        QLabel *speedCaption = nullptr;
        QStackedWidget *groupPages = nullptr;
        GroupCloseBox *marketGroup = nullptr;
        GroupCloseBox *pendingGroup = nullptr;

        QMenu *levelMenu = nullptr;
        QAction *resetLevelAction = nullptr;
        QMenu *optionsMenu = nullptr;
        QAction *toggleModeAction = nullptr;
        QAction *orderListAction = nullptr;
        QAction *connectionsAction = nullptr;
        QAction *debuggerAction = nullptr;
        QAction *visitAction = nullptr;
        QAction *aboutAction = nullptr;
        QAction *exitAction = nullptr;
    };
    const Controls &controls() const { return m_ui; }

    QDoubleSpinBox *levelSpin(protocol::Line line) const;
    QCheckBox *followsLineBox(protocol::Line line) const;

signals:
    void orderListRequested();
    void connectionRequested();
    void debugConsoleRequested();
    void aboutRequested();
    // The panel was closed: the program ends.
    void closed();
    // A press on a drag surface started moving the borderless window.
    void windowMoveStarted();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createBody();
    QLayout *createLevelRows();
    void createTabs();
    void createMenus();
    void fillControls();
    void addDragSurfaces();
    void keepPressesOnControls();
    void onOrderModeChanged();
    void onTabChanged(int index);
    void onLevelMenuAboutToShow();
    void changeHeightBy(int delta, int minimumHeight);
    void takeFocusFromFields();

    TradeSession &m_session;
    TradeCommands &m_commands;
    Controls m_ui;
    WindowDragHelper *m_drag = nullptr;
    PanelTitleBar *m_titleBar = nullptr;
    OrderTicket *m_ticket = nullptr;
    std::map<protocol::Line, LevelRow *> m_levelRows;
    TradeInfoList *m_tradeInfo = nullptr;
    ControllerPage *m_controller = nullptr;
    std::optional<protocol::Line> m_menuLine; // the level the reset item names
    QTimer *m_dropShadowTimer = nullptr; // takes the class drop shadow back after the first show
};
