// SPDX-License-Identifier: MIT
#include "gui/windows/OrderListWindow.h"

#include "core/orders/OrderSortProxy.h"
#include "core/orders/OrderTableModel.h"
#include "core/session/TradeSession.h"
#include "core/terminal/TradeCommands.h"
#include "gui/orders/GridItemDelegate.h"
#include "gui/orders/OrderColumns.h"
#include "gui/orders/OrderTreeView.h"
#include "gui/style/Colors.h"
#include "gui/style/WidgetStyle.h"
#include "gui/widgets/GroupCloseBox.h"
#include "protocol/Commands.h"
#include "protocol/Numbers.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using protocol::Line;

// The three bytes are equal, so the grey is the same whichever order they are read in.
constexpr std::uint32_t WindowBgr = 0x2B2B2B;

// The window's geometry in one place: its size and the tables' column widths.
namespace Geometry {
// The design width is also the minimum width: the window can grow wider but not narrower, while
// its height may shrink from 327 to 250.
constexpr int DesignWidth = 510;
constexpr int DesignHeight = 327;
constexpr int MinimumHeight = 250;
// One width per column, in the order of the headers; a column added there needs an entry here and
// in the minimum list. These add up to 680, more than the window's 510, so the table starts with a
// horizontal scroll bar.
const std::vector<int> OpenedColumns = { 50, 65, 90, 90, 90, 120, 55, 120 };
const std::vector<int> OpenedMinimumColumns = { 50, 50, 50, 50, 50, 50, 50, 50 };
const std::vector<int> HistoryColumns = { 50, 65, 90, 90, 90, 90, 120, 120, 55, 120 };
// A 0 means the column does not spring back and can be dragged almost shut, down to the header's
// own minimum of 1.
const std::vector<int> HistoryMinimumColumns = { 50, 50, 50, 0, 0, 0, 50, 0, 50, 0 };
} // namespace Geometry

QLabel *makeLabel(const QString &text, QWidget *parent, bool bold = false, bool underline = false)
{
    auto *label = new QLabel(text, parent);
    WidgetStyle::setTextColor(label, Colors::design(Colors::SystemInfoBackground));
    QFont font = label->font();
    font.setBold(bold);
    font.setUnderline(underline);
    label->setFont(font);
    return label;
}

// The totals beneath a table: a title (underlined) with its value right-aligned beside it, twice.
QGridLayout *totalsLayout(QLabel *countTitle, QLabel *count, QLabel *profitTitle, QLabel *profit)
{
    // Created without a parent; the caller hands it over by adding it to the row beneath its
    // table.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    profit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(countTitle, 0, 0);
    grid->addWidget(count, 0, 1);
    grid->addWidget(profitTitle, 1, 0);
    grid->addWidget(profit, 1, 1);
    // The empty third row takes the spare height and keeps the two totals together at the top.
    grid->setRowStretch(2, 1);
    return grid;
}

// Fills a tab page with one coloured frame and returns it for the page's content. The page must
// not have a layout yet, because this installs one.
QFrame *makeSheet(QWidget *page)
{
    auto *sheet = new QFrame(page);
    WidgetStyle::setBackground(sheet, Colors::fixedColor(WindowBgr));
    auto *sheetLayout = new QVBoxLayout(page);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(sheet);
    return sheet;
}

} // namespace

