// SPDX-License-Identifier: MIT
#include "gui/orders/GridItemDelegate.h"

#include "gui/orders/OrderCellText.h"
#include "gui/style/CellColors.h"

#include <QPainter>

void GridItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->backgroundBrush = CellColors::background(index);
}

void GridItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    const QRect &r = option.rect;
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}

QString GridItemDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (value.metaType() == QMetaType::fromType<OrderNumber>())
        return OrderCellText::of(value);
    return QStyledItemDelegate::displayText(value, locale);
}
