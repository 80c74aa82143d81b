/*
 * Runs the order panel, a frameless window that positions its own parts. Order buttons read lots
 * and prices from the spin boxes, pass a refusal check and send a command through
 * SendMessageToTarget(); the knob's speed goes to an ID read from Form2. The text of MenuItem7
 * holds the market or pending mode, and the y position of FloatSpinEdit2 anchors the rows and tabs
 * in layoutBody(). Form2 and Form3 must exist before the first show, which opens the server and
 * client and resets the panel. Closing it shuts both down and closes the other windows.
 */
#include "panel/TForm1.h"

#include "link/LinkRoutines.h"
#include "link/TForm2.h"
#include "link/lib/korvel_link.h"
#include "orderlist/TForm3.h"
#include "panel/ClickableLabel.h"
#include "panel/GearSignLabel.h"
#include "panel/KnobRules.h"
#include "panel/OrderChecks.h"
#include "panel/RiskReward.h"
#include "panel/TuEButton.h"
#include "panel/TuEKnob.h"
#include "shell/Colors.h"
#include "shell/MessageDialog.h"
#include "shell/TAboutForm.h"
#include "shell/TMyConsoleForm.h"
#include "shell/WidgetStyle.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

// Form3 tests this pointer before it uses the panel. The constructor does not set it; the creating
// code has to.
TForm1 *Form1 = nullptr;

namespace {

// These captions are also compared at run time: MarketCaption tells the mode, and the three price
// captions tell PopupMenu1Popup() which label was clicked. Changing a label's text elsewhere would
// break those tests.
const QString MarketCaption = QStringLiteral("Market");
const QString TpCaption = QStringLiteral("TP Price");
const QString SlCaption = QStringLiteral("SL Price");
const QString PdCaption = QStringLiteral("PD Price");
const QString LevelHint = QStringLiteral("[DbClick] to reset");

constexpr std::uint32_t BodyColor = 0x2B2B2B;
constexpr int BodyTop = 32; // height of the title bar
constexpr int LevelRowTop = 88; // first level row in market mode
constexpr int LevelRowStep = 30; // distance between level rows
// Height gained in pending mode. The PD row takes 30 of it, the remaining 2 go to the tabs. The
// two minimum heights below differ by the same 32, so a window at the minimum of one mode lands on
// the minimum of the other.
constexpr int PendingHeightStep = 32;
constexpr int TradeInfoHeightStep = 90;
constexpr int HeightNudge = 5;
constexpr int MarketMinimumHeight = 218;
constexpr int PendingMinimumHeight = 250;

// An invalid colour, as from QColor(), leaves the background alone, so the panel shows what lies
// behind it.
QFrame *makePanel(QWidget *parent, const QColor &color)
{
    auto *panel = new QFrame(parent);
    if (color.isValid())
        WidgetStyle::setBackground(panel, color);
    return panel;
}

QDoubleSpinBox *makePriceField(QWidget *parent)
{
    auto *field = new QDoubleSpinBox(parent);
    // Prices run from 0 up, and 0 is the value the reset paths write. The field rounds to 5
    // decimals whatever PriceDigits says; the digits are applied when a command is built.
    field->setRange(0, 10000000);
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

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Korvel Remote"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Colors::fromBgr(BodyColor));
    p.setColor(QPalette::WindowText, Qt::red);
    setPalette(p);

    createTitleBar();
    // Created before the create calls below, since they use it as the parent of the order area,
    // the rows and the tabs.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFocusPolicy(Qt::ClickFocus);
    Panel1->installEventFilter(this);
    createOrderArea();
    createLevelRows();
    createTabs();
    createMenus();

    // Single shot: FormShow() starts it once, and it fires 200 milliseconds later.
    DropShadowCorrectionTimer = new QTimer(this);
    DropShadowCorrectionTimer->setInterval(200);
    DropShadowCorrectionTimer->setSingleShot(true);
    connect(DropShadowCorrectionTimer, &QTimer::timeout, this, &TForm1::DropShadowCorrectionTimerTimer);

    // The geometry is set after the create calls because a resize runs layoutBody(), which uses
    // their labels, fields and panels without null checks. FormShow() later lowers the maximum
    // height to the real one.
    setMaximumSize(999, 999);
    resize(280, 354);
    move(479, 338);
    FormCreate();
}

TForm1::~TForm1() = default;

// ---------------------------------------------------------------------------
// Construction

void TForm1::createTitleBar()
{
    Panel8 = makePanel(this, QColor());
    // Has no colour of its own, so the window's body colour shows through. The event filter makes
    // a press on the bar drag the window.
    Panel8->installEventFilter(this);

    auto *title = new ClickableLabel(QStringLiteral("Korvel Vorero zevav evodo"), Panel8);
    QFont titleFont = title->font();
    titleFont.setItalic(true);
    titleFont.setUnderline(true);
    title->setFont(titleFont);
    title->move(8, 8);
    // The label lies on top of the bar and gets the press itself, so it needs its own way to start
    // the drag.
    connect(title, &ClickableLabel::pressed, this, &TForm1::Panel1MouseDown);
    Label14 = title;

    auto *options = new GearSignLabel(Panel8);
    options->setToolTip(QStringLiteral("Options"));
    options->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(options, &ClickableLabel::clicked, this, &TForm1::Label13Click);
    // A right click opens the options menu at the pointer, while a left click goes to
    // Label13Click(), which opens the same menu below the sign.
    connect(options, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { PopupMenu2->popup(Label13->mapToGlobal(pos)); });
    Label13 = options;

    auto *minimise = new ClickableLabel(QStringLiteral("—"), Panel8);
    connect(minimise, &ClickableLabel::clicked, this, &TForm1::Label12Click);
    Label12 = minimise;

    auto *closeSign = new ClickableLabel(QStringLiteral("×"), Panel8);
    QFont closeFont = closeSign->font();
    closeFont.setPointSize(closeFont.pointSize() + 6);
    closeSign->setFont(closeFont);
    connect(closeSign, &ClickableLabel::clicked, this, &TForm1::Label11Click);
    Label11 = closeSign;

    // adjustSize() has to follow the font changes, because layoutBody() places the three signs
    // from the right by their widths.
    for (QLabel *label : { Label11, Label12, Label13, Label14 }) {
        WidgetStyle::setTextColor(label, Qt::white);
        label->adjustSize();
    }
    for (QLabel *label : { Label11, Label12, Label13 })
        label->setCursor(Qt::PointingHandCursor);
}

void TForm1::createOrderArea()
{
    auto *bid = new ClickableLabel(QStringLiteral("Bid"), Panel1);
    auto *ask = new ClickableLabel(QStringLiteral("Ask"), Panel1);
    for (ClickableLabel *label : { bid, ask }) {
        QFont f = label->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 1);
        label->setFont(f);
        // Like the title, the two price labels would otherwise swallow the press and leave dead
        // spots in the draggable surface.
        connect(label, &ClickableLabel::pressed, this, &TForm1::Panel1MouseDown);
    }
    WidgetStyle::setTextColor(bid, QColor(0x00, 0xFF, 0x00));
    WidgetStyle::setTextColor(ask, Qt::red);
    bid->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ask->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bid->setGeometry(8, 6, 92, 22);
    ask->setGeometry(180, 6, 92, 22);
    Label3 = bid;
    Label6 = ask;

