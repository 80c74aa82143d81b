// SPDX-License-Identifier: MIT
// Order list messages applied to a fresh trade session's two tables through the link
// controller, as the hook tick applies them, one after another. After every step:
// - each table holds exactly what a literal, row-by-row reading of the rules gives (removal of
//   rows whose ID is the key of no line; then for each line in order, rewrite every row with its
//   key (opened orders) or leave it (history), else append a row), and so: its rows are the
//   distinct keys of the newest list, nothing stays that the list dropped, nothing is re-sorted;
// - the totals match: the opened count and the history count are the row counts, the opened
//   P/L is word 11 of the first line, the history P/L is the realized P/L text; "none" empties a
//   table and both of its totals read "0"; an empty section changes nothing;
// - a view that follows only the model's notifications shows the same rows and cells, and each
//   cell's value is its row's field;
// - a table sorted by a header click shows its rows in order, each once, and the table's own
//   rows stay where they were; later lists keep the sorted view showing each row once;
// - a trade information message, applied with the three auto-line boxes ticked, leaves a finite
//   current price, digits from 0 to 10 and price levels that a price field can hold (finite,
//   never negative); its realized P/L becomes the history total of the next order list.
//
// An input is Latin-1 text cut into steps at every line "====" (the text "\n====\n"). A step
// is an order list message (up to its first NUL, as a slot read gives it); "T " followed by a
// trade information message; or "sort" followed by a column digit and "d" for descending,
// e.g. "sort 3 d", which sorts the views of both tables by that column by its own rule.
#include "core/orders/OrderSort.h"
#include "core/orders/OrderSortProxy.h"
#include "core/orders/OrderTableModel.h"
#include "core/session/TradeSession.h"
#include "core/terminal/LinkController.h"
#include "protocol/Commands.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

constexpr int TotalProfitWord = 11;
constexpr int TradeInfoMinimumFields = 15;
constexpr int RealizedProfitField = 7;

void check(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "order list: %s\n", what);
    std::abort();
}

// Lines of a section: every CR, LF or CR LF ends a line; a break at the very end adds none.
QStringList lines(const QString &section)
{
    QString text = section;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
}

// Word n (from 1) of a line: runs of characters between commas; "" past the end.
QString word(const QString &line, int n)
{
    const QStringList words = line.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return n <= words.size() ? words[n - 1] : QString();
}

QString key(const QString &line)
{
    const QString id = word(line, 1);
    return id.size() >= 3 ? id : QString(3 - id.size(), QLatin1Char('0')) + id;
}

enum class Table
{
    Opened,
    History
};

// A row from words 2.. of its line, one word per column after the ID: a text column takes the
// word, a number column the word read as a number.
OrderRecord rowOf(const QString &line, Table which)
{
    const std::vector<OrderField> &columns
        = which == Table::Opened ? OrderTableModel::openedColumns() : OrderTableModel::historyColumns();
    OrderRecord row;
    row.ticket = key(line);
    for (std::size_t c = 1; c < columns.size(); ++c) {
        const QString text = word(line, int(c) + 1);
        if (QString *field = row.text(columns[c]))
            *field = text;
        else
            *row.number(columns[c]) = OrderNumber::fromText(text);
    }
    return row;
}

// What a table should hold, applied the slow and literal way.
struct ExpectedTable
{
    std::vector<OrderRecord> rows;
    QString count;
    QString profit;
    bool totalsKnown = false; // false until a message set them
};

// Applies one section to the expected table; returns the keys of its lines when it has lines.
std::optional<QSet<QString>> applyExpected(
    ExpectedTable &table, const QString &section, Table which, const QString &realizedProfit)
{
    if (section.isEmpty())
        return std::nullopt;
    table.totalsKnown = true;
    if (section == QLatin1String("none")) {
        table.rows.clear();
        table.count = table.profit = QStringLiteral("0");
        return std::nullopt;
    }
    const QStringList sectionLines = lines(section);
    QSet<QString> keys;
    for (const QString &line : sectionLines)
        keys.insert(key(line));
    std::erase_if(table.rows, [&](const OrderRecord &row) { return !keys.contains(row.ticket); });

    for (const QString &line : sectionLines) {
        const QString lineKey = key(line);
        bool matched = false;
        for (OrderRecord &row : table.rows) {
            if (row.ticket != lineKey)
                continue;
            matched = true;
            if (which == Table::Opened)
                row = rowOf(line, which);
        }
        if (!matched)
            table.rows.push_back(rowOf(line, which));
    }
    table.count = QString::number(table.rows.size());
    table.profit = which == Table::Opened ? word(sectionLines.first(), TotalProfitWord) : realizedProfit;
    return keys;
}

