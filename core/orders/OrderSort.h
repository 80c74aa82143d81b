// SPDX-License-Identifier: MIT
#pragma once

#include "core/orders/OrderRecord.h"

#include <QStringView>
#include <optional>

// The rules behind a header click: how the cells of a column compare.
namespace OrderSort {

// Reads a whole cell as a decimal number with a point as decimal separator, whatever the locale.
// Blanks around the number and a leading sign are allowed. Anything else (empty text, a comma,
// trailing letters as in "1.2abc", infinities) is not a number.
std::optional<double> parseNumber(QStringView text);
// The same, with what is not a number reading as 0.
double readNumber(QStringView text);

// Compares two texts unit by unit with only a-z folded to upper case; a text that is a prefix of
// the other sorts first. Negative, zero or positive. For the Latin-1 texts of the link each unit
// is one byte.
int compareText(QStringView a, QStringView b);

// Compares two cells as numbers (see readNumber): -1, 0 or +1.
int compareValue(QStringView a, QStringView b);

// Compares one field of two orders: the texts (ticket, type, times) as compareText does, the
// numbers by value, with what came as no number counting as 0. Negative, zero or positive.
int compareField(const OrderRecord &a, const OrderRecord &b, OrderField field);

} // namespace OrderSort