// The session and the commands are kept by reference and must outlive the window. The order
// matters: the builders need the tab widget, the start content needs the models' headers and the
// labels, and bindSession needs both sorted models, both views and both tabs.
OrderListWindow::OrderListWindow(TradeSession &session, TradeCommands &commands, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_session(session)
    , m_commands(commands)
{
    setObjectName(QStringLiteral("orderListWindow"));
    setWindowTitle(QStringLiteral("Order list"));
    // Closing this window only hides it; the program ends with the order panel.
    setAttribute(Qt::WA_QuitOnClose, false);
    WidgetStyle::setBackground(this, Colors::fixedColor(WindowBgr));

    m_ui.tabs = new QTabWidget(this);
    m_ui.tabs->setObjectName(QStringLiteral("tabs"));
    // The tab captions take the page control's own font: bold, in the info text colour.
    QTabBar *tabs = m_ui.tabs->tabBar();
    QFont tabFont = tabs->font();
    tabFont.setBold(true);
    tabs->setFont(tabFont);
    // Starting from the application's palette for tab bars leaves the other colour roles as they
    // are there.
    QPalette tabPalette = QApplication::palette(tabs);
    tabPalette.setColor(QPalette::WindowText, Colors::design(Colors::SystemInfoText));
    tabPalette.setColor(QPalette::ButtonText, Colors::design(Colors::SystemInfoText));
    tabs->setPalette(tabPalette);

    // The order of these two calls fixes the tab numbers, 0 for opened orders and 1 for history,
    // which the session stores as its page. Swapping them would swap what a stored page means.
    buildOpenedOrdersTab();
    buildHistoryTab();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_ui.tabs);
    setMinimumSize(Geometry::DesignWidth, Geometry::MinimumHeight);
    resize(Geometry::DesignWidth, Geometry::DesignHeight);

    // The design's start content, until the first order list replaces it.
    OrderColumns::addPlaceholderRows(*m_session.openedOrders());
    // The start rows go into the session's own models, not into copies. They are added before
    // bindSession connects anything, so they cause no selection refresh.
    OrderColumns::addPlaceholderRows(*m_session.historyOrders());
    for (QLabel *count : { m_ui.openedCountLabel, m_ui.historyCountLabel })
        count->setText(OrderColumns::StartCount);
    for (QLabel *profit : { m_ui.openedProfitLabel, m_ui.historyProfitLabel })
        profit->setText(OrderColumns::StartProfit);
    createOrderMenu();
    bindSession();
}

OrderListWindow::~OrderListWindow() = default;

// Builds the first page from top to bottom: title, table, then the totals with the two close
// groups. The table shows a sorting proxy over the session's model, so row numbers in this window
// are positions as displayed, not rows of that model.
void OrderListWindow::buildOpenedOrdersTab()
{
    // Needs no parent here; adding it as a tab gives it to the tab widget.
    m_ui.openedPage = new QWidget;
    QFrame *sheet = makeSheet(m_ui.openedPage);
    m_ui.openedTitle = makeLabel(QStringLiteral("Opened orders list"), sheet, true);
    m_ui.openedTable = new OrderTreeView(sheet);
    m_ui.openedTable->setObjectName(QStringLiteral("openedTable"));
    // Set before setupTable, which reads the titles to find the time columns and resizes sections
    // that exist only once the model has columns.
    m_session.openedOrders()->setHeaders(OrderColumns::openedHeaders());
    m_ui.openedSorted = new OrderSortProxy(m_session.openedOrders(), this);
    setupTable(m_ui.openedTable, m_ui.openedSorted, Geometry::OpenedColumns, Geometry::OpenedMinimumColumns);
    m_ui.openedCountCaption = makeLabel(QStringLiteral("Total orders"), sheet, false, true);
    m_ui.openedCountLabel = makeLabel(QString(), sheet);
    m_ui.openedProfitCaption = makeLabel(QStringLiteral("Total P/L"), sheet, false, true);
    m_ui.openedProfitLabel = makeLabel(QString(), sheet);

    m_ui.marketGroup
        = new GroupCloseBox(GroupCloseBox::Group::Market, GroupCloseBox::Placement::Inside, m_session, sheet);
    m_ui.pendingGroup
        = new GroupCloseBox(GroupCloseBox::Group::Pending, GroupCloseBox::Placement::Inside, m_session, sheet);
    // The group box only reports the release with its modifier keys. The command is sent from
    // here, and holding Ctrl passes true to it.
    connect(m_ui.marketGroup, &GroupCloseBox::closeReleased, this,
        [this](Qt::KeyboardModifiers modifiers) { m_commands.closeMarketGroup(modifiers & Qt::ControlModifier); });
    connect(m_ui.pendingGroup, &GroupCloseBox::closeReleased, this,
        [this](Qt::KeyboardModifiers modifiers) { m_commands.closePendingGroup(modifiers & Qt::ControlModifier); });

    auto *bottom = new QHBoxLayout;
    bottom->addLayout(
        totalsLayout(m_ui.openedCountCaption, m_ui.openedCountLabel, m_ui.openedProfitCaption, m_ui.openedProfitLabel));
    // The stretch keeps the totals at the left and pushes the close groups to the right edge.
    bottom->addStretch(1);
    bottom->addWidget(m_ui.marketGroup);
    bottom->addWidget(m_ui.pendingGroup);

    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(m_ui.openedTitle);
    // The table alone has a stretch factor, so it takes the extra height when the window grows.
    layout->addWidget(m_ui.openedTable, 1);
    layout->addLayout(bottom);
    m_ui.tabs->addTab(m_ui.openedPage, QStringLiteral("Opened Orders"));
}