    auto *mode = new ClickableLabel(QStringLiteral("[Market]"), Panel1);
    mode->setAlignment(Qt::AlignCenter);
    mode->setCursor(Qt::PointingHandCursor);
    mode->setToolTip(QStringLiteral("[Dbl Click] Toggle order execution type "));
    WidgetStyle::setTextColor(mode, QColor(0xE0, 0xE0, 0xE0));
    mode->setGeometry(100, 8, 80, 20);
    connect(mode, &ClickableLabel::doubleClicked, this, &TForm1::Label8DblClick);
    connect(mode, &ClickableLabel::entered, this, &TForm1::Label8MouseEnter);
    connect(mode, &ClickableLabel::left, this, &TForm1::Label8MouseLeave);
    Label8 = mode;

    uEButton1 = new TuEButton(QStringLiteral("BUY"), Panel1);
    uEButton2 = new TuEButton(QStringLiteral("SELL"), Panel1);
    uEButton1->setColor(Colors::fromBgr(0xC0DCC0));
    uEButton1->setFontColor(Colors::fromBgr(0x808000));
    uEButton2->setColor(Colors::fromBgr(0xCECEFF));
    uEButton2->setFontColor(Colors::fromBgr(0x000080));
    for (TuEButton *button : { uEButton1, uEButton2 }) {
        QFont f = button->font();
        f.setBold(true);
        button->setFont(f);
        // 16 is the resting size. The mouse handlers of both buttons switch to 18 and back to 16,
        // so a new size has to be changed there too.
        button->setFontSize(16);
        button->setCursor(Qt::PointingHandCursor);
    }
    uEButton1->setGeometry(6, 32, 94, 47);
    uEButton2->setGeometry(180, 32, 94, 47);
    connect(uEButton1, &QPushButton::clicked, this, &TForm1::uEButton1Click);
    connect(uEButton2, &QPushButton::clicked, this, &TForm1::uEButton2Click);
    connect(uEButton1, &TuEButton::mouseDown, this, &TForm1::uEButton1MouseDown);
    connect(uEButton1, &TuEButton::mouseUp, this, &TForm1::uEButton1MouseUp);
    connect(uEButton2, &TuEButton::mouseDown, this, &TForm1::uEButton2MouseDown);
    connect(uEButton2, &TuEButton::mouseUp, this, &TForm1::uEButton2MouseUp);

    FloatSpinEdit1 = new QDoubleSpinBox(Panel1);
    FloatSpinEdit1->setRange(0.01, 100);
    FloatSpinEdit1->setDecimals(2);
    FloatSpinEdit1->setSingleStep(0.01);
    FloatSpinEdit1->setValue(0.01);
    FloatSpinEdit1->setAlignment(Qt::AlignCenter);
    FloatSpinEdit1->setToolTip(QStringLiteral("Lots size\r\n[Ctrl+Wheel]: To rapid value change"));
    FloatSpinEdit1->setGeometry(104, 43, 72, 26);
    // Lets eventFilter() see the wheel before the field does, for the faster change with Ctrl.
    FloatSpinEdit1->installEventFilter(this);

    // The pending panels lie exactly over BUY and SELL; each holds two half-height buttons.
    // Filled, so nothing of BUY and SELL shows between the half-height buttons.
    Panel2 = makePanel(Panel1, Colors::fromBgr(BodyColor));
    Panel3 = makePanel(Panel1, Colors::fromBgr(BodyColor));
    // Creation order matters within each panel: layoutBody() takes the first child button for the
    // upper half and the second for the lower. Swapping two of these lines swaps the buttons on
    // screen.
    uEButton3 = new TuEButton(QStringLiteral("Buy Stop"), Panel2);
    uEButton4 = new TuEButton(QStringLiteral("Buy Limit"), Panel2);
    uEButton5 = new TuEButton(QStringLiteral("Sell Limit"), Panel3);
    uEButton6 = new TuEButton(QStringLiteral("Sell Stop"), Panel3);
    for (TuEButton *button : { uEButton3, uEButton4 }) {
        button->setColor(Colors::fromBgr(0xC0DCC0));
        button->setFontColor(Colors::fromBgr(0x808000));
    }
    for (TuEButton *button : { uEButton5, uEButton6 }) {
        button->setColor(Colors::fromBgr(0xCECEFF));
        button->setFontColor(Colors::fromBgr(0x000080));
    }
    for (TuEButton *button : { uEButton3, uEButton4, uEButton5, uEButton6 }) {
        QFont f = button->font();
        f.setBold(true);
        button->setFont(f);
        button->setCursor(Qt::PointingHandCursor);
    }
    connect(uEButton3, &QPushButton::clicked, this, &TForm1::uEButton3Click);
    connect(uEButton4, &QPushButton::clicked, this, &TForm1::uEButton4Click);
    connect(uEButton5, &QPushButton::clicked, this, &TForm1::uEButton5Click);
    connect(uEButton6, &QPushButton::clicked, this, &TForm1::uEButton6Click);
    Panel2->hide();
    Panel3->hide();
}

