// SPDX-License-Identifier: MIT
#include "gui/widgets/OrderTicket.h"

#include "core/session/TradeSession.h"
#include "core/terminal/TradeCommands.h"
#include "gui/style/Colors.h"
#include "gui/style/WidgetStyle.h"
#include "gui/widgets/ClickableLabel.h"
#include "gui/widgets/ColorButton.h"
#include "gui/widgets/MessageDialog.h"
#include "gui/widgets/PriceSpinBox.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The ticket's measures at the design resolution.
constexpr QSize QuoteSize { 92, 22 };
constexpr QSize ModeSize { 80, 20 };
constexpr QSize OrderButtonSize { 94, 47 };
constexpr QSize LotSize { 72, 26 };
constexpr int QuoteRowTop = 6;
constexpr int QuoteRowSide = 8;
constexpr int OrderRowSide = 6;
constexpr int RowSpacing = 4;
// Half of the 26-pixel field added to 11 puts its centre at 24, against 23.5 for the 47-pixel
// button.
constexpr int LotTop = 11; // from the top of BUY: a pixel below the centre line
// Integer division: 47 / 2 = 23, so two buttons fill 46 pixels and makePendingPanel() gives the
// odd pixel to the gap between them.
constexpr int PendingButtonHeight = OrderButtonSize.height() / 2;

ColorButton *makeOrderButton(const QString &caption, const char *name, QWidget *parent)
{
    auto *button = new ColorButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    QFont f = button->font();
    f.setBold(true);
    button->setFont(f);
    button->setCursor(Qt::PointingHandCursor);
    // An order goes out only from a click: the button never takes the keyboard focus (a
    // click leaves it with the panel's body, as a click on the body's free surface does), so
    // Space or Enter pressed after a click never presses it again.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// BUY and SELL: a big caption that grows while the button is held down.
ColorButton *makeMarketButton(const QString &caption, const char *name, QWidget *parent)
{
    ColorButton *button = makeOrderButton(caption, name, parent);
    button->setFontSize(16);
    button->setFixedSize(OrderButtonSize);
    // The button is both sender and context, so the pointer held by the lambda is valid as long as
    // the connection lives. The fixed size keeps the row still while the caption goes from 16 to
    // 18.
    QObject::connect(button, &ColorButton::mouseDown, button, [button] { button->setFontSize(18); });
    QObject::connect(button, &ColorButton::mouseUp, button, [button] { button->setFontSize(16); });
    return button;
}

// A panel that lies exactly over BUY or SELL, for two half-height buttons. It is filled, so
// nothing of the button under it shows between the two.
QFrame *makePendingPanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    WidgetStyle::setBackground(panel, Colors::fixedColor(Colors::PanelBody));
    panel->setFixedSize(OrderButtonSize);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(OrderButtonSize.height() - 2 * PendingButtonHeight);
    // Starts hidden to match the [Market] caption; showOrderMode() reveals it.
    panel->hide();
    return panel;
}

// Appends to the column that makePendingPanel() gave the panel, so the order of the calls is the
// order from top to bottom.
ColorButton *makePendingButton(const QString &caption, const char *name, QFrame *panel)
{
    ColorButton *button = makeOrderButton(caption, name, panel);
    button->setFixedHeight(PendingButtonHeight);
    panel->layout()->addWidget(button);
    return button;
}

// Sets only a colour that differs, because restyleButtons() runs on every change of link or button
// state and may find the looks already right.
void setLook(ColorButton *button, std::uint32_t face, std::uint32_t caption)
{
    const QColor faceColor = Colors::design(face);
    const QColor captionColor = Colors::design(caption);
    if (button->color() != faceColor)
        button->setColor(faceColor);
    if (button->fontColor() != captionColor)
        button->setFontColor(captionColor);
}

// Reads the enabled state at the moment of the call, so setEnabled() must come before the
// restyling.
std::uint32_t pendingCaptionColor(const ColorButton *button)
{
    return button->isEnabled() ? Colors::Black : Colors::SystemScrollBar;
}

