// SPDX-License-Identifier: MIT
#include "window/SetupTableModel.h"

#include "data/TextFormat.h"

namespace korvel::tester {

namespace {

// Serves one breakdown's rows to a view as a flat table, each figure computed from its row when
// asked for. setRows swaps in the breakdown and rows together; data then answers with text for
// display or a raw value for sorting, and headerData names the first column after the current
// breakdown. The enumerators are the column numbers all of these share, so their order is the
// order on screen, and Columns must stay last to be the count.
enum Column
{
    Key,
    Trades,
    WinRate,
    AverageR,
    ProfitFactor,
    NetProfit,
    Expectancy,
    Columns,
};

// The unit follows a number only: 62.5 with " %" reads "62.5 %", while an empty value is a bare
// "-".
QString text(const std::optional<double> &value, int decimals, const char *unit = "")
{
    return value ? QString::fromStdString(TextFormat::fixed(*value, decimals)) + QLatin1String(unit)
                 : QStringLiteral("-");
}

// The figure to sort by; a figure that does not apply sorts below every number.
QVariant number(const std::optional<double> &value)
{
    return value ? *value : -1e300;
}

} // namespace

void SetupTableModel::setRows(SetupStatistics::Breakdown by, std::vector<SetupStatistics::Row> rows)
{
    // A reset makes attached views drop their selection and current cell, so equal content leaves
    // the model alone.
    if (by == m_by && rows == m_rows)
        return;
    beginResetModel();
    // Has to be compared before m_by is overwritten on the next line.
    const bool renamed = by != m_by;
    m_by = by;
    m_rows = std::move(rows);
    endResetModel();
    if (renamed)
        emit headerDataChanged(Qt::Horizontal, Key, Key);
}

int SetupTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SetupTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant SetupTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const SetupStatistics::Row &row = m_rows[std::size_t(index.row())];
    if (role == Qt::TextAlignmentRole)
        return index.column() == Key ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    // Numbers rather than text, since as text "10.00" would sort before "9.00".
    if (role == SortRole) {
        switch (index.column()) {
        case Key: return index.row(); // the breakdown's own order: weekdays from Monday
        case Trades: return row.trades;
        case WinRate: return number(row.winRate());
        case AverageR: return number(row.averageR());
        case ProfitFactor: return number(row.profitFactor());
        case NetProfit: return row.netProfit;
        case Expectancy: return number(row.expectancy());
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Key: return QString::fromStdString(row.key);
    case Trades: return row.trades;
    case WinRate: return text(row.winRate(), 1, " %");
    case AverageR: return text(row.averageR(), 2);
    case ProfitFactor: return text(row.profitFactor(), 2);
    // A plain double, wrapped in an optional for the call, so this column never shows "-".
    case NetProfit: return text(row.netProfit, 2);
    case Expectancy: return text(row.expectancy(), 2);
    }
    return {};
}

QVariant SetupTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Key: {
        // Only the first letter is raised; the rest of the name stays as it is.
        const QString name = QString::fromLatin1(SetupStatistics::name(m_by));
        return name.left(1).toUpper() + name.mid(1);
    }
    case Trades: return tr("Trades");
    case WinRate: return tr("Win rate");
    case AverageR: return tr("Average R");
    case ProfitFactor: return tr("Profit factor");
    case NetProfit: return tr("Net profit");
    case Expectancy: return tr("Expectancy");
    }
    return {};
}

} // namespace korvel::tester