void TForm1::createLevelRows()
{
    // Describes one level row. label, box and field point at the members to fill, so a single loop
    // can build the three rows; caption is a reference and must name a string that outlives the
    // table, as the constants above do.
    struct Row
    {
        QLabel **label;
        const QString &caption;
        QCheckBox **box;
        QDoubleSpinBox **field;
        QString boxHint;
        void (TForm1::*dblClick)();
    };
    const Row rows[] = {
        { &Label7, PdCaption, &CheckBox3, &FloatSpinEdit4, QString(), &TForm1::Label7DblClick },
        { &Label1, TpCaption, &CheckBox1, &FloatSpinEdit2,
            QStringLiteral("[Auto TP by H Line]\r\n- TP will automatically set by placing H line name TP_Line in MT4"),
            &TForm1::Label1DblClick },
        { &Label2, SlCaption, &CheckBox2, &FloatSpinEdit3,
            QStringLiteral("[Auto SL by H Line]\r\n- SL will automatically set by placing H line name SL_Line in MT4"),
            &TForm1::Label2DblClick },
    };
    for (const Row &row : rows) {
        auto *label = new ClickableLabel(row.caption, Panel1);
        label->setToolTip(LevelHint);
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        WidgetStyle::setTextColor(label, QColor(0xE0, 0xE0, 0xE0));
        // The label is held in a local ClickableLabel pointer because its doubleClicked signal
        // does not exist on the QLabel type of the members.
        connect(label, &ClickableLabel::doubleClicked, this, row.dblClick);
        connect(label, &QWidget::customContextMenuRequested, this,
            [this, label](const QPoint &pos) { PopupMenu1->popup(label->mapToGlobal(pos)); });
        *row.label = label;
        *row.box = new QCheckBox(Panel1);
        (*row.box)->setToolTip(row.boxHint);
        (*row.box)->setCursor(Qt::PointingHandCursor);
        *row.field = makePriceField(Panel1);
    }
    // Connected after the loop, since the members are null until it has run.
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Change);
    connect(CheckBox2, &QCheckBox::toggled, this, &TForm1::CheckBox2Change);
    connect(CheckBox3, &QCheckBox::toggled, this, &TForm1::CheckBox3Change);
    // The TP and the PD field share one handler.
    connect(FloatSpinEdit2, &QDoubleSpinBox::valueChanged, this, &TForm1::FloatSpinEdit2Change);
    connect(FloatSpinEdit4, &QDoubleSpinBox::valueChanged, this, &TForm1::FloatSpinEdit2Change);
    connect(FloatSpinEdit3, &QDoubleSpinBox::valueChanged, this, &TForm1::FloatSpinEdit3Change);
    // Read-only until FormShow() flips the boxes on the first show, which leaves the three fields
    // editable.
    FloatSpinEdit2->setReadOnly(true);

    auto *rrr = new ClickableLabel(QStringLiteral("RRR"), Panel1);
    rrr->setToolTip(QStringLiteral("Reward to Risk ratio\r\n(Display only when TP SL was set)"));
    WidgetStyle::setTextColor(rrr, QColor(0xE0, 0xE0, 0xE0));
    Label4 = rrr;
    auto *ratio = new ClickableLabel(QStringLiteral("[BUY] 1:1"), Panel1);
    ratio->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont ratioFont = ratio->font();
    ratioFont.setBold(true);
    ratio->setFont(ratioFont);
    WidgetStyle::setTextColor(ratio, QColor(0xFF, 0xD0, 0x60));
    Label5 = ratio;

    // The y of FloatSpinEdit2 is more than a position: layoutBody() reads it back and derives the
    // SL row, the ratio line and the tabs from it. The PD field shares the spot because it is
    // hidden in market mode, the starting mode.
    FloatSpinEdit2->move(112, LevelRowTop);
    FloatSpinEdit4->move(112, LevelRowTop);
    for (QWidget *pdRow :
        { static_cast<QWidget *>(Label7), static_cast<QWidget *>(CheckBox3), static_cast<QWidget *>(FloatSpinEdit4) })
        pdRow->hide();
}