// A pending button's look. While it is disabled its face also fades into the panel's body:
// a grey caption alone reads as disabled on the blue Buy faces but not on the bright
// fuchsia Sell faces, where a disabled button would look live and its click do nothing.
void setPendingLook(ColorButton *button, std::uint32_t face, std::uint32_t caption)
{
    setLook(button, face, caption);
    const QColor disabledFace = Colors::dimmed(Colors::design(face), Colors::fixedColor(Colors::PanelBody));
    if (button->disabledColor() != disabledFace)
        button->setDisabledColor(disabledFace);
}

} // namespace

OrderTicket::OrderTicket(TradeSession &session, TradeCommands &commands, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_commands(commands)
{
    setFixedHeight(Height);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, QuoteRowTop, 0, 0);
    rows->setSpacing(RowSpacing);
    // The two rows create the widgets that restyleButtons() and bindSession() use, so they are
    // built first.
    rows->addLayout(createQuoteRow());
    rows->addLayout(createOrderRow());
    // Takes the rest of the height: 88 - 6 - 22 - 4 - 47 = 9 pixels.
    rows->addStretch(1);
    restyleButtons();
    // Connected last, so the starting lot is not written back to the session. The quote labels,
    // the mode and the tooltips keep their starting state until the session's signals arrive.
    bindSession();
}

QLayout *OrderTicket::createQuoteRow()
{
    m_bid = new ClickableLabel(QStringLiteral("Bid"), this);
    m_ask = new ClickableLabel(QStringLiteral("Ask"), this);
    m_bid->setObjectName(QStringLiteral("bidLabel"));
    m_ask->setObjectName(QStringLiteral("askLabel"));
    for (ClickableLabel *label : { m_bid, m_ask }) {
        QFont f = label->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 1);
        label->setFont(f);
        label->setFixedSize(QuoteSize);
    }
    WidgetStyle::setTextColor(m_bid, QColor(0x00, 0xFF, 0x00));
    WidgetStyle::setTextColor(m_ask, Qt::red);
    m_bid->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_ask->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_mode = new ClickableLabel(QStringLiteral("[Market]"), this);
    m_mode->setObjectName(QStringLiteral("modeLabel"));
    m_mode->setAlignment(Qt::AlignCenter);
    m_mode->setCursor(Qt::PointingHandCursor);
    m_mode->setToolTip(QStringLiteral("[Dbl Click] Toggle order execution type "));
    // The fixed size keeps the quotes on both sides in place when the caption turns bold.
    m_mode->setFixedSize(ModeSize);
    WidgetStyle::setTextColor(m_mode, QColor(0xE0, 0xE0, 0xE0));
    // Only asks for the change; the caption follows when orderModeChanged reaches showOrderMode().
    connect(m_mode, &ClickableLabel::doubleClicked, &m_commands, &TradeCommands::toggleOrderMode);
    // The caption turns bold while the mouse is over it.
    const auto setBold = [this](bool bold) {
        QFont f = m_mode->font();
        f.setBold(bold);
        m_mode->setFont(f);
    };
    // The lambda is copied into both connections, so it outlives this function.
    connect(m_mode, &ClickableLabel::entered, this, [setBold] { setBold(true); });
    connect(m_mode, &ClickableLabel::left, this, [setBold] { setBold(false); });

    auto *row = new QHBoxLayout;
    // 92 + 80 + 92 plus two margins of 8 is 280 pixels, the same width as the order row: 94 + 72 +
    // 94, two gaps of 4 and two margins of 6.
    row->setContentsMargins(QuoteRowSide, 0, QuoteRowSide, 0);
    row->setSpacing(0);
    row->addWidget(m_bid);
    row->addWidget(m_mode, 0, Qt::AlignBottom);
    row->addWidget(m_ask);
    // The layout has no parent yet; the constructor's addLayout() takes ownership of it.
    return row;
}

