/*
 * Builds the frameless connection window and drives the link from three timers. The status timer
 * runs from construction and, once Form1 has been shown, polls the endpoints, writes the result
 * into state labels and derives colours, hints and enabled items from those label texts. Button1
 * starts and stops the other two: one sends requests, the other reads the server slots and passes
 * their text through the Apply handlers to Form1 and Form3. ApplyTradeInfo has to run before
 * ApplyLinePrices and UpdatePendingButtons, which use the digits and price it stores on Form1.
 */
#include "link/TForm2.h"

#include "korvel_link.h"
#include "link/Commands.h"
#include "link/LinkRoutines.h"
#include "link/OrderListSync.h"
#include "link/TerminalMessages.h"
#include "orderlist/OrderTableModel.h"
#include "orderlist/TForm3.h"
#include "panel/KnobRules.h"
#include "panel/PendingButtons.h"
#include "panel/TForm1.h"
#include "panel/TuEButton.h"
#include "panel/TuEKnob.h"
#include "shell/Colors.h"
#include "shell/WidgetStyle.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <charconv>
#include <iostream>
#include <string>

TForm2 *Form2 = nullptr;

namespace {

// Button1Click compares the button's text with StartCaption to decide which way to toggle, so this
// caption is state as well as display text.
const QString StartCaption = QStringLiteral("Start server");
const QString StopCaption = QStringLiteral("Stop server");
// The labels' texts are the link state: applyLinkState compares them with InactiveCaption, so no
// other wording may be written into those labels.
const QString ActiveCaption = QStringLiteral("Active");
const QString InactiveCaption = QStringLiteral("Inactive");
// These must equal the prefixes used in updateHints followed by InactiveCaption. Changing only one
// side would make the comparisons there fail silently.
const QString PanelServerInactive = QStringLiteral("PanelServer: Inactive");
const QString Mt4ServerInactive = QStringLiteral("MT4Server: Inactive");
const QString MinimizeCaption = QStringLiteral("\u2014"); // em dash
const QString RestoreCaption = QStringLiteral("\u2610"); // ballot box

// Timer intervals are in milliseconds.
constexpr int StatusInterval = 100;
constexpr int HookInterval = 100;
constexpr int DefaultFetchInterval = 200;
constexpr int ClientWidth = 387;
constexpr int ClientHeight = 180;
// Must stay at or below 144, the height of the minimised window, or Label10Click could not shrink
// it that far.
constexpr int MinimumHeight = 110;
constexpr double OnInitKnobPosition = 5;

// Sets text, colour and font together: bold and upright when on, regular and italic when off.
void setStateStyle(QLabel *label, bool on)
{
    label->setText(on ? ActiveCaption : InactiveCaption);
    WidgetStyle::setTextColor(label, on ? Colors::fromBgr(0x00FF00) : Colors::design(Colors::clWindow));
    QFont font = label->font();
    if (font.bold() == on && font.italic() == !on)
        return; // the status tick restyles every 100 ms: avoid needless relayouts
    font.setBold(on);
    font.setItalic(!on);
    label->setFont(font);
}

// Writes a colour only when it differs from the current one, because the status tick calls this
// for six buttons every 100 ms.
void setLook(TuEButton *button, std::uint32_t face, std::uint32_t caption)
{
    const QColor faceColor = Colors::design(face);
    const QColor captionColor = Colors::design(caption);
    if (button->color() != faceColor)
        button->setColor(faceColor);
    if (button->fontColor() != captionColor)
        button->setFontColor(captionColor);
}

// Pending buttons can be disabled while the link is live, and the paler caption shows that.
// UpdatePendingButtons changes only the enabled flag, so the caption follows at the next status
// tick.
std::uint32_t pendingCaptionColor(const TuEButton *button)
{
    return button->isEnabled() ? Colors::clBlack : Colors::clScrollBar;
}

void setLiveLooks()
{
    setLook(Form1->uEButton1, 0x008000, Colors::clBlack);
    setLook(Form1->uEButton2, 0x0000FF, Colors::clBlack);
    for (TuEButton *button : { Form1->uEButton3, Form1->uEButton4 })
        setLook(button, Colors::clMenuHighlight, pendingCaptionColor(button));
    for (TuEButton *button : { Form1->uEButton5, Form1->uEButton6 })
        setLook(button, 0xFF00FF, pendingCaptionColor(button));
}

// Unlike the live looks, these ignore the enabled flag, so a pending button has the same caption
// colour whether enabled or not.
void setIdleLooks()
{
    for (TuEButton *button : { Form1->uEButton1, Form1->uEButton3, Form1->uEButton4 })
        setLook(button, Colors::clMoneyGreen, 0x808000);
    for (TuEButton *button : { Form1->uEButton2, Form1->uEButton5, Form1->uEButton6 })
        setLook(button, 0xCECEFF, 0x000080);
}

void setStrikeOut(QWidget *widget, bool strikeOut)
{
    QFont font = widget->font();
    font.setStrikeOut(strikeOut);
    widget->setFont(font);
}

QLabel *makeLabel(const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    WidgetStyle::setTextColor(label, Colors::design(Colors::clWindow));
    return label;
}

QLineEdit *makeIdEdit(const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    // The validator keeps other characters from being typed but accepts an empty field, zero and
    // numbers too large for an int. Those cases are left to keepValidId. The edit owns the
    // validator.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

int idOf(const QLineEdit *edit)
{
    return TForm2::endpointIdFromText(edit->text()).value_or(1);
}

// An ID field that does not hold a valid ID falls back to "1".
void keepValidId(QLineEdit *edit)
{
    // setText emits textChanged, so the Edit change handler is entered once more. It stops there
    // because "1" is valid. Clearing the field, or entering 0 or 2147483648, therefore shows 1 at
    // once.
    if (!TForm2::endpointIdFromText(edit->text()))
        edit->setText(QStringLiteral("1"));
}

} // namespace

TForm2::TForm2(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Connection"));
    setAttribute(Qt::WA_QuitOnClose, false); // closing only hides it
    // A plain QWidget child area shows the palette's Window colour only when it fills its own
    // background, so this goes with the palette change below.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Colors::fromBgr(0x2B2B2B));
    setPalette(palette);
    setMinimumHeight(MinimumHeight);
    // The controls must exist before the resize, since resizeEvent places them, and before the
    // connections further down. The initial setValue on SpinEdit1 also happens while nothing is
    // connected, so SpinEdit1Change cannot run before FetchMT4Timer exists.
    createControls();
    resize(ClientWidth, ClientHeight);

    CheckMT4ServerTimer = new QTimer(this);
    CheckMT4ServerTimer->setInterval(StatusInterval);
    HookPanelServerTimer = new QTimer(this);
    HookPanelServerTimer->setInterval(HookInterval);
    FetchMT4Timer = new QTimer(this);
    FetchMT4Timer->setInterval(DefaultFetchInterval);
    connect(CheckMT4ServerTimer, &QTimer::timeout, this, &TForm2::CheckMT4ServerTimerTimer);
    connect(HookPanelServerTimer, &QTimer::timeout, this, &TForm2::HookPanelServerTimerTimer);
    connect(FetchMT4Timer, &QTimer::timeout, this, &TForm2::FetchMT4TimerTimer);
    // Only the status timer starts here. The hook and fetch timers wait for Button1Click.
    CheckMT4ServerTimer->start();

    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TForm2::SpinEdit1Change);
    connect(Edit1, &QLineEdit::textChanged, this, &TForm2::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &TForm2::Edit2Change);
    connect(Edit3, &QLineEdit::textChanged, this, &TForm2::Edit3Change);
    connect(uEKnob1, &TuEKnob::changed, this, &TForm2::uEKnob1Change);
    connect(uEKnob1, &TuEKnob::mouseUp, this, &TForm2::uEKnob1MouseUp);
    connect(uEKnob1, &TuEKnob::mouseWheel, this, &TForm2::uEKnob1MouseWheel);
}