// Follows the opened orders page, with its own model, proxy and totals, but without close groups.
// The pop-up menu does not belong to this table either.
void OrderListWindow::buildHistoryTab()
{
    m_ui.historyPage = new QWidget;
    QFrame *sheet = makeSheet(m_ui.historyPage);
    m_ui.historyTitle = makeLabel(QStringLiteral("History orders list"), sheet, true);
    m_ui.historyTable = new OrderTreeView(sheet);
    m_ui.historyTable->setObjectName(QStringLiteral("historyTable"));
    m_session.historyOrders()->setHeaders(OrderColumns::historyHeaders());
    m_ui.historySorted = new OrderSortProxy(m_session.historyOrders(), this);
    setupTable(m_ui.historyTable, m_ui.historySorted, Geometry::HistoryColumns, Geometry::HistoryMinimumColumns);
    // This text colour stays as set. The opened table's colour is changed by onLinkStateChanged
    // instead.
    QPalette palette = m_ui.historyTable->palette();
    palette.setColor(QPalette::Text, Colors::design(Colors::SystemButtonText));
    m_ui.historyTable->setPalette(palette);
    m_ui.historyCountCaption = makeLabel(QStringLiteral("Total Hx orders"), sheet, false, true);
    m_ui.historyCountLabel = makeLabel(QString(), sheet);
    m_ui.historyProfitCaption = makeLabel(QStringLiteral("Total Hx P/L"), sheet, false, true);
    m_ui.historyProfitLabel = makeLabel(QString(), sheet);

    auto *bottom = new QHBoxLayout;
    bottom->addLayout(totalsLayout(
        m_ui.historyCountCaption, m_ui.historyCountLabel, m_ui.historyProfitCaption, m_ui.historyProfitLabel));
    bottom->addStretch(1);

    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(m_ui.historyTitle);
    layout->addWidget(m_ui.historyTable, 1);
    layout->addLayout(bottom);
    m_ui.tabs->addTab(m_ui.historyPage, QStringLiteral("Hx Orders"));
}

