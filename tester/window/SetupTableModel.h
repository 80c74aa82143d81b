// SPDX-License-Identifier: MIT
#pragma once

#include "engine/SetupStatistics.h"

#include <QAbstractTableModel>

namespace korvel::tester {

// The rows of one breakdown of the statistics by setup, for a sortable view: the display
// role holds the text ("-" for a figure that does not apply), the sort role the number.
class SetupTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int SortRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(SetupStatistics::Breakdown by, std::vector<SetupStatistics::Row> rows);
    const std::vector<SetupStatistics::Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    SetupStatistics::Breakdown m_by = SetupStatistics::Breakdown::Tag;
    std::vector<SetupStatistics::Row> m_rows;
};

} // namespace korvel::tester
