// SPDX-License-Identifier: MIT
#pragma once

#include "core/orders/OrderRecord.h"

#include <QString>
#include <QVariant>

// The text of an order table's cell, made from its value: numbers are written with a point and
// the decimals they came with, never in the user's locale; a number that did not come (a missing
// word, or one that is no number) leaves the cell empty.
namespace OrderCellText {

QString number(const OrderNumber &number);
// The text of a cell's display value (an OrderNumber or a text).
QString of(const QVariant &value);

} // namespace OrderCellText
