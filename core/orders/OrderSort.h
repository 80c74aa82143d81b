// SPDX-License-Identifier: MIT
#pragma once

#include "core/orders/OrderTableModel.h"

#include <QString>
#include <QStringView>
#include <vector>

// The rules behind a header click: how cells compare and the quicksort that orders the rows.
namespace OrderSort {

// How a column compares its cells.
enum class Comparison
{
    Caption, // the row caption (column 0), as text
    SubItemText, // a sub-item, as text
    SubItemValue, // a sub-item, as a number
};

// Reads a whole cell as a decimal number with a point as decimal separator, whatever the locale.
// Blanks around the number and a leading sign are allowed. Anything else (empty text, a comma,
// trailing letters as in "1.2abc", infinities) is not a number and reads as 0.
double readNumber(QStringView text);

// Compares two texts unit by unit with only a-z folded to upper case; a text that is a prefix of
// the other sorts first. Negative, zero or positive. For the Latin-1 texts of the link each unit
// is one byte.
int compareText(QStringView a, QStringView b);

// Compares two cells as numbers (see readNumber): -1, 0 or +1.
int compareValue(QStringView a, QStringView b);

// The sorted order of the rows as a permutation: element k is the index of the row that ends up
// at position k. The column picks the cell (0: caption, k: sub-item k - 1). A recursive quicksort
// with the middle row as pivot and exchanges of rows, so rows that compare equal may change order.
std::vector<int> sortOrder(const std::vector<OrderRow> &rows, int column, Comparison comparison, bool ascending);

} // namespace OrderSort
