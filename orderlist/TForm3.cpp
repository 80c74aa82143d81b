/*
 * Builds the order list window, with an opened and a history tab, each a tree view over its own
 * OrderTableModel. The constructor makes the models, then the tabs, then the connections, and each
 * stage uses pointers set by the one before. A selected row ends up in SelectIndex; the context
 * menu turns its caption, with prices read from Form1, into a command sent by sendCommand(). Group
 * closes start from a mouse release in eventFilter(), read the check boxes and then clear them.
 * Ticks are mirrored to Form1, which forwards its own group closes to the same handlers.
 */
#include "orderlist/TForm3.h"

#include "link/Commands.h"
#include "link/LinkRoutines.h"
#include "orderlist/GridItemDelegate.h"
#include "orderlist/OrderSort.h"
#include "orderlist/OrderTableModel.h"
#include "orderlist/OrderTreeView.h"
#include "panel/TForm1.h"
#include "shell/Colors.h"
#include "shell/WidgetStyle.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

// The constructor does not fill this pointer, so it stays null until the code that creates the
// window assigns it.
TForm3 *Form3 = nullptr;

namespace {

using OrderSort::Comparison;

constexpr std::uint32_t WindowBgr = 0x2B2B2B;
constexpr std::uint32_t MarketPanelBgr = 0x9999FF;
// 510 is both the starting and the minimum width, so the window can grow sideways but not shrink.
// Its height starts at 327 and may go down to 250.
constexpr int DesignClientWidth = 510;
constexpr int DesignClientHeight = 327;
constexpr int MinimumClientHeight = 250;

// Entry n tells sortTable() how to compare column n, so the list must keep the order and number of
// the headings given to OpenedOrders. Open time at index 5 compares as text, Lots at index 6 as a
// value. A column beyond the end of the list is not sorted.
const std::vector<Comparison> OpenedComparisons = {
    Comparison::Caption,
    Comparison::SubItemText,
    Comparison::SubItemValue,
    Comparison::SubItemValue,
    Comparison::SubItemValue,
    Comparison::SubItemText,
    Comparison::SubItemValue,
    Comparison::SubItemValue,
};
// The same rule for the ten history headings. Close price at index 5 pushes the rest along, so the
// two times sit at 6 and 7 and Lots at 8.
const std::vector<Comparison> HistoryComparisons = {
    Comparison::Caption,
    Comparison::SubItemText,
    Comparison::SubItemValue,
    Comparison::SubItemValue,
    Comparison::SubItemValue,
    Comparison::SubItemValue,
    Comparison::SubItemText,
    Comparison::SubItemText,
    Comparison::SubItemValue,
    Comparison::SubItemValue,
};

// The parent owns the label. The font is a local copy, so it has to be set back for bold and
// underline to take effect.
QLabel *makeLabel(const QString &text, QWidget *parent, bool bold = false, bool underline = false)
{
    auto *label = new QLabel(text, parent);
    WidgetStyle::setTextColor(label, Colors::design(Colors::clInfoBk));
    QFont font = label->font();
    font.setBold(bold);
    font.setUnderline(underline);
    label->setFont(font);
    return label;
}

QPushButton *makeCloseButton(const QString &caption, const QString &hint, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(hint);
    return button;
}

// The totals beneath a table: a title (underlined) with its value right-aligned beside it, twice.
QGridLayout *totalsLayout(QLabel *countTitle, QLabel *count, QLabel *profitTitle, QLabel *profit)
{
    // Created without a parent; the addLayout() call in the tab builders takes it over. The labels
    // already belong to their panel.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    profit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(countTitle, 0, 0);
    grid->addWidget(count, 0, 1);
    grid->addWidget(profitTitle, 1, 0);
    grid->addWidget(profit, 1, 1);
    // The empty third row takes the spare height, which keeps the two totals rows together at the
    // top.
    grid->setRowStretch(2, 1);
    return grid;
}

} // namespace

