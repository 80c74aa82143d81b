// SPDX-License-Identifier: MIT
#include "core/protocol/TerminalMessages.h"

#include "core/protocol/TextPieces.h"

#include <charconv>
#include <string>

namespace TerminalMessages {

namespace {

constexpr int KeyWidth = 3;

// Accepts ASCII digits alone. QChar::isDigit would also take digits of other scripts, which the
// later conversion to Latin-1 cannot carry.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits with at most one point and at least one digit, after an optional sign.
bool hasDecimalShape(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i]))
            digit = true;
        else if (text[i] == QLatin1Char('.') && !point)
            point = true;
        else
            return false;
    }
    // Refuses empty text, a lone sign and a lone point, while "5." and ".5" pass.
    return digit;
}

} // namespace

// Empty fields are kept because parseTradeInfo addresses fields by position. One trailing comma
// ends the last field instead of opening another: "a,b," gives two fields and "a,," gives "a" and
// an empty one.
QStringList splitFields(const QString &text)
{
    if (text.isEmpty())
        return {};
    QStringList fields = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (text.endsWith(QLatin1Char(',')))
        fields.removeLast();
    return fields;
}

// Breaks at "\r", "\n" or "\r\n". Empty lines inside the block are kept: "a\r\nb\n\nc" gives "a",
// "b", "" and "c".
QStringList splitLines(const QString &block)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = block.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = block[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(block.mid(start, i - start));
        // Steps over the "\n" of a pair, which would otherwise end a second, empty line.
        if (c == QLatin1Char('\r') && i + 1 < size && block[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Adds a last line that has no break after it; a block ending in a break gets no extra empty
    // line.
    if (start < size)
        lines.append(block.mid(start));
    return lines;
}

QStringList lineWords(const QString &line)
{
    // Unlike splitFields this drops empty parts, so words close up: in "12,,buy" the word "buy" is
    // number 2, not 3.
    return line.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString word(const QStringList &words, int n)
{
    // Counts from 1, and a number outside the list gives an empty string instead of reading past
    // it.
    return n >= 1 && n <= words.size() ? words[n - 1] : QString();
}

QString rowKey(const QStringList &words)
{
    return TextPieces::padWithZeros(word(words, 1), KeyWidth);
}

// Finds the first word without splitting the whole line. It must give the same key as the overload
// above, or rows and lines would stop matching.
QString rowKey(QStringView line)
{
    qsizetype start = 0;
    // Skipping leading commas mirrors how lineWords drops empty parts. For a line of commas alone
    // the word is empty in both overloads.
    while (start < line.size() && line[start] == QLatin1Char(','))
        ++start;
    qsizetype end = line.indexOf(QLatin1Char(','), start);
    if (end < 0)
        end = line.size();
    return TextPieces::padWithZeros(line.mid(start, end - start).toString(), KeyWidth);
}

std::optional<double> parseDecimal(QStringView text)
{
    // The shape is checked first because from_chars would also read "1e5", "inf" and "nan". It
    // guarantees a digit too, so front() below has a character to read.
    if (!hasDecimalShape(text))
        return std::nullopt;
    std::string bytes = text.toLatin1().toStdString();
    if (bytes.front() == '+')
        bytes.erase(0, 1); // from_chars takes no plus sign
    double value = 0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    if (error != std::errc() || end != bytes.data() + bytes.size())
        return std::nullopt;
    return value;
}

std::optional<int> parseDigits(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Any sign is refused here, so a result is never negative; leading zeros are fine and "007"
    // gives 7.
    for (const QChar c : text) {
        if (!isDigit(c))
            return std::nullopt;
    }
    const std::string bytes = text.toLatin1().toStdString();
    int value = 0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    // Digits that overflow an int, such as "3000000000", end here as an error.
    if (error != std::errc() || end != bytes.data() + bytes.size())
        return std::nullopt;
    return value;
}

TradeInfoResult parseTradeInfo(const QString &text)
{
    const QStringList fields = splitFields(text);
    // Too few fields is the one reason to reject the message. The hook time may be absent, and the
    // highest index read without a further check is 14.
    if (fields.size() < TradeInfoFieldCount - 1)
        return { std::nullopt, QStringLiteral("it has fewer than 15 fields") };

    TradeInfo info;
    // A price that does not parse stays empty and the rest is still read; tradeInfoProblems
    // reports such gaps afterwards.
    info.currentPrice = parseDecimal(fields[0]);
    info.values = fields.mid(1, TradeInfoValueRows);
    info.realizedPL = fields[7];
    const auto digits = parseDigits(fields[8]);
    // An out-of-range count is left unset, just like an unreadable one, so both lead to the same
    // problem text.
    if (digits && *digits <= MaxPriceDigits)
        info.digits = *digits;
    info.bid = fields[10];
    info.ask = fields[11];
    info.tpLine = parseDecimal(fields[12]);
    info.slLine = parseDecimal(fields[13]);
    info.pdLine = parseDecimal(fields[14]);
    // An empty field 15 at the very end counts as absent, since splitFields drops what follows a
    // trailing comma.
    if (fields.size() >= TradeInfoFieldCount)
        info.hookTimeField = fields[15];
    return { std::move(info), QString() };
}

QStringList tradeInfoProblems(const TradeInfo &info, LineBoxes ticked)
{
    QStringList problems;
    if (!info.currentPrice)
        problems << QStringLiteral("field 0 (current price) is not a decimal number");
    if (!info.digits)
        problems << QStringLiteral("field 8 (digits) is not a whole number from 0 to 10");
    const struct
    {
        bool ticked;
        // Refers to the caller's info without copying, which is fine as the table lives no longer
        // than this call.
        const std::optional<double> &price;
        const char *text;
    } lines[] = {
        { ticked.tp, info.tpLine, "field 12 (TP line price) is not a decimal number" },
        { ticked.sl, info.slLine, "field 13 (SL line price) is not a decimal number" },
        { ticked.pd, info.pdLine, "field 14 (PD line price) is not a decimal number" },
    };
    for (const auto &line : lines) {
        // A line price matters only while its box is ticked; an unreadable one for an unticked box
        // is passed over.
        if (line.ticked && !line.price)
            problems << QLatin1String(line.text);
    }
    if (!info.hookTimeField)
        problems << QStringLiteral("it has no field 15 (hook time)");
    return problems;
}

OrderSection orderSection(const QString &message, int n)
{
    const QString section = TextPieces::piece(message, SectionSeparator, n);
    // An empty section returns a default-made OrderSection, before the text is looked at.
    if (section.isEmpty())
        return {};
    // The match is exact and case-sensitive: "None", or "none" followed by a line break, is split
    // into lines like any order list.
    if (section == QLatin1String("none"))
        return { OrderSection::Kind::None, {} };
    return { OrderSection::Kind::Lines, splitLines(section) };
}

} // namespace TerminalMessages
