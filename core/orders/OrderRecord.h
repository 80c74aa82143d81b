// SPDX-License-Identifier: MIT
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <utility>

// A number of an order (a price, the lots, the profit) as the terminal agent reported it: its
// value, and the decimals it was written with, so a view writes it back as it came.
struct OrderNumber
{
    double value = 0; // what the cell sorts and compares by: 0 when no number came
    int decimals = -1; // digits after the point as written; -1 when not written as a plain decimal
    bool known = false; // a number came (false: a missing word or one that is no number)

    // Reads a word of the order list with the lists' number rules: a point as the decimal
    // separator whatever the locale, blanks and a leading sign allowed, anything else no number.
    static OrderNumber fromText(QStringView text);

    bool operator==(const OrderNumber &) const = default;
};
Q_DECLARE_METATYPE(OrderNumber)

// The fields of an order, one per column kind of the order tables.
enum class OrderField
{
    Ticket,
    Type,
    OpenPrice,
    TakeProfit,
    StopLoss,
    ClosePrice,
    OpenTime,
    CloseTime,
    Lots,
    Profit,
};

// Whether a field holds a number (else a text: the ticket, the type and the times).
bool isNumberField(OrderField field);

// One row of an order table: one order as the terminal agent reported it. The ticket, the type
// and the times stay texts: the ticket is the order's ID as commands name it (zero-padded to
// three characters), the type is the agent's own word, and the times are the terminal's time
// texts, which the tables order as texts.
struct OrderRecord
{
    QString ticket;
    QString type;
    OrderNumber openPrice;
    OrderNumber takeProfit;
    OrderNumber stopLoss;
    OrderNumber closePrice; // closed orders only
    QString openTime;
    QString closeTime; // closed orders only
    OrderNumber lots;
    OrderNumber profit;
    // False for a row that stands for no order and carries only its ID, like the rows an empty
    // table shows before the first order list. Header clicks leave a table whose first row is
    // such a row alone.
    bool complete = true;

    // A row that carries only an ID.
    static OrderRecord idOnly(const QString &ticket);

    // The field as a text, or null for a number field; the field as a number, or null for a
    // text field.
    const QString *text(OrderField field) const;
    QString *text(OrderField field) { return const_cast<QString *>(std::as_const(*this).text(field)); }
    const OrderNumber *number(OrderField field) const;
    OrderNumber *number(OrderField field) { return const_cast<OrderNumber *>(std::as_const(*this).number(field)); }

    bool operator==(const OrderRecord &) const = default;
};