// Qt::Window makes this a separate window even when a parent is given; the parent still owns it.
TForm3::TForm3(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Order list"));
    // Closing this window only hides it; the program ends with the order panel.
    setAttribute(Qt::WA_QuitOnClose, false);
    WidgetStyle::setBackground(this, Colors::fromBgr(WindowBgr));

    PageControl1 = new QTabWidget(this);
    // The tab captions take the page control's own font: bold, in the info text colour.
    QTabBar *tabs = PageControl1->tabBar();
    QFont tabFont = tabs->font();
    tabFont.setBold(true);
    tabs->setFont(tabFont);
    QPalette tabPalette = QApplication::palette(tabs);
    tabPalette.setColor(QPalette::WindowText, Colors::design(Colors::clInfoText));
    tabPalette.setColor(QPalette::ButtonText, Colors::design(Colors::clInfoText));
    tabs->setPalette(tabPalette);

    // Both models must exist before the tab builders run, because those pass them to setupTable().
    // The number after the headings is one less than the heading count, 7 for 8 and 9 for 10: the
    // first column is the caption and the others are sub-items.
    OpenedOrders
        = new OrderTableModel({ "ID", "Type", "Open price", "TP", "SL", "Open time", "Lots", "P/L  " }, 7, this);
    HistoryOrders = new OrderTableModel(
        { "ID", "Type", "Open price", "TP", "SL", "Close price", "Open time", "Close time", "Lots", "P/L   " }, 9,
        this);
    HistoryOrders->setTakeProfitStopLossTint(true);

    // Tabs are numbered in the order they are added, so the opened orders get index 0, the index
    // Form1 selects on its first show.
    buildOpenedOrdersTab();
    buildHistoryTab();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
    setMinimumSize(DesignClientWidth, MinimumClientHeight);
    resize(DesignClientWidth, DesignClientHeight);

    PopupMenu1 = new QMenu(this);
    MenuItem1 = PopupMenu1->addAction(QStringLiteral("Close order"));
    QMenu *modify = PopupMenu1->addMenu(QStringLiteral("Modify"));
    // menuAction() is the entry that opens the submenu. Keeping it lets PopupMenu1Popup() hide the
    // submenu along with the other items; it needs no click handler.
    MenuItem2 = modify->menuAction();
    MenuItem3 = modify->addAction(QStringLiteral("TP level"));
    MenuItem4 = modify->addAction(QStringLiteral("SL level"));
    MenuItem5 = modify->addAction(QStringLiteral("Both TP SL"));
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TForm3::PopupMenu1Popup);
    connect(MenuItem1, &QAction::triggered, this, &TForm3::MenuItem1Click);
    connect(MenuItem3, &QAction::triggered, this, &TForm3::MenuItem3Click);
    connect(MenuItem4, &QAction::triggered, this, &TForm3::MenuItem4Click);
    connect(MenuItem5, &QAction::triggered, this, &TForm3::MenuItem5Click);
    // Without this policy the view emits no customContextMenuRequested, and showContextMenu()
    // would not run.
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this, &TForm3::showContextMenu);

    // Any change of the opened orders, the regular list updates included, refreshes SelectIndex.
    connect(OpenedOrders, &QAbstractItemModel::rowsInserted, this, &TForm3::ListView1Change);
    connect(OpenedOrders, &QAbstractItemModel::rowsRemoved, this, &TForm3::ListView1Change);
    connect(OpenedOrders, &QAbstractItemModel::dataChanged, this, &TForm3::ListView1Change);
    connect(OpenedOrders, &QAbstractItemModel::modelReset, this, &TForm3::ListView1Change);
    connect(OpenedOrders, &QAbstractItemModel::layoutChanged, this, &TForm3::ListView1Change);
    // setModel() in setupTable() gives the view a new selection model, so this line must follow
    // the tab builders. A later setModel() would leave the connection on the old selection model.
    connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TForm3::ListView1SelectItem);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &TForm3::ListView1ColumnClick);
    connect(ListView2->header(), &QHeaderView::sectionClicked, this, &TForm3::ListView2ColumnClick);

    // toggled also fires when code changes a box, so clearing the boxes after a group close
    // reaches Form1's boxes as well.
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm3::CheckBox1Change);
    connect(CheckBox2, &QCheckBox::toggled, this, &TForm3::CheckBox2Change);
    connect(CheckBox3, &QCheckBox::toggled, this, &TForm3::CheckBox3Change);
    connect(CheckBox4, &QCheckBox::toggled, this, &TForm3::CheckBox4Change);
    connect(CheckBox5, &QCheckBox::toggled, this, &TForm3::CheckBox5Change);
    connect(CheckBox6, &QCheckBox::toggled, this, &TForm3::CheckBox6Change);
    connect(CheckBox7, &QCheckBox::toggled, this, &TForm3::CheckBox7Change);
    connect(CheckBox8, &QCheckBox::toggled, this, &TForm3::CheckBox8Change);
    // The group closes act on a mouse release over the buttons; their click (also the keyboard's) does nothing.
    Button1->installEventFilter(this);
    Button2->installEventFilter(this);

    fillPlaceholders(OpenedOrders);
    fillPlaceholders(HistoryOrders);
    // Set last, because adding rows can run ListView1Change(), which stores -1 while nothing is
    // selected. The 0 holds until the next change of rows or selection; the menu actions read the
    // selection again before they use it.
    SelectIndex = 0;
}