// The rows a view holds when it learns of changes only through the model's notifications.
class ViewMirror
{
public:
    explicit ViewMirror(const OrderTableModel &model)
        : m_model(model)
        , m_rows(model.rows())
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex &, int first, int last) {
            check(first >= 0 && first <= last && last < m_model.count(), "rows inserted outside the table");
            check(std::size_t(first) <= m_rows.size(), "rows inserted past the end a view knows");
            for (int i = first; i <= last; ++i)
                m_rows.insert(m_rows.begin() + i, m_model.row(i));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex &, int first, int last) {
            check(first >= 0 && first <= last && std::size_t(last) < m_rows.size(), "rows removed outside the table");
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                check(topLeft.isValid() && bottomRight.isValid() && topLeft.row() <= bottomRight.row()
                        && std::size_t(bottomRight.row()) < m_rows.size(),
                    "cells changed outside the table");
                for (int i = topLeft.row(); i <= bottomRight.row(); ++i)
                    m_rows[std::size_t(i)] = m_model.row(i);
            });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { m_rows = m_model.rows(); });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, [this] { m_rows = m_model.rows(); });
    }

    const std::vector<OrderRecord> &rows() const { return m_rows; }

private:
    const OrderTableModel &m_model;
    std::vector<OrderRecord> m_rows;
};

void checkModel(const OrderTableModel &model, const ViewMirror &view, const std::vector<OrderRecord> &expected)
{
    check(model.rows() == expected, "the table's rows differ from the rules");
    check(view.rows() == model.rows(), "a view following the notifications shows other rows or cells");
    check(model.rowCount() == model.count(), "the row count differs from the rows");
    for (int r = 0; r < model.count(); ++r) {
        const OrderRecord &row = model.row(r);
        for (int c = 0; c < model.columnCount(); ++c) {
            const QVariant cell = model.data(model.index(r, c));
            const QString *text = row.text(model.field(c));
            check(text ? cell.toString() == *text : cell.value<OrderNumber>() == *row.number(model.field(c)),
                "a cell shows another value than its row");
        }
    }
}

void checkKeys(const OrderTableModel &model, const QSet<QString> &keys)
{
    QSet<QString> tickets;
    for (const OrderRecord &row : model.rows())
        tickets.insert(row.ticket);
    check(tickets.size() == model.count(), "two rows have the same ID");
    check(tickets == keys, "the rows are not the distinct keys of the newest list");
    for (const OrderRecord &row : model.rows())
        check(row.complete, "a row of a list stands for no order");
}

// The table's rows in the order a sorted view shows them; each row must show exactly once.
std::vector<int> shownRows(const OrderSortProxy &sorted)
{
    const OrderTableModel &model = *sorted.table();
    check(sorted.rowCount() == model.count(), "the sorted view shows another number of rows");
    std::vector<int> shown;
    std::vector<bool> seen(std::size_t(model.count()), false);
    for (int r = 0; r < sorted.rowCount(); ++r) {
        const int source = sorted.mapToSource(sorted.index(r, 0)).row();
        check(source >= 0 && source < model.count() && !seen[std::size_t(source)], "the sorted view lost a row");
        seen[std::size_t(source)] = true;
        shown.push_back(source);
    }
    return shown;
}

