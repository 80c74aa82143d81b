/*
 * A push button that keeps a face colour and a text colour and turns them into one style sheet.
 * The constructor and both colour setters end in applyStyle(), which rebuilds the whole sheet from
 * both members, so the setters can be called in any order. Mouse presses and releases also go out
 * as signals with their button and modifiers, ahead of QPushButton's own handling.
 */
#include "panel/TuEButton.h"

#include <QMouseEvent>

TuEButton::TuEButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    applyStyle();
}

void TuEButton::setColor(const QColor &color)
{
    m_color = color;
    applyStyle();
}

void TuEButton::setFontColor(const QColor &color)
{
    m_fontColor = color;
    applyStyle();
}

int TuEButton::fontSize() const
{
    return font().pointSize();
}

void TuEButton::setFontSize(int points)
{
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
}

void TuEButton::mousePressEvent(QMouseEvent *event)
{
    emit mouseDown(event->button(), event->modifiers());
    QPushButton::mousePressEvent(event);
}

void TuEButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Receivers of mouseUp() run before the base class emits clicked() for the same release.
    emit mouseUp(event->button(), event->modifiers());
    QPushButton::mouseReleaseEvent(event);
}

// A style sheet paints the face in the chosen colour under every widget style
// (palette colours are ignored by several native styles). An invalid colour
// leaves that part to the style's own default.
void TuEButton::applyStyle()
{
    QString sheet;
    if (m_color.isValid()) {
        const QString face = m_color.name();
        sheet += QStringLiteral("TuEButton { background-color: %1; border: 1px solid %2; border-radius: 3px; "
                                "padding: 0px; }\n")
                     .arg(face, m_color.darker(160).name());
        sheet += QStringLiteral("TuEButton:hover { background-color: %1; }\n").arg(m_color.lighter(115).name());
        // A pressed button is usually hovered too, and of two equally specific rules the later one
        // wins, so this one has to follow the hover rule.
        sheet += QStringLiteral("TuEButton:pressed { background-color: %1; }\n").arg(m_color.darker(125).name());
        sheet += QStringLiteral("TuEButton:disabled { background-color: %1; border-color: %2; }\n")
                     .arg(blendWithGrey(m_color).name(), blendWithGrey(m_color).darker(140).name());
    }
    if (m_fontColor.isValid())
        sheet += QStringLiteral("TuEButton:enabled { color: %1; }\n").arg(m_fontColor.name());
    if (m_color.isValid() || m_fontColor.isValid())
        sheet += QStringLiteral("TuEButton:disabled { color: #7a7a7a; }\n");
    setStyleSheet(sheet);
}

QColor TuEButton::blendWithGrey(const QColor &color)
{
    const QColor grey(0x8c, 0x8c, 0x8c);
    // One part colour to two parts grey, in integer division: red 255 gives (255 + 280) / 3 = 178.
    return QColor((color.red() + grey.red() * 2) / 3, (color.green() + grey.green() * 2) / 3,
        (color.blue() + grey.blue() * 2) / 3);
}