TForm3::~TForm3() = default;

void TForm3::buildOpenedOrdersTab()
{
    // The page has no parent until addTab() at the end hands it to PageControl1.
    TabSheet1 = new QWidget;
    Panel2 = new QFrame(TabSheet1);
    WidgetStyle::setBackground(Panel2, Colors::fromBgr(WindowBgr));
    auto *sheetLayout = new QVBoxLayout(TabSheet1);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(Panel2);

    Label1 = makeLabel(QStringLiteral("Opened orders list"), Panel2, true);
    ListView1 = new OrderTreeView(Panel2);
    // Both lists follow the heading order: first the starting widths, then the widths a column
    // springs back to.
    setupTable(ListView1, OpenedOrders, { 50, 65, 90, 90, 90, 120, 55, 120 }, { 50, 50, 50, 50, 50, 50, 50, 50 });
    Label2 = makeLabel(QStringLiteral("Total orders"), Panel2, false, true);
    Label3 = makeLabel(QStringLiteral("10"), Panel2);
    Label4 = makeLabel(QStringLiteral("Total P/L"), Panel2, false, true);
    Label5 = makeLabel(QStringLiteral("5000"), Panel2);

    auto *bottom = new QHBoxLayout;
    bottom->addLayout(totalsLayout(Label2, Label3, Label4, Label5));
    bottom->addStretch(1);
    // Both group builders put their panel on Panel2, so they can run only after it has been
    // created.
    bottom->addWidget(buildMarketGroup());
    bottom->addWidget(buildPendingGroup());

    auto *layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(Label1);
    layout->addWidget(ListView1, 1);
    layout->addLayout(bottom);
    PageControl1->addTab(TabSheet1, QStringLiteral("Opened Orders"));
}

void TForm3::buildHistoryTab()
{
    TabSheet2 = new QWidget;
    Panel4 = new QFrame(TabSheet2);
    WidgetStyle::setBackground(Panel4, Colors::fromBgr(WindowBgr));
    auto *sheetLayout = new QVBoxLayout(TabSheet2);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(Panel4);

    Label6 = makeLabel(QStringLiteral("History orders list"), Panel4, true);
    ListView2 = new OrderTreeView(Panel4);
    // A minimum of 0 switches the spring-back off for that column: TP at index 3 can be dragged
    // down to the header's own limit of 1 pixel, while ID stops at 50.
    setupTable(
        ListView2, HistoryOrders, { 50, 65, 90, 90, 90, 90, 120, 120, 55, 120 }, { 50, 50, 50, 0, 0, 0, 50, 0, 50, 0 });
    QPalette palette = ListView2->palette();
    palette.setColor(QPalette::Text, Colors::design(Colors::clBtnText));
    ListView2->setPalette(palette);
    Label7 = makeLabel(QStringLiteral("Total Hx orders"), Panel4, false, true);
    Label8 = makeLabel(QStringLiteral("10"), Panel4);
    Label9 = makeLabel(QStringLiteral("Total Hx P/L"), Panel4, false, true);
    Label10 = makeLabel(QStringLiteral("5000"), Panel4);

    auto *bottom = new QHBoxLayout;
    bottom->addLayout(totalsLayout(Label7, Label8, Label9, Label10));
    bottom->addStretch(1);

    auto *layout = new QVBoxLayout(Panel4);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(Label6);
    layout->addWidget(ListView2, 1);
    layout->addLayout(bottom);
    PageControl1->addTab(TabSheet2, QStringLiteral("Hx Orders"));
}

