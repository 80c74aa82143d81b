// SPDX-License-Identifier: MIT
#include "gui/orders/OrderCellText.h"

#include <charconv>

namespace OrderCellText {

QString number(const OrderNumber &number)
{
    if (!number.known)
        return QString();
    char buffer[400];
    const auto written = number.decimals >= 0
        ? std::to_chars(buffer, buffer + sizeof buffer, number.value, std::chars_format::fixed, number.decimals)
        : std::to_chars(buffer, buffer + sizeof buffer, number.value);
    if (written.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, qsizetype(written.ptr - buffer));
}

QString of(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<OrderNumber>())
        return number(value.value<OrderNumber>());
    return value.toString();
}

} // namespace OrderCellText