void TForm1::createTabs()
{
    PageControl1 = new QTabWidget(Panel1);
    PageControl1->tabBar()->setCursor(Qt::PointingHandCursor);
    PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { height: 18px; padding: 0px 10px; }"));
    TabSheet1 = createTradeInfoPage();
    TabSheet2 = createControllerPage();
    PageControl1->addTab(TabSheet1, QStringLiteral("Trade-Info"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Controller"));
    // Must stay before the connection below. Otherwise adding the tabs and selecting the second
    // one would run PageControl1Change() and change the window's height during construction.
    PageControl1->setCurrentIndex(1);
    // Only the user switches these tabs, so every change is a user's selection.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TForm1::PageControl1Change);
}

QWidget *TForm1::createTradeInfoPage()
{
    auto *page = new QWidget;
    ListView1 = new QTreeWidget(page);
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({ QStringLiteral("Parameter   "), QStringLiteral("Value") });
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::NoSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setFocusPolicy(Qt::NoFocus);
    ListView1->setColumnWidth(0, 150);
    ListView1->setColumnWidth(1, 118);
    const std::pair<const char *, const char *> rows[] = {
        { "Balance", "10000" },
        { "Equity", "10000" },
        { "Margin", "10000" },
        { "Free margin", "10000" },
        { "Margin level", "10000" },
        { "Unrealized P/L", "200" },
        { "Realized P/L", "5000" },
    };
    int index = 0;
    for (const auto &[name, value] : rows) {
        // Passing the tree as parent appends the item, so the rows appear in the order of the
        // array.
        auto *item = new QTreeWidgetItem(ListView1, { QString::fromLatin1(name), QString::fromLatin1(value) });
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // Odd rows take the menu-bar colour, even rows the window colour.
        const QColor background = Colors::design(index % 2 ? Colors::clMenuBar : Colors::clWindow);
        item->setBackground(0, background);
        item->setBackground(1, background);
        ++index;
    }
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListView1);
    return page;
}

QWidget *TForm1::createControllerPage()
{
    auto *page = new QWidget;
    Panel5 = makePanel(page, Colors::fromBgr(BodyColor));
    auto *fill = new QVBoxLayout(page);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(Panel5);

    Panel6 = makePanel(Panel5, QColor());
    Panel6->setGeometry(2, 2, 103, 96);
    Panel6->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel6->setLineWidth(2);
    QPalette bevel = Panel6->palette();
    bevel.setColor(QPalette::WindowText, Colors::design(Colors::clCaptionText));
    Panel6->setPalette(bevel);
    // A press on the frame around the knob drags the window, as on the other bare surfaces.
    Panel6->installEventFilter(this);

    uEKnob1 = new TuEKnob(Panel6);
    uEKnob1->setGeometry(2, 0, 98, 96);
    // Turning the knob just snaps it and updates Form2; the speed is sent from the release and
    // wheel handlers.
    connect(uEKnob1, &TuEKnob::changed, this, &TForm1::uEKnob1Change);
    connect(uEKnob1, &TuEKnob::mouseUp, this, &TForm1::uEKnob1MouseUp);
    connect(uEKnob1, &TuEKnob::mouseWheel, this, &TForm1::uEKnob1MouseWheel);

    Label9 = new QLabel(QStringLiteral("Tester speed"), Panel6);
    QFont underlined = Label9->font();
    underlined.setUnderline(true);
    Label9->setFont(underlined);
    WidgetStyle::setTextColor(Label9, Colors::design(Colors::clWindow));
    Label9->setAlignment(Qt::AlignCenter);
    Label9->setGeometry(2, 78, 99, 16);
    // The caption lies over the lower edge of the knob. With this attribute the mouse reaches the
    // knob as if the label were not there.
    Label9->setAttribute(Qt::WA_TransparentForMouseEvents);

    Notebook1 = new QStackedWidget(Panel5);
    Notebook1->setGeometry(107, 2, 167, 96);

    Page1 = new QWidget;
    Panel7 = makePanel(Page1, Colors::fromBgr(0x9999FF));
    Panel7->setGeometry(0, 0, 167, 64);
    CheckBox4 = WidgetStyle::makeGroupCloseBox(QStringLiteral("All Buy"), QString(), Panel7);
    CheckBox9 = WidgetStyle::makeGroupCloseBox(QStringLiteral("All Sell"), QString(), Panel7);
    CheckBox10 = WidgetStyle::makeGroupCloseBox(QStringLiteral("All Profit"), QString(), Panel7);
    CheckBox11 = WidgetStyle::makeGroupCloseBox(QStringLiteral("All Loss"), QString(), Panel7);
    Button1 = new QPushButton(QStringLiteral("Close market orders"), Page1);
    Button1->setToolTip(QStringLiteral("[Ctrl+Click] to Close all market orders"));
    Button1->setGeometry(3, 66, 161, 28);

    Page2 = new QWidget;
    Panel4 = makePanel(Page2, Colors::design(Colors::clGradientInactiveCaption));
    Panel4->setGeometry(0, 0, 167, 64);
    CheckBox5
        = WidgetStyle::makeGroupCloseBox(QStringLiteral("All BS"), QStringLiteral("Close all buy stop orders"), Panel4);
    CheckBox6 = WidgetStyle::makeGroupCloseBox(
        QStringLiteral("All SL"), QStringLiteral("Close all sell limit  orders"), Panel4);
    CheckBox7 = WidgetStyle::makeGroupCloseBox(
        QStringLiteral("All BL"), QStringLiteral("Close all buy limit orders"), Panel4);
    CheckBox8 = WidgetStyle::makeGroupCloseBox(
        QStringLiteral("All SS"), QStringLiteral("Close all sell stop orders"), Panel4);
    Button2 = new QPushButton(QStringLiteral("Close pending orders"), Page2);
    Button2->setToolTip(QStringLiteral("[Ctrl+Click] to close all pending orders"));
    Button2->setGeometry(3, 66, 161, 28);

    // Two rows of two boxes on each group panel.
    const QPoint places[] = { { 8, 8 }, { 88, 8 }, { 8, 36 }, { 88, 36 } };
    // The boxes are listed in reading order, so the first two fill the upper row. The market group
    // uses 4, 9, 10 and 11, which are the partners of boxes 1 to 4 in Form3.
    int i = 0;
    for (QCheckBox *box : { CheckBox4, CheckBox9, CheckBox10, CheckBox11 })
        box->move(places[i++]);
    i = 0;
    for (QCheckBox *box : { CheckBox5, CheckBox6, CheckBox7, CheckBox8 })
        box->move(places[i++]);

    // The order fixes the page numbers that MenuItem7Click() relies on: 0 for the market group, 1
    // for the pending group.
    Notebook1->addWidget(Page1);
    Notebook1->addWidget(Page2);
    Notebook1->setCurrentIndex(0);

    connect(CheckBox4, &QCheckBox::toggled, this, &TForm1::CheckBox4Change);
    connect(CheckBox5, &QCheckBox::toggled, this, &TForm1::CheckBox5Change);
    connect(CheckBox6, &QCheckBox::toggled, this, &TForm1::CheckBox6Change);
    connect(CheckBox7, &QCheckBox::toggled, this, &TForm1::CheckBox7Change);
    connect(CheckBox8, &QCheckBox::toggled, this, &TForm1::CheckBox8Change);
    connect(CheckBox9, &QCheckBox::toggled, this, &TForm1::CheckBox9Change);
    connect(CheckBox10, &QCheckBox::toggled, this, &TForm1::CheckBox10Change);
    connect(CheckBox11, &QCheckBox::toggled, this, &TForm1::CheckBox11Change);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    // The group closes are taken from the mouse release in eventFilter(), because their handler
    // needs the keyboard modifiers, which clicked does not carry.
    Button1->installEventFilter(this);
    Button2->installEventFilter(this);
    return page;
}

void TForm1::createMenus()
{
    MainMenu1 = new QMenu(this);
    // The text of this item is the mode itself: it names the current one, while MenuItem20 names
    // the one to switch to. Code that needs the mode compares this text with MarketCaption.
    MenuItem7 = MainMenu1->addAction(MarketCaption);
    connect(MenuItem7, &QAction::triggered, this, &TForm1::MenuItem7Click);

    PopupMenu1 = new QMenu(this);
    // The text is replaced by PopupMenu1Popup() as the menu opens, and MenuItem13Click() reads it
    // to learn which line to reset.
    MenuItem13 = PopupMenu1->addAction(QStringLiteral("Reset"));
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TForm1::PopupMenu1Popup);
    connect(MenuItem13, &QAction::triggered, this, &TForm1::MenuItem13Click);

    PopupMenu2 = new QMenu(this);
    MenuItem20 = PopupMenu2->addAction(QStringLiteral("Toggle to Pending"));
    PopupMenu2->addSeparator();
    MenuItem15 = PopupMenu2->addAction(QStringLiteral("Orders list"));
    MenuItem16 = PopupMenu2->addAction(QStringLiteral("Connections"));
    PopupMenu2->addSeparator();
    MenuItem17 = PopupMenu2->addAction(QStringLiteral("Debugger"));
    PopupMenu2->addSeparator();
    MenuItem21 = PopupMenu2->addAction(QStringLiteral("Visit ") + QStringLiteral(KORVEL_WEBSITE_HOST));
    MenuItem18 = PopupMenu2->addAction(QStringLiteral("About"));
    MenuItem19 = PopupMenu2->addAction(QStringLiteral("Exit"));
    // The handler numbers do not follow the item numbers: the order list item, MenuItem15, runs
    // MenuItem2Click(), and MenuItem20 shares the handler of MenuItem7. Go by these lines when
    // looking for an item's code.
    connect(MenuItem20, &QAction::triggered, this, &TForm1::MenuItem7Click);
    connect(MenuItem15, &QAction::triggered, this, &TForm1::MenuItem2Click);
    connect(MenuItem16, &QAction::triggered, this, &TForm1::MenuItem3Click);
    connect(MenuItem17, &QAction::triggered, this, &TForm1::MenuItem4Click);
    connect(MenuItem21, &QAction::triggered, this, &TForm1::MenuItem21Click);
    connect(MenuItem18, &QAction::triggered, this, &TForm1::MenuItem5Click);
    connect(MenuItem19, &QAction::triggered, this, &TForm1::MenuItem19Click);
}

