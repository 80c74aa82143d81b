// SPDX-License-Identifier: MIT
#include "gui/windows/OrderPanelWindow.h"

#include "core/session/TradeSession.h"
#include "core/terminal/TradeCommands.h"
#include "gui/platform/WindowSystem.h"
#include "gui/style/Colors.h"
#include "gui/style/WidgetStyle.h"
#include "gui/widgets/ClickableLabel.h"
#include "gui/widgets/ColorButton.h"
#include "gui/widgets/ControllerPage.h"
#include "gui/widgets/GroupCloseBox.h"
#include "gui/widgets/LevelRow.h"
#include "gui/widgets/OrderTicket.h"
#include "gui/widgets/PanelTitleBar.h"
#include "gui/widgets/PriceSpinBox.h"
#include "gui/widgets/SpeedKnob.h"
#include "gui/widgets/TradeInfoList.h"
#include "gui/widgets/WindowDragHelper.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using protocol::Line;

namespace {

// The window's measures at the design resolution.
constexpr QSize DesignSize { 280, 354 };
constexpr QPoint DesignPosition { 479, 338 };
constexpr int MaximumSide = 999;
constexpr int LevelRowSpacing = 4;
constexpr int RatioRowHeight = 22;
constexpr int RatioTitleLeft = 30;
constexpr int RatioTitleWidth = 60;
constexpr int RatioValueLeft = 112; // under the level fields
constexpr int RatioValueRight = 6;
constexpr int TabsTopSpacing = 8;
constexpr int TabsMargin = 2;
constexpr int BodyBottomMargin = 4;
// Pending mode adds a level row; the Trade-Info tab needs more room than the Controller tab.
constexpr int PendingHeightStep = 32;
constexpr int TradeInfoHeightStep = 90;
constexpr int MarketMinimumHeight = 218;
constexpr int PendingMinimumHeight = 250;
constexpr int DropShadowDelay = 200;

QString resetItemText(Line line)
{
    switch (line) {
    case Line::TP: return QStringLiteral("Reset TP_Price");
    case Line::SL: return QStringLiteral("Reset SL_Price");
    case Line::PD: return QStringLiteral("Reset PD_Price");
    }
    return QString();
}

} // namespace