void sortTable(OrderSortProxy &sorted, const ExpectedTable &expected, const QString &step)
{
    const OrderTableModel &model = *sorted.table();
    qsizetype digitAt = -1;
    for (qsizetype i = 0; i < step.size() && digitAt < 0; ++i) {
        if (step[i].isDigit() && step[i].unicode() < 128)
            digitAt = i;
    }
    const int column = digitAt < 0 ? 0 : (step[digitAt].unicode() - '0') % model.columnCount();
    const bool ascending = !step.contains(QLatin1Char('d'));
    sorted.sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);

    const std::vector<int> shown = shownRows(sorted);
    for (std::size_t r = 1; r < shown.size(); ++r) {
        const int order = OrderSort::compareField(model.row(shown[r - 1]), model.row(shown[r]), model.field(column));
        check(ascending ? order <= 0 : order >= 0, "a sorted table is out of order");
    }
    check(model.rows() == expected.rows, "sorting moved the table's own rows");
}

// Applies a trade information message; returns its realized P/L text when it was accepted.
std::optional<QString> applyTradeInfo(LinkController &controller, const TradeSession &session, const QString &message)
{
    controller.applyTradeInfo(message);

    check(std::isfinite(session.currentPrice()), "the current price is not finite");
    check(session.priceDigits() >= 0 && session.priceDigits() <= 10, "the price digits are out of range");
    for (const protocol::Line line : { protocol::Line::TP, protocol::Line::SL, protocol::Line::PD }) {
        const double level = session.level(line);
        check(std::isfinite(level) && level >= 0, "a line price set a level no price field can hold");
    }
    QStringList fields = message.split(QLatin1Char(','));
    if (message.endsWith(QLatin1Char(',')))
        fields.removeLast();
    if (message.isEmpty() || fields.size() < TradeInfoMinimumFields)
        return std::nullopt;
    return fields[RealizedProfitField];
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The controller's timers need an application object; no event loop runs.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString input = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));

    TradeSession session;
    LinkController controller(session);
    // The hook-time field is relayed on every trade information message: aim it at IDs of
    // this process's own, where nothing listens.
    session.setHookTimeId(1000000 + int(getpid() % 1000000));
    session.setMt4ServerId(2000000 + int(getpid() % 1000000));
    for (const protocol::Line line : { protocol::Line::TP, protocol::Line::SL, protocol::Line::PD })
        session.setFollowsLine(line, true);
    QString realizedProfit = session.realizedProfitText();
    OrderTableModel &opened = *session.openedOrders();
    OrderTableModel &history = *session.historyOrders();
    const ViewMirror openedView(opened);
    const ViewMirror historyView(history);
    OrderSortProxy openedSorted(&opened);
    OrderSortProxy historySorted(&history);
    ExpectedTable expectedOpened { opened.rows(), {}, {} };
    ExpectedTable expectedHistory { history.rows(), {}, {} };

    for (const QString &step : input.split(QStringLiteral("\n====\n"))) {
        if (step.startsWith(QLatin1String("sort"))) {
            sortTable(openedSorted, expectedOpened, step);
            sortTable(historySorted, expectedHistory, step);
            continue;
        }
        const qsizetype nul = step.indexOf(QChar(0));
        const QString message = nul < 0 ? step : step.left(nul);
        if (message.startsWith(QLatin1String("T "))) {
            realizedProfit = applyTradeInfo(controller, session, message.mid(2)).value_or(realizedProfit);
            continue;
        }
        controller.applyOrderList(message);

        const QStringList sections = message.split(QStringLiteral("\n---\n"));
        const auto openedKeys = applyExpected(expectedOpened, sections.value(0), Table::Opened, realizedProfit);
        const auto historyKeys = applyExpected(expectedHistory, sections.value(1), Table::History, realizedProfit);

        checkModel(opened, openedView, expectedOpened.rows);
        checkModel(history, historyView, expectedHistory.rows);
        shownRows(openedSorted);
        shownRows(historySorted);
        if (openedKeys)
            checkKeys(opened, *openedKeys);
        if (historyKeys)
            checkKeys(history, *historyKeys);
        if (expectedOpened.totalsKnown) {
            check(session.openedTotalsCount() == expectedOpened.count
                    && session.openedTotalsProfit() == expectedOpened.profit,
                "the opened-order totals do not match");
        }
        if (expectedHistory.totalsKnown) {
            check(session.historyTotalsCount() == expectedHistory.count
                    && session.historyTotalsProfit() == expectedHistory.profit,
                "the history totals do not match");
        }
    }
    return 0;
}
