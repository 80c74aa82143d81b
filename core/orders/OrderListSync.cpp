// SPDX-License-Identifier: MIT
#include "core/orders/OrderListSync.h"

#include "core/orders/OrderTableModel.h"
#include "protocol/MessageFields.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace OrderListSync {

namespace {

// Words and keys as the message library reads them; the link carries one byte per character.
QStringList lineWords(const QString &line)
{
    QStringList words;
    for (const std::string &word : protocol::lineWords(line.toLatin1().toStdString()))
        words.append(QString::fromLatin1(word.data(), qsizetype(word.size())));
    return words;
}

QString word(const QStringList &words, int n)
{
    return n >= 1 && n <= words.size() ? words[n - 1] : QString();
}

QString rowKey(const QStringList &words)
{
    return QString::fromLatin1(protocol::padWithZeros(word(words, 1).toLatin1().toStdString(), 3));
}

QString rowKey(QStringView line)
{
    return QString::fromLatin1(protocol::rowKey(line.toLatin1().toStdString()));
}

// What opened and closed order lines share in words 2..5: type, open price, TP and SL.
OrderRecord orderFromWords(const QString &key, const QStringList &words)
{
    OrderRecord row;
    row.ticket = key;
    row.type = word(words, 2);
    row.openPrice = OrderNumber::fromText(word(words, 3));
    row.takeProfit = OrderNumber::fromText(word(words, 4));
    row.stopLoss = OrderNumber::fromText(word(words, 5));
    return row;
}

// An opened order: then words 6..8, open time, lots and P/L.
OrderRecord openedFromWords(const QString &key, const QStringList &words)
{
    OrderRecord row = orderFromWords(key, words);
    row.openTime = word(words, 6);
    row.lots = OrderNumber::fromText(word(words, 7));
    row.profit = OrderNumber::fromText(word(words, 8));
    return row;
}

// A closed order: then words 6..10, close price, open time, close time, lots and P/L.
OrderRecord historyFromWords(const QString &key, const QStringList &words)
{
    OrderRecord row = orderFromWords(key, words);
    row.closePrice = OrderNumber::fromText(word(words, 6));
    row.openTime = word(words, 7);
    row.closeTime = word(words, 8);
    row.lots = OrderNumber::fromText(word(words, 9));
    row.profit = OrderNumber::fromText(word(words, 10));
    return row;
}

// Removes every row whose ID is not a key of the message, in one pass.
template <typename KeyLookup> void removeRowsWithoutLine(OrderTableModel &model, const KeyLookup &keysOfLines)
{
    std::vector<int> gone;
    for (int i = 0; i < model.count(); ++i) {
        if (!keysOfLines.contains(model.row(i).ticket))
            gone.push_back(i);
    }
    model.removeRowsAt(gone);
}

} // namespace

void applyOpenedLines(OrderTableModel &model, const QStringList &lines)
{
    std::vector<QStringList> words;
    words.reserve(std::size_t(lines.size()));
    QStringList keys;
    keys.reserve(lines.size());
    // A later line rewrites the rows an earlier line with the same key wrote, so each key's
    // rows end up with its last line.
    QHash<QString, int> lastLineOfKey;
    lastLineOfKey.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        words.push_back(lineWords(lines[i]));
        keys.append(rowKey(words.back()));
        lastLineOfKey.insert(keys.back(), i);
    }

    removeRowsWithoutLine(model, lastLineOfKey);

    QSet<QString> keysWithRow;
    keysWithRow.reserve(model.count());
    for (int i = 0; i < model.count(); ++i) {
        const QString key = model.row(i).ticket;
        keysWithRow.insert(key);
        model.setRow(i, openedFromWords(key, words[std::size_t(lastLineOfKey.value(key))]));
    }

    std::vector<OrderRecord> appended;
    for (const QString &key : std::as_const(keys)) {
        if (keysWithRow.contains(key))
            continue;
        keysWithRow.insert(key);
        appended.push_back(openedFromWords(key, words[std::size_t(lastLineOfKey.value(key))]));
    }
    model.appendRows(std::move(appended));
}

void applyHistoryLines(OrderTableModel &model, const QStringList &lines)
{
    QStringList keys;
    keys.reserve(lines.size());
    // Key of every line -> whether a row of the table has it.
    QHash<QString, bool> rowOfKey;
    rowOfKey.reserve(lines.size());
    for (const QString &line : lines) {
        keys.append(rowKey(QStringView(line)));
        rowOfKey.insert(keys.back(), false);
    }

    std::vector<int> gone;
    for (int i = 0; i < model.count(); ++i) {
        const auto found = rowOfKey.find(model.row(i).ticket);
        if (found == rowOfKey.end())
            gone.push_back(i);
        else
            found.value() = true;
    }
    model.removeRowsAt(gone);

    // The first line of a key without a row appends it; later lines with that key find it.
    std::vector<OrderRecord> appended;
    for (int i = 0; i < lines.size(); ++i) {
        bool &hasRow = rowOfKey[keys[i]];
        if (hasRow)
            continue;
        hasRow = true;
        appended.push_back(historyFromWords(keys[i], lineWords(lines[i])));
    }
    model.appendRows(std::move(appended));
}

} // namespace OrderListSync
