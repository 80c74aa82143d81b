// SPDX-License-Identifier: MIT
#include "gui/windows/ConnectionWindow.h"

#include "core/session/TradeSession.h"
#include "core/terminal/LinkController.h"
#include "core/terminal/TradeCommands.h"
#include "gui/platform/WindowSystem.h"
#include "gui/style/Colors.h"
#include "gui/style/WidgetStyle.h"
#include "gui/widgets/SpeedKnob.h"
#include "gui/widgets/SpeedKnobBinding.h"
#include "gui/widgets/WindowDragHelper.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QWindow>
#include <functional>

namespace {

// onLinkStateChanged puts one of these two on the start button: the stop caption while the link is
// started, the start caption otherwise.
const QString StartCaption = QStringLiteral("Start server");
const QString StopCaption = QStringLiteral("Stop server");
// The minimise sign's caption doubles as the window's state. toggleMinimised compares the shown
// text with this one to choose its direction, so changing the sign's text elsewhere would reverse
// the next click.
const QString MinimizeCaption = QStringLiteral("\u2014"); // em dash
const QString RestoreCaption = QStringLiteral("\u2610"); // ballot box

// The window's geometry in one place.
namespace Geometry {
constexpr QSize DesignSize { 387, 180 };
constexpr int MinimumHeight = 110;
constexpr QSize SettingsPanel { 256, 176 };
constexpr QSize KnobPanel { 136, 140 };
// Four rows of 28 from y 8 end at 120, where the state labels go; the start button follows at 146
// and is 30 high, which reaches the settings panel's height of 176 exactly. Another row needs a
// taller panel and window.
constexpr int CaptionX = 8, FieldX = 128, FieldWidth = 120, RowHeight = 28, FirstRowTop = 8;
constexpr int StateWidth = 76, StateStep = 80;
constexpr QRect SpeedKnobRect { 1, 4, 133, 105 };
constexpr QRect SpeedCaption { 0, 112, 136, 22 };
constexpr QSize TitleSign { 18, 18 };
} // namespace Geometry

// One arrow step of the fetch interval box, in the unit the session uses for its limits.
constexpr int FetchIntervalStep = 50;

// Shows one endpoint's state: green bold text when on, italic text in the design colour when off.
// It may be called repeatedly with the same value.
void setStateStyle(QLabel *label, bool on)
{
    label->setText(on ? QStringLiteral("Active") : QStringLiteral("Inactive"));
    WidgetStyle::setTextColor(label, on ? Colors::fixedColor(0x00FF00) : Colors::design(Colors::SystemWindow));
    QFont font = label->font();
    // Skips setting the font when both traits already match. A fresh label that is neither bold
    // nor italic fails the test for off, so its first call does set the italic.
    if (font.bold() == on && font.italic() == !on)
        return;
    font.setBold(on);
    font.setItalic(!on);
    label->setFont(font);
}

// Messages the link gave up on replace the state's word, so a lost command is seen; the
// hint tells why the last failed send failed.
void showDropped(QLabel *label, std::uint64_t dropped, const QString &sendFailure)
{
    const QString state = label->text().toLower();
    if (dropped > 0)
        label->setText(QStringLiteral("%1 dropped").arg(dropped));
    QString hint = dropped > 0
        ? QStringLiteral("MT4 server: %1; %2 messages dropped, not delivered").arg(state).arg(dropped)
        : QStringLiteral("MT4 server");
    if (!sendFailure.isEmpty())
        hint += QStringLiteral("; last failed send: ") + sendFailure;
    label->setToolTip(hint);
}

QLabel *makeLabel(const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    WidgetStyle::setTextColor(label, Colors::design(Colors::SystemWindow));
    return label;
}

// The caller passes the starting ID, so the text is in place before bindLink connects textChanged
// and is not written back to the session.
QLineEdit *makeIdEdit(int id, const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(QString::number(id), parent);
    edit->setObjectName(name);
    // The pattern matches empty text too, so a user can clear the field while typing. It limits
    // typing to digits but sets no range; bindLink rejects values below 1. The field owns the
    // validator.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

} // namespace

// The three references are kept, so the session, the link controller and the commands must outlive
// the window. The controls are built before the first resize is handled, because placeControls
// uses the panels and signs without null checks. Signals are bound last, after the controls hold
// the session's values.
ConnectionWindow::ConnectionWindow(
    TradeSession &session, LinkController &link, TradeCommands &commands, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_session(session)
    , m_link(link)
    , m_commands(commands)
{
    setObjectName(QStringLiteral("connectionWindow"));
    setWindowTitle(QStringLiteral("Connection"));
    setAttribute(Qt::WA_QuitOnClose, false); // closing only hides it
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Colors::fixedColor(0x2B2B2B));
    setPalette(palette);
    setMinimumHeight(Geometry::MinimumHeight);
    // Needed before createControls, which registers its captions, state labels and panels as drag
    // surfaces with this helper.
    m_drag = new WindowDragHelper(this);
    connect(m_drag, &WindowDragHelper::moveStarted, this, &ConnectionWindow::windowMoveStarted);
    m_drag->addSurface(this);
    createControls();
    resize(Geometry::DesignSize);
    bindLink();
}

ConnectionWindow::~ConnectionWindow() = default;

// Builds the controls from the session's current values. Positions inside the two panels are fixed
// here once; placeControls later moves just the panels and the two signs.
void ConnectionWindow::createControls()
{
    m_ui.settingsPanel = new QFrame(this);
    m_ui.settingsPanel->resize(Geometry::SettingsPanel);
    m_ui.knobPanel = new QFrame(this);
    m_ui.knobPanel->resize(Geometry::KnobPanel);
    // A plain frame takes no focus by default. With this policy a click on the panel can take the
    // focus out of an ID field.
    m_ui.knobPanel->setFocusPolicy(Qt::ClickFocus);
    QFrame *settings = m_ui.settingsPanel;

    m_ui.panelServerIdCaption = makeLabel(QStringLiteral("Panel Server ID"), settings);
    m_ui.mt4ServerIdCaption = makeLabel(QStringLiteral("MT4 Server ID"), settings);
    m_ui.hookTimeIdCaption = makeLabel(QStringLiteral("Hook time  ID"), settings);
    m_ui.fetchIntervalCaption = makeLabel(QStringLiteral("Fetch interval"), settings);
    m_ui.fetchIntervalCaption->setToolTip(QStringLiteral("MT4 terminal fetching interval"));
    m_ui.panelServerIdEdit = makeIdEdit(m_session.panelServerId(), QStringLiteral("panelServerIdEdit"), settings);
    m_ui.mt4ServerIdEdit = makeIdEdit(m_session.mt4ServerId(), QStringLiteral("mt4ServerIdEdit"), settings);
    m_ui.hookTimeIdEdit = makeIdEdit(m_session.hookTimeId(), QStringLiteral("hookTimeIdEdit"), settings);
    m_ui.fetchIntervalSpin = new QSpinBox(settings);
    m_ui.fetchIntervalSpin->setObjectName(QStringLiteral("fetchIntervalSpin"));
    // The range has to come before the value: setValue clamps to the range in force, and a new
    // spin box allows 0 to 99, so an interval of 500 would become 99.
    m_ui.fetchIntervalSpin->setRange(TradeSession::MinimumFetchInterval, TradeSession::MaximumFetchInterval);
    m_ui.fetchIntervalSpin->setSingleStep(FetchIntervalStep);
    m_ui.fetchIntervalSpin->setValue(m_session.fetchInterval());
    if (auto *text = m_ui.fetchIntervalSpin->findChild<QLineEdit *>())
        text->setReadOnly(true); // stepped only, never typed
    m_ui.panelServerState = makeLabel(QString(), settings);
    m_ui.mt4ServerState = makeLabel(QString(), settings);
    m_ui.hookTimeState = makeLabel(QString(), settings);
    m_ui.panelServerState->setObjectName(QStringLiteral("panelServerState"));
    m_ui.mt4ServerState->setObjectName(QStringLiteral("mt4ServerState"));
    m_ui.hookTimeState->setObjectName(QStringLiteral("hookTimeState"));
    // The labels start as inactive and keep that until the session's first linkStateChanged.
    for (QLabel *state : { m_ui.panelServerState, m_ui.mt4ServerState, m_ui.hookTimeState })
        setStateStyle(state, false);
    m_ui.startButton = new QPushButton(StartCaption, settings);
    m_ui.startButton->setObjectName(QStringLiteral("startButton"));

    const std::pair<QLabel *, QWidget *> rows[] = {
        { m_ui.panelServerIdCaption, m_ui.panelServerIdEdit },
        { m_ui.mt4ServerIdCaption, m_ui.mt4ServerIdEdit },
        { m_ui.hookTimeIdCaption, m_ui.hookTimeIdEdit },
        { m_ui.fetchIntervalCaption, m_ui.fetchIntervalSpin },
    };
    using namespace Geometry;
    // The rows land at 8, 36, 64 and 92, which leaves y at 120 for the state labels and the button
    // below.
    int y = FirstRowTop;
    for (const auto &[caption, field] : rows) {
        // The caption is 128 - 8 - 4 = 116 wide and so ends 4 pixels before its field.
        caption->setGeometry(CaptionX, y, FieldX - CaptionX - 4, 24);
        field->setGeometry(FieldX, y, FieldWidth, 24);
        y += RowHeight;
    }
    // The labels start at 8, 88 and 168. Each is 76 wide in a step of 80, which leaves a gap of 4.
    int x = CaptionX;
    for (QLabel *state : { m_ui.panelServerState, m_ui.mt4ServerState, m_ui.hookTimeState }) {
        state->setGeometry(x, y, StateWidth, 20);
        x += StateStep;
    }
    m_ui.panelServerState->setToolTip(QStringLiteral("Panel server"));
    m_ui.mt4ServerState->setToolTip(QStringLiteral("MT4 server"));
    m_ui.hookTimeState->setToolTip(QStringLiteral("Hook time endpoint"));
    m_ui.startButton->setGeometry(CaptionX, y + 26, 240, 30);

    m_ui.speedKnob = new SpeedKnob(m_ui.knobPanel);
    m_ui.speedKnob->setObjectName(QStringLiteral("speedKnob"));
    m_ui.speedKnob->setGeometry(Geometry::SpeedKnobRect);
    m_ui.speedCaption = makeLabel(QStringLiteral("Tester speed"), m_ui.knobPanel);
    m_ui.speedCaption->setObjectName(QStringLiteral("speedCaption"));
    QFont underlined = m_ui.speedCaption->font();
    underlined.setUnderline(true);
    m_ui.speedCaption->setFont(underlined);
    m_ui.speedCaption->setAlignment(Qt::AlignCenter);
    m_ui.speedCaption->setGeometry(Geometry::SpeedCaption);

    m_ui.hideSign = makeLabel(QStringLiteral("\u00d7"), this);
    m_ui.hideSign->setObjectName(QStringLiteral("hideSign"));
    m_ui.hideSign->setToolTip(QStringLiteral("Hide connection form"));
    m_ui.minimiseSign = makeLabel(MinimizeCaption, this);
    m_ui.minimiseSign->setObjectName(QStringLiteral("minimiseSign"));
    m_ui.minimiseSign->setToolTip(QStringLiteral("Toggle minimized"));
    for (QLabel *sign : { m_ui.hideSign, m_ui.minimiseSign }) {
        sign->setAlignment(Qt::AlignCenter);
        sign->setCursor(Qt::PointingHandCursor);
        sign->resize(Geometry::TitleSign);
        // A label has no click signal, so eventFilter watches the signs and turns a left release
        // into their action.
        sign->installEventFilter(this);
    }
    // Presses on the fields, the button and the knob stay with them.
    for (QWidget *control : std::initializer_list<QWidget *> { m_ui.panelServerIdEdit, m_ui.mt4ServerIdEdit,
             m_ui.hookTimeIdEdit, m_ui.fetchIntervalSpin, m_ui.startButton, m_ui.speedKnob })
        control->setAttribute(Qt::WA_NoMousePropagation);
    // Dragging any of these moves the borderless window, as a title bar would.
    for (QWidget *handle : std::initializer_list<QWidget *> { m_ui.panelServerIdCaption, m_ui.mt4ServerIdCaption,
             m_ui.panelServerState, m_ui.mt4ServerState, m_ui.hookTimeIdCaption, m_ui.hookTimeState,
             m_ui.fetchIntervalCaption, m_ui.knobPanel, m_ui.settingsPanel })
        m_drag->addSurface(handle);
}

// Connects the controls to the session and the link controller. IDs travel from the fields to the
// session only; a change made to them elsewhere in the session is not shown here.
void ConnectionWindow::bindLink()
{
    // An ID field always holds a valid ID: anything else falls back to "1".
    const auto bindIdField = [this](QLineEdit *edit, std::function<void(int)> apply) {
        connect(edit, &QLineEdit::textChanged, this, [edit, apply = std::move(apply)](const QString &text) {
            // IDs are at least 1, so 0 stands for "not an ID".
            const int id = LinkController::endpointIdFromText(text).value_or(0);
            // setText fires textChanged again, and that nested call applies the 1. The outer call
            // therefore returns without applying: entering "0" ends with "1" in the field and one
            // call of apply with 1.
            if (id < 1) {
                edit->setText(QStringLiteral("1"));
                return;
            }
            // Runs on each accepted edit, not at the end of typing: entering 12 applies 1 and then
            // 12.
            apply(id);
        });
    };
    bindIdField(m_ui.panelServerIdEdit, [this](int id) { m_session.setPanelServerId(id); });
    bindIdField(m_ui.mt4ServerIdEdit, [this](int id) { m_session.setMt4ServerId(id); });
    bindIdField(m_ui.hookTimeIdEdit, [this](int id) { m_session.setHookTimeId(id); });
    connect(m_ui.fetchIntervalSpin, &QSpinBox::valueChanged, &m_session, &TradeSession::setFetchInterval);
    // The click only asks for the change. The caption and the locked fields follow when the
    // session reports its new link state.
    connect(m_ui.startButton, &QPushButton::clicked, &m_link, &LinkController::toggleStarted);
    connect(&m_session, &TradeSession::linkStateChanged, this, &ConnectionWindow::onLinkStateChanged);

    bindSpeedKnob(*m_ui.speedKnob, m_session, m_commands);
}

void ConnectionWindow::onLinkStateChanged()
{
    const bool started = m_session.linkStarted();
    m_ui.startButton->setText(started ? StopCaption : StartCaption);
    m_ui.panelServerIdEdit->setEnabled(!started);
    m_ui.mt4ServerIdEdit->setEnabled(!started);
    setStateStyle(m_ui.panelServerState, started && !m_session.panelServerNameTaken());
    m_ui.panelServerState->setToolTip(m_session.panelServerNameTaken()
            ? QStringLiteral("Panel server: its ID is held by another process; retrying")
            : QStringLiteral("Panel server"));
    setStateStyle(m_ui.mt4ServerState, m_session.mt4ServerRunning());
    showDropped(m_ui.mt4ServerState, m_session.droppedMessages(), m_session.sendFailure());
    setStateStyle(m_ui.hookTimeState, m_session.hookTimeRunning());
}

// The knob panel keeps to the right edge, so the minimised window shows just the knob.
void ConnectionWindow::placeControls()
{
    m_ui.settingsPanel->move(2, 2);
    // isHidden reports an explicit hide. isVisible would also be false for a normal panel before
    // the window is first shown, and the knob would then be placed as if minimised.
    const bool minimised = m_ui.settingsPanel->isHidden();
    // At the design width the panel starts at 387 - 136 - 2 = 249, and y 26 clears the signs,
    // which end at 20. Minimised, the width is 140, so the panel sits at 2, 2.
    m_ui.knobPanel->move(width() - m_ui.knobPanel->width() - 2, minimised ? 2 : 26);
    m_ui.hideSign->move(width() - m_ui.hideSign->width() - 2, 2);
    m_ui.minimiseSign->move(m_ui.hideSign->x() - m_ui.minimiseSign->width() - 2, 2);
    // In the minimised window the signs lie over the knob panel's corner, so they must be above it
    // to be seen and clicked.
    m_ui.hideSign->raise();
    m_ui.minimiseSign->raise();
}

void ConnectionWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void ConnectionWindow::toggleMinimised()
{
    // Read before the next line changes the text, since the text is the state.
    const bool minimising = m_ui.minimiseSign->text() == MinimizeCaption;
    m_ui.minimiseSign->setText(minimising ? RestoreCaption : MinimizeCaption);
    m_ui.minimiseSign->setToolTip(minimising ? QStringLiteral("Toggle maximized") : QStringLiteral("Toggle minimized"));
    // Set before resizing, because placeControls reads the panel's hidden state to choose the
    // knob's height. The minimised size is then 140 by 144, above the minimum height of 110.
    m_ui.settingsPanel->setVisible(!minimising);
    if (minimising)
        resize(m_ui.knobPanel->width() + 4, m_ui.knobPanel->height() + 4);
    else
        resize(Geometry::DesignSize);
    // Placed again explicitly, as a resize to the same size sends no resize event.
    placeControls();
}

// Releases on the fields, the button and the knob do not propagate, and the filter consumes left
// releases on the signs. A release that does arrive moves the focus to the knob panel, so an ID
// field stops taking keys.
void ConnectionWindow::mouseReleaseEvent(QMouseEvent *event)
{
    m_ui.knobPanel->setFocus(Qt::MouseFocusReason);
    event->accept();
}

bool ConnectionWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui.hideSign || watched == m_ui.minimiseSign) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // close returns a bool and toggleMinimised nothing; the cast gives both branches the
            // same type. The release is then consumed and does not reach mouseReleaseEvent.
            watched == m_ui.hideSign ? static_cast<void>(close()) : toggleMinimised();
            return true;
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}
