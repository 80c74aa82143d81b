#include "panel/TuEButton.h"

#include <QMouseEvent>

TuEButton::TuEButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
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
    emit mouseUp(event->button(), event->modifiers());
    QPushButton::mouseReleaseEvent(event);
}

void TuEButton::applyStyle()
{
    QPalette p = palette();
    if (m_color.isValid())
        p.setColor(QPalette::Button, m_color);
    if (m_fontColor.isValid())
        p.setColor(QPalette::ButtonText, m_fontColor);
    setPalette(p);
}