QLayout *OrderTicket::createOrderRow()
{
    m_buy = makeMarketButton(QStringLiteral("BUY"), "buyButton", this);
    m_sell = makeMarketButton(QStringLiteral("SELL"), "sellButton", this);

    m_lot = new LotSpinBox(this);
    m_lot->setObjectName(QStringLiteral("lotSpin"));
    // Range and decimals come before setValue(), which clamps and rounds to the settings in force:
    // a lot of 150 would become 100.
    m_lot->setRange(0.01, 100);
    m_lot->setDecimals(2);
    m_lot->setSingleStep(0.01);
    m_lot->setValue(m_session.lots());
    m_lot->setAlignment(Qt::AlignCenter);
    m_lot->setToolTip(QStringLiteral("Lots size\r\n[Ctrl+Wheel]: To rapid value change"));
    m_lot->setFixedSize(LotSize);

    // Must run before the cells are filled and the clicks connected, as it creates the panels and
    // the four pending buttons used below.
    createPendingPanels();

    // A pending panel shares its cell with the button it covers, so both always have one place.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(OrderRowSide, 0, OrderRowSide, 0);
    row->setSpacing(RowSpacing);
    auto *buyCell = new QGridLayout;
    buyCell->addWidget(m_buy, 0, 0);
    buyCell->addWidget(m_buyPending, 0, 0);
    auto *lotColumn = new QVBoxLayout;
    lotColumn->setContentsMargins(0, LotTop, 0, 0);
    lotColumn->addWidget(m_lot, 0, Qt::AlignTop);
    auto *sellCell = new QGridLayout;
    sellCell->addWidget(m_sell, 0, 0);
    sellCell->addWidget(m_sellPending, 0, 0);
    row->addLayout(buyCell);
    row->addLayout(lotColumn);
    row->addLayout(sellCell);

    // Each connection holds its own copy of the button pointer, by which placeOrder() tells the
    // kind of order.
    for (ColorButton *button : { m_buy, m_sell, m_buyStop, m_buyLimit, m_sellLimit, m_sellStop })
        connect(button, &QPushButton::clicked, this, [this, button] { placeOrder(button); });
    return row;
}

// The upper button of each panel is the kind priced above the market (buy stop, sell limit), the
// lower one the kind priced below it (buy limit, sell stop).
void OrderTicket::createPendingPanels()
{
    m_buyPending = makePendingPanel(this);
    m_sellPending = makePendingPanel(this);
    m_buyStop = makePendingButton(QStringLiteral("Buy Stop"), "buyStopButton", m_buyPending);
    m_buyLimit = makePendingButton(QStringLiteral("Buy Limit"), "buyLimitButton", m_buyPending);
    m_sellLimit = makePendingButton(QStringLiteral("Sell Limit"), "sellLimitButton", m_sellPending);
    m_sellStop = makePendingButton(QStringLiteral("Sell Stop"), "sellStopButton", m_sellPending);
}

void OrderTicket::bindSession()
{
    // The lot travels both ways; the session connections after the next one only bring changes to
    // the ticket.
    connect(m_lot, &QDoubleSpinBox::valueChanged, &m_session, &TradeSession::setLots);
    connect(&m_session, &TradeSession::lotsChanged, this, [this](double lots) { m_lot->showValue(lots); });
    connect(&m_session, &TradeSession::quoteChanged, this, &OrderTicket::showQuote);
    connect(&m_session, &TradeSession::orderModeChanged, this, &OrderTicket::showOrderMode);
    connect(&m_session, &TradeSession::pendingButtonsChanged, this, &OrderTicket::showPendingButtons);
    connect(&m_session, &TradeSession::linkStateChanged, this, &OrderTicket::showLinkState);
}