// Controls and timers are descendants of this window, so Qt's parent ownership deletes them.
TForm2::~TForm2() = default;

// Creates every control and fixes positions inside the two panels. The panels themselves and the
// two corner labels depend on the window size and are placed by placeControls.
void TForm2::createControls()
{
    Panel2 = new QFrame(this);
    Panel2->resize(256, 176);
    Panel1 = new QFrame(this);
    Panel1->resize(136, 140);
    // Panel1 is where FormClick sends the keyboard focus to take it away from the ID fields.
    Panel1->setFocusPolicy(Qt::ClickFocus);

    Label1 = makeLabel(QStringLiteral("Panel Server ID"), Panel2);
    Label2 = makeLabel(QStringLiteral("MT4 Server ID"), Panel2);
    Label7 = makeLabel(QStringLiteral("Hook time  ID"), Panel2);
    Label11 = makeLabel(QStringLiteral("Fetch interval"), Panel2);
    Label11->setToolTip(QStringLiteral("MT4 terminal fetching interval"));
    Edit1 = makeIdEdit(QStringLiteral("200"), Panel2);
    Edit2 = makeIdEdit(QStringLiteral("100"), Panel2);
    Edit3 = makeIdEdit(QStringLiteral("300"), Panel2);
    SpinEdit1 = new QSpinBox(Panel2);
    SpinEdit1->setRange(100, 1000);
    SpinEdit1->setSingleStep(50);
    SpinEdit1->setValue(DefaultFetchInterval);
    // QSpinBox keeps its editor as a child QLineEdit. Making that read-only leaves the arrows and
    // wheel working, so the value normally moves in steps of 50 between 100 and 1000.
    if (auto *text = SpinEdit1->findChild<QLineEdit *>())
        text->setReadOnly(true); // stepped only, never typed
    Label3 = makeLabel(InactiveCaption, Panel2);
    Label4 = makeLabel(InactiveCaption, Panel2);
    Label8 = makeLabel(InactiveCaption, Panel2);
    for (QLabel *state : { Label3, Label4, Label8 })
        setStateStyle(state, false);
    Button1 = new QPushButton(StartCaption, Panel2);

    // The four rows start at y = 8, 36, 64 and 92, which leaves y at 120 for the state labels.
    // Button1 then spans 146 to 176, exactly the bottom of Panel2, so another row needs a taller
    // panel and window.
    const int labelX = 8, fieldX = 128, fieldWidth = 120, rowHeight = 28;
    const std::pair<QLabel *, QWidget *> rows[]
        = { { Label1, Edit1 }, { Label2, Edit2 }, { Label7, Edit3 }, { Label11, SpinEdit1 } };
    int y = 8;
    for (const auto &[label, field] : rows) {
        label->setGeometry(labelX, y, fieldX - labelX - 4, 24);
        field->setGeometry(fieldX, y, fieldWidth, 24);
        y += rowHeight;
    }
    // Three labels of width 76 at a pitch of 80 start at x = 8, 88 and 168.
    Label3->setGeometry(labelX, y, 76, 20);
    Label4->setGeometry(labelX + 80, y, 76, 20);
    Label8->setGeometry(labelX + 160, y, 76, 20);
    Label3->setToolTip(QStringLiteral("Panel server"));
    Label4->setToolTip(QStringLiteral("MT4 server"));
    Label8->setToolTip(QStringLiteral("Hook time endpoint"));
    Button1->setGeometry(labelX, y + 26, 240, 30);

    uEKnob1 = new TuEKnob(Panel1);
    uEKnob1->setGeometry(1, 4, 133, 105);
    Label5 = makeLabel(QStringLiteral("Tester speed"), Panel1);
    QFont underlined = Label5->font();
    underlined.setUnderline(true);
    Label5->setFont(underlined);
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setGeometry(0, 112, 136, 22);

    Label9 = makeLabel(QStringLiteral("\u00d7"), this);
    Label9->setToolTip(QStringLiteral("Hide connection form"));
    Label10 = makeLabel(MinimizeCaption, this);
    Label10->setToolTip(QStringLiteral("Toggle minimized"));
    // QLabel has no clicked signal, so eventFilter turns mouse releases on these two into
    // Label9Click and Label10Click.
    for (QLabel *button : { Label9, Label10 }) {
        button->setAlignment(Qt::AlignCenter);
        button->setCursor(Qt::PointingHandCursor);
        button->resize(18, 18);
        button->installEventFilter(this);
    }
    // Pressing any of these drags the borderless window, as a title bar would.
    const std::initializer_list<QWidget *> dragHandles
        = { Label1, Label2, Label3, Label4, Label7, Label8, Label11, Panel1, Panel2 };
    // Label9 and Label10 are left out of the handles, as a press on them must not start a drag.
    for (QWidget *handle : dragHandles)
        handle->installEventFilter(this);
}