// Shared by both tables. The model must already have its headers, and widths must not hold more
// entries than the model has columns.
void OrderListWindow::setupTable(
    QTreeView *view, OrderSortProxy *model, const std::vector<int> &widths, const std::vector<int> &minimumWidths)
{
    // Comes first because it gives the header its sections and the view its selection model.
    // Setting a model again later would replace that selection model and lose the connection made
    // in bindSession.
    view->setModel(model);
    // A view does not take ownership of its delegate, so the delegate is parented to the view.
    view->setItemDelegate(new GridItemDelegate(view));
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    // Lets the view measure one row for the whole list, which requires that the rows really have
    // equal heights.
    view->setUniformRowHeights(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAllColumnsShowFocus(true);
    // The view must not sort by itself on a header click. Sorting goes through the session's sort
    // state, see sortTable.
    view->setSortingEnabled(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    // With the view's own sorting off, this is what makes the header send sectionClicked.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 means that no column shows an arrow, which matches rows in the order they came.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // The header's minimum applies to every section, so it is set very low here and the real
    // minimums are enforced per column below.
    header->setMinimumSectionSize(1);
    // Time columns are at least as wide as a whole time.
    const int timeWidth = view->fontMetrics().horizontalAdvance(QStringLiteral("2024.01.15 00:03:15")) + 16;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        const QString title = model->headerData(int(column), Qt::Horizontal).toString();
        // The column is recognised by its title ending in a space and lower-case "time". Renaming
        // such a header would silently lose the wider column.
        const bool time = title.endsWith(QLatin1String(" time"));
        // With a text width of 115 the limit is 131, so a column of 120 is widened to 131; with a
        // text width of 90 the limit is 106 and 120 stays.
        header->resizeSection(int(column), time ? std::max(widths[column], timeWidth) : widths[column]);
    }
    // Columns with a minimum width spring back when dragged narrower.
    connect(header, &QHeaderView::sectionResized, view, [header, minimumWidths](int column, int, int newSize) {
        // A column beyond the end of the list has no minimum of its own.
        const int minimum = std::size_t(column) < minimumWidths.size() ? minimumWidths[std::size_t(column)] : 0;
        // Resizing sends sectionResized again, but then the new size equals the minimum and the
        // test fails, so it stops after one step. Dragging a column with minimum 50 to 30 brings
        // it back to 50.
        if (newSize < minimum)
            header->resizeSection(column, minimum);
    });
}

void OrderListWindow::bindSession()
{
    // The signals are taken from the sorted model, because m_selectedRow is a row as displayed.
    OrderSortProxy *opened = m_ui.openedSorted;
    // Any change of the opened orders as shown, the regular list updates and sorts included,
    // refreshes the selection index.
    const auto refreshSelection = [this] { m_selectedRow = lastSelectedRow(); };
    connect(opened, &QAbstractItemModel::rowsInserted, this, refreshSelection);
    connect(opened, &QAbstractItemModel::rowsRemoved, this, refreshSelection);
    connect(opened, &QAbstractItemModel::dataChanged, this, refreshSelection);
    connect(opened, &QAbstractItemModel::modelReset, this, refreshSelection);
    // Sorting moves rows without inserting or removing any, so it is noticed through this signal.
    connect(opened, &QAbstractItemModel::layoutChanged, this, refreshSelection);
    connect(m_ui.openedTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, refreshSelection);
    connect(m_ui.openedTable->header(), &QHeaderView::sectionClicked, this,
        [this](int column) { sortTable(OrderTable::Opened, column); });
    connect(m_ui.historyTable->header(), &QHeaderView::sectionClicked, this,
        [this](int column) { sortTable(OrderTable::History, column); });
    // Closes the sorting loop: a header click changes the session's state, and this signal brings
    // the change back to the rows and the arrow.
    connect(&m_session, &TradeSession::sortStateChanged, this, &OrderListWindow::applySortState);

    // The stored page is restored before the tabs are connected, so this is not reported back as a
    // user's choice.
    m_ui.tabs->setCurrentIndex(m_session.orderListPage());
    connect(&m_session, &TradeSession::orderListPageChanged, m_ui.tabs, &QTabWidget::setCurrentIndex);
    // The two connections form a loop that ends by itself, since the tab widget sends nothing when
    // the page is already current.
    connect(m_ui.tabs, &QTabWidget::currentChanged, &m_session, &TradeSession::setOrderListPage);
    connect(&m_session, &TradeSession::totalsChanged, this, &OrderListWindow::onTotalsChanged);
    connect(&m_session, &TradeSession::linkStateChanged, this, &OrderListWindow::onLinkStateChanged);
}

// The session supplies finished texts, which are shown as they are. All four are reread whichever
// total changed.
void OrderListWindow::onTotalsChanged()
{
    m_ui.openedCountLabel->setText(m_session.openedTotalsCount());
    m_ui.openedProfitLabel->setText(m_session.openedTotalsProfit());
    m_ui.historyCountLabel->setText(m_session.historyTotalsCount());
    m_ui.historyProfitLabel->setText(m_session.historyTotalsProfit());
}

// The opened orders read struck out while the link is stopped and grey while the terminal
// agent's endpoint is not running; the hints say which endpoint is down.
void OrderListWindow::onLinkStateChanged()
{
    QTreeView *table = m_ui.openedTable;
    QFont font = table->font();
    font.setStrikeOut(!m_session.linkStarted());
    table->setFont(font);
    const bool running = m_session.mt4ServerRunning();
    WidgetStyle::setTextColor(table, Colors::design(running ? Colors::WidgetDefault : Colors::SystemGrayText));

    // Until the first show is done, just the font and the colour follow the link; the hints and
    // the menu items keep their earlier state.
    if (!m_session.firstShowDone())
        return;
    // The same rule as in the connection window: started, and the ID not held by another process.
    const bool panelServerActive = m_session.linkStarted() && !m_session.panelServerNameTaken();
    const QString panelState
        = QStringLiteral("PanelServer: ") + (panelServerActive ? QStringLiteral("Active") : QStringLiteral("Inactive"));
    const QString mt4State
        = QStringLiteral("MT4Server: ") + (running ? QStringLiteral("Active") : QStringLiteral("Inactive"));
    const QString bothStates = panelState + QStringLiteral("\r\n") + mt4State;
    // Both states are listed as soon as one endpoint is down, so the hint tells which one. The
    // empty text removes the hint when both are active.
    table->setToolTip(!panelServerActive || !running ? bothStates : QString());
    m_ui.marketGroup->closeButton()->setToolTip(running ? QStringLiteral("Ctrl+Click to Close All Orders") : mt4State);
    // This decides whether the items can be chosen. Whether they are shown is decided separately
    // by refreshOrderMenu.
    for (QAction *item : { m_ui.closeOrderAction, m_ui.modifyAction, m_ui.modifyTakeProfitAction,
             m_ui.modifyStopLossAction, m_ui.modifyBothAction })
        item->setEnabled(m_session.linkUp());
}

// Centres the window on m_centreOn the first time it is shown. Later shows leave it where the user
// put it.
void OrderListWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Without a widget to centre on, m_placed stays false, so a later show can still do the
    // placing.
    if (m_placed || !m_centreOn)
        return;
    m_placed = true;
    // The frame is used for both windows because move positions the top left corner of the frame,
    // not of the client area.
    QRect frame = frameGeometry();
    frame.moveCenter(m_centreOn->frameGeometry().center());
    move(frame.topLeft());
}

