// SPDX-License-Identifier: MIT
#pragma once

#include "engine/BlindDates.h"
#include "engine/SetupStatistics.h"
#include "engine/Statistics.h"
#include "loop/ReplayWorker.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QScrollArea;
class QSortFilterProxyModel;
class QStandardItem;
class QSplitter;
class QStandardItemModel;
class QTableView;

namespace korvel::tester {

class FigureGrid;
class SetupTableModel;

// The live statistics of the test (net profit with the commission and swap of the closed
// trades, and those two on their own), with the buttons that export them; the trades with
// their notes and tags (double-click, Enter or the context menu edits them), and the
// statistics by setup with a chooser of the breakdown.
class ResultsPane : public QWidget
{
    Q_OBJECT

public:
    explicit ResultsPane(QWidget *parent = nullptr);
    void show(const TradeStatistics &statistics, double balance, double equity);
    // Made again only when the trades, the open orders or the notes changed; a new quote
    // only writes the open trades' floating profits.
    void showTrades(const TesterSnapshot &snapshot, const SymbolSpec &symbol);
    // The rule the trades' times are shown by (a blind session's hidden dates); the trades
    // are shown anew by it with the next showTrades.
    void setDates(const BlindDates::Shield &dates)
    {
        m_dates = dates;
        m_shownHistory.reset();
    }

    QTableView *tradesView() const { return m_tradesView; }
    QTableView *setupView() const { return m_setupView; }
    QComboBox *breakdownChooser() const { return m_breakdown; }

signals:
    void editTradeRequested(std::int64_t ticket);
    void exportTradesRequested();
    void exportReportRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildTrades();
    QWidget *buildSetups();
    void fillTrades(const TesterSnapshot &snapshot, const SymbolSpec &symbol);
    void fillSetups();
    // Writes the cell's floating profit; true when its text changed.
    bool showOpenProfit(QStandardItem &cell, const Order &order, double bid, double ask) const;
    void showOpenProfits(double bid, double ask);
    void editCurrentTrade();
    // Measures the trade columns' texts and what width the trades need to show them whole.
    void fitTradeColumns();
    // Sizes the tags column by its texts and the room the view leaves it.
    void sizeTagsColumn();
    // Shares the width between the trades and the side (figures and setups), and sets the
    // figures in two blocks or one by the side's width.
    void placeSplit();

    QLabel *m_trades, *m_net, *m_winRate, *m_profitFactor, *m_expectancy, *m_averageWin, *m_averageLoss, *m_largestWin,
        *m_largestLoss, *m_winStreak, *m_lossStreak, *m_drawdown, *m_balance, *m_equity, *m_spread, *m_commission,
        *m_swap;
    FigureGrid *m_figures;
    QScrollArea *m_side;
    QSplitter *m_tables;
    bool m_splitByTrader = false;
    int m_tradesNeed = 0; // the width at which every trade column shows whole
    int m_tradeColumnsWidth = 0; // the columns before the tags, each as wide as its texts
    int m_tagsWidth = 0; // the tags' texts
    int m_figuresNeed = 0; // the figures' width in two blocks, when the split was placed
    QTableView *m_tradesView;
    QStandardItemModel *m_tradesModel;
    QComboBox *m_breakdown;
    SetupTableModel *m_setupModel;
    QSortFilterProxyModel *m_setupProxy;
    QTableView *m_setupView;
    // What the tables show, to make them again only when it changed.
    std::shared_ptr<const std::vector<ClosedOrder>> m_shownHistory;
    std::shared_ptr<const TradeJournal> m_shownTrades;
    std::vector<Order> m_shownOrders;
    SymbolSpec m_symbol;
    BlindDates::Shield m_dates;
    double m_shownBid = 0;
    double m_shownAsk = 0;
};

} // namespace korvel::tester