// The knob panel keeps to the right edge, so the minimised window shows just the knob.
void TForm2::placeControls()
{
    Panel2->move(2, 2);
    // isHidden() is used and not !isVisible(): before the window is first shown its children are
    // not visible, yet not hidden either, so the first layout correctly counts as full size.
    const bool minimised = Panel2->isHidden();
    // At full size the panel starts at 26, below the corner labels, which end at 20. At width 387
    // it sits at x = 249, with Label9 at 367 and Label10 at 347.
    Panel1->move(width() - Panel1->width() - 2, minimised ? 2 : 26);
    Label9->move(width() - Label9->width() - 2, 2);
    Label10->move(Label9->x() - Label10->width() - 2, 2);
    // In the minimised window the corner labels overlap Panel1, which would otherwise be able to
    // cover them.
    Label9->raise();
    Label10->raise();
}

void TForm2::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

std::optional<int> TForm2::endpointIdFromText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Checked character by character because from_chars alone would accept a leading minus. After
    // this the text is plain ASCII.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const std::string digits = text.toStdString();
    int id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // Rejects overflow and zero: "2147483648" is out of range for a 32-bit int and "0" is below 1.
    // Leading zeros are allowed, so "007" gives 7.
    if (error != std::errc() || end != digits.data() + digits.size() || id < 1)
        return std::nullopt;
    return id;
}