// Places the anchored parts: the body under the title bar, the rows that follow
// the TP field, and the tabs that fill the rest of the body.
void TForm1::layoutBody()
{
    Panel8->setGeometry(0, 0, width(), BodyTop);
    // Placed from the right edge inwards, each sign relative to the one before, so the order of
    // these three lines matters.
    Label11->move(width() - Label11->width() - 8, (BodyTop - Label11->height()) / 2);
    Label12->move(Label11->x() - Label12->width() - 10, (BodyTop - Label12->height()) / 2);
    Label13->move(Label12->x() - Label13->width() - 10, (BodyTop - Label13->height()) / 2);
    Panel1->setGeometry(0, BodyTop, width(), height() - BodyTop);

    const int fieldX = 112;
    // With a width of 280 the field gets 280 - 112 - 6 = 162, which leaves a margin of 6 on the
    // right.
    const int fieldWidth = Panel1->width() - fieldX - 6;
    auto placeRow = [&](QCheckBox *box, QLabel *label, QDoubleSpinBox *field, int top) {
        box->setGeometry(8, top + 4, 18, 18);
        label->setGeometry(30, top, fieldX - 34, 26);
        field->setGeometry(fieldX, top, fieldWidth, 26);
    };
    // 88 in market mode and 118 in pending mode, where MenuItem7Click() has moved the field down
    // by one row. placeRow() writes the same value back, so repeated layouts do not drift.
    const int tpTop = FloatSpinEdit2->y();
    placeRow(CheckBox3, Label7, FloatSpinEdit4, LevelRowTop);
    placeRow(CheckBox1, Label1, FloatSpinEdit2, tpTop);
    placeRow(CheckBox2, Label2, FloatSpinEdit3, tpTop + LevelRowStep);
    Label4->setGeometry(30, tpTop + 2 * LevelRowStep, 60, 22);
    Label5->setGeometry(fieldX, tpTop + 2 * LevelRowStep, fieldWidth, 22);

    // bottom() is the last row inside the rectangle, hence the + 1 before the gap of 8. In market
    // mode the ratio line covers 148 to 169, so the tabs start at 178; in pending mode they start
    // at 208. The qMax() keeps the height from going negative in a very low window.
    const int tabsTop = Label5->geometry().bottom() + 1 + 8;
    PageControl1->setGeometry(4, tabsTop, Panel1->width() - 8, qMax(0, Panel1->height() - tabsTop - 4));

    Panel2->setGeometry(uEButton1->geometry());
    Panel3->setGeometry(uEButton2->geometry());
    // A button height of 47 gives halves of 23. The lower one starts at 47 - 23 = 24, so a single
    // pixel row stays free between the two.
    const int half = uEButton1->height() / 2;
    for (QFrame *panel : { Panel2, Panel3 }) {
        // Relies on the children being listed in creation order and on two buttons per panel;
        // at(1) fails with fewer.
        const auto buttons = panel->findChildren<TuEButton *>(Qt::FindDirectChildrenOnly);
        buttons.at(0)->setGeometry(0, 0, panel->width(), half);
        buttons.at(1)->setGeometry(0, panel->height() - half, panel->width(), half);
    }
}

// ---------------------------------------------------------------------------
// Order entry

void TForm1::placeMarketOrder(Commands::Side side)
{
    const double tp = FloatSpinEdit2->value();
    const double sl = FloatSpinEdit3->value();
    // A refusal text is shown to the user and ends the attempt before anything is sent; an empty
    // optional lets the order through.
    if (const auto refusal = marketOrderRefusal(side, tp, sl, CurrentPrice, PriceDigits)) {
        MessageDialog::show(*refusal);
        return;
    }
    // The lots come straight from the spin box, whose range keeps them between 0.01 and 100.
    SendMessageToTarget(
        Commands::CommandSlot, Commands::marketOrder(side, FloatSpinEdit1->value(), tp, sl, PriceDigits));
}

void TForm1::placePendingOrder(Commands::PendingKind kind)
{
    const double tp = FloatSpinEdit2->value();
    const double sl = FloatSpinEdit3->value();
    const double pd = FloatSpinEdit4->value();
    // The price order differs between the two calls: the check takes TP, SL, PD, the command takes
    // PD, lots, TP, SL. They are plain doubles, so a mix-up would compile.
    if (const auto refusal = pendingOrderRefusal(kind, tp, sl, pd, CurrentPrice)) {
        MessageDialog::show(*refusal);
        return;
    }
    SendMessageToTarget(
        Commands::CommandSlot, Commands::pendingOrder(kind, pd, FloatSpinEdit1->value(), tp, sl, PriceDigits));
}

void TForm1::uEButton1Click()
{
    placeMarketOrder(Commands::Side::Buy);
}
void TForm1::uEButton2Click()
{
    placeMarketOrder(Commands::Side::Sell);
}
void TForm1::uEButton3Click()
{
    placePendingOrder(Commands::PendingKind::BuyStop);
}
void TForm1::uEButton4Click()
{
    placePendingOrder(Commands::PendingKind::BuyLimit);
}
void TForm1::uEButton5Click()
{
    placePendingOrder(Commands::PendingKind::SellLimit);
}
void TForm1::uEButton6Click()
{
    placePendingOrder(Commands::PendingKind::SellStop);
}

void TForm1::uEButton1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers)
{
    // The larger caption is the visual answer to the press; the order itself hangs on the clicked
    // signal.
    uEButton1->setFontSize(18);
}
void TForm1::uEButton1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers)
{
    uEButton1->setFontSize(16);
}
void TForm1::uEButton2MouseDown(Qt::MouseButton, Qt::KeyboardModifiers)
{
    uEButton2->setFontSize(18);
}
void TForm1::uEButton2MouseUp(Qt::MouseButton, Qt::KeyboardModifiers)
{
    uEButton2->setFontSize(16);
}