// ---- Selection ------------------------------------------------------------------------------

int OrderListWindow::lastSelectedRow() const
{
    // Stays -1 when nothing is selected; the callers test for a negative row.
    int last = -1;
    const QModelIndexList selected = m_ui.openedTable->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        last = std::max(last, index.row());
    return last;
}

// Also refreshes m_selectedRow, which actOnSelection relies on. The result is empty when no
// displayed row is selected.
QString OrderListWindow::selectedTicket()
{
    m_selectedRow = lastSelectedRow();
    if (m_selectedRow < 0 || m_selectedRow >= m_ui.openedSorted->rowCount())
        return QString();
    // The ticket is the text of column 0, so that column must stay first in the headers and rows.
    return m_ui.openedSorted->index(m_selectedRow, 0).data().toString();
}

// ---- Sorting --------------------------------------------------------------------------------

bool OrderListWindow::openedSortAscending() const
{
    // This is the direction the next header click will use, not the one shown now. After an
    // ascending sort by click it is false.
    return m_session.sortState(OrderTable::Opened).nextAscending;
}

bool OrderListWindow::historySortAscending() const
{
    return m_session.sortState(OrderTable::History).nextAscending;
}

OrderSortProxy *OrderListWindow::sortedTable(OrderTable table) const
{
    return table == OrderTable::Opened ? m_ui.openedSorted : m_ui.historySorted;
}

// Records a header click in the session and does not touch the rows; applySortState sorts them
// when the session reports the change.
void OrderListWindow::sortTable(OrderTable table, int column)
{
    OrderSortProxy *sorted = sortedTable(table);
    // With a table that cannot be sorted or a column out of range the state stays as it was, and
    // the arrow is just put back below.
    if (sorted->sortable() && column >= 0 && column < sorted->columnCount()) {
        TableSortState sort = m_session.sortState(table);
        sort.indicatorColumn = column;
        // If nextAscending is true, the first click sorts ascending and the second descending. The
        // alternation belongs to the table, not to the column: after column 2 ascending, a click
        // on column 4 sorts descending.
        sort.indicatorAscending = sort.nextAscending;
        sort.nextAscending = !sort.nextAscending;
        m_session.setSortState(table, sort);
    }
    // The header has already flipped its own indicator on the click: show the recorded one.
    showSortIndicator(table);
}

