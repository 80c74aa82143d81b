// SPDX-License-Identifier: MIT
#include "window/ResultsPane.h"

#include "data/TextFormat.h"
#include "window/FigureGrid.h"
#include "window/ResultsSplit.h"
#include "window/SetupTableModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace korvel::tester {

namespace {

QString money(double value)
{
    return QString::fromStdString(TextFormat::fixed(value, 2));
}

QString maybe(const std::optional<double> &value, int decimals, const QString &unit = {})
{
    return value ? QString::fromStdString(TextFormat::fixed(*value, decimals)) + unit : QStringLiteral("–");
}

} // namespace

ResultsPane::ResultsPane(QWidget *parent)
    : QWidget(parent)
    , m_figures(new FigureGrid)
{
    m_trades = m_figures->addFigure(tr("Trades"), 0, 0);
    m_net = m_figures->addFigure(tr("Net profit"), 0, 1);
    m_winRate = m_figures->addFigure(tr("Win rate"), 0, 2);
    m_profitFactor = m_figures->addFigure(tr("Profit factor"), 0, 3);
    m_expectancy = m_figures->addFigure(tr("Expectancy"), 0, 4);
    m_averageWin = m_figures->addFigure(tr("Average win"), 1, 0);
    m_averageLoss = m_figures->addFigure(tr("Average loss"), 1, 1);
    m_largestWin = m_figures->addFigure(tr("Largest win"), 1, 2);
    m_largestLoss = m_figures->addFigure(tr("Largest loss"), 1, 3);
    m_drawdown = m_figures->addFigure(tr("Maximum drawdown"), 1, 4);
    m_winStreak = m_figures->addFigure(tr("Longest winning streak"), 2, 0);
    m_lossStreak = m_figures->addFigure(tr("Longest losing streak"), 2, 1);
    m_balance = m_figures->addFigure(tr("Balance"), 2, 2);
    m_equity = m_figures->addFigure(tr("Equity"), 2, 3);
    m_spread = m_figures->addFigure(tr("Spread (average / widest)"), 2, 4);
    m_commission = m_figures->addFigure(tr("Commission"), 3, 0);
    m_swap = m_figures->addFigure(tr("Swap"), 3, 1);

    auto *exportTrades = new QPushButton(tr("Export trades…"));
    auto *exportReport = new QPushButton(tr("Export report…"));
    connect(exportTrades, &QPushButton::clicked, this, &ResultsPane::exportTradesRequested);
    connect(exportReport, &QPushButton::clicked, this, &ResultsPane::exportReportRequested);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(exportTrades);
    buttons->addWidget(exportReport);
    buttons->addStretch();

    // The trades take the tab's whole height and what width the figures and the setups
    // leave; a splitter between them gives the trader the say. The side scrolls where the
    // window is too small for it, so its texts are never cut.
    auto *side = new QWidget;
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(m_figures);
    sideLayout->addWidget(buildSetups(), 1);
    sideLayout->addLayout(buttons);
    m_side = new QScrollArea;
    m_side->setObjectName(QStringLiteral("resultsSide"));
    m_side->setFrameShape(QFrame::NoFrame);
    m_side->setWidgetResizable(true);
    m_side->setWidget(side);
    m_tables = new QSplitter(Qt::Horizontal);
    m_tables->addWidget(buildTrades());
    m_tables->addWidget(m_side);
    m_tables->setStretchFactor(0, 1);
    m_tables->setStretchFactor(1, 0);
    m_tables->setCollapsible(0, false);
    // Once the trader moves the splitter, it stays where they put it.
    connect(m_tables, &QSplitter::splitterMoved, this, [this] {
        m_splitByTrader = true;
        placeSplit();
    });

    // Narrow margins: the tab's frame is close around it, and the width goes to the trades.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tables, 1);
    show(TradeStatistics {}, 0, 0);
}