QFrame *TForm3::buildMarketGroup()
{
    // Besides returning the panel for the bottom row, this sets CheckBox1 to CheckBox4 and
    // Button1, which the constructor connects afterwards and would otherwise find null.
    Panel1 = new QFrame(Panel2);
    WidgetStyle::setBackground(Panel1, Colors::fromBgr(MarketPanelBgr));
    CheckBox1 = WidgetStyle::makeGroupCloseBox(QStringLiteral("All Buy"), QString(), Panel1);
    CheckBox2 = WidgetStyle::makeGroupCloseBox(QStringLiteral("All Sell"), QString(), Panel1);
    CheckBox3 = WidgetStyle::makeGroupCloseBox(QStringLiteral("All Profit"), QString(), Panel1);
    CheckBox4 = WidgetStyle::makeGroupCloseBox(QStringLiteral("All Loss"), QString(), Panel1);
    Button1 = makeCloseButton(
        QStringLiteral("Close market orders"), QStringLiteral("[Ctrl+Click] to Close all market orders"), Panel1);
    auto *grid = new QGridLayout(Panel1);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    grid->addWidget(CheckBox1, 0, 0);
    grid->addWidget(CheckBox2, 0, 1);
    grid->addWidget(CheckBox3, 1, 0);
    grid->addWidget(CheckBox4, 1, 1);
    grid->addWidget(Button1, 2, 0, 1, 2);
    return Panel1;
}

QFrame *TForm3::buildPendingGroup()
{
    Panel3 = new QFrame(Panel2);
    WidgetStyle::setBackground(Panel3, Colors::design(Colors::clGradientInactiveCaption));
    CheckBox5
        = WidgetStyle::makeGroupCloseBox(QStringLiteral("All BS"), QStringLiteral("Close all buy stop orders"), Panel3);
    // CheckBox6 stands for sell limit and CheckBox7 for buy limit. Button2MouseUp() relies on this
    // pairing when it orders its arguments.
    CheckBox6 = WidgetStyle::makeGroupCloseBox(
        QStringLiteral("All SL"), QStringLiteral("Close all sell limit  orders"), Panel3);
    CheckBox7 = WidgetStyle::makeGroupCloseBox(
        QStringLiteral("All BL"), QStringLiteral("Close all buy limit orders"), Panel3);
    CheckBox8 = WidgetStyle::makeGroupCloseBox(
        QStringLiteral("All SS"), QStringLiteral("Close all sell stop orders"), Panel3);
    Button2 = makeCloseButton(
        QStringLiteral("Close pending orders"), QStringLiteral("[Ctrl+Click] to close all pending orders"), Panel3);
    auto *grid = new QGridLayout(Panel3);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    grid->addWidget(CheckBox5, 0, 0);
    grid->addWidget(CheckBox6, 0, 1);
    grid->addWidget(CheckBox7, 1, 0);
    grid->addWidget(CheckBox8, 1, 1);
    grid->addWidget(Button2, 2, 0, 1, 2);
    return Panel3;
}

