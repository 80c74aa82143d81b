// SPDX-License-Identifier: MIT
#include "core/orders/OrderListSync.h"

#include "core/orders/OrderTableModel.h"
#include "protocol/MessageFields.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <string>
#include <vector>

namespace OrderListSync {

namespace {

// The row key of a line (its first word padded with zeros), as the message library makes it
// from the line's bytes; a character beyond Latin-1 is a '?' byte, as QString::toLatin1 makes it.
QString rowKey(QStringView line)
{
    qsizetype start = 0;
    while (start < line.size() && line[start] == u',')
        ++start;
    qsizetype end = line.indexOf(u',', start);
    if (end < 0)
        end = line.size();
    std::string bytes(std::size_t(end - start), '\0'); // a ticket: short, no allocation
    for (qsizetype k = start; k < end; ++k) {
        const char16_t c = line[k].unicode();
        bytes[std::size_t(k - start)] = c > 0xff ? '?' : char(c);
    }
    const std::string key = protocol::rowKey(bytes);
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

// The words of a line as the message library reads them: split at commas, empty words
// skipped, one byte per character (the link carries Latin-1). Views into the line, so that
// only the words kept as texts are copied.
class LineWords
{
public:
    explicit LineWords(const QString &line)
        : m_line(line)
    {
        // A character beyond Latin-1 reads as '?', as it would after the trip through bytes.
        if (!QtPrivate::isLatin1(QStringView(m_line)))
            m_line = QString::fromLatin1(m_line.toLatin1());
        const QStringView text(m_line);
        qsizetype start = 0;
        while (start < text.size()) {
            qsizetype end = text.indexOf(u',', start);
            if (end < 0)
                end = text.size();
            if (end > start)
                m_words.append(text.sliced(start, end - start));
            start = end + 1;
        }
    }
    LineWords(LineWords &&) = default; // the views stay valid: a moved QString keeps its buffer
    LineWords(const LineWords &) = delete;
    LineWords &operator=(const LineWords &) = delete;

    // Word n counted from 1; empty when the line has fewer.
    QStringView word(int n) const { return n >= 1 && n <= m_words.size() ? m_words[n - 1] : QStringView(); }
    QString text(int n) const { return word(n).toString(); }
    // The row key, as the message library makes it from the first word.
    QString key() const { return rowKey(word(1)); }

private:
    QString m_line;
    QVarLengthArray<QStringView, 16> m_words;
};

// Makes rows from the words of lines. The type words repeat from line to line ("OP_BUY"), so
// the rows share one text of each while it repeats.
class RowReader
{
public:
    // An opened order: type, open price, TP, SL, open time, lots and P/L (words 2..8).
    OrderRecord opened(const QString &key, const LineWords &words)
    {
        OrderRecord row = order(key, words);
        row.openTime = words.text(6);
        row.lots = OrderNumber::fromText(words.word(7));
        row.profit = OrderNumber::fromText(words.word(8));
        return row;
    }

    // A closed order: type, open price, TP, SL, close price, open time, close time, lots and
    // P/L (words 2..10).
    OrderRecord closed(const QString &key, const LineWords &words)
    {
        OrderRecord row = order(key, words);
        row.closePrice = OrderNumber::fromText(words.word(6));
        row.openTime = words.text(7);
        row.closeTime = words.text(8);
        row.lots = OrderNumber::fromText(words.word(9));
        row.profit = OrderNumber::fromText(words.word(10));
        return row;
    }

private:
    // What both share in words 2..5: type, open price, TP and SL.
    OrderRecord order(const QString &key, const LineWords &words)
    {
        OrderRecord row;
        row.ticket = key;
        if (const QStringView type = words.word(2); type != m_type)
            m_type = type.toString();
        row.type = m_type;
        row.openPrice = OrderNumber::fromText(words.word(3));
        row.takeProfit = OrderNumber::fromText(words.word(4));
        row.stopLoss = OrderNumber::fromText(words.word(5));
        return row;
    }

    QString m_type;
};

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
    std::vector<LineWords> words;
    words.reserve(std::size_t(lines.size()));
    QStringList keys;
    keys.reserve(lines.size());
    // A later line rewrites the rows an earlier line with the same key wrote, so each key's
    // rows end up with its last line.
    QHash<QString, int> lastLineOfKey;
    lastLineOfKey.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        words.emplace_back(lines[i]);
        keys.append(words.back().key());
        lastLineOfKey.insert(keys.back(), i);
    }

    removeRowsWithoutLine(model, lastLineOfKey);

    RowReader reader;
    QSet<QString> keysWithRow;
    keysWithRow.reserve(model.count());
    for (int i = 0; i < model.count(); ++i) {
        const QString key = model.row(i).ticket;
        keysWithRow.insert(key);
        model.setRow(i, reader.opened(key, words[std::size_t(lastLineOfKey.value(key))]));
    }

    std::vector<OrderRecord> appended;
    appended.reserve(std::size_t(keys.size()));
    for (const QString &key : std::as_const(keys)) {
        if (keysWithRow.contains(key))
            continue;
        keysWithRow.insert(key);
        appended.push_back(reader.opened(key, words[std::size_t(lastLineOfKey.value(key))]));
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
    RowReader reader;
    std::vector<OrderRecord> appended;
    appended.reserve(std::size_t(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        bool &hasRow = rowOfKey[keys[i]];
        if (hasRow)
            continue;
        hasRow = true;
        appended.push_back(reader.closed(keys[i], LineWords(lines[i])));
    }
    model.appendRows(std::move(appended));
}

} // namespace OrderListSync