int TForm2::panelServerId() const
{
    return idOf(Edit1);
}
int TForm2::mt4ServerId() const
{
    return idOf(Edit2);
}
int TForm2::hookTimeId() const
{
    return idOf(Edit3);
}

void TForm2::Edit1Change()
{
    keepValidId(Edit1);
}
void TForm2::Edit2Change()
{
    keepValidId(Edit2);
}
void TForm2::Edit3Change()
{
    keepValidId(Edit3);
}

// Toggles the link. Label3 reports the state requested here, while Label4 and Label8 show what the
// status tick finds by polling.
void TForm2::Button1Click()
{
    // Read before the caption is changed, because the caption is the only record of whether the
    // server was started.
    const bool starting = Button1->text() == StartCaption;
    Button1->setText(starting ? StopCaption : StartCaption);
    setStateStyle(Label3, starting);
    if (starting) {
        // Both IDs are set before the server is switched on, and their fields stay locked until it
        // is stopped.
        SetServerID(panelServerId());
        SetClientID(mt4ServerId());
        SetServerActive(1);
        HookPanelServerTimer->start();
        FetchMT4Timer->start();
    } else {
        SetServerActive(0);
        HookPanelServerTimer->stop();
        FetchMT4Timer->stop();
    }
    // Edit3 stays editable because its ID is read from the field again at each status tick and
    // each send.
    Edit1->setEnabled(!starting);
    Edit2->setEnabled(!starting);
    // A struck-out order list marks data that is no longer being refreshed.
    setStrikeOut(Form3->ListView1, !starting);
}