void ResultsPane::show(const TradeStatistics &s, double balance, double equity)
{
    m_trades->setText(QString::number(s.trades));
    m_net->setText(money(s.netProfit));
    m_commission->setText(money(s.commission));
    m_swap->setText(money(s.swap));
    m_winRate->setText(maybe(s.winRate(), 1, QStringLiteral(" %")));
    m_profitFactor->setText(
        s.profitFactor() ? maybe(s.profitFactor(), 2) : (s.grossProfit > 0 ? tr("no loss") : QStringLiteral("–")));
    m_expectancy->setText(maybe(s.expectancy(), 2));
    m_averageWin->setText(money(s.averageWin));
    m_averageLoss->setText(money(s.averageLoss));
    m_largestWin->setText(money(s.largestWin));
    m_largestLoss->setText(money(s.largestLoss));
    m_drawdown->setText(money(s.maxDrawdown) + QStringLiteral(" (") + maybe(s.maxDrawdownPercent, 2) + " %)");
    m_winStreak->setText(QString::number(s.longestWinStreak));
    m_lossStreak->setText(QString::number(s.longestLossStreak));
    m_balance->setText(money(balance));
    m_equity->setText(money(equity));
    m_spread->setText(QString::fromStdString(
        TextFormat::fixed(s.averageSpread, 1) + " / " + TextFormat::fixed(s.widestSpread, 0) + " points"));
    // A figure grown wider may need the other arrangement. One grown narrower waits for the
    // next resize or change of the trades, so a figure that keeps crossing a width (an
    // equity about 10000.00) does not switch the arrangement back and forth as it plays.
    if (m_figures->twoBlockWidth() > m_figuresNeed)
        placeSplit();
}

namespace {

QTableView *tableView(QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setAlternatingRowColors(true);
    return view;
}

constexpr int TicketRole = Qt::UserRole + 1;
constexpr int ProfitColumn = 5;
constexpr int TagsColumn = 9;
constexpr int NoteColumn = 10;
constexpr int TagsNarrow = 80; // the tags in a narrow window: longer ones are cut, whole in the tip
constexpr int NoteMinimum = 80; // the note's share of the width the trades need

// A number's cell, right-aligned so that the digits of a column stand under each other.
QStandardItem *amount(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QStandardItem *amount(const std::string &text)
{
    return amount(QString::fromStdString(text));
}

// A text that may be cut in its cell, shown whole in the cell's tip.
QStandardItem *wholeInTip(const QString &text)
{
    auto *item = new QStandardItem(text);
    if (!text.isEmpty())
        item->setToolTip(text);
    return item;
}

} // namespace

QWidget *ResultsPane::buildTrades()
{
    m_tradesModel = new QStandardItemModel(0, 11, this);
    m_tradesModel->setHorizontalHeaderLabels({ tr("Ticket"), tr("Type"), tr("Lots"), tr("Open time"), tr("Close time"),
        tr("Profit"), tr("Commission"), tr("Swap"), tr("R"), tr("Tags"), tr("Note") });
    m_tradesView = tableView(this);
    m_tradesView->setObjectName(QStringLiteral("tradesView"));
    m_tradesView->setModel(m_tradesModel);
    // Every column as wide as its texts, but the tags, cut where the room is short, and the
    // note, which stretches last into the rest; both are cut with an ellipsis and are
    // whole in the cell's tip.
    QHeaderView *header = m_tradesView->horizontalHeader();
    // The note stretches by its own mode; a stretched last section would keep a width of
    // its own as its least and push the table past its view.
    header->setStretchLastSection(false);
    // The style's least section is wider than the R column's texts need.
    header->setMinimumSectionSize(m_tradesView->fontMetrics().horizontalAdvance(QLatin1Char('R')) * 3);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(TagsColumn, QHeaderView::Interactive);
    header->setSectionResizeMode(NoteColumn, QHeaderView::Stretch);
    m_tradesView->setTextElideMode(Qt::ElideRight);
    fitTradeColumns();
    m_tradesView->setToolTip(tr("Double-click or Enter: the trade's note and tags"));
    m_tradesView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Double-click and Enter (the platform's "activated").
    connect(m_tradesView, &QAbstractItemView::activated, this, [this] { editCurrentTrade(); });
    connect(m_tradesView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!m_tradesView->indexAt(at).isValid())
            return;
        m_tradesView->setCurrentIndex(m_tradesView->indexAt(at));
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(tr("Note and tags…"), this, [this] { editCurrentTrade(); });
        menu->popup(m_tradesView->viewport()->mapToGlobal(at));
    });
    return m_tradesView;
}