void TForm1::FloatSpinEdit1MouseWheel(int delta, Qt::KeyboardModifiers modifiers)
{
    // Without Ctrl the field's own wheel step of the spin box does the work alone. With Ctrl this
    // adds or removes a whole lot first: 0.50 goes up to 1.50, and down to the minimum 0.01, since
    // -0.50 is out of range.
    if (!(modifiers & Qt::ControlModifier))
        return;
    // The spin box holds the value within its limits.
    FloatSpinEdit1->setValue(FloatSpinEdit1->value() + (delta > 0 ? 1 : -1));
}

void TForm1::MenuItem7Click()
{
    // Toggles between the two modes. Both branches do the same steps with opposite signs, so a
    // change to one needs its counterpart in the other, or the window drifts with each switch.
    if (MenuItem7->text() == MarketCaption) {
        MenuItem7->setText(QStringLiteral("Pending"));
        MenuItem20->setText(QStringLiteral("Toggle to Market"));
        Label8->setText(QStringLiteral("[Pending]"));
        Notebook1->setCurrentIndex(1);
        // Makes room before the rows move down. This resize already runs layoutBody(), but still
        // with the old position of the TP field.
        changeHeightBy(PendingHeightStep, PendingMinimumHeight);
        Panel2->show();
        Panel3->show();
        // Raised so that they cover BUY and SELL and take their clicks while the pending mode
        // lasts.
        Panel2->raise();
        Panel3->raise();
        // Moving the field changes nothing else by itself; the layoutBody() call after it carries
        // the other rows and the tabs along.
        FloatSpinEdit2->move(FloatSpinEdit2->x(), FloatSpinEdit2->y() + LevelRowStep);
        layoutBody();
        nudgeHeight();
        Label7->show();
        FloatSpinEdit4->show();
        CheckBox3->show();
        // The PD line follows its box again. The box keeps its tick while hidden, so a line that
        // was on before the switch to market mode comes back here.
        SendMessageToTarget(Commands::CommandSlot,
            CheckBox3->isChecked() ? Commands::lineShow(Commands::Line::PD) : Commands::lineHide(Commands::Line::PD));
    } else {
        MenuItem7->setText(MarketCaption);
        MenuItem20->setText(QStringLiteral("Toggle to Pending"));
        Label8->setText(QStringLiteral("[Market]"));
        Notebook1->setCurrentIndex(0);
        changeHeightBy(-PendingHeightStep, MarketMinimumHeight);
        Panel2->hide();
        Panel3->hide();
        FloatSpinEdit2->move(FloatSpinEdit2->x(), FloatSpinEdit2->y() - LevelRowStep);
        layoutBody();
        nudgeHeight();
        Label7->hide();
        FloatSpinEdit4->hide();
        CheckBox3->hide();
        // The PD line has no use without the PD row, so it is hidden whatever the box says, and
        // the box is left as it is.
        SendMessageToTarget(Commands::CommandSlot, Commands::lineHide(Commands::Line::PD));
    }
}

void TForm1::Label8DblClick()
{
    // Goes through the menu item, so the label and the menu share one path for the switch.
    MenuItem7->trigger();
}

// The new height is taken from the height before the limits change, because
// Qt already clips the window when a limit moves below its height.
void TForm1::changeHeightBy(int delta, int minimumHeight)
{
    // Moves the maximum height along with the height. From 354 with a maximum of 354, a step of 32
    // gives 386 for both; going back, lowering the maximum has already brought the window to 354,
    // and a target computed after that would come out at 322.
    const int target = height() + delta;
    setMaximumHeight(maximumHeight() + delta);
    setMinimumHeight(minimumHeight);
    resize(width(), target);
}

// A short shrink-and-grow (or grow-and-shrink at the lower limit) makes the
// anchored layout settle at the new size.
void TForm1::nudgeHeight()
{
    // Chooses the direction that stays within the lower limit. At a height of 250 with minimum
    // 250, shrinking first would be stopped at 250 and the growth would then leave 255.
    if (height() - HeightNudge < minimumHeight()) {
        resize(width(), height() + HeightNudge);
        resize(width(), height() - HeightNudge);
    } else {
        resize(width(), height() - HeightNudge);
        resize(width(), height() + HeightNudge);
    }
}

// ---------------------------------------------------------------------------
// Price levels

void TForm1::autoLineChanged(QCheckBox *box, QDoubleSpinBox *field, Commands::Line line)
{
    // A ticked box hands the price over to the line: the field is locked against typing but keeps
    // its value. Unticking unlocks it, sets it to 0 and hides the line.
    if (box->isChecked()) {
        field->setReadOnly(true);
        SendMessageToTarget(Commands::CommandSlot, Commands::lineShow(line));
    } else {
        field->setReadOnly(false);
        // Emits valueChanged when the value was not 0 already, which brings the ratio display up
        // to date.
        field->setValue(0);
        SendMessageToTarget(Commands::CommandSlot, Commands::lineHide(line));
    }
}

void TForm1::CheckBox1Change()
{
    autoLineChanged(CheckBox1, FloatSpinEdit2, Commands::Line::TP);
}
void TForm1::CheckBox2Change()
{
    autoLineChanged(CheckBox2, FloatSpinEdit3, Commands::Line::SL);
}
void TForm1::CheckBox3Change()
{
    autoLineChanged(CheckBox3, FloatSpinEdit4, Commands::Line::PD);
}

void TForm1::levelDoubleClicked(QCheckBox *box, QDoubleSpinBox *field, Commands::Line line)
{
    // With the box ticked the line governs the price, so the reset is sent as a command and the
    // locked field is not touched. Otherwise the field is simply cleared and nothing is sent.
    if (box->isChecked())
        SendMessageToTarget(Commands::CommandSlot, Commands::lineReset(line));
    else
        field->setValue(0);
}

void TForm1::Label1DblClick()
{
    levelDoubleClicked(CheckBox1, FloatSpinEdit2, Commands::Line::TP);
}
void TForm1::Label2DblClick()
{
    levelDoubleClicked(CheckBox2, FloatSpinEdit3, Commands::Line::SL);
}
void TForm1::Label7DblClick()
{
    levelDoubleClicked(CheckBox3, FloatSpinEdit4, Commands::Line::PD);
}

