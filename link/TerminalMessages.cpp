/*
 * Turns the terminal's text messages into typed values. orderSection cuts one section out of an
 * order message and splits it into lines, whose words and keys are then read by number, while
 * parseTradeInfo splits a comma-separated message and checks its numeric fields. Bad numbers come
 * back as an empty optional, and parseTradeInfo adds the reason. splitFields keeps empty fields so
 * that positions stay fixed, whereas lineWords drops them.
 */
#include "link/TerminalMessages.h"

#include "link/TUtil.h"

#include <charconv>
#include <string>

namespace TerminalMessages {

namespace {

// Row number "7" becomes "007", so keys up to 999 sort as text in numeric order.
constexpr int KeyWidth = 3;

bool isDigit(QChar c)
{
    // ASCII digits only, unlike QChar::isDigit, which also accepts digits of other scripts.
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
    // Refuses "", "-" and ".", but lets "5." and ".5" through.
    return digit;
}

} // namespace

QStringList splitFields(const QString &text)
{
    if (text.isEmpty())
        return {};
    QStringList fields = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    // A final comma ends the last field and does not open another: "a,,b," gives "a", "" and "b".
    if (text.endsWith(QLatin1Char(',')))
        fields.removeLast();
    return fields;
}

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
        // CR LF counts as one break, while a lone CR or LF also ends a line. "a\r\n\r\nb" gives
        // "a", "" and "b".
        if (c == QLatin1Char('\r') && i + 1 < size && block[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Adds a last line that has no break. Text ending in a break gets no extra empty line.
    if (start < size)
        lines.append(block.mid(start));
    return lines;
}

QStringList lineWords(const QString &line)
{
    return line.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString word(const QStringList &words, int n)
{
    return n >= 1 && n <= words.size() ? words[n - 1] : QString();
}

QString rowKey(const QStringList &words)
{
    return TUtil::PadWithZeros(word(words, 1), KeyWidth);
}

// Must give the same key as the overload above, without building a word list. Leading commas are
// skipped as lineWords does, so ",,7,x" gives "007".
QString rowKey(QStringView line)
{
    qsizetype start = 0;
    while (start < line.size() && line[start] == QLatin1Char(','))
        ++start;
    qsizetype end = line.indexOf(QLatin1Char(','), start);
    if (end < 0)
        end = line.size();
    return TUtil::PadWithZeros(line.mid(start, end - start).toString(), KeyWidth);
}

std::optional<double> parseDecimal(QStringView text)
{
    if (!hasDecimalShape(text))
        return std::nullopt;
    // The shape check leaves only ASCII and at least one digit, so the conversion loses nothing
    // and front() is valid. It also keeps out exponents, "inf" and "nan", which from_chars would
    // accept.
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
    for (const QChar c : text) {
        if (!isDigit(c))
            return std::nullopt;
    }
    const std::string bytes = text.toLatin1().toStdString();
    int value = 0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    // Catches numbers too large for an int, which pass the digit check.
    if (error != std::errc() || end != bytes.data() + bytes.size())
        return std::nullopt;
    return value;
}

TradeInfoResult parseTradeInfo(const QString &text, LineBoxes ticked)
{
    const QStringList fields = splitFields(text);
    // Checked before any fixed index below is used. Extra fields are ignored.
    if (fields.size() < TradeInfoFieldCount)
        return { std::nullopt, QStringLiteral("it has fewer than 16 fields") };

    TradeInfo info;
    const auto price = parseDecimal(fields[0]);
    if (!price)
        return { std::nullopt, QStringLiteral("field 0 (current price) is not a decimal number") };
    info.currentPrice = *price;

    const auto digits = parseDigits(fields[8]);
    if (!digits || *digits > MaxPriceDigits)
        return { std::nullopt, QStringLiteral("field 8 (digits) is not a whole number from 0 to 10") };
    info.digits = *digits;

    const struct
    {
        bool ticked;
        int field;
        std::optional<double> TradeInfo::*target;
        const char *name;
    } lines[] = {
        { ticked.tp, 12, &TradeInfo::tpLine, "TP" },
        { ticked.sl, 13, &TradeInfo::slLine, "SL" },
        { ticked.pd, 14, &TradeInfo::pdLine, "PD" },
    };
    // Pointers to members let one loop fill the three line prices. An unticked line is not parsed,
    // so its field may hold anything and its price stays unset.
    for (const auto &line : lines) {
        if (!line.ticked)
            continue;
        const auto value = parseDecimal(fields[line.field]);
        if (!value) {
            return { std::nullopt,
                QStringLiteral("field %1 (%2 line price) is not a decimal number")
                    .arg(line.field)
                    .arg(QLatin1String(line.name)) };
        }
        info.*line.target = *value;
    }

    info.values = fields.mid(1, TradeInfoValueRows);
    info.realizedPL = fields[7];
    info.bid = fields[10];
    info.ask = fields[11];
    info.hookTimeField = fields[15];
    return { std::move(info), QString() };
}

OrderSection orderSection(const QString &message, int n)
{
    const QString section = TUtil::GetPiece(message, SectionSeparator, n);
    // An absent section and an empty one look alike here, and both give the default result.
    if (section.isEmpty())
        return {};
    if (section == QLatin1String("none"))
        return { OrderSection::Kind::None, {} };
    return { OrderSection::Kind::Lines, splitLines(section) };
}

} // namespace TerminalMessages