QWidget *ResultsPane::buildSetups()
{
    auto *box = new QWidget(this);
    m_breakdown = new QComboBox(box);
    m_breakdown->setObjectName(QStringLiteral("breakdownChooser"));
    for (const SetupStatistics::Breakdown by : SetupStatistics::breakdowns)
        m_breakdown->addItem(tr("By %1").arg(QString::fromLatin1(SetupStatistics::name(by))), int(by));
    m_setupModel = new SetupTableModel(this);
    m_setupProxy = new QSortFilterProxyModel(this);
    m_setupProxy->setSourceModel(m_setupModel);
    m_setupProxy->setSortRole(SetupTableModel::SortRole);
    m_setupView = tableView(box);
    m_setupView->setObjectName(QStringLiteral("setupView"));
    m_setupView->setModel(m_setupProxy);
    m_setupView->setSortingEnabled(true);
    m_setupView->sortByColumn(0, Qt::AscendingOrder);
    connect(m_breakdown, &QComboBox::currentIndexChanged, this, [this] { fillSetups(); });
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_breakdown);
    layout->addWidget(m_setupView, 1);
    return box;
}

void ResultsPane::showTrades(const TesterSnapshot &s, const SymbolSpec &symbol)
{
    if (s.history.list == m_shownHistory && s.trades == m_shownTrades && s.orders == m_shownOrders) {
        if (s.bid != m_shownBid || s.ask != m_shownAsk)
            showOpenProfits(s.bid, s.ask);
        return;
    }
    m_shownHistory = s.history.list;
    m_shownTrades = s.trades;
    m_shownOrders = s.orders;
    m_symbol = symbol;
    fillTrades(s, symbol);
    fillSetups();
}

bool ResultsPane::showOpenProfit(QStandardItem &cell, const Order &order, double bid, double ask) const
{
    if (isPending(order.type)) {
        if (cell.text() == QStringLiteral("-"))
            return false;
        cell.setText(QStringLiteral("-"));
        return true;
    }
    // The column holds the trade's own profit, as for the closed trades; the tip adds the
    // commission and swap so far, the figure the panel's order list shows.
    const double profit = floatingProfit(m_symbol, order, bid, ask);
    const QString text = money(profit);
    if (cell.text() == text)
        return false;
    cell.setText(text);
    cell.setToolTip(tr("With commission and swap so far: %1").arg(money(profit + order.commission + order.swap)));
    return true;
}

void ResultsPane::showOpenProfits(double bid, double ask)
{
    m_shownBid = bid;
    m_shownAsk = ask;
    // The open orders are the last rows, in the order of the snapshot's list.
    const int first = m_tradesModel->rowCount() - int(m_shownOrders.size());
    bool wider = false;
    for (std::size_t i = 0; i < m_shownOrders.size(); ++i) {
        QStandardItem *cell = m_tradesModel->item(first + int(i), ProfitColumn);
        if (!cell)
            continue;
        const bool changed = showOpenProfit(*cell, m_shownOrders[i], bid, ask);
        // Only a text that changed can have grown wider than its column.
        if (changed && !wider)
            wider = m_tradesView->sizeHintForIndex(cell->index()).width()
                > m_tradesView->horizontalHeader()->sectionSize(ProfitColumn);
    }
    // A floating profit grown wider than its column (a loss that gains a digit and a sign)
    // widens it, as a new row would.
    if (wider) {
        fitTradeColumns();
        placeSplit();
    }
}