// Names the reset item after the level label under the cursor; anywhere else
// the item keeps the name of the previous opening.
void TForm1::PopupMenu1Popup()
{
    // aboutToShow fires before the menu is on screen, so the widget under the pointer is still the
    // label that was clicked. The cast gives null when there is no widget there or it is no label.
    const auto *label = qobject_cast<const QLabel *>(QApplication::widgetAt(QCursor::pos()));
    if (!label)
        return;
    if (label->text() == TpCaption)
        MenuItem13->setText(QStringLiteral("Reset TP_Price"));
    else if (label->text() == SlCaption)
        MenuItem13->setText(QStringLiteral("Reset SL_Price"));
    else if (label->text() == PdCaption)
        MenuItem13->setText(QStringLiteral("Reset PD_Price"));
}

void TForm1::MenuItem13Click()
{
    // These strings must match those set in PopupMenu1Popup() to the letter. The plain starting
    // text matches none of them, so nothing is sent.
    const QString caption = MenuItem13->text();
    if (caption == QLatin1String("Reset TP_Price"))
        SendMessageToTarget(Commands::CommandSlot, Commands::lineReset(Commands::Line::TP));
    else if (caption == QLatin1String("Reset SL_Price"))
        SendMessageToTarget(Commands::CommandSlot, Commands::lineReset(Commands::Line::SL));
    else if (caption == QLatin1String("Reset PD_Price"))
        SendMessageToTarget(Commands::CommandSlot, Commands::lineReset(Commands::Line::PD));
}

void TForm1::FloatSpinEdit2Change()
{
    // Serves two fields, TP and PD, so it takes no value from the signal; the update reads the
    // fields itself.
    UpdateRiskRewardLabel();
}
void TForm1::FloatSpinEdit3Change()
{
    UpdateRiskRewardLabel();
}

double TForm1::RiskRewardRatio(double entry) const
{
    // The leading :: is required: inside the class the plain name finds this member, which hides
    // the free function with three arguments.
    return ::RiskRewardRatio(entry, FloatSpinEdit2->value(), FloatSpinEdit3->value());
}

void TForm1::UpdateRiskRewardLabel()
{
    // The first argument is true in market mode. The fields are passed on as they stand, together
    // with the current price.
    Label5->setText(riskRewardCaption(MenuItem7->text() == MarketCaption, CurrentPrice, FloatSpinEdit2->value(),
        FloatSpinEdit3->value(), FloatSpinEdit4->value()));
}

// ---------------------------------------------------------------------------
// Controller tab

void TForm1::uEKnob1Change()
{
    // Snaps the knob to a whole position, so a turn to 3.4 ends at 3. It runs on each change,
    // which keeps the value sent later a whole number.
    uEKnob1->setPosition(roundHalfToEven(uEKnob1->position()));
    // Keeps the knob in Form2 at the same position, because FormShow() takes the speed for its
    // reset command from there.
    if (Form2 && Form2->uEKnob1)
        Form2->uEKnob1->setPosition(uEKnob1->position());
}

void TForm1::sendSpeed()
{
    // The ID is read on each call, so an edit in Form2 counts from the next message. toInt() gives
    // 0 when the text is not a whole number. Form2 is used here without a null check.
    const int mt4ServerId = Form2->Edit2->text().toInt();
    SendMessageToID(
        mt4ServerId, Commands::CommandSlot, Commands::speed(Commands::speedValue(uEKnob1->max(), uEKnob1->position())));
}

void TForm1::uEKnob1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers)
{
    // Sending on release gives one message per turn of the knob, not one per step passed on the
    // way.
    sendSpeed();
}

void TForm1::uEKnob1MouseWheel(int delta, Qt::KeyboardModifiers, bool *handled)
{
    // Rolling up lowers the position by one and rolling down raises it. No mouse release follows a
    // wheel step, so the speed is sent right here.
    uEKnob1->setPosition(delta > 0 ? uEKnob1->position() - 1 : uEKnob1->position() + 1);
    sendSpeed();
    if (handled)
        *handled = true;
}

void TForm1::CheckBox4Change()
{
    // Copies the tick to the partner box in Form3, whose handler writes it back to this one. That
    // second write changes nothing, so the loop ends. These handlers use Form3 unchecked, so it
    // must exist before a box can toggle.
    Form3->CheckBox1->setChecked(CheckBox4->isChecked());
}
void TForm1::CheckBox9Change()
{
    Form3->CheckBox2->setChecked(CheckBox9->isChecked());
}
void TForm1::CheckBox10Change()
{
    Form3->CheckBox3->setChecked(CheckBox10->isChecked());
}
void TForm1::CheckBox11Change()
{
    Form3->CheckBox4->setChecked(CheckBox11->isChecked());
}
void TForm1::CheckBox5Change()
{
    Form3->CheckBox5->setChecked(CheckBox5->isChecked());
}
void TForm1::CheckBox6Change()
{
    Form3->CheckBox6->setChecked(CheckBox6->isChecked());
}
void TForm1::CheckBox7Change()
{
    Form3->CheckBox7->setChecked(CheckBox7->isChecked());
}
void TForm1::CheckBox8Change()
{
    Form3->CheckBox8->setChecked(CheckBox8->isChecked());
}

void TForm1::Button1MouseUp(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // The handler in Form3 reads its own boxes, which is enough because the ticks here have been
    // copied there. It clears them afterwards, and the mirroring clears the ones on this panel.
    Form3->Button1MouseUp(sender, button, shift, x, y);
}

void TForm1::Button2MouseUp(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    Form3->Button2MouseUp(sender, button, shift, x, y);
}

// The close buttons act on a mouse release only; a click from the keyboard does nothing.
void TForm1::Button1Click() { }

// ---------------------------------------------------------------------------
// Window

void TForm1::FormCreate()
{
    // Starting state before the first show. 5 digits also match the decimals of the price fields.
    CurrentPrice = 0;
    PriceDigits = 5;
    FirstShowDone = false;
    // Linux desktops have no per-class shadow style: the compositor draws the
    // shadow of this frameless window where it draws shadows at all.
}

