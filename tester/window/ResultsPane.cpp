// SPDX-License-Identifier: MIT
#include "ResultsPane.h"

#include "TextFormat.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(4);
    m_trades = addFigure(tr("Trades"), 0, 0);
    m_net = addFigure(tr("Net profit"), 1, 0);
    m_winRate = addFigure(tr("Win rate"), 2, 0);
    m_profitFactor = addFigure(tr("Profit factor"), 3, 0);
    m_expectancy = addFigure(tr("Expectancy"), 4, 0);
    m_averageWin = addFigure(tr("Average win"), 0, 1);
    m_averageLoss = addFigure(tr("Average loss"), 1, 1);
    m_largestWin = addFigure(tr("Largest win"), 2, 1);
    m_largestLoss = addFigure(tr("Largest loss"), 3, 1);
    m_drawdown = addFigure(tr("Maximum drawdown"), 4, 1);
    m_winStreak = addFigure(tr("Longest winning streak"), 0, 2);
    m_lossStreak = addFigure(tr("Longest losing streak"), 1, 2);
    m_balance = addFigure(tr("Balance"), 2, 2);
    m_equity = addFigure(tr("Equity"), 3, 2);
    m_commission = addFigure(tr("Commission"), 0, 3);
    m_swap = addFigure(tr("Swap"), 1, 3);
    for (QLabel *label : findChildren<QLabel *>())
        grid->addWidget(label, label->property("row").toInt(), label->property("column").toInt());
    grid->setColumnStretch(8, 1);

    auto *exportTrades = new QPushButton(tr("Export trades…"));
    auto *exportReport = new QPushButton(tr("Export report…"));
    connect(exportTrades, &QPushButton::clicked, this, &ResultsPane::exportTradesRequested);
    connect(exportReport, &QPushButton::clicked, this, &ResultsPane::exportReportRequested);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(exportTrades);
    buttons->addWidget(exportReport);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    show(TradeStatistics {}, 0, 0);
}

QLabel *ResultsPane::addFigure(const QString &name, int row, int column)
{
    auto *caption = new QLabel(name + ':', this);
    caption->setProperty("row", row);
    caption->setProperty("column", column * 2);
    caption->setStyleSheet(QStringLiteral("color: palette(mid);"));
    auto *value = new QLabel(this);
    value->setProperty("row", row);
    value->setProperty("column", column * 2 + 1);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setMinimumWidth(90);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return value;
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
}