void TForm3::setupTable(
    QTreeView *view, OrderTableModel *model, const std::vector<int> &widths, const std::vector<int> &minimumWidths)
{
    // The view does not own its model, which belongs to the window, but it does own the delegate
    // created on the next line.
    view->setModel(model);
    view->setItemDelegate(new GridItemDelegate(view));
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAllColumnsShowFocus(true);
    // Sorting is left to sortTable(). With the view's own sorting on, a change of the header's
    // indicator would make the view sort the model too.
    view->setSortingEnabled(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    // A header section that is not clickable emits no sectionClicked, and the column sorting hangs
    // on that signal.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 shows no arrow, which matches the starting value of SortIndicator.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Lowered from the style's default so that the per-column minimum in the lambda below decides
    // how narrow a column gets.
    header->setMinimumSectionSize(1);
    for (std::size_t column = 0; column < widths.size(); ++column)
        header->resizeSection(int(column), widths[column]);
    // Columns with a minimum width spring back when dragged narrower.
    connect(header, &QHeaderView::sectionResized, view, [header, minimumWidths](int column, int, int newSize) {
        // The lambda keeps its own copy of minimumWidths, since the caller's list is gone by the
        // time a user drags. Dragging a column with minimum 50 to 30 calls resizeSection() with
        // 50; that emits the signal again, but 50 is not below 50, so it ends there. A column
        // without an entry counts as minimum 0.
        const int minimum = std::size_t(column) < minimumWidths.size() ? minimumWidths[std::size_t(column)] : 0;
        if (newSize < minimum)
            header->resizeSection(column, minimum);
    });
}

void TForm3::fillPlaceholders(OrderTableModel *model)
{
    // These rows have a caption and no sub-items. sortTable() looks at the first row's sub-items,
    // so it leaves the table unsorted while such a row is on top.
    std::vector<OrderRow> rows;
    for (const char *caption : { "01", "02", "03", "04" })
        rows.push_back(OrderRow { QString::fromLatin1(caption), {} });
    model->appendRows(std::move(rows));
}

void TForm3::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centres the window over the panel on the first show and leaves it where the user put it on
    // later ones. Without Form1 the flag stays false, so the next show tries again.
    if (m_placed || !Form1)
        return;
    m_placed = true;
    QRect frame = frameGeometry();
    frame.moveCenter(Form1->frameGeometry().center());
    move(frame.topLeft());
}

// ---- Selection ------------------------------------------------------------------------------

int TForm3::GetListViewSelectIndex() const
{
    // Returns the highest selected row, or -1 for an empty selection. selectedRows() reports rows
    // selected across all columns, which the SelectRows behaviour set in setupTable() provides;
    // with single selection there is at most one.
    int last = -1;
    const QModelIndexList selected = ListView1->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        last = std::max(last, index.row());
    return last;
}

void TForm3::ListView1Change()
{
    // Inserting, removing or sorting rows can move the selected row, so the index is read afresh
    // from the view and not adjusted.
    SelectIndex = GetListViewSelectIndex();
}

void TForm3::ListView1SelectItem()
{
    SelectIndex = GetListViewSelectIndex();
}

// ---- Sorting --------------------------------------------------------------------------------

void TForm3::ListView1ColumnClick(int column)
{
    sortTable(ListView1, OpenedOrders, OpenedComparisons, column, ListView1Ascending, m_indicator1);
}

void TForm3::ListView2ColumnClick(int column)
{
    sortTable(ListView2, HistoryOrders, HistoryComparisons, column, ListView2Ascending, m_indicator2);
}

// The direction flag belongs to the table, not to the column. Starting from true, a click on
// column 2 sorts ascending and flips the flag, so a following click on column 4 sorts descending.
// A refused click changes neither flag nor indicator.
void TForm3::sortTable(QTreeView *view, OrderTableModel *model, const std::vector<Comparison> &comparisons, int column,
    bool &ascending, SortIndicator &indicator)
{
    // The count is tested first because row(0) needs a row. The first row must have its full set
    // of sub-items, and the column must have an entry in the comparison list, since the list is
    // indexed with it.
    const bool sortable = model->count() > 0 && model->row(0).subItems.size() >= model->completeSubItems()
        && column >= 0 && std::size_t(column) < comparisons.size();
    if (sortable) {
        model->sortByColumn(column, comparisons[std::size_t(column)], ascending);
        indicator = { column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder };
        ascending = !ascending;
    }
    // Shows the recorded indicator: the header has already flipped its own on the click.
    view->header()->setSortIndicator(indicator.section, indicator.order);
}