void TForm2::CheckMT4ServerTimerTimer()
{
    // The timer starts in the constructor, possibly before Form1 exists or has been shown. Ticks
    // until then do nothing.
    if (!Form1 || !Form1->FirstShowDone)
        return;
    setStateStyle(Label8, CheckTargetServerRunning_ID(hookTimeId()) != 0);
    const int mt4Id = mt4ServerId();
    const bool mt4Running = CheckTargetServerRunning_ID(mt4Id) != 0;
    // Aims the shared client at the MT4 server again on each tick that finds it running, so
    // FetchMT4TimerTimer's target follows the ID field.
    if (mt4Running)
        SetClientID(mt4Id);
    // This writes Label4, which updateHints and applyLinkState read back, so it has to come first.
    styleMt4ServerState(mt4Running);
    updateHints();
    applyLinkState();
}

void TForm2::styleMt4ServerState(bool running)
{
    setStateStyle(Label4, running);
    if (running) {
        setLiveLooks();
        WidgetStyle::setTextColor(Form3->ListView1, Colors::design(Colors::clDefault));
    } else {
        setIdleLooks();
        WidgetStyle::setTextColor(Form3->ListView1, Colors::design(Colors::clGrayText));
    }
}

// Rebuilds the tooltips from the state labels. The order buttons depend on the MT4 server alone,
// while the order list names both states as soon as one of them is inactive.
void TForm2::updateHints()
{
    const QString ps = QStringLiteral("PanelServer: ") + Label3->text();
    const QString ms = QStringLiteral("MT4Server: ") + Label4->text();
    const QString bothStates = ps + QStringLiteral("\r\n") + ms;
    // With both servers active the hint is empty, which removes the tooltip. If only the MT4
    // server is down, the branch below puts the two-line text back.
    Form3->ListView1->setToolTip(ps == PanelServerInactive ? bothStates : QString());
    TuEButton *const orderButtons[] = { Form1->uEButton1, Form1->uEButton2, Form1->uEButton3, Form1->uEButton4,
        Form1->uEButton5, Form1->uEButton6 };
    if (ms == Mt4ServerInactive) {
        for (TuEButton *button : orderButtons)
            button->setToolTip(ms);
        Form3->Button1->setToolTip(ms);
        Form3->ListView1->setToolTip(bothStates);
        return;
    }
    for (TuEButton *button : { Form1->uEButton1, Form1->uEButton2 })
        button->setToolTip(QStringLiteral("Click to send market execution order"));
    for (TuEButton *button : { Form1->uEButton3, Form1->uEButton4, Form1->uEButton5, Form1->uEButton6 })
        button->setToolTip(QStringLiteral("Click to send pending order"));
    Form3->Button1->setToolTip(QStringLiteral("Ctrl+Click to Close All Orders"));
}

void TForm2::applyLinkState()
{
    // Both servers must be active. The hook-time endpoint in Label8 plays no part in this.
    const bool linkUp = Label3->text() != InactiveCaption && Label4->text() != InactiveCaption;
    for (QAction *item : { Form3->MenuItem1, Form3->MenuItem2, Form3->MenuItem3, Form3->MenuItem4, Form3->MenuItem5 })
        item->setEnabled(linkUp);
    // Prices and orders would be stale without the link, so captions and empty lists replace them,
    // again on each status tick while it is down.
    if (!linkUp) {
        Form1->Label3->setText(QStringLiteral("Bid"));
        Form1->Label6->setText(QStringLiteral("Ask"));
        Form3->OpenedOrders->clear();
        Form3->HistoryOrders->clear();
        return;
    }
    for (QPushButton *button : { Form1->Button1, Form1->Button2, Form3->Button1, Form3->Button2 })
        button->setEnabled(true);
}

