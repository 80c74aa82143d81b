// SPDX-License-Identifier: MIT
#include "gui/widgets/TradeInfoList.h"

#include "core/session/TradeSession.h"
#include "gui/style/Colors.h"

#include <QHeaderView>

namespace {

constexpr int NameColumnWidth = 150;

} // namespace

TradeInfoList::TradeInfoList(const TradeSession &session, QWidget *parent)
    : QTreeWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("tradeInfoList"));
    setColumnCount(2);
    setHeaderLabels({ QStringLiteral("Parameter   "), QStringLiteral("Value") });
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    // The value column takes what the name column leaves, so nothing scrolls sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header()->setStretchLastSection(true);
    setColumnWidth(0, NameColumnWidth);

    const char *const names[]
        = { "Balance", "Equity", "Margin", "Free margin", "Margin level", "Unrealized P/L", "Realized P/L" };
    int index = 0;
    for (const char *name : names) {
        auto *item = new QTreeWidgetItem(this, { QString::fromLatin1(name) });
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // Odd rows take the menu-bar colour, even rows the window colour.
        const QColor background = Colors::design(index % 2 ? Colors::SystemMenuBar : Colors::SystemWindow);
        item->setBackground(0, background);
        item->setBackground(1, background);
        ++index;
    }
    // The design's figures, until the first trade information.
    showValues(m_session.accountValues().isEmpty()
            ? QStringList { "10000", "10000", "10000", "10000", "10000", "200", "5000" }
            : m_session.accountValues());
    connect(&m_session, &TradeSession::accountValuesChanged, this, [this] { showValues(m_session.accountValues()); });
}

void TradeInfoList::showValues(const QStringList &values)
{
    for (int row = 0; row < topLevelItemCount(); ++row)
        topLevelItem(row)->setText(1, values.value(row));
}