// ---- Pop-up menu and per-order actions ------------------------------------------------------

void TForm3::showContextMenu(const QPoint &position)
{
    // The menu refreshes itself as it opens; with every item hidden it is not opened at all.
    PopupMenu1Popup();
    // This is the action's own visibility flag, just set by the call above, and does not depend on
    // the menu being on screen.
    if (!MenuItem1->isVisible())
        return;
    // An item view reports this position relative to its viewport; mapping it from the view itself
    // would be off by the header and frame.
    PopupMenu1->popup(ListView1->viewport()->mapToGlobal(position));
}

void TForm3::PopupMenu1Popup()
{
    // Decides for the five items together, so the menu is either complete or empty. It runs from
    // showContextMenu() and again from aboutToShow.
    const bool usable = OpenedOrders->count() > 0 && SelectIndex >= 0;
    for (QAction *item : { MenuItem1, MenuItem2, MenuItem3, MenuItem4, MenuItem5 })
        item->setVisible(usable);
    // Without Form1 the captions fall back to a price of 0 with 5 digits. The captions show the
    // panel's prices at the moment of opening, while the click handlers read them again.
    const int digits = Form1 ? Form1->PriceDigits : 5;
    const double takeProfit = Form1 ? Form1->FloatSpinEdit2->value() : 0;
    const double stopLoss = Form1 ? Form1->FloatSpinEdit3->value() : 0;
    MenuItem3->setText(QStringLiteral("TP Level ") + Commands::priceText(takeProfit, digits));
    MenuItem4->setText(QStringLiteral("SL Level ") + Commands::priceText(stopLoss, digits));
}

QString TForm3::selectedTicket()
{
    // Refreshes SelectIndex from the view before the lookup, and returns an empty string when no
    // row fits. The view shows the model directly, with no sorting proxy between, so a view row is
    // also a model row.
    SelectIndex = GetListViewSelectIndex();
    if (SelectIndex < 0 || SelectIndex >= OpenedOrders->count())
        return QString();
    return OpenedOrders->row(SelectIndex).caption;
}

void TForm3::sendCommand(const QString &text)
{
    // The single exit for this window's commands, both the per-order and the group ones.
    SendMessageToTarget(Commands::CommandSlot, text);
}

void TForm3::MenuItem1Click()
{
    const QString ticket = selectedTicket();
    // Tested after selectedTicket(), because that call is what brings SelectIndex up to date.
    // Closing needs no price, so Form1 is not required here.
    if (SelectIndex < 0)
        return;
    sendCommand(Commands::closeOrder(ticket));
}

void TForm3::MenuItem3Click()
{
    const QString ticket = selectedTicket();
    // The new level comes from the panel's TP field and is formatted with its PriceDigits, so
    // without Form1 there is nothing to send.
    if (SelectIndex < 0 || !Form1)
        return;
    sendCommand(Commands::modifyTP(ticket, Form1->FloatSpinEdit2->value(), Form1->PriceDigits));
}

void TForm3::MenuItem4Click()
{
    const QString ticket = selectedTicket();
    if (SelectIndex < 0 || !Form1)
        return;
    sendCommand(Commands::modifySL(ticket, Form1->FloatSpinEdit3->value(), Form1->PriceDigits));
}

void TForm3::MenuItem5Click()
{
    const QString ticket = selectedTicket();
    if (SelectIndex < 0 || !Form1)
        return;
    // TP goes before SL. Both are doubles, so swapping them would still compile.
    sendCommand(Commands::modifyBothTPSL(
        ticket, Form1->FloatSpinEdit2->value(), Form1->FloatSpinEdit3->value(), Form1->PriceDigits));
}