void TForm1::FormShow()
{
    // showEvent() comes again after each hide and show; the start-up below must not be repeated
    // then.
    if (FirstShowDone)
        return;
    FirstShowDone = true;
    // Server and client come first, since the box flips below already send commands. Both numbers
    // are taken from the edit fields of Form2.
    ServerCreate(Form2->Edit1->text().toInt());
    CreateClient(Form2->Edit2->text().toInt());

    // Each flip runs the box's handler, so every line is shown and hidden once
    // and every price field ends editable at 0.
    for (QCheckBox *box : { CheckBox1, CheckBox1, CheckBox2, CheckBox2, CheckBox3, CheckBox3 })
        box->setChecked(!box->isChecked());

    Form2->Button1->click();

    // Follows the click above, so the boxes end clear whatever its handlers did. Clearing a box
    // that is already clear emits nothing and sends nothing.
    for (QCheckBox *box : { CheckBox1, CheckBox2, CheckBox3 })
        box->setChecked(false);
    // Two real changes of TP, so the reward-to-risk display is recomputed.
    FloatSpinEdit2->setValue(0.01);
    FloatSpinEdit2->setValue(0);
    FloatSpinEdit3->setValue(0);
    FloatSpinEdit4->setValue(0);

    // Index 0 is the opened orders tab, the first one Form3 adds.
    Form3->PageControl1->setCurrentIndex(0);
    // Turns the present height into the upper limit. The mode switch and the tab change shift this
    // limit by their own steps, and PageControl1Change() uses it as the height to go to.
    setMaximumHeight(height());
    // Sent at the end, after the box flips and the field resets, and carries the speed of the knob
    // in Form2.
    SendMessageToTarget(Commands::CommandSlot,
        Commands::resetTradePanel(Commands::speedValue(Form2->uEKnob1->max(), Form2->uEKnob1->position())));
    DropShadowCorrectionTimer->start();
}

void TForm1::FormClose()
{
    ServerDestroy();
    DestroyClient();
}

void TForm1::startWindowDrag()
{
    // windowHandle() is null until the native window exists. The move is left to the window
    // system, so no mouse tracking is needed here, and it also works where a program may not place
    // its own windows.
    if (QWindow *window = windowHandle())
        window->startSystemMove();
}

void TForm1::Panel1MouseDown()
{
    // Takes the focus from a field being edited before the window system takes over the mouse.
    Panel1->setFocus(Qt::MouseFocusReason);
    startWindowDrag();
}

void TForm1::Panel1Click()
{
    Panel1->setFocus(Qt::MouseFocusReason);
}

void TForm1::Label11Click()
{
    close();
}
void TForm1::Label12Click()
{
    showMinimized();
}

void TForm1::Label13Click()
{
    // Opens at the lower left corner of the sign, so the menu does not cover it.
    PopupMenu2->popup(Label13->mapToGlobal(QPoint(0, Label13->height())));
}

void TForm1::Label8MouseEnter()
{
    // The label has a fixed rectangle from createOrderArea(), so the wider bold text does not push
    // its neighbours.
    QFont f = Label8->font();
    f.setBold(true);
    Label8->setFont(f);
}

void TForm1::Label8MouseLeave()
{
    QFont f = Label8->font();
    f.setBold(false);
    Label8->setFont(f);
}

void TForm1::PageControl1Change(int index)
{
    // The trade info page, index 0, needs 90 more than the controller. Starting from a maximum of
    // 354, selecting it gives 444 and going back gives 354. The window goes to its full maximum
    // height each time, so a height reduced by hand is lost on a tab change.
    const int delta = index == 0 ? TradeInfoHeightStep : -TradeInfoHeightStep;
    setMaximumHeight(maximumHeight() + delta);
    resize(width(), maximumHeight());
    resize(width(), height() - HeightNudge);
    resize(width(), height() + HeightNudge);
}

// The shadow needs no correction where the compositor draws it; the timer only
// runs once after the first show.
void TForm1::DropShadowCorrectionTimerTimer()
{
    DropShadowCorrectionTimer->stop();
}

namespace {
void bringUp(QWidget *window)
{
    // show() alone would leave a minimised window minimised, so both states are cleared before it
    // is raised and given the focus. A maximised window therefore returns to its normal size.
    window->show();
    window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    window->raise();
    window->activateWindow();
}
} // namespace

void TForm1::MenuItem2Click()
{
    bringUp(Form3);
}
void TForm1::MenuItem3Click()
{
    bringUp(Form2);
}

void TForm1::MenuItem4Click()
{
    MyConsoleForm->show();
    MyConsoleForm->raise();
}

void TForm1::MenuItem5Click()
{
    AboutForm->ShowWithAppNameAndVersion(QStringLiteral("Korvel Vorero Zevav Evodo"), QString());
}

void TForm1::MenuItem19Click()
{
    close();
}

void TForm1::MenuItem21Click()
{
    // The host is a string macro without a scheme, also used in the menu caption, so the scheme is
    // put in front here.
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + QStringLiteral(KORVEL_WEBSITE_HOST)));
}

// ---------------------------------------------------------------------------
// Events

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs after the base class has handled the event; FormShow() itself sees to it that the
    // start-up happens once.
    FormShow();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Server and client are shut down before the other windows are closed.
    FormClose();
    // Closing the panel ends the program: the other windows only hide when
    // closed, so close them too and this is the last window to go.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            window->close();
    event->accept();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The panel has no layout manager for its main parts, so without this call they would keep
    // their old places when the size changes.
    layoutBody();
}

void TForm1::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    startWindowDrag();
}

// A click on the window's own surface takes the focus away from the fields.
void TForm1::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    Panel1Click();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The delta is handed on before the field handles the event, so the whole-lot step and the
    // field's own step add up.
    if (watched == FloatSpinEdit1 && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        FloatSpinEdit1MouseWheel(wheel->angleDelta().y(), wheel->modifiers());
        return false; // the field still takes its own wheel step
    }
    // Presses on the bare surfaces start a window drag and are consumed here.
    if ((watched == Panel1 || watched == Panel8 || watched == Panel6) && event->type() == QEvent::MouseButtonPress) {
        Panel1MouseDown();
        return true;
    }
    if (watched == Panel1 && event->type() == QEvent::MouseButtonRelease) {
        Panel1Click();
        return true;
    }
    // The position test makes a release outside the button count as a cancelled press.
    if ((watched == Button1 || watched == Button2) && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        auto *button = static_cast<QPushButton *>(watched);
        if (button->rect().contains(pos)) {
            if (button == Button1)
                Button1MouseUp(button, mouse->button(), mouse->modifiers(), pos.x(), pos.y());
            else
                Button2MouseUp(button, mouse->button(), mouse->modifiers(), pos.x(), pos.y());
        }
        // Not consumed, so that the push button still sees the release and does not stay pressed
        // down.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}
