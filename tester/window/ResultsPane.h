// SPDX-License-Identifier: MIT
#pragma once

#include "Statistics.h"

#include <QWidget>

class QLabel;

// The live statistics of the test (net profit with the commission and swap of the closed
// trades, and those two on their own), with the buttons that export them.
class ResultsPane : public QWidget
{
    Q_OBJECT

public:
    explicit ResultsPane(QWidget *parent = nullptr);
    void show(const TradeStatistics &statistics, double balance, double equity);

signals:
    void exportTradesRequested();
    void exportReportRequested();

private:
    QLabel *addFigure(const QString &name, int row, int column);

    QLabel *m_trades, *m_net, *m_winRate, *m_profitFactor, *m_expectancy, *m_averageWin, *m_averageLoss, *m_largestWin,
        *m_largestLoss, *m_winStreak, *m_lossStreak, *m_drawdown, *m_balance, *m_equity, *m_commission, *m_swap;
};