void TForm2::FetchMT4TimerTimer()
{
    // The counter alternates the two requests: 1 sends the trade info request, 2 sends the order
    // list request and resets to 0. At the default 200 ms each kind therefore goes out every 400
    // ms.
    ++FetchCounter;
    if (FetchCounter % 2 == 0) {
        SendMessageToTarget(Commands::FetchSlot, Commands::fetchOrderList());
        FetchCounter = 0;
    } else {
        SendMessageToTarget(Commands::FetchSlot, Commands::fetchTradeInfo());
    }
}

void TForm2::SpinEdit1Change(int value)
{
    // A running QTimer starts its countdown afresh with the new interval, and a stopped one stays
    // stopped until Button1Click starts it.
    FetchMT4Timer->setInterval(value);
}

// Reads three slots, then applies them in a fixed order. One order text serves both list handlers,
// and one trade text serves both trade handlers. Since history comes before trade info, Form3's
// Label10 shows the realised figure from an earlier tick.
void TForm2::HookPanelServerTimerTimer()
{
    const QString orderList = ReadServerSlot(1, true);
    const QString tradeInfo = ReadServerSlot(0, true);
    const QString status = ReadServerSlot(2, true);
    ApplyOpenedOrders(orderList);
    ApplyHistoryOrders(orderList);
    ApplyTradeInfo(tradeInfo);
    ApplyLinePrices(tradeInfo);
    ApplyTerminalStatus(status);
    // Last, so that the current price, line prices and any reset from this tick are already in the
    // fields it compares.
    UpdatePendingButtons();
}

void TForm2::ApplyOpenedOrders(const QString &text)
{
    using TerminalMessages::OrderSection;
    // Section 1 of the order message holds the opened orders and section 2 the history.
    const OrderSection section = TerminalMessages::orderSection(text, 1);
    switch (section.kind) {
    // No text means no news, so the list keeps its rows. Only the explicit "none" empties it and
    // zeroes the labels.
    case OrderSection::Kind::Empty: return;
    case OrderSection::Kind::None:
        Form3->OpenedOrders->clear();
        Form3->Label3->setText(QStringLiteral("0"));
        Form3->Label5->setText(QStringLiteral("0"));
        return;
    case OrderSection::Kind::Lines:
        OrderListSync::applyOpenedLines(*Form3->OpenedOrders, section.lines);
        Form3->Label3->setText(QString::number(Form3->OpenedOrders->count()));
        // The total is taken from the first line only. A nonempty section yields at least one
        // line, so first() has an element, and word() gives an empty string if that line is too
        // short.
        Form3->Label5->setText(TerminalMessages::word(
            TerminalMessages::lineWords(section.lines.first()), OrderListSync::OpenedTotalPLWord));
        return;
    }
}

void TForm2::ApplyHistoryOrders(const QString &text)
{
    using TerminalMessages::OrderSection;
    const OrderSection section = TerminalMessages::orderSection(text, 2);
    switch (section.kind) {
    case OrderSection::Kind::Empty: return;
    case OrderSection::Kind::None:
        Form3->HistoryOrders->clear();
        Form3->Label8->setText(QStringLiteral("0"));
        Form3->Label10->setText(QStringLiteral("0"));
        return;
    case OrderSection::Kind::Lines:
        OrderListSync::applyHistoryLines(*Form3->HistoryOrders, section.lines);
        Form3->Label8->setText(QString::number(Form3->HistoryOrders->count()));
        // This figure comes from the trade info message, not from the order text, and is empty
        // until ApplyTradeInfo has accepted one.
        Form3->Label10->setText(RealizedPLText);
        return;
    }
}

namespace {

TerminalMessages::LineBoxes tickedLineBoxes()
{
    // The braces fill by position, so the check boxes must stand in the order of the LineBoxes
    // members.
    return { Form1->CheckBox1->isChecked(), Form1->CheckBox2->isChecked(), Form1->CheckBox3->isChecked() };
}

} // namespace