void ResultsPane::fillTrades(const TesterSnapshot &s, const SymbolSpec &symbol)
{
    const std::int64_t current = m_tradesView->currentIndex().data(TicketRole).toLongLong();
    m_tradesModel->removeRows(0, m_tradesModel->rowCount());
    const TradeJournal &journal = *s.trades;
    const auto addRow = [&](const Order &o, const QString &closeTime, const QString &profit, const QString &r) {
        const TradeNote *note = journal.find(o.id);
        QStringList tags;
        if (note)
            for (const std::string &tag : note->tags)
                tags << QString::fromStdString(tag);
        QList<QStandardItem *> row { new QStandardItem(QString::number(o.id)), new QStandardItem(typeWord(o.type)),
            amount(TextFormat::fixed(o.lots, 2)),
            new QStandardItem(QString::fromStdString(m_dates.text(o.openTime, BlindDates::Detail::Second))),
            new QStandardItem(closeTime), amount(profit), amount(TextFormat::fixed(o.commission, 2)),
            amount(TextFormat::fixed(o.swap, 2)), amount(r), wholeInTip(tags.join(' ')),
            wholeInTip(note ? QString::fromStdString(note->text) : QString()) };
        for (QStandardItem *item : row)
            item->setData(qlonglong(o.id), TicketRole);
        m_tradesModel->appendRow(row);
    };
    for (const ClosedOrder &c : *s.history) {
        const auto r = SetupStatistics::rOf(c, journal.firstStops(), symbol);
        addRow(c.order, QString::fromStdString(m_dates.text(c.closeTime, BlindDates::Detail::Second)),
            QString::fromStdString(TextFormat::fixed(c.profit, 2)),
            r ? QString::fromStdString(TextFormat::fixed(*r, 2)) : QStringLiteral("-"));
    }
    // An open trade's profit is the floating one at the current quote, which
    // showOpenProfits keeps up as the replay moves; a pending order has none yet.
    m_shownBid = s.bid;
    m_shownAsk = s.ask;
    for (const Order &o : s.orders) {
        addRow(o, isPending(o.type) ? tr("pending") : tr("open"), QString(), QStringLiteral("-"));
        showOpenProfit(*m_tradesModel->item(m_tradesModel->rowCount() - 1, ProfitColumn), o, s.bid, s.ask);
    }
    for (int row = 0; row < m_tradesModel->rowCount(); ++row)
        if (m_tradesModel->item(row)->data(TicketRole).toLongLong() == current)
            m_tradesView->setCurrentIndex(m_tradesModel->index(row, 0));
    fitTradeColumns();
    placeSplit();
}

void ResultsPane::fitTradeColumns()
{
    // Measured over the rows in sight and a thousand more at most, as the header measures
    // the columns sized to their texts.
    QHeaderView *header = m_tradesView->horizontalHeader();
    const QAbstractItemView *view = m_tradesView;
    const auto textWidth
        = [&](int column) { return std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column)); };
    // The header sizes these columns to their texts by itself only when its layout is
    // redone, not when a row's text changes (a close time in place of "open").
    m_tradeColumnsWidth = 0;
    for (int column = 0; column < TagsColumn; ++column) {
        const int width = textWidth(column);
        header->resizeSection(column, width);
        m_tradeColumnsWidth += width;
    }
    m_tagsWidth = textWidth(TagsColumn);
    m_tradesNeed = 2 * m_tradesView->frameWidth() + m_tradesView->verticalScrollBar()->sizeHint().width()
        + m_tradeColumnsWidth + std::min(m_tagsWidth, TagsNarrow) + NoteMinimum;
    sizeTagsColumn();
}

void ResultsPane::sizeTagsColumn()
{
    // The tags take up to half the room the other columns leave, the note the rest, and
    // at least TagsNarrow where their texts are that long.
    const int room = m_tradesView->viewport()->width() - m_tradeColumnsWidth;
    const int least = m_tradesView->horizontalHeader()->sectionSizeHint(TagsColumn);
    m_tradesView->horizontalHeader()->resizeSection(
        TagsColumn, std::max(least, std::min(m_tagsWidth, std::max(TagsNarrow, room / 2))));
}

void ResultsPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSplit();
}

void ResultsPane::placeSplit()
{
    m_figuresNeed = m_figures->twoBlockWidth();
    if (m_splitByTrader) {
        m_figures->setTwoBlocks(m_side->viewport()->width() >= m_figuresNeed);
        sizeTagsColumn();
        return;
    }
    // The side may scroll up and down: its bar takes its width when it does.
    const int bar = m_side->verticalScrollBar()->sizeHint().width();
    const int width = m_tables->width() - m_tables->handleWidth();
    const ResultsSplit split
        = splitResults(width, { m_tradesNeed, m_figuresNeed + bar, m_figures->oneBlockWidth() + bar });
    m_figures->setTwoBlocks(split.twoBlocks);
    m_tables->setSizes({ split.trades, split.side });
    sizeTagsColumn();
}

void ResultsPane::fillSetups()
{
    if (!m_shownHistory || !m_shownTrades)
        return;
    const auto by = static_cast<SetupStatistics::Breakdown>(m_breakdown->currentData().toInt());
    m_setupModel->setRows(by, SetupStatistics::breakdown(by, *m_shownHistory, *m_shownTrades, m_symbol));
    m_setupView->resizeColumnsToContents();
}

void ResultsPane::editCurrentTrade()
{
    const QModelIndex index = m_tradesView->currentIndex();
    if (index.isValid())
        emit editTradeRequested(index.data(TicketRole).toLongLong());
}

} // namespace korvel::tester
