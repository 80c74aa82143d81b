// SPDX-License-Identifier: MIT
// The panel's lenient readers of the terminal agent's messages take any text the link delivers
// (one byte per character, as the panel reads a slot). The whole input is given to every parser as a trade
// information message, an order list message and a status, and each of its fields, lines and
// words to the number readers. Checked against small independent readers:
// - fields, lines and words cut the text exactly as the message format says, and give it back;
// - the two sections of an order list are the pieces between "\n---\n";
// - a decimal number read is finite and is the correctly rounded value of its digits; a text
//   of that shape is refused only when it is out of the range of a double;
// - a trade information message with at least 15 fields is accepted, its fields land where
//   they belong, and written again with its numbers in the panel's own form it reads the same;
// - a price read, written into a command with the digits read, reads back as a number within
//   half a unit of its last decimal.
#include "protocol/MessageFields.h"
#include "protocol/Numbers.h"
#include "protocol/TerminalMessages.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The readers seen through QString, as the panel uses them: one byte per character.
namespace TM {

std::string bytes(const QString &text)
{
    return text.toLatin1().toStdString();
}

QString text(const std::string &bytes)
{
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

QStringList texts(const auto &list)
{
    QStringList out;
    for (const std::string &item : list)
        out << text(item);
    return out;
}

using protocol::LineBoxes;
using protocol::MaxPriceDigits;
using protocol::TradeInfoFieldCount;
using protocol::TradeInfoValueRows;
const QString SectionSeparator = QStringLiteral("\n---\n");

std::optional<double> parseDecimal(const QString &t)
{
    return protocol::parseDecimal(bytes(t));
}
std::optional<int> parseDigits(const QString &t)
{
    return protocol::parseDigits(bytes(t));
}
QStringList splitFields(const QString &t)
{
    return texts(protocol::splitFields(bytes(t)));
}
QStringList splitLines(const QString &t)
{
    return texts(protocol::splitLines(bytes(t)));
}
QStringList lineWords(const QString &t)
{
    return texts(protocol::lineWords(bytes(t)));
}
QString word(const QStringList &words, int n)
{
    std::vector<std::string> list;
    for (const QString &w : words)
        list.push_back(bytes(w));
    return text(protocol::word(list, n));
}
QString rowKey(const QStringList &words)
{
    return text(protocol::padWithZeros(bytes(word(words, 1)), 3));
}
QString rowKey(QStringView line)
{
    return text(protocol::rowKey(bytes(line.toString())));
}

struct OrderSection
{
    using Kind = protocol::OrderSection::Kind;
    Kind kind;
    QStringList lines;
};
OrderSection orderSection(const QString &message, int n)
{
    const protocol::OrderSection section = protocol::orderSection(bytes(message), n);
    return { section.kind, texts(section.lines) };
}

struct TradeInfo
{
    std::optional<double> currentPrice;
    QStringList values;
    QString realizedPL;
    std::optional<int> digits;
    QString bid;
    QString ask;
    std::optional<double> tpLine;
    std::optional<double> slLine;
    std::optional<double> pdLine;
    std::optional<QString> terminalTimeField;
    protocol::TradeInfoFields fields;
};
struct TradeInfoResult
{
    std::optional<TradeInfo> info;
    QString error;
};
TradeInfoResult parseTradeInfo(const QString &t)
{
    const protocol::TradeInfoRead read = protocol::readTradeInfo(bytes(t));
    if (!read.fields)
        return { std::nullopt, text(read.error) };
    const protocol::TradeInfoFields &f = *read.fields;
    TradeInfo info { f.currentPrice, texts(f.values), text(f.realizedPL), f.digits, text(f.bid), text(f.ask), f.tpLine,
        f.slLine, f.pdLine, std::nullopt, f };
    if (f.terminalTimeField)
        info.terminalTimeField = text(*f.terminalTimeField);
    return { std::move(info), QString() };
}
QStringList tradeInfoProblems(const TradeInfo &info, LineBoxes ticked)
{
    return texts(protocol::tradeInfoProblems(info.fields, ticked));
}
bool isOnInit(const QString &t)
{
    return protocol::isOnInit(bytes(t));
}

} // namespace TM

namespace MessageFields {
QString padWithZeros(const QString &t, int width)
{
    return TM::text(protocol::padWithZeros(TM::bytes(t), width));
}
QString piece(const QString &t, const QString &separator, int n)
{
    return TM::text(protocol::piece(TM::bytes(t), TM::bytes(separator), n));
}
} // namespace MessageFields

void check(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "terminal messages: %s\n", what);
    std::abort();
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Lines as the format defines them: every CR, LF or CR LF ends a line, a break at the very
// end adds no line, an empty block has none.
QStringList referenceLines(const QString &block)
{
    if (block.isEmpty())
        return {};
    QString text = block;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
}

// Words as the format defines them: runs of characters between commas.
QStringList referenceWords(const QString &line)
{
    QStringList words;
    QString current;
    for (const QChar c : line) {
        if (c != QLatin1Char(',')) {
            current += c;
        } else if (!current.isEmpty()) {
            words << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        words << current;
    return words;
}

// An optional sign, then digits with at most one point, at least one digit.
bool hasDecimalShape(const QString &text)
{
    qsizetype i = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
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
    return digit;
}

void checkDecimal(const QString &text)
{
    const std::optional<double> value = TM::parseDecimal(text);
    if (!hasDecimalShape(text)) {
        check(!value, "a text that is not a plain decimal number reads as a number");
        return;
    }
    // strtod in the C locale reads the same shape; it is correctly rounded, as a reader must be.
    const std::string bytes = text.toLatin1().toStdString();
    errno = 0;
    const double expected = std::strtod(bytes.c_str(), nullptr);
    const bool outOfRange = errno == ERANGE;
    if (!value) {
        check(outOfRange, "a plain decimal number within range is refused");
        return;
    }
    check(std::isfinite(*value), "a number read is not finite");
    check(*value == expected, "a number read differs from the value of its digits");
}

void checkDigits(const QString &text)
{
    const std::optional<int> value = TM::parseDigits(text);
    bool digitsOnly = !text.isEmpty();
    long long expected = 0;
    for (const QChar c : text) {
        if (!isDigit(c)) {
            digitsOnly = false;
            break;
        }
        expected = std::min<long long>(expected * 10 + (c.unicode() - '0'), LLONG_MAX / 100);
    }
    const bool fits = digitsOnly && expected <= INT_MAX;
    check(value.has_value() == fits, "plain digits that fit an int are not read, or other text is");
    if (value)
        check(*value == expected, "an integer read differs from its digits");
}

void checkFields(const QString &text)
{
    const QStringList fields = TM::splitFields(text);
    if (text.isEmpty()) {
        check(fields.isEmpty(), "an empty text has fields");
        return;
    }
    QString joined = fields.join(QLatin1Char(','));
    if (text.endsWith(QLatin1Char(',')))
        joined += QLatin1Char(',');
    check(joined == text, "fields joined by commas do not give the text back");
    for (const QString &field : fields)
        check(!field.contains(QLatin1Char(',')), "a field holds a comma");
}

void checkWords(const QString &line)
{
    const QStringList words = TM::lineWords(line);
    check(words == referenceWords(line), "the words of a line are not the runs between its commas");
    check(TM::word(words, 0).isEmpty() && TM::word(words, int(words.size()) + 1).isEmpty(),
        "a word outside the line is not empty");
    const QString first = TM::word(words, 1);
    const QString key = TM::rowKey(words);
    check(key == TM::rowKey(QStringView(line)), "the row key of a line and of its words differ");
    const QString expectedKey = first.size() >= 3 ? first : QString(3 - first.size(), QLatin1Char('0')) + first;
    check(key == expectedKey, "the row key is not word 1 padded with zeros to 3 characters");
    check(MessageFields::padWithZeros(first, 3) == expectedKey, "padding with zeros is wrong");
}

void checkOrderList(const QString &message)
{
    const QStringList pieces = message.split(TM::SectionSeparator, Qt::KeepEmptyParts);
    for (int n = 1; n <= 3; ++n) {
        const QString expected = n <= pieces.size() ? pieces[n - 1] : QString();
        check(MessageFields::piece(message, TM::SectionSeparator, n) == expected,
            "a section is not the piece between separators");
        const TM::OrderSection section = TM::orderSection(message, n);
        using Kind = TM::OrderSection::Kind;
        const Kind kind = expected.isEmpty()    ? Kind::Empty
            : expected == QLatin1String("none") ? Kind::None
                                                : Kind::Lines;
        check(section.kind == kind, "a section is of the wrong kind");
        if (kind != Kind::Lines)
            continue;
        check(section.lines == referenceLines(expected), "the lines of a section are cut wrongly");
        check(TM::splitLines(expected) == section.lines, "cutting lines depends on where they come from");
        for (const QString &line : section.lines) {
            check(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')), "a line holds a break");
            checkWords(line);
        }
    }
}

// A number in the panel's own form: fixed notation, a point, the shortest digits that read
// back as the same double.
QString canonical(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

bool sameInfo(const TM::TradeInfo &a, const TM::TradeInfo &b)
{
    return a.currentPrice == b.currentPrice && a.values == b.values && a.realizedPL == b.realizedPL
        && a.digits == b.digits && a.bid == b.bid && a.ask == b.ask && a.tpLine == b.tpLine && a.slLine == b.slLine
        && a.pdLine == b.pdLine && a.terminalTimeField == b.terminalTimeField;
}

// A price going out in a command reads back as a number within half a unit of its last decimal.
void checkPriceEcho(const std::optional<double> &price, int digits)
{
    if (!price)
        return;
    const QString text = QString::fromStdString(protocol::priceText(*price, digits));
    const std::optional<double> echoed = TM::parseDecimal(text);
    check(echoed.has_value(), "a price read is written into a command as something that is not a number");
    const double tolerance = 0.5 * std::pow(10.0, -digits) * (1 + 1e-9) + std::fabs(*price) * 4e-16;
    check(std::fabs(*echoed - *price) <= tolerance, "a price written into a command moved by more than rounding");
}

void checkTradeInfo(const QString &text)
{
    const QStringList fields = TM::splitFields(text);
    const TM::TradeInfoResult result = TM::parseTradeInfo(text);
    check(result.info.has_value() == (fields.size() >= TM::TradeInfoFieldCount - 1),
        "a trade information message is accepted or refused by the wrong field count");
    if (!result.info) {
        check(!result.error.isEmpty(), "a refused trade information message has no reason");
        return;
    }
    const TM::TradeInfo &info = *result.info;
    check(info.values == fields.mid(1, TM::TradeInfoValueRows), "the value cells are not fields 1 to 7");
    check(info.realizedPL == fields[7] && info.bid == fields[10] && info.ask == fields[11],
        "a text field does not land where it belongs");
    check(info.currentPrice == TM::parseDecimal(fields[0]), "the current price is not field 0");
    check(info.tpLine == TM::parseDecimal(fields[12]) && info.slLine == TM::parseDecimal(fields[13])
            && info.pdLine == TM::parseDecimal(fields[14]),
        "a line price is not its field");
    check(!info.digits || (*info.digits >= 0 && *info.digits <= TM::MaxPriceDigits), "digits out of range");
    const std::optional<int> digitsField = TM::parseDigits(fields[8]);
    check(info.digits.has_value() == (digitsField && *digitsField <= TM::MaxPriceDigits),
        "digits within range are not taken, or others are");
    const std::optional<QString> terminalTime
        = fields.size() >= TM::TradeInfoFieldCount ? std::optional<QString>(fields[15]) : std::nullopt;
    check(info.terminalTimeField == terminalTime, "the hook-time field is not field 15");

    const bool core = info.currentPrice && info.digits && info.terminalTimeField;
    check(TM::tradeInfoProblems(info, {}).isEmpty() == core, "problems reported without a cause, or missed");
    check(TM::tradeInfoProblems(info, { true, true, true }).isEmpty()
            == (core && info.tpLine && info.slLine && info.pdLine),
        "problems of ticked line prices reported without a cause, or missed");

    // Written again with the numbers in the panel's own form, the message reads the same.
    QStringList rewritten = fields;
    const std::pair<int, const std::optional<double> &> numbers[]
        = { { 0, info.currentPrice }, { 12, info.tpLine }, { 13, info.slLine }, { 14, info.pdLine } };
    for (const auto &[field, value] : numbers) {
        if (value)
            rewritten[field] = canonical(*value);
    }
    if (info.digits)
        rewritten[8] = QString::number(*info.digits);
    QString again = rewritten.join(QLatin1Char(','));
    if (rewritten.last().isEmpty())
        again += QLatin1Char(','); // a final empty field needs its own comma
    const TM::TradeInfoResult reparsed = TM::parseTradeInfo(again);
    check(reparsed.info && sameInfo(*reparsed.info, info), "a trade information message does not re-parse the same");

    const int digits = info.digits.value_or(5);
    for (const auto &[field, value] : numbers)
        checkPriceEcho(value, digits);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));

    checkFields(text);
    checkTradeInfo(text);
    checkOrderList(text);
    check(TM::isOnInit(text) == (text == QLatin1String("MT4_Status,OnInit")), "the status is misread");

    for (const QString &field : TM::splitFields(text)) {
        checkDecimal(field);
        checkDigits(field);
    }
    for (const QString &line : referenceLines(text)) {
        for (const QString &word : TM::lineWords(line))
            checkDecimal(word);
    }
    return 0;
}
