// SPDX-License-Identifier: MIT
#include "gui/style/WidgetStyle.h"

#include "gui/style/Colors.h"

#include <QApplication>
#include <QCheckBox>
#include <QPalette>

namespace WidgetStyle {

void setTextColor(QWidget *widget, const QColor &color)
{
    const QPalette defaults = QApplication::palette(widget);
    const QColor windowText = color.isValid() ? color : defaults.color(QPalette::WindowText);
    const QColor text = color.isValid() ? color : defaults.color(QPalette::Text);
    QPalette palette = widget->palette();
    if (palette.color(QPalette::WindowText) == windowText && palette.color(QPalette::Text) == text)
        return;
    palette.setColor(QPalette::WindowText, windowText);
    palette.setColor(QPalette::Text, text);
    widget->setPalette(palette);
}

void setBackground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QCheckBox *makeGroupCloseBox(const QString &caption, const QString &hint, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setCursor(Qt::PointingHandCursor);
    if (!hint.isEmpty())
        box->setToolTip(hint);
    // The light info colour of the design does not read on the light red and light blue
    // group panels; themed desktops draw these captions dark, and so do we.
    setTextColor(box, Colors::fixedColor(Colors::Black));
    return box;
}

} // namespace WidgetStyle