void OrderTicket::placeOrder(const ColorButton *button)
{
    using protocol::PendingKind;
    using protocol::Side;
    // Holds a text only when the trade commands refuse the order; empty means there is nothing to
    // tell. A button outside the six places no order.
    std::optional<QString> refusal;
    if (button == m_buy)
        refusal = m_commands.placeMarketOrder(Side::Buy);
    else if (button == m_sell)
        refusal = m_commands.placeMarketOrder(Side::Sell);
    else if (button == m_buyStop)
        refusal = m_commands.placePendingOrder(PendingKind::BuyStop);
    else if (button == m_buyLimit)
        refusal = m_commands.placePendingOrder(PendingKind::BuyLimit);
    else if (button == m_sellLimit)
        refusal = m_commands.placePendingOrder(PendingKind::SellLimit);
    else if (button == m_sellStop)
        refusal = m_commands.placePendingOrder(PendingKind::SellStop);
    if (refusal)
        MessageDialog::show(*refusal);
}

// Without a quote (the link is down) the labels name what they show.
void OrderTicket::showQuote()
{
    const QString bid = m_session.bidText(), ask = m_session.askText();
    // The placeholders appear only when both prices are missing. With one missing, its label goes
    // blank while the other shows its price.
    const bool none = bid.isEmpty() && ask.isEmpty();
    m_bid->setText(none ? QStringLiteral("Bid") : bid);
    m_ask->setText(none ? QStringLiteral("Ask") : ask);
}

void OrderTicket::showOrderMode()
{
    const bool pending = m_session.orderMode() == OrderMode::Pending;
    m_mode->setText(pending ? QStringLiteral("[Pending]") : QStringLiteral("[Market]"));
    // BUY and SELL are not hidden in pending mode; the filled panels cover them, so going back
    // only takes hiding the panels.
    m_buyPending->setVisible(pending);
    m_sellPending->setVisible(pending);
    // Overlapping siblings are painted in stacking order, so the panels are lifted above the
    // buttons whose cells they share.
    if (pending) {
        m_buyPending->raise();
        m_sellPending->raise();
    }
}

void OrderTicket::showPendingButtons()
{
    const PendingButtonStates states = m_session.pendingButtons();
    m_buyStop->setEnabled(states.buyStop);
    m_buyLimit->setEnabled(states.buyLimit);
    m_sellLimit->setEnabled(states.sellLimit);
    m_sellStop->setEnabled(states.sellStop);
    // Follows the four setEnabled() calls because the caption colours are read from the enabled
    // state.
    restyleButtons();
}

void OrderTicket::showLinkState()
{
    restyleButtons();
    // An inactive server changes only looks and tooltips here. The buttons keep their enabled
    // state, so a click on an enabled one still reaches placeOrder(), where a refusal is shown.
    const bool running = m_session.mt4ServerRunning();
    const QString inactive = QStringLiteral("MT4Server: Inactive");
    for (ColorButton *button : { m_buy, m_sell })
        button->setToolTip(running ? QStringLiteral("Click to send market execution order") : inactive);
    for (ColorButton *button : { m_buyStop, m_buyLimit, m_sellLimit, m_sellStop })
        button->setToolTip(running ? QStringLiteral("Click to send pending order") : inactive);
}

// Live looks while the terminal agent's endpoint runs, idle looks otherwise; a disabled
// pending button shows a grey caption on a dimmed face.
void OrderTicket::restyleButtons()
{
    if (m_session.mt4ServerRunning()) {
        setLook(m_buy, 0x008000, Colors::Black);
        setLook(m_sell, 0x0000FF, Colors::Black);
        for (ColorButton *button : { m_buyStop, m_buyLimit })
            setPendingLook(button, Colors::SystemMenuHighlight, pendingCaptionColor(button));
        for (ColorButton *button : { m_sellLimit, m_sellStop })
            setPendingLook(button, 0xFF00FF, pendingCaptionColor(button));
        return;
    }
    setLook(m_buy, Colors::MoneyGreen, 0x808000);
    setLook(m_sell, 0xCECEFF, 0x000080);
    for (ColorButton *button : { m_buyStop, m_buyLimit })
        setPendingLook(button, Colors::MoneyGreen, 0x808000);
    for (ColorButton *button : { m_sellLimit, m_sellStop })
        setPendingLook(button, 0xCECEFF, 0x000080);
}