void TForm2::reportBadTradeInfo(const QString &reason)
{
    // Both trade handlers parse the same text, so without this test one bad message would be
    // printed twice per tick.
    if (reason == m_lastBadTradeInfoReason)
        return;
    m_lastBadTradeInfoReason = reason;
    std::cout << "Trade information message ignored: " << reason.toStdString() << std::endl;
}

void TForm2::ApplyTradeInfo(const QString &text)
{
    if (text.isEmpty())
        return;
    const TerminalMessages::TradeInfoResult parsed = TerminalMessages::parseTradeInfo(text, tickedLineBoxes());
    if (!parsed.info) {
        reportBadTradeInfo(parsed.error);
        return;
    }
    // Forgetting the reason after a good message lets the same fault be printed again when it
    // returns.
    m_lastBadTradeInfoReason.clear();
    const TerminalMessages::TradeInfo &info = *parsed.info;

    for (int row = 0; row < TerminalMessages::TradeInfoValueRows; ++row) {
        // topLevelItem gives null past the last row, so a list with fewer rows just shows fewer
        // values.
        if (QTreeWidgetItem *item = Form1->ListView1->topLevelItem(row))
            item->setText(1, info.values[row]);
    }
    // The client is shared by every sender: aim it back at the MT4 server right away.
    SendMessageToID(hookTimeId(), 0, info.hookTimeField);
    SetClientID(mt4ServerId());
    RealizedPLText = info.realizedPL;
    Form1->PriceDigits = info.digits;
    Form1->CurrentPrice = info.currentPrice;
    Form1->Label3->setText(info.bid);
    Form1->Label6->setText(info.ask);
    // QDoubleSpinBox rounds its value to its decimals, so the three price fields must follow the
    // digits in the message.
    for (QDoubleSpinBox *field : { Form1->FloatSpinEdit2, Form1->FloatSpinEdit3, Form1->FloatSpinEdit4 })
        field->setDecimals(Form1->PriceDigits);
}

// Copies line prices into the fields whose boxes are ticked. An unticked line has no value in the
// result, so that field keeps what the user entered.
void TForm2::ApplyLinePrices(const QString &text)
{
    if (text.isEmpty())
        return;
    const TerminalMessages::TradeInfoResult parsed = TerminalMessages::parseTradeInfo(text, tickedLineBoxes());
    if (!parsed.info) {
        reportBadTradeInfo(parsed.error);
        return;
    }
    const TerminalMessages::TradeInfo &info = *parsed.info;
    // Decimal places first, so a line price keeps all of its digits.
    if (info.tpLine) {
        // With 5 digits a price of 1.23456 stays whole, while a field still at 2 decimals would
        // round it to 1.23. PriceDigits was set from this same text by ApplyTradeInfo.
        Form1->FloatSpinEdit2->setDecimals(Form1->PriceDigits);
        Form1->FloatSpinEdit2->setValue(*info.tpLine);
    }
    if (info.slLine) {
        Form1->FloatSpinEdit3->setDecimals(Form1->PriceDigits);
        Form1->FloatSpinEdit3->setValue(*info.slLine);
    }
    if (info.pdLine) {
        Form1->FloatSpinEdit4->setDecimals(Form1->PriceDigits);
        Form1->FloatSpinEdit4->setValue(*info.pdLine);
    }
}

void TForm2::ApplyTerminalStatus(const QString &text)
{
    if (!TerminalMessages::isOnInit(text))
        return;
    // Unticked first, so that the next trade message does not write line prices over the fields
    // zeroed below.
    for (QCheckBox *box : { Form1->CheckBox1, Form1->CheckBox2, Form1->CheckBox3 })
        box->setChecked(false);
    // QDoubleSpinBox emits valueChanged only on a change. Passing through 0.01 makes it fire even
    // when the field was already 0, as long as the field keeps at least two decimals.
    Form1->FloatSpinEdit2->setValue(0.01);
    Form1->FloatSpinEdit2->setValue(0);
    Form1->FloatSpinEdit3->setValue(0);
    Form1->FloatSpinEdit4->setValue(0);
    Form3->PageControl1->setCurrentIndex(0);
    uEKnob1->setPosition(OnInitKnobPosition);
}

