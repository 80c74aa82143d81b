/*
 * A knob widget that changes its value only through setPosition() and passes mouse releases and
 * wheel turns on as signals.
 */
#include "panel/TuEKnob.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

TuEKnob::TuEKnob(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TuEKnob::setPosition(double position)
{
    position = std::clamp(position, m_min, m_max);
    // Compared after clamping, so asking for 9 while at the maximum of 7 neither repaints nor
    // emits changed().
    if (position == m_position)
        return;
    m_position = position;
    update();
    emit changed();
}

void TuEKnob::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawEllipse(rect().adjusted(10, 10, -10, -10));
}

void TuEKnob::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseUp(event->button(), event->modifiers());
}

void TuEKnob::wheelEvent(QWheelEvent *event)
{
    bool handled = false;
    emit mouseWheel(event->angleDelta().y(), event->modifiers(), &handled);
    event->accept();
}
