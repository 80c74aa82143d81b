// SPDX-License-Identifier: MIT
#include "gui/orders/OrderColumns.h"

#include "core/orders/OrderTableModel.h"

namespace OrderColumns {

// The profit captions end in two and three spaces, as the design has them.
QStringList openedHeaders()
{
    return { "ID", "Type", "Open price", "TP", "SL", "Open time", "Lots", "P/L  " };
}

QStringList historyHeaders()
{
    return { "ID", "Type", "Open price", "TP", "SL", "Close price", "Open time", "Close time", "Lots", "P/L   " };
}

void addPlaceholderRows(OrderTableModel &model)
{
    std::vector<OrderRecord> rows;
    for (const char *ticket : { "01", "02", "03", "04" })
        rows.push_back(OrderRecord::idOnly(QString::fromLatin1(ticket)));
    model.appendRows(std::move(rows));
}

} // namespace OrderColumns
