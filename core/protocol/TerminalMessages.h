// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Parsing of the three messages the terminal agent leaves in the panel server's slots:
// trade information (slot 0), order list (slot 1) and status (slot 2). Plain functions,
// no widgets, so the windows only apply what these return.
namespace TerminalMessages {

// Fields of a trade information message: cut at every ",", no quoting or trimming; an
// empty field between two commas counts, a comma at the very end adds no field, and an
// empty text has no fields.
QStringList splitFields(const QString &text);

// Lines of an order list section: cut at CR, LF or CR LF; a break at the very end adds no line.
QStringList splitLines(const QString &block);

// Words of an order line: the runs of characters between commas. Consecutive commas count
// as one separator and leading commas are skipped. words[0] is word 1.
QStringList lineWords(const QString &line);

// Word n (from 1) of a word list, "" past its end.
QString word(const QStringList &words, int n);

// Row key of an order line: word 1, padded with "0" to 3 characters.
QString rowKey(const QStringList &words);
// The same from the raw line, without splitting all of its words.
QString rowKey(QStringView line);

// A decimal number with a point as separator ("1.10500", "-3", "0.5"), whatever the locale.
std::optional<double> parseDecimal(QStringView text);
// Plain decimal digits ("5", "007") that fit an int.
std::optional<int> parseDigits(QStringView text);

inline constexpr int TradeInfoFieldCount = 16;
inline constexpr int TradeInfoValueRows = 7; // Balance .. Realized P/L
inline constexpr int MaxPriceDigits = 10;

// The fields of a trade information message. Each field is read on its own, so one bad field
// costs only what depends on it: a field that is not a number is left empty here.
struct TradeInfo
{
    std::optional<double> currentPrice; // field 0
    QStringList values; // fields 1..7, the Trade-Info value cells
    QString realizedPL; // field 7
    std::optional<int> digits; // field 8, plain digits within 0..10
    QString bid; // field 10
    QString ask; // field 11
    std::optional<double> tpLine; // field 12
    std::optional<double> slLine; // field 13
    std::optional<double> pdLine; // field 14
    std::optional<QString> hookTimeField; // field 15, passed on unchanged; absent in a 15-field message
};

// Which auto-line boxes are ticked: only their line prices must be numbers.
struct LineBoxes
{
    bool tp = false;
    bool sl = false;
    bool pd = false;
};

// A parsed trade information message, or the one-line reason why nothing of it can be applied.
struct TradeInfoResult
{
    std::optional<TradeInfo> info;
    QString error;
};

// Parses a non-empty trade information message. Only a message with fewer than 15 fields (the
// hook-time field may be missing, as after a trailing comma) yields no info and a reason.
TradeInfoResult parseTradeInfo(const QString &text);

// The reasons, one per field, why parts of a parsed message cannot be applied: a current
// price or digits that are not numbers, a line price that is not a number while its box is
// ticked, a missing hook-time field. Empty when everything applies.
QStringList tradeInfoProblems(const TradeInfo &info, LineBoxes ticked);

// Separator of the two sections of an order list message.
inline const QString SectionSeparator = QStringLiteral("\n---\n");

// One section of an order list message (1 = opened orders, 2 = history).
struct OrderSection
{
    enum class Kind
    {
        Empty, // nothing to apply: the table keeps its rows
        None, // the word "none": the table is emptied
        Lines
    };
    Kind kind = Kind::Empty;
    QStringList lines;
};
OrderSection orderSection(const QString &message, int n);

// The status message that resets the order panel.
inline const QString OnInitStatus = QStringLiteral("MT4_Status,OnInit");
inline bool isOnInit(const QString &status)
{
    return status == OnInitStatus;
}

} // namespace TerminalMessages
