// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QString>

class QCheckBox;
class QWidget;

// Small styling helpers shared by the windows.
namespace WidgetStyle {

// Sets the colour of a widget's text (labels, check boxes, and the items of edits and
// lists). An invalid colour gives the widget back the application's text colour. Setting
// the colour the widget already has does nothing, so timer ticks may call it freely.
void setTextColor(QWidget *widget, const QColor &color);

// Fills the widget's background with a colour.
void setBackground(QWidget *widget, const QColor &color);

// A check box of the group-close controls, which both the order panel and the order list
// window carry. Its caption is drawn dark, because the group panels are light in colour.
QCheckBox *makeGroupCloseBox(const QString &caption, const QString &hint, QWidget *parent);

} // namespace WidgetStyle
