// SPDX-License-Identifier: MIT
#include "gui/widgets/ColorButton.h"

#include <QMouseEvent>

ColorButton::ColorButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    applyStyle();
}

void ColorButton::setColor(const QColor &color)
{
    m_color = color;
    applyStyle();
}

void ColorButton::setDisabledColor(const QColor &color)
{
    m_disabledColor = color;
    applyStyle();
}

void ColorButton::setFontColor(const QColor &color)
{
    m_fontColor = color;
    applyStyle();
}

int ColorButton::fontSize() const
{
    return font().pointSize();
}

void ColorButton::setFontSize(int points)
{
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
}

void ColorButton::mousePressEvent(QMouseEvent *event)
{
    emit mouseDown(event->button(), event->modifiers());
    QPushButton::mousePressEvent(event);
}

void ColorButton::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseUp(event->button(), event->modifiers());
    QPushButton::mouseReleaseEvent(event);
}

// A style sheet paints the face in the chosen colour under every widget style
// (palette colours are ignored by several native styles). An invalid colour
// leaves that part to the style's own default.
void ColorButton::applyStyle()
{
    QString sheet;
    if (m_color.isValid()) {
        const QString face = m_color.name();
        sheet += QStringLiteral("ColorButton { background-color: %1; border: 1px solid %2; border-radius: 3px; "
                                "padding: 0px; }\n")
                     .arg(face, m_color.darker(160).name());
        sheet += QStringLiteral("ColorButton:hover { background-color: %1; }\n").arg(m_color.lighter(115).name());
        sheet += QStringLiteral("ColorButton:pressed { background-color: %1; }\n").arg(m_color.darker(125).name());
    }
    // Last, so that it wins over the hover colour: a disabled button never looks live.
    if (m_color.isValid() && m_disabledColor.isValid()) {
        sheet += QStringLiteral("ColorButton:disabled { background-color: %1; border-color: %2; }\n")
                     .arg(m_disabledColor.name(), m_disabledColor.darker(160).name());
    }
    // A disabled button keeps the caption colour it was given: the windows assign disabled
    // buttons their own caption colour, and the style's grey must not override it.
    if (m_fontColor.isValid())
        sheet += QStringLiteral("ColorButton, ColorButton:disabled { color: %1; }\n").arg(m_fontColor.name());
    setStyleSheet(sheet);
}
