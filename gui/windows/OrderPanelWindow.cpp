// SPDX-License-Identifier: MIT
#include "gui/windows/OrderPanelWindow.h"

#include "core/rules/KnobRules.h"
#include "core/session/TradeSession.h"
#include "core/terminal/TradeCommands.h"
#include "gui/platform/WindowSystem.h"
#include "gui/style/Colors.h"
#include "gui/style/WidgetStyle.h"
#include "gui/widgets/ClickableLabel.h"
#include "gui/widgets/ColorButton.h"
#include "gui/widgets/GearSignLabel.h"
#include "gui/widgets/GroupCloseBox.h"
#include "gui/widgets/MessageDialog.h"
#include "gui/widgets/PriceSpinBox.h"
#include "gui/widgets/SpeedKnob.h"
#include "gui/widgets/SpeedKnobBinding.h"
#include "gui/widgets/WindowDragHelper.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

using protocol::Line;

namespace {

const QString TpCaption = QStringLiteral("TP Price");
const QString SlCaption = QStringLiteral("SL Price");
const QString PdCaption = QStringLiteral("PD Price");
const QString LevelHint = QStringLiteral("[DbClick] to reset");

// The window's geometry in one place (pixels at the design resolution).
namespace Geometry {
constexpr QSize DesignSize { 280, 354 };
constexpr QPoint DesignPosition { 479, 338 };
constexpr int MaximumSide = 999;
constexpr int TitleBarHeight = 32;
constexpr QRect BidLabel { 8, 6, 92, 22 };
constexpr QRect AskLabel { 180, 6, 92, 22 };
constexpr QRect ModeLabel { 100, 8, 80, 20 };
constexpr QRect BuyButton { 6, 32, 94, 47 };
constexpr QRect SellButton { 180, 32, 94, 47 };
constexpr QRect LotSpin { 104, 43, 72, 26 };
constexpr int LevelRowTop = 88; // first level row in market mode
constexpr int LevelRowStep = 30; // distance between level rows
constexpr int LevelFieldX = 112;
constexpr QRect KnobFrame { 2, 2, 103, 96 };
constexpr QRect SpeedKnobRect { 2, 0, 98, 96 };
constexpr QRect SpeedCaption { 2, 78, 99, 16 };
constexpr QRect GroupPages { 107, 2, 167, 96 };
constexpr int PendingHeightStep = 32;
constexpr int TradeInfoHeightStep = 90;
constexpr int TabsMargin = 2;
constexpr int HeightNudge = 5;
constexpr int MarketMinimumHeight = 218;
constexpr int PendingMinimumHeight = 250;
} // namespace Geometry

constexpr std::uint32_t BodyColor = 0x2B2B2B;
constexpr int DropShadowDelay = 200;

QFrame *makePanel(QWidget *parent, const QColor &color)
{
    auto *panel = new QFrame(parent);
    if (color.isValid())
        WidgetStyle::setBackground(panel, color);
    return panel;
}

QDoubleSpinBox *makePriceField(QWidget *parent)
{
    auto *field = new PriceSpinBox(parent);
    field->setRange(0, TradeSession::MaximumLevel);
    field->setSingleStep(0.01);
    field->setDecimals(5);
    field->setValue(0);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Keyboard tracking stays on: the value follows every keystroke, so an order
    // always carries the price the trader sees in the field.
    field->setKeyboardTracking(true);
    QPalette p = field->palette();
    p.setColor(QPalette::Text, Qt::blue);
    field->setPalette(p);
    return field;
}

void setLook(ColorButton *button, std::uint32_t face, std::uint32_t caption)
{
    const QColor faceColor = Colors::design(face);
    const QColor captionColor = Colors::design(caption);
    if (button->color() != faceColor)
        button->setColor(faceColor);
    if (button->fontColor() != captionColor)
        button->setFontColor(captionColor);
}

std::uint32_t pendingCaptionColor(const ColorButton *button)
{
    return button->isEnabled() ? Colors::Black : Colors::SystemScrollBar;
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
    p.setColor(QPalette::Window, Colors::fixedColor(BodyColor));
    p.setColor(QPalette::WindowText, Qt::red);
    setPalette(p);

    m_drag = new WindowDragHelper(this);
    connect(m_drag, &WindowDragHelper::surfacePressed, this, &OrderPanelWindow::takeFocusFromFields);
    connect(m_drag, &WindowDragHelper::moveStarted, this, &OrderPanelWindow::windowMoveStarted);
    installEventFilter(this);
    m_drag->addSurface(this);
    createTitleBar();
    m_ui.body = new QFrame(this);
    m_ui.body->setObjectName(QStringLiteral("body"));
    m_ui.body->setFocusPolicy(Qt::ClickFocus);
    m_ui.body->installEventFilter(this);
    m_drag->addSurface(m_ui.body);
    m_levelRowTop = Geometry::LevelRowTop;
    createOrderArea();
    createLevelRows();
    createTabs();
    createMenus();

    m_dropShadowTimer = new QTimer(this);
    m_dropShadowTimer->setInterval(DropShadowDelay);
    m_dropShadowTimer->setSingleShot(true);
    // The shadow comes from the window class, which the panel shares with the other
    // windows: it is set for the panel's first show and taken back from the class after.
    connect(m_dropShadowTimer, &QTimer::timeout, this, [this] { WindowSystem::setClassDropShadow(this, false); });
    WindowSystem::setClassDropShadow(this, true);

    setMaximumSize(Geometry::MaximumSide, Geometry::MaximumSide);
    resize(Geometry::DesignSize);
    move(Geometry::DesignPosition);
    keepPressesOnControls();
    bindSession();
}

OrderPanelWindow::~OrderPanelWindow() = default;

QDoubleSpinBox *OrderPanelWindow::levelSpin(Line line) const
{
    switch (line) {
    case Line::TP: return m_ui.takeProfitSpin;
    case Line::SL: return m_ui.stopLossSpin;
    case Line::PD: return m_ui.pendingPriceSpin;
    }
    return nullptr;
}

QCheckBox *OrderPanelWindow::followsLineBox(Line line) const
{
    switch (line) {
    case Line::TP: return m_ui.takeProfitFollowsLine;
    case Line::SL: return m_ui.stopLossFollowsLine;
    case Line::PD: return m_ui.pendingPriceFollowsLine;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Construction

void OrderPanelWindow::createTitleBar()
{
    m_ui.titleBar = makePanel(this, QColor());
    m_ui.titleBar->setObjectName(QStringLiteral("titleBar"));
    m_drag->addSurface(m_ui.titleBar);

    auto *title = new ClickableLabel(QStringLiteral("Korvel Vorero zevav evodo"), m_ui.titleBar);
    title->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = title->font();
    titleFont.setItalic(true);
    titleFont.setUnderline(true);
    title->setFont(titleFont);
    title->move(8, 8);
    m_drag->addSurface(title);
    m_ui.titleLabel = title;

    auto *options = new GearSignLabel(m_ui.titleBar);
    options->setObjectName(QStringLiteral("optionsSign"));
    options->setToolTip(QStringLiteral("Options"));
    options->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(options, &ClickableLabel::clicked, this,
        [this] { m_ui.optionsMenu->popup(m_ui.optionsSign->mapToGlobal(QPoint(0, m_ui.optionsSign->height()))); });
    connect(options, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { m_ui.optionsMenu->popup(m_ui.optionsSign->mapToGlobal(pos)); });
    m_ui.optionsSign = options;

    m_ui.minimiseSign = new ClickableLabel(QStringLiteral("—"), m_ui.titleBar);
    m_ui.minimiseSign->setObjectName(QStringLiteral("minimiseSign"));
    connect(m_ui.minimiseSign, &ClickableLabel::clicked, this, &QWidget::showMinimized);

    m_ui.closeSign = new ClickableLabel(QStringLiteral("×"), m_ui.titleBar);
    m_ui.closeSign->setObjectName(QStringLiteral("closeSign"));
    QFont closeFont = m_ui.closeSign->font();
    closeFont.setPointSize(closeFont.pointSize() + 6);
    m_ui.closeSign->setFont(closeFont);
    connect(m_ui.closeSign, &ClickableLabel::clicked, this, &QWidget::close);

    for (QLabel *label : { static_cast<QLabel *>(m_ui.closeSign), static_cast<QLabel *>(m_ui.minimiseSign),
             static_cast<QLabel *>(m_ui.optionsSign), m_ui.titleLabel }) {
        WidgetStyle::setTextColor(label, Qt::white);
        label->adjustSize();
    }
    for (QLabel *label : { m_ui.closeSign, m_ui.minimiseSign, m_ui.optionsSign })
        label->setCursor(Qt::PointingHandCursor);
}

void OrderPanelWindow::createOrderArea()
{
    QWidget *body = m_ui.body;
    m_ui.bidLabel = new ClickableLabel(QStringLiteral("Bid"), body);
    m_ui.askLabel = new ClickableLabel(QStringLiteral("Ask"), body);
    m_ui.bidLabel->setObjectName(QStringLiteral("bidLabel"));
    m_ui.askLabel->setObjectName(QStringLiteral("askLabel"));
    for (ClickableLabel *label : { m_ui.bidLabel, m_ui.askLabel }) {
        QFont f = label->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 1);
        label->setFont(f);
        // The quotes are part of the drag surface.
        m_drag->addSurface(label);
    }
    WidgetStyle::setTextColor(m_ui.bidLabel, QColor(0x00, 0xFF, 0x00));
    WidgetStyle::setTextColor(m_ui.askLabel, Qt::red);
    m_ui.bidLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_ui.askLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_ui.bidLabel->setGeometry(Geometry::BidLabel);
    m_ui.askLabel->setGeometry(Geometry::AskLabel);

    auto *mode = new ClickableLabel(QStringLiteral("[Market]"), body);
    mode->setObjectName(QStringLiteral("modeLabel"));
    mode->setAlignment(Qt::AlignCenter);
    mode->setCursor(Qt::PointingHandCursor);
    mode->setToolTip(QStringLiteral("[Dbl Click] Toggle order execution type "));
    WidgetStyle::setTextColor(mode, QColor(0xE0, 0xE0, 0xE0));
    mode->setGeometry(Geometry::ModeLabel);
    connect(mode, &ClickableLabel::doubleClicked, &m_commands, &TradeCommands::toggleOrderMode);
    // The caption turns bold while the mouse is over it.
    const auto setBold = [mode](bool bold) {
        QFont f = mode->font();
        f.setBold(bold);
        mode->setFont(f);
    };
    connect(mode, &ClickableLabel::entered, this, [setBold] { setBold(true); });
    connect(mode, &ClickableLabel::left, this, [setBold] { setBold(false); });
    m_ui.modeLabel = mode;

    m_ui.buyButton = new ColorButton(QStringLiteral("BUY"), body);
    m_ui.sellButton = new ColorButton(QStringLiteral("SELL"), body);
    m_ui.buyButton->setObjectName(QStringLiteral("buyButton"));
    m_ui.sellButton->setObjectName(QStringLiteral("sellButton"));
    for (ColorButton *button : { m_ui.buyButton, m_ui.sellButton }) {
        QFont f = button->font();
        f.setBold(true);
        button->setFont(f);
        button->setFontSize(16);
        button->setCursor(Qt::PointingHandCursor);
        // The caption grows while the button is held down.
        connect(button, &ColorButton::mouseDown, button, [button] { button->setFontSize(18); });
        connect(button, &ColorButton::mouseUp, button, [button] { button->setFontSize(16); });
    }
    m_ui.buyButton->setGeometry(Geometry::BuyButton);
    m_ui.sellButton->setGeometry(Geometry::SellButton);

    m_ui.lotSpin = new LotSpinBox(body);
    m_ui.lotSpin->setObjectName(QStringLiteral("lotSpin"));
    m_ui.lotSpin->setRange(0.01, 100);
    m_ui.lotSpin->setDecimals(2);
    m_ui.lotSpin->setSingleStep(0.01);
    m_ui.lotSpin->setValue(m_session.lots());
    m_ui.lotSpin->setAlignment(Qt::AlignCenter);
    m_ui.lotSpin->setToolTip(QStringLiteral("Lots size\r\n[Ctrl+Wheel]: To rapid value change"));
    m_ui.lotSpin->setGeometry(Geometry::LotSpin);

    // The pending panels lie exactly over BUY and SELL; each holds two half-height buttons.
    // Filled, so nothing of BUY and SELL shows between the half-height buttons.
    m_ui.buyPendingPanel = makePanel(body, Colors::fixedColor(BodyColor));
    m_ui.sellPendingPanel = makePanel(body, Colors::fixedColor(BodyColor));
    m_ui.buyStopButton = new ColorButton(QStringLiteral("Buy Stop"), m_ui.buyPendingPanel);
    m_ui.buyLimitButton = new ColorButton(QStringLiteral("Buy Limit"), m_ui.buyPendingPanel);
    m_ui.sellLimitButton = new ColorButton(QStringLiteral("Sell Limit"), m_ui.sellPendingPanel);
    m_ui.sellStopButton = new ColorButton(QStringLiteral("Sell Stop"), m_ui.sellPendingPanel);
    m_ui.buyStopButton->setObjectName(QStringLiteral("buyStopButton"));
    m_ui.buyLimitButton->setObjectName(QStringLiteral("buyLimitButton"));
    m_ui.sellLimitButton->setObjectName(QStringLiteral("sellLimitButton"));
    m_ui.sellStopButton->setObjectName(QStringLiteral("sellStopButton"));
    for (ColorButton *button : { m_ui.buyStopButton, m_ui.buyLimitButton, m_ui.sellLimitButton, m_ui.sellStopButton }) {
        QFont f = button->font();
        f.setBold(true);
        button->setFont(f);
        button->setCursor(Qt::PointingHandCursor);
    }
    for (ColorButton *button : { m_ui.buyButton, m_ui.sellButton, m_ui.buyStopButton, m_ui.buyLimitButton,
             m_ui.sellLimitButton, m_ui.sellStopButton })
        connect(button, &QPushButton::clicked, this, [this, button] { placeOrder(button); });
    m_ui.buyPendingPanel->hide();
    m_ui.sellPendingPanel->hide();
    restyleOrderButtons();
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

void OrderPanelWindow::createLevelRows()
{
    struct Row
    {
        Line line;
        ClickableLabel **caption;
        const QString &text;
        QCheckBox **box;
        QDoubleSpinBox **field;
        const char *name;
        QString boxHint;
    };
    const Row rows[] = {
        { Line::PD, &m_ui.pendingPriceCaption, PdCaption, &m_ui.pendingPriceFollowsLine, &m_ui.pendingPriceSpin,
            "pendingPrice", QString() },
        { Line::TP, &m_ui.takeProfitCaption, TpCaption, &m_ui.takeProfitFollowsLine, &m_ui.takeProfitSpin, "takeProfit",
            QStringLiteral(
                "[Auto TP by H Line]\r\n- TP will automatically set by placing H line name TP_Line in MT4") },
        { Line::SL, &m_ui.stopLossCaption, SlCaption, &m_ui.stopLossFollowsLine, &m_ui.stopLossSpin, "stopLoss",
            QStringLiteral(
                "[Auto SL by H Line]\r\n- SL will automatically set by placing H line name SL_Line in MT4") },
    };
    for (const Row &row : rows) {
        const QString name = QString::fromLatin1(row.name);
        auto *caption = new ClickableLabel(row.text, m_ui.body);
        caption->setObjectName(name + QStringLiteral("Caption"));
        caption->setToolTip(LevelHint);
        caption->setContextMenuPolicy(Qt::CustomContextMenu);
        WidgetStyle::setTextColor(caption, QColor(0xE0, 0xE0, 0xE0));
        connect(caption, &ClickableLabel::doubleClicked, this,
            [this, line = row.line] { m_commands.resetLineOrClearLevel(line); });
        connect(caption, &QWidget::customContextMenuRequested, this,
            [this, caption](const QPoint &pos) { showLevelMenu(caption, pos); });
        *row.caption = caption;
        auto *box = new QCheckBox(m_ui.body);
        box->setObjectName(name + QStringLiteral("FollowsLine"));
        box->setToolTip(row.boxHint);
        box->setCursor(Qt::PointingHandCursor);
        *row.box = box;
        *row.field = makePriceField(m_ui.body);
        (*row.field)->setObjectName(name + QStringLiteral("Spin"));
    }
    // Locked until the first show ticks and unticks its box.
    m_ui.takeProfitSpin->setReadOnly(true);

    m_ui.ratioTitle = new ClickableLabel(QStringLiteral("RRR"), m_ui.body);
    m_ui.ratioTitle->setToolTip(QStringLiteral("Reward to Risk ratio\r\n(Display only when TP SL was set)"));
    WidgetStyle::setTextColor(m_ui.ratioTitle, QColor(0xE0, 0xE0, 0xE0));
    // The design's caption, until the first level change.
    m_ui.ratioLabel = new ClickableLabel(QStringLiteral("[BUY] 1:1"), m_ui.body);
    m_ui.ratioLabel->setObjectName(QStringLiteral("ratioLabel"));
    m_ui.ratioLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont ratioFont = m_ui.ratioLabel->font();
    ratioFont.setBold(true);
    m_ui.ratioLabel->setFont(ratioFont);
    WidgetStyle::setTextColor(m_ui.ratioLabel, QColor(0xFF, 0xD0, 0x60));

    for (QWidget *pdRow : std::initializer_list<QWidget *> {
             m_ui.pendingPriceCaption, m_ui.pendingPriceFollowsLine, m_ui.pendingPriceSpin })
        pdRow->hide();
}

void OrderPanelWindow::createTabs()
{
    m_ui.tabs = new QTabWidget(m_ui.body);
    m_ui.tabs->setObjectName(QStringLiteral("tabs"));
    m_ui.tabs->tabBar()->setCursor(Qt::PointingHandCursor);
    // No pane frame: the Controller tab's knob and group panels need the full width.
    m_ui.tabs->setStyleSheet(
        QStringLiteral("QTabBar::tab { height: 18px; padding: 0px 10px; } QTabWidget::pane { border: 0px; }"));
    m_ui.tabs->addTab(createTradeInfoPage(), QStringLiteral("Trade-Info"));
    m_ui.tabs->addTab(createControllerPage(), QStringLiteral("Controller"));
    m_ui.tabs->setCurrentIndex(1);
    // Only the user switches these tabs, so every change is a user's selection.
    connect(m_ui.tabs, &QTabWidget::currentChanged, this, &OrderPanelWindow::onTabChanged);
}

QWidget *OrderPanelWindow::createTradeInfoPage()
{
    auto *page = new QWidget;
    QTreeWidget *list = new QTreeWidget(page);
    list->setObjectName(QStringLiteral("tradeInfoList"));
    list->setColumnCount(2);
    list->setHeaderLabels({ QStringLiteral("Parameter   "), QStringLiteral("Value") });
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setFocusPolicy(Qt::NoFocus);
    // The value column takes what the name column leaves, so nothing scrolls sideways.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->header()->setStretchLastSection(true);
    list->setColumnWidth(0, 150);
    const char *const names[]
        = { "Balance", "Equity", "Margin", "Free margin", "Margin level", "Unrealized P/L", "Realized P/L" };
    // The design's figures, until the first trade information.
    const QStringList values = m_session.accountValues().isEmpty()
        ? QStringList { "10000", "10000", "10000", "10000", "10000", "200", "5000" }
        : m_session.accountValues();
    int index = 0;
    for (const char *name : names) {
        auto *item = new QTreeWidgetItem(list, { QString::fromLatin1(name), values.value(index) });
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // Odd rows take the menu-bar colour, even rows the window colour.
        const QColor background = Colors::design(index % 2 ? Colors::SystemMenuBar : Colors::SystemWindow);
        item->setBackground(0, background);
        item->setBackground(1, background);
        ++index;
    }
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    m_ui.tradeInfoList = list;
    return page;
}

QWidget *OrderPanelWindow::createControllerPage()
{
    auto *page = new QWidget;
    QFrame *controller = makePanel(page, Colors::fixedColor(BodyColor));
    auto *fill = new QVBoxLayout(page);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(controller);

    m_ui.knobFrame = makePanel(controller, QColor());
    m_ui.knobFrame->setObjectName(QStringLiteral("knobFrame"));
    m_ui.knobFrame->setGeometry(Geometry::KnobFrame);
    m_ui.knobFrame->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_ui.knobFrame->setLineWidth(2);
    QPalette bevel = m_ui.knobFrame->palette();
    bevel.setColor(QPalette::WindowText, Colors::design(Colors::SystemCaptionText));
    m_ui.knobFrame->setPalette(bevel);
    m_drag->addSurface(m_ui.knobFrame);

    m_ui.speedKnob = new SpeedKnob(m_ui.knobFrame);
    m_ui.speedKnob->setObjectName(QStringLiteral("speedKnob"));
    m_ui.speedKnob->setGeometry(Geometry::SpeedKnobRect);

    m_ui.speedCaption = new QLabel(QStringLiteral("Tester speed"), m_ui.knobFrame);
    m_ui.speedCaption->setObjectName(QStringLiteral("speedCaption"));
    QFont underlined = m_ui.speedCaption->font();
    underlined.setUnderline(true);
    m_ui.speedCaption->setFont(underlined);
    WidgetStyle::setTextColor(m_ui.speedCaption, Colors::design(Colors::SystemWindow));
    m_ui.speedCaption->setAlignment(Qt::AlignCenter);
    m_ui.speedCaption->setGeometry(Geometry::SpeedCaption);
    m_ui.speedCaption->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_ui.groupPages = new QStackedWidget(controller);
    m_ui.groupPages->setGeometry(Geometry::GroupPages);
    m_ui.marketGroup = new GroupCloseBox(
        GroupCloseBox::Group::Market, GroupCloseBox::Placement::Stacked, m_session, m_ui.groupPages);
    m_ui.pendingGroup = new GroupCloseBox(
        GroupCloseBox::Group::Pending, GroupCloseBox::Placement::Stacked, m_session, m_ui.groupPages);
    m_ui.groupPages->addWidget(m_ui.marketGroup);
    m_ui.groupPages->addWidget(m_ui.pendingGroup);
    m_ui.groupPages->setCurrentIndex(0);
    connect(m_ui.marketGroup, &GroupCloseBox::closeReleased, this,
        [this](Qt::KeyboardModifiers modifiers) { m_commands.closeMarketGroup(modifiers & Qt::ControlModifier); });
    connect(m_ui.pendingGroup, &GroupCloseBox::closeReleased, this,
        [this](Qt::KeyboardModifiers modifiers) { m_commands.closePendingGroup(modifiers & Qt::ControlModifier); });
    return page;
}

void OrderPanelWindow::createMenus()
{
    m_ui.levelMenu = new QMenu(this);
    m_ui.resetLevelAction = m_ui.levelMenu->addAction(QStringLiteral("Reset"));
    connect(m_ui.resetLevelAction, &QAction::triggered, this, [this] {
        const QString caption = m_ui.resetLevelAction->text();
        if (caption == QLatin1String("Reset TP_Price"))
            m_commands.resetLine(Line::TP);
        else if (caption == QLatin1String("Reset SL_Price"))
            m_commands.resetLine(Line::SL);
        else if (caption == QLatin1String("Reset PD_Price"))
            m_commands.resetLine(Line::PD);
    });
    // Names the reset item after the level caption under the cursor; anywhere else the item
    // keeps the name of the previous opening.
    connect(m_ui.levelMenu, &QMenu::aboutToShow, this, [this] {
        const auto *label = qobject_cast<const QLabel *>(QApplication::widgetAt(QCursor::pos()));
        if (!label)
            return;
        if (label->text() == TpCaption)
            m_ui.resetLevelAction->setText(QStringLiteral("Reset TP_Price"));
        else if (label->text() == SlCaption)
            m_ui.resetLevelAction->setText(QStringLiteral("Reset SL_Price"));
        else if (label->text() == PdCaption)
            m_ui.resetLevelAction->setText(QStringLiteral("Reset PD_Price"));
    });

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

void OrderPanelWindow::showLevelMenu(ClickableLabel *caption, const QPoint &position)
{
    m_ui.levelMenu->popup(caption->mapToGlobal(position));
}

// ---------------------------------------------------------------------------
// The session on screen, and the user's changes into the session

void OrderPanelWindow::bindSession()
{
    TradeSession *session = &m_session;
    connect(m_ui.lotSpin, &QDoubleSpinBox::valueChanged, session, &TradeSession::setLots);
    connect(session, &TradeSession::lotsChanged, this, [this](double lots) { showValue(m_ui.lotSpin, lots); });

    for (const Line line : { Line::TP, Line::SL, Line::PD }) {
        QDoubleSpinBox *spin = levelSpin(line);
        QCheckBox *box = followsLineBox(line);
        connect(spin, &QDoubleSpinBox::valueChanged, session,
            [session, line](double value) { session->setLevel(line, value); });
        connect(box, &QCheckBox::toggled, &m_commands,
            [this, line](bool ticked) { m_commands.setFollowsLine(line, ticked); });
    }
    connect(session, &TradeSession::levelChanged, this,
        [this](Line line, double value) { showValue(levelSpin(line), value); });
    connect(session, &TradeSession::followsLineChanged, this, [this](Line line, bool follows) {
        followsLineBox(line)->setChecked(follows);
        levelSpin(line)->setReadOnly(follows);
    });
    // Only a real change of the digits touches the fields, and then each keeps its value.
    connect(session, &TradeSession::priceDigitsChanged, this, [this](int digits) {
        for (const Line line : { Line::TP, Line::SL, Line::PD }) {
            QDoubleSpinBox *spin = levelSpin(line);
            spin->setDecimals(digits);
            showValue(spin, m_session.level(line));
        }
    });
    connect(session, &TradeSession::quoteChanged, this, [this] {
        // Without a quote (the link is down) the labels name what they show.
        const QString bid = m_session.bidText(), ask = m_session.askText();
        m_ui.bidLabel->setText(bid.isEmpty() && ask.isEmpty() ? QStringLiteral("Bid") : bid);
        m_ui.askLabel->setText(bid.isEmpty() && ask.isEmpty() ? QStringLiteral("Ask") : ask);
    });
    connect(session, &TradeSession::accountValuesChanged, this, [this] {
        const QStringList values = m_session.accountValues();
        for (int row = 0; row < m_ui.tradeInfoList->topLevelItemCount(); ++row)
            m_ui.tradeInfoList->topLevelItem(row)->setText(1, values.value(row));
    });
    connect(session, &TradeSession::ratioCaptionChanged, m_ui.ratioLabel, &QLabel::setText);
    connect(session, &TradeSession::orderModeChanged, this, &OrderPanelWindow::onOrderModeChanged);

    bindSpeedKnob(*m_ui.speedKnob, m_session, m_commands);

    connect(session, &TradeSession::pendingButtonsChanged, this, [this] {
        const PendingButtonStates states = m_session.pendingButtons();
        m_ui.buyStopButton->setEnabled(states.buyStop);
        m_ui.buyLimitButton->setEnabled(states.buyLimit);
        m_ui.sellLimitButton->setEnabled(states.sellLimit);
        m_ui.sellStopButton->setEnabled(states.sellStop);
        restyleOrderButtons();
    });
    connect(session, &TradeSession::linkStateChanged, this, &OrderPanelWindow::onLinkStateChanged);
}

// Setting a spin box's value rewrites its text even when the value stays, which would undo
// what the user is typing; a value the field already holds is left alone.
void OrderPanelWindow::showValue(QDoubleSpinBox *field, double value)
{
    if (field->value() != value)
        field->setValue(value);
}

void OrderPanelWindow::placeOrder(ColorButton *button)
{
    using protocol::PendingKind;
    using protocol::Side;
    std::optional<QString> refusal;
    if (button == m_ui.buyButton)
        refusal = m_commands.placeMarketOrder(Side::Buy);
    else if (button == m_ui.sellButton)
        refusal = m_commands.placeMarketOrder(Side::Sell);
    else if (button == m_ui.buyStopButton)
        refusal = m_commands.placePendingOrder(PendingKind::BuyStop);
    else if (button == m_ui.buyLimitButton)
        refusal = m_commands.placePendingOrder(PendingKind::BuyLimit);
    else if (button == m_ui.sellLimitButton)
        refusal = m_commands.placePendingOrder(PendingKind::SellLimit);
    else if (button == m_ui.sellStopButton)
        refusal = m_commands.placePendingOrder(PendingKind::SellStop);
    if (refusal)
        MessageDialog::show(*refusal);
}

// Live looks while the terminal agent's endpoint runs, idle looks otherwise; a disabled
// pending button shows a grey caption.
void OrderPanelWindow::restyleOrderButtons()
{
    if (m_session.mt4ServerRunning()) {
        setLook(m_ui.buyButton, 0x008000, Colors::Black);
        setLook(m_ui.sellButton, 0x0000FF, Colors::Black);
        for (ColorButton *button : { m_ui.buyStopButton, m_ui.buyLimitButton })
            setLook(button, Colors::SystemMenuHighlight, pendingCaptionColor(button));
        for (ColorButton *button : { m_ui.sellLimitButton, m_ui.sellStopButton })
            setLook(button, 0xFF00FF, pendingCaptionColor(button));
        return;
    }
    for (ColorButton *button : { m_ui.buyButton, m_ui.buyStopButton, m_ui.buyLimitButton })
        setLook(button, Colors::MoneyGreen, 0x808000);
    for (ColorButton *button : { m_ui.sellButton, m_ui.sellLimitButton, m_ui.sellStopButton })
        setLook(button, 0xCECEFF, 0x000080);
}

void OrderPanelWindow::onLinkStateChanged()
{
    restyleOrderButtons();
    const bool running = m_session.mt4ServerRunning();
    for (ColorButton *button : { m_ui.buyButton, m_ui.sellButton })
        button->setToolTip(
            running ? QStringLiteral("Click to send market execution order") : QStringLiteral("MT4Server: Inactive"));
    for (ColorButton *button : { m_ui.buyStopButton, m_ui.buyLimitButton, m_ui.sellLimitButton, m_ui.sellStopButton })
        button->setToolTip(
            running ? QStringLiteral("Click to send pending order") : QStringLiteral("MT4Server: Inactive"));
}

void OrderPanelWindow::onOrderModeChanged()
{
    const bool pending = m_session.orderMode() == OrderMode::Pending;
    m_ui.toggleModeAction->setText(pending ? QStringLiteral("Toggle to Market") : QStringLiteral("Toggle to Pending"));
    m_ui.modeLabel->setText(pending ? QStringLiteral("[Pending]") : QStringLiteral("[Market]"));
    m_ui.groupPages->setCurrentIndex(pending ? 1 : 0);
    if (pending)
        changeHeightBy(Geometry::PendingHeightStep, Geometry::PendingMinimumHeight);
    else
        changeHeightBy(-Geometry::PendingHeightStep, Geometry::MarketMinimumHeight);
    m_ui.buyPendingPanel->setVisible(pending);
    m_ui.sellPendingPanel->setVisible(pending);
    if (pending) {
        m_ui.buyPendingPanel->raise();
        m_ui.sellPendingPanel->raise();
    }
    m_levelRowTop = Geometry::LevelRowTop + (pending ? Geometry::LevelRowStep : 0);
    layoutBody();
    nudgeHeight();
    for (QWidget *pdRow : std::initializer_list<QWidget *> {
             m_ui.pendingPriceCaption, m_ui.pendingPriceSpin, m_ui.pendingPriceFollowsLine })
        pdRow->setVisible(pending);
}

// ---------------------------------------------------------------------------
// Geometry

// Places the anchored parts: the body under the title bar, the rows that follow
// the TP field, and the tabs that fill the rest of the body.
void OrderPanelWindow::layoutBody()
{
    const int titleHeight = Geometry::TitleBarHeight;
    m_ui.titleBar->setGeometry(0, 0, width(), titleHeight);
    QLabel *const close = m_ui.closeSign, *const minimise = m_ui.minimiseSign, *const options = m_ui.optionsSign;
    close->move(width() - close->width() - 8, (titleHeight - close->height()) / 2);
    minimise->move(close->x() - minimise->width() - 10, (titleHeight - minimise->height()) / 2);
    options->move(minimise->x() - options->width() - 10, (titleHeight - options->height()) / 2);
    m_ui.body->setGeometry(0, titleHeight, width(), height() - titleHeight);

    const int fieldX = Geometry::LevelFieldX;
    const int fieldWidth = m_ui.body->width() - fieldX - 6;
    auto placeRow = [&](Line line, QLabel *caption, int top) {
        followsLineBox(line)->setGeometry(8, top + 4, 18, 18);
        caption->setGeometry(30, top, fieldX - 34, 26);
        levelSpin(line)->setGeometry(fieldX, top, fieldWidth, 26);
    };
    const int tpTop = m_levelRowTop;
    const int step = Geometry::LevelRowStep;
    placeRow(Line::PD, m_ui.pendingPriceCaption, Geometry::LevelRowTop);
    placeRow(Line::TP, m_ui.takeProfitCaption, tpTop);
    placeRow(Line::SL, m_ui.stopLossCaption, tpTop + step);
    m_ui.ratioTitle->setGeometry(30, tpTop + 2 * step, 60, 22);
    m_ui.ratioLabel->setGeometry(fieldX, tpTop + 2 * step, fieldWidth, 22);

    const int tabsTop = m_ui.ratioLabel->geometry().bottom() + 1 + 8;
    m_ui.tabs->setGeometry(Geometry::TabsMargin, tabsTop, m_ui.body->width() - 2 * Geometry::TabsMargin,
        qMax(0, m_ui.body->height() - tabsTop - 4));

    m_ui.buyPendingPanel->setGeometry(m_ui.buyButton->geometry());
    m_ui.sellPendingPanel->setGeometry(m_ui.sellButton->geometry());
    const int half = m_ui.buyButton->height() / 2;
    const std::pair<QFrame *, std::pair<ColorButton *, ColorButton *>> halves[] = {
        { m_ui.buyPendingPanel, { m_ui.buyStopButton, m_ui.buyLimitButton } },
        { m_ui.sellPendingPanel, { m_ui.sellLimitButton, m_ui.sellStopButton } },
    };
    for (const auto &[panel, buttons] : halves) {
        buttons.first->setGeometry(0, 0, panel->width(), half);
        buttons.second->setGeometry(0, panel->height() - half, panel->width(), half);
    }
}

// The new height is taken from the height before the limits change, because
// Qt already clips the window when a limit moves below its height.
void OrderPanelWindow::changeHeightBy(int delta, int minimumHeight)
{
    const int target = height() + delta;
    setMaximumHeight(maximumHeight() + delta);
    setMinimumHeight(minimumHeight);
    resize(width(), target);
}

// A short shrink-and-grow (or grow-and-shrink at the lower limit) makes the
// anchored layout settle at the new size.
void OrderPanelWindow::nudgeHeight()
{
    const int nudge = Geometry::HeightNudge;
    if (height() - nudge < minimumHeight()) {
        resize(width(), height() + nudge);
        resize(width(), height() - nudge);
    } else {
        resize(width(), height() - nudge);
        resize(width(), height() + nudge);
    }
}

void OrderPanelWindow::onTabChanged(int index)
{
    const int delta = index == 0 ? Geometry::TradeInfoHeightStep : -Geometry::TradeInfoHeightStep;
    setMaximumHeight(maximumHeight() + delta);
    resize(width(), maximumHeight());
    resize(width(), height() - Geometry::HeightNudge);
    resize(width(), height() + Geometry::HeightNudge);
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

void OrderPanelWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBody();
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