OrderPanelWindow::OrderPanelWindow(TradeSession &session, TradeCommands &commands, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_session(session)
    , m_commands(commands)
{
    setObjectName(QStringLiteral("orderPanel"));
    setWindowTitle(QStringLiteral("Korvel Remote"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Colors::fixedColor(Colors::PanelBody));
    p.setColor(QPalette::WindowText, Qt::red);
    setPalette(p);

    m_titleBar = new PanelTitleBar(this);
    connect(m_titleBar, &PanelTitleBar::optionsRequested, this,
        [this](const QPoint &globalPosition) { m_ui.optionsMenu->popup(globalPosition); });
    connect(m_titleBar, &PanelTitleBar::minimiseRequested, this, &QWidget::showMinimized);
    connect(m_titleBar, &PanelTitleBar::closeRequested, this, &QWidget::close);
    createBody();
    createMenus();

    // The window's height is its own: the mode and the tab set it, the layout only fills it.
    auto *frame = new QVBoxLayout(this);
    frame->setSizeConstraint(QLayout::SetNoConstraint);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(m_titleBar);
    frame->addWidget(m_ui.body, 1);

    fillControls();
    addDragSurfaces();
    keepPressesOnControls();
    connect(&m_session, &TradeSession::orderModeChanged, this, &OrderPanelWindow::onOrderModeChanged);

    m_dropShadowTimer = new QTimer(this);
    m_dropShadowTimer->setInterval(DropShadowDelay);
    m_dropShadowTimer->setSingleShot(true);
    // The shadow comes from the window class, which the panel shares with the other
    // windows: it is set for the panel's first show and taken back from the class after.
    connect(m_dropShadowTimer, &QTimer::timeout, this, [this] { WindowSystem::setClassDropShadow(this, false); });
    WindowSystem::setClassDropShadow(this, true);

    setMaximumSize(MaximumSide, MaximumSide);
    resize(DesignSize);
    move(DesignPosition);
}

OrderPanelWindow::~OrderPanelWindow() = default;

QDoubleSpinBox *OrderPanelWindow::levelSpin(Line line) const
{
    return m_levelRows.at(line)->field();
}

QCheckBox *OrderPanelWindow::followsLineBox(Line line) const
{
    return m_levelRows.at(line)->followsLineBox();
}

// ---------------------------------------------------------------------------
// Construction

// The body under the title bar: the ticket, the level rows with the reward-to-risk ratio,
// and the tabs, which take the rest of the window's height.
void OrderPanelWindow::createBody()
{
    m_ui.body = new QFrame(this);
    m_ui.body->setObjectName(QStringLiteral("body"));
    m_ui.body->setFocusPolicy(Qt::ClickFocus);
    m_ui.body->installEventFilter(this);
    installEventFilter(this);

    m_ticket = new OrderTicket(m_session, m_commands, m_ui.body);
    QLayout *levels = createLevelRows();
    createTabs();

    auto *column = new QVBoxLayout(m_ui.body);
    column->setContentsMargins(0, 0, 0, BodyBottomMargin);
    column->setSpacing(0);
    column->addWidget(m_ticket);
    column->addLayout(levels);
    column->addSpacing(TabsTopSpacing);
    auto *tabsRow = new QHBoxLayout;
    tabsRow->setContentsMargins(TabsMargin, 0, TabsMargin, 0);
    tabsRow->addWidget(m_ui.tabs);
    column->addLayout(tabsRow, 1);
}

QLayout *OrderPanelWindow::createLevelRows()
{
    // Made in this order, so a change of the price digits reaches the fields in it too.
    for (const Line line : { Line::TP, Line::SL, Line::PD }) {
        auto *row = new LevelRow(line, m_session, m_commands, m_ui.body);
        connect(row, &LevelRow::menuRequested, this,
            [this](const QPoint &globalPosition) { m_ui.levelMenu->popup(globalPosition); });
        m_levelRows[line] = row;
    }
    m_levelRows[Line::PD]->hide();
    // Locked until the first show ticks and unticks its box.
    m_levelRows[Line::TP]->field()->setReadOnly(true);

    m_ui.ratioTitle = new ClickableLabel(QStringLiteral("RRR"), m_ui.body);
    m_ui.ratioTitle->setToolTip(QStringLiteral("Reward to Risk ratio\r\n(Display only when TP SL was set)"));
    m_ui.ratioTitle->setFixedSize(RatioTitleWidth, RatioRowHeight);
    WidgetStyle::setTextColor(m_ui.ratioTitle, QColor(0xE0, 0xE0, 0xE0));
    // The design's caption, until the first level change.
    m_ui.ratioLabel = new ClickableLabel(QStringLiteral("[BUY] 1:1"), m_ui.body);
    m_ui.ratioLabel->setObjectName(QStringLiteral("ratioLabel"));
    m_ui.ratioLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_ui.ratioLabel->setFixedHeight(RatioRowHeight);
    QFont ratioFont = m_ui.ratioLabel->font();
    ratioFont.setBold(true);
    m_ui.ratioLabel->setFont(ratioFont);
    WidgetStyle::setTextColor(m_ui.ratioLabel, QColor(0xFF, 0xD0, 0x60));
    connect(&m_session, &TradeSession::ratioCaptionChanged, m_ui.ratioLabel, &QLabel::setText);

    auto *ratioRow = new QHBoxLayout;
    ratioRow->setContentsMargins(RatioTitleLeft, 0, RatioValueRight, 0);
    ratioRow->setSpacing(RatioValueLeft - RatioTitleLeft - RatioTitleWidth);
    ratioRow->addWidget(m_ui.ratioTitle);
    ratioRow->addWidget(m_ui.ratioLabel, 1);

    // The pending price, when shown, comes first and moves the other rows down.
    auto *rows = new QVBoxLayout;
    rows->setSpacing(LevelRowSpacing);
    for (const Line line : { Line::PD, Line::TP, Line::SL })
        rows->addWidget(m_levelRows[line]);
    rows->addLayout(ratioRow);
    return rows;
}

void OrderPanelWindow::createTabs()
{
    m_ui.tabs = new QTabWidget(m_ui.body);
    m_ui.tabs->setObjectName(QStringLiteral("tabs"));
    m_ui.tabs->tabBar()->setCursor(Qt::PointingHandCursor);
    // No pane frame: the Controller tab's knob and group panels need the full width.
    m_ui.tabs->setStyleSheet(
        QStringLiteral("QTabBar::tab { height: 18px; padding: 0px 10px; } QTabWidget::pane { border: 0px; }"));
    m_tradeInfo = new TradeInfoList(m_session);
    m_controller = new ControllerPage(m_session, m_commands);
    m_ui.tabs->addTab(m_tradeInfo, QStringLiteral("Trade-Info"));
    m_ui.tabs->addTab(m_controller, QStringLiteral("Controller"));
    m_ui.tabs->setCurrentIndex(1);
    // Only the user switches these tabs, so every change is a user's selection.
    connect(m_ui.tabs, &QTabWidget::currentChanged, this, &OrderPanelWindow::onTabChanged);
}

void OrderPanelWindow::createMenus()
{
    m_ui.levelMenu = new QMenu(this);
    m_ui.resetLevelAction = m_ui.levelMenu->addAction(QStringLiteral("Reset"));
    connect(m_ui.resetLevelAction, &QAction::triggered, this, [this] {
        if (m_menuLine)
            m_commands.resetLine(*m_menuLine);
    });
    connect(m_ui.levelMenu, &QMenu::aboutToShow, this, &OrderPanelWindow::onLevelMenuAboutToShow);

    m_ui.optionsMenu = new QMenu(this);
    m_ui.toggleModeAction = m_ui.optionsMenu->addAction(QStringLiteral("Toggle to Pending"));
    m_ui.optionsMenu->addSeparator();
    m_ui.orderListAction = m_ui.optionsMenu->addAction(QStringLiteral("Orders list"));
    m_ui.connectionsAction = m_ui.optionsMenu->addAction(QStringLiteral("Connections"));
    m_ui.optionsMenu->addSeparator();
    m_ui.debuggerAction = m_ui.optionsMenu->addAction(QStringLiteral("Debugger"));
    m_ui.optionsMenu->addSeparator();
    m_ui.visitAction = m_ui.optionsMenu->addAction(QStringLiteral("Visit ") + QStringLiteral(KORVEL_WEBSITE_HOST));
    m_ui.aboutAction = m_ui.optionsMenu->addAction(QStringLiteral("About"));
    m_ui.exitAction = m_ui.optionsMenu->addAction(QStringLiteral("Exit"));
    connect(m_ui.toggleModeAction, &QAction::triggered, &m_commands, &TradeCommands::toggleOrderMode);
    connect(m_ui.orderListAction, &QAction::triggered, this, &OrderPanelWindow::orderListRequested);
    connect(m_ui.connectionsAction, &QAction::triggered, this, &OrderPanelWindow::connectionRequested);
    connect(m_ui.debuggerAction, &QAction::triggered, this, &OrderPanelWindow::debugConsoleRequested);
    connect(m_ui.aboutAction, &QAction::triggered, this, &OrderPanelWindow::aboutRequested);
    connect(m_ui.visitAction, &QAction::triggered, this,
        [] { QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + QStringLiteral(KORVEL_WEBSITE_HOST))); });
    connect(m_ui.exitAction, &QAction::triggered, this, &QWidget::close);
}