// ---- Group closes ---------------------------------------------------------------------------

bool TForm3::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == Button1 || watched == Button2)) {
        // A pressed button also receives the release when the pointer has left it, so the position
        // is checked against its rectangle: dragging off the button before letting go cancels the
        // close. The event is then passed on, which lets the button return to its raised state.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto *button = static_cast<QWidget *>(watched);
        const QPoint at = mouse->position().toPoint();
        if (button->rect().contains(at)) {
            if (watched == Button1)
                Button1MouseUp(watched, mouse->button(), mouse->modifiers(), at.x(), at.y());
            else
                Button2MouseUp(watched, mouse->button(), mouse->modifiers(), at.x(), at.y());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm3::Button1MouseUp(QObject *, Qt::MouseButton, Qt::KeyboardModifiers shift, int, int)
{
    // Ctrl asks for the whole group and ignores the boxes; otherwise the four ticks go in the
    // order buy, sell, profit, loss. The command is built before the loop below clears them.
    const QString command = shift.testFlag(Qt::ControlModifier)
        ? Commands::groupOrderAll()
        : Commands::groupOrder(
            CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked(), CheckBox4->isChecked());
    sendCommand(command);
    // Each box that was ticked emits toggled here, so its twin on the panel is cleared too.
    for (QCheckBox *box : { CheckBox1, CheckBox2, CheckBox3, CheckBox4 })
        box->setChecked(false);
}

void TForm3::Button2MouseUp(QObject *, Qt::MouseButton, Qt::KeyboardModifiers shift, int, int)
{
    // The arguments run buy stop, buy limit, sell limit, sell stop, which puts CheckBox7 before
    // CheckBox6. Passing the boxes in number order would swap the two limit kinds.
    const QString command = shift.testFlag(Qt::ControlModifier)
        ? Commands::groupPendingOrderAll()
        : Commands::groupPendingOrder(
            CheckBox5->isChecked(), CheckBox7->isChecked(), CheckBox6->isChecked(), CheckBox8->isChecked());
    sendCommand(command);
    for (QCheckBox *box : { CheckBox5, CheckBox6, CheckBox7, CheckBox8 })
        box->setChecked(false);
}

// ---- Mirroring with the order panel's twins -------------------------------------------------

namespace {
// Ticking CheckBox1 ticks Form1's CheckBox4, whose handler calls setChecked(true) on CheckBox1
// again. That is no change, so no further toggled is emitted and the exchange stops.
void mirror(QCheckBox *twin, bool checked)
{
    if (twin)
        twin->setChecked(checked);
}
} // namespace

void TForm3::CheckBox1Change(bool checked)
{
    // The market boxes pair up by caption, not by number: CheckBox1 to CheckBox4 here match
    // CheckBox4, 9, 10 and 11 on the panel.
    if (Form1)
        mirror(Form1->CheckBox4, checked);
}

void TForm3::CheckBox2Change(bool checked)
{
    if (Form1)
        mirror(Form1->CheckBox9, checked);
}

void TForm3::CheckBox3Change(bool checked)
{
    if (Form1)
        mirror(Form1->CheckBox10, checked);
}

void TForm3::CheckBox4Change(bool checked)
{
    if (Form1)
        mirror(Form1->CheckBox11, checked);
}

void TForm3::CheckBox5Change(bool checked)
{
    // From here on the pending boxes carry the same numbers, 5 to 8, in both windows.
    if (Form1)
        mirror(Form1->CheckBox5, checked);
}

void TForm3::CheckBox6Change(bool checked)
{
    if (Form1)
        mirror(Form1->CheckBox6, checked);
}

void TForm3::CheckBox7Change(bool checked)
{
    if (Form1)
        mirror(Form1->CheckBox7, checked);
}

void TForm3::CheckBox8Change(bool checked)
{
    if (Form1)
        mirror(Form1->CheckBox8, checked);
}