void TForm2::UpdatePendingButtons()
{
    const auto states = pendingButtonStates(Form1->CurrentPrice, Form1->FloatSpinEdit2->value(),
        Form1->FloatSpinEdit3->value(), Form1->FloatSpinEdit4->value());
    // Without a result the buttons keep the enabled state they had.
    if (!states)
        return;
    Form1->uEButton3->setEnabled(states->buyStop);
    Form1->uEButton4->setEnabled(states->buyLimit);
    Form1->uEButton5->setEnabled(states->sellLimit);
    Form1->uEButton6->setEnabled(states->sellStop);
}

void TForm2::uEKnob1Change()
{
    // Snaps the knob to whole positions, with ties going to the even one: 2.5 becomes 2 and 3.5
    // becomes 4. Form1's knob then receives the rounded value. No message is sent from here.
    uEKnob1->setPosition(roundHalfToEven(uEKnob1->position()));
    Form1->uEKnob1->setPosition(uEKnob1->position());
}

// Sends the speed on release, so a drag gives one command instead of one per change. Both
// arguments are ignored, which lets the wheel handler reuse it.
void TForm2::uEKnob1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers)
{
    SendMessageToID(mt4ServerId(), Commands::CommandSlot,
        Commands::speed(Commands::speedValue(uEKnob1->max(), uEKnob1->position())));
}

void TForm2::uEKnob1MouseWheel(int delta, Qt::KeyboardModifiers modifiers, bool *handled)
{
    // Turning the wheel up lowers the position by one and turning it down raises it. No release
    // follows a wheel step, so the command is sent explicitly.
    uEKnob1->setPosition(delta > 0 ? uEKnob1->position() - 1 : uEKnob1->position() + 1);
    uEKnob1MouseUp(Qt::NoButton, modifiers);
    if (handled)
        *handled = true;
}

void TForm2::Label9Click()
{
    // The window is hidden, not deleted, so its timers keep running and the link stays up.
    close();
}

void TForm2::Label10Click()
{
    if (Label10->text() == MinimizeCaption) {
        Label10->setText(RestoreCaption);
        Label10->setToolTip(QStringLiteral("Toggle maximized"));
        // The panel is hidden or shown before the resize because placeControls reads its hidden
        // flag. The minimised size is Panel1 plus a margin of 2 on each side: 140 by 144.
        Panel2->hide();
        resize(Panel1->width() + 4, Panel1->height() + 4);
    } else {
        Label10->setText(MinimizeCaption);
        Label10->setToolTip(QStringLiteral("Toggle minimized"));
        Panel2->show();
        resize(ClientWidth, ClientHeight);
    }
    // resize() sends no event when the size stays the same, so the controls are placed explicitly
    // as well.
    placeControls();
}

void TForm2::FormClick()
{
    Panel1->setFocus(Qt::MouseFocusReason);
}

void TForm2::startDrag()
{
    // windowHandle() is null until the native window exists. After startSystemMove the window
    // system carries out the move, so no mouse move handling is needed here.
    if (QWindow *window = windowHandle())
        window->startSystemMove();
}

void TForm2::mousePressEvent(QMouseEvent *event)
{
    startDrag();
    event->accept();
}

void TForm2::mouseReleaseEvent(QMouseEvent *event)
{
    FormClick();
    event->accept();
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    // The corner labels act on the left button's release. Returning false for their other events
    // leaves normal handling in place and keeps a press from reaching the drag code below.
    if (watched == Label9 || watched == Label10) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            watched == Label9 ? Label9Click() : Label10Click();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        startDrag();
        // Consumes the press, so it cannot travel up to mousePressEvent and start the drag a
        // second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