void OrderPanelWindow::fillControls()
{
    m_ui.titleBar = m_titleBar;
    m_ui.titleLabel = m_titleBar->title();
    m_ui.optionsSign = m_titleBar->optionsSign();
    m_ui.minimiseSign = m_titleBar->minimiseSign();
    m_ui.closeSign = m_titleBar->closeSign();

    m_ui.bidLabel = m_ticket->bidLabel();
    m_ui.askLabel = m_ticket->askLabel();
    m_ui.modeLabel = m_ticket->modeLabel();
    m_ui.buyButton = m_ticket->buyButton();
    m_ui.sellButton = m_ticket->sellButton();
    m_ui.buyPendingPanel = m_ticket->buyPendingPanel();
    m_ui.sellPendingPanel = m_ticket->sellPendingPanel();
    m_ui.buyStopButton = m_ticket->buyStopButton();
    m_ui.buyLimitButton = m_ticket->buyLimitButton();
    m_ui.sellLimitButton = m_ticket->sellLimitButton();
    m_ui.sellStopButton = m_ticket->sellStopButton();
    m_ui.lotSpin = m_ticket->lotSpin();

    const auto fillRow = [this](Line line, ClickableLabel *&caption, QCheckBox *&box, QDoubleSpinBox *&field) {
        caption = m_levelRows.at(line)->caption();
        box = m_levelRows.at(line)->followsLineBox();
        field = m_levelRows.at(line)->field();
    };
    fillRow(Line::TP, m_ui.takeProfitCaption, m_ui.takeProfitFollowsLine, m_ui.takeProfitSpin);
    fillRow(Line::SL, m_ui.stopLossCaption, m_ui.stopLossFollowsLine, m_ui.stopLossSpin);
    fillRow(Line::PD, m_ui.pendingPriceCaption, m_ui.pendingPriceFollowsLine, m_ui.pendingPriceSpin);

    m_ui.tradeInfoList = m_tradeInfo;
    m_ui.knobFrame = m_controller->knobFrame();
    m_ui.speedKnob = m_controller->speedKnob();
    m_ui.speedCaption = m_controller->speedCaption();
    m_ui.groupPages = m_controller->groupPages();
    m_ui.marketGroup = m_controller->marketGroup();
    m_ui.pendingGroup = m_controller->pendingGroup();
}