// The table's rows follow the session's sort state: sorted by the indicated column, or in the
// order they came when no column is indicated.
void OrderListWindow::applySortState(OrderTable table)
{
    // Read from the session rather than from the click, so a reset and a click take the same path.
    const TableSortState sort = m_session.sortState(table);
    sortedTable(table)->sort(sort.indicatorColumn, sort.indicatorAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    showSortIndicator(table);
}

void OrderListWindow::showSortIndicator(OrderTable table)
{
    const TableSortState sort = m_session.sortState(table);
    QTreeView *view = table == OrderTable::Opened ? m_ui.openedTable : m_ui.historyTable;
    // Setting the arrow does not send sectionClicked, so this cannot start another sort.
    view->header()->setSortIndicator(
        sort.indicatorColumn, sort.indicatorAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Goes through the session like a click does, so the rows and arrows of both tables follow by way
// of applySortState.
void OrderListWindow::resetSorting()
{
    m_session.setSortState(OrderTable::Opened, {});
    m_session.setSortState(OrderTable::History, {});
}

// ---- Pop-up menu and per-order actions ------------------------------------------------------

void OrderListWindow::createOrderMenu()
{
    m_ui.orderMenu = new QMenu(this);
    m_ui.closeOrderAction = m_ui.orderMenu->addAction(QStringLiteral("Close order"));
    QMenu *modify = m_ui.orderMenu->addMenu(QStringLiteral("Modify"));
    // The submenu's own entry is kept as an action, so it can be hidden and disabled together with
    // the others.
    m_ui.modifyAction = modify->menuAction();
    m_ui.modifyTakeProfitAction = modify->addAction(QStringLiteral("TP level"));
    m_ui.modifyStopLossAction = modify->addAction(QStringLiteral("SL level"));
    m_ui.modifyBothAction = modify->addAction(QStringLiteral("Both TP SL"));
    // Refreshes the items whenever the menu is about to open, so the price captions are current.
    connect(m_ui.orderMenu, &QMenu::aboutToShow, this, &OrderListWindow::refreshOrderMenu);
    connect(m_ui.closeOrderAction, &QAction::triggered, this, [this] { actOnSelection(&TradeCommands::closeOrder); });
    connect(m_ui.modifyTakeProfitAction, &QAction::triggered, this,
        [this] { actOnSelection(&TradeCommands::modifyTakeProfit); });
    connect(m_ui.modifyStopLossAction, &QAction::triggered, this,
        [this] { actOnSelection(&TradeCommands::modifyStopLoss); });
    connect(m_ui.modifyBothAction, &QAction::triggered, this, [this] { actOnSelection(&TradeCommands::modifyBoth); });
    // Without this policy the table would not send the request that opens the menu.
    m_ui.openedTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui.openedTable, &QWidget::customContextMenuRequested, this, &OrderListWindow::showOrderMenu);
}

void OrderListWindow::showOrderMenu(const QPoint &position)
{
    // The menu refreshes itself as it opens; with every item hidden it is not opened at all.
    refreshOrderMenu();
    // One item is enough to test, because refreshOrderMenu gives the five items the same
    // visibility.
    if (!m_ui.closeOrderAction->isVisible())
        return;
    // A scrolling view reports the position relative to its viewport, so the viewport does the
    // mapping. Mapping from the table itself would be off by the header's height.
    m_ui.orderMenu->popup(m_ui.openedTable->viewport()->mapToGlobal(position));
}

void OrderListWindow::refreshOrderMenu()
{
    // Uses the row kept up to date by bindSession's refreshes; it needs both a row in the list and
    // a selected one.
    const bool usable = m_ui.openedSorted->rowCount() > 0 && m_selectedRow >= 0;
    for (QAction *item : { m_ui.closeOrderAction, m_ui.modifyAction, m_ui.modifyTakeProfitAction,
             m_ui.modifyStopLossAction, m_ui.modifyBothAction })
        item->setVisible(usable);
    // The fixed captions from createOrderMenu are replaced by ones carrying the session's current
    // levels, so the user sees the price before choosing the item.
    const int digits = m_session.priceDigits();
    m_ui.modifyTakeProfitAction->setText(
        QStringLiteral("TP Level ") + QString::fromStdString(protocol::priceText(m_session.level(Line::TP), digits)));
    m_ui.modifyStopLossAction->setText(
        QStringLiteral("SL Level ") + QString::fromStdString(protocol::priceText(m_session.level(Line::SL), digits)));
}

// The common path of the four menu actions: each passes the TradeCommands method to call with the
// selected order's ticket.
void OrderListWindow::actOnSelection(void (TradeCommands::*action)(const QString &))
{
    // Comes before the test, because this call refreshes m_selectedRow. The ticket is taken as
    // text and so still names the same order if the rows move.
    const QString ticket = selectedTicket();
    if (m_selectedRow < 0)
        return;
    (m_commands.*action)(ticket);
}