// A press on the free surface of the window, its title and its quotes moves the window.
void OrderPanelWindow::addDragSurfaces()
{
    m_drag = new WindowDragHelper(this);
    connect(m_drag, &WindowDragHelper::surfacePressed, this, &OrderPanelWindow::takeFocusFromFields);
    connect(m_drag, &WindowDragHelper::moveStarted, this, &OrderPanelWindow::windowMoveStarted);
    for (QWidget *surface : std::initializer_list<QWidget *> {
             this, m_ui.titleBar, m_ui.titleLabel, m_ui.body, m_ui.bidLabel, m_ui.askLabel, m_ui.knobFrame })
        m_drag->addSurface(surface);
}

// Presses on controls stay with them, also those a control leaves unused (a right press on a
// button, any press on a disabled one), so they never reach a drag surface behind.
void OrderPanelWindow::keepPressesOnControls()
{
    for (QWidget *control : std::initializer_list<QWidget *> { m_ui.buyButton, m_ui.sellButton, m_ui.buyStopButton,
             m_ui.buyLimitButton, m_ui.sellLimitButton, m_ui.sellStopButton, m_ui.buyPendingPanel,
             m_ui.sellPendingPanel, m_ui.lotSpin, m_ui.takeProfitSpin, m_ui.stopLossSpin, m_ui.pendingPriceSpin,
             m_ui.takeProfitFollowsLine, m_ui.stopLossFollowsLine, m_ui.pendingPriceFollowsLine, m_ui.tabs,
             m_ui.tradeInfoList, m_ui.speedKnob, m_ui.marketGroup, m_ui.pendingGroup, m_ui.modeLabel,
             m_ui.takeProfitCaption, m_ui.stopLossCaption, m_ui.pendingPriceCaption, m_ui.ratioLabel })
        control->setAttribute(Qt::WA_NoMousePropagation);
}

// ---------------------------------------------------------------------------
// The session on screen

void OrderPanelWindow::onOrderModeChanged()
{
    const bool pending = m_session.orderMode() == OrderMode::Pending;
    m_ui.toggleModeAction->setText(pending ? QStringLiteral("Toggle to Market") : QStringLiteral("Toggle to Pending"));
    if (pending)
        changeHeightBy(PendingHeightStep, PendingMinimumHeight);
    else
        changeHeightBy(-PendingHeightStep, MarketMinimumHeight);
    m_levelRows[Line::PD]->setVisible(pending);
    // The rows take their new places now, not on the next turn of the event loop.
    m_ui.body->layout()->activate();
}

// Names the reset item after the level caption under the cursor; anywhere else the item
// keeps the name, and the level, of the previous opening.
void OrderPanelWindow::onLevelMenuAboutToShow()
{
    const QWidget *underCursor = QApplication::widgetAt(QCursor::pos());
    for (const auto &[line, row] : m_levelRows) {
        if (underCursor == row->caption()) {
            m_menuLine = line;
            m_ui.resetLevelAction->setText(resetItemText(line));
        }
    }
}

// ---------------------------------------------------------------------------
// Height

// The new height is taken from the height before the limits change, because
// Qt already clips the window when a limit moves below its height.
void OrderPanelWindow::changeHeightBy(int delta, int minimumHeight)
{
    const int target = height() + delta;
    setMaximumHeight(maximumHeight() + delta);
    setMinimumHeight(minimumHeight);
    resize(width(), target);
}

void OrderPanelWindow::onTabChanged(int index)
{
    const int delta = index == 0 ? TradeInfoHeightStep : -TradeInfoHeightStep;
    setMaximumHeight(maximumHeight() + delta);
    resize(width(), maximumHeight());
}

// ---------------------------------------------------------------------------
// Window events

void OrderPanelWindow::takeFocusFromFields()
{
    m_ui.body->setFocus(Qt::MouseFocusReason);
}

void OrderPanelWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_session.firstShowDone())
        return;
    m_commands.firstShow();
    setMaximumHeight(height());
    // The shadow needs no correction where the compositor draws it; the timer runs
    // once after the first show.
    m_dropShadowTimer->start();
}

void OrderPanelWindow::closeEvent(QCloseEvent *event)
{
    emit closed();
    event->accept();
}

// A click on the window's or the body's free surface takes the focus away from the fields;
// presses on the drag surfaces belong to the drag helper.
bool OrderPanelWindow::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_ui.body || watched == this) && event->type() == QEvent::MouseButtonRelease) {
        takeFocusFromFields();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
