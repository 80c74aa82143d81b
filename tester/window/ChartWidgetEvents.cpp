// SPDX-License-Identifier: MIT
// The chart widget's events, handed to its view.
#include "window/ChartWidget.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace korvel::tester {

namespace {

// Shows the cursor the view asks for, if any.
void showCursor(QWidget &widget, std::optional<Qt::CursorShape> cursor)
{
    if (cursor)
        widget.setCursor(*cursor);
}

} // namespace

void ChartWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_view.paint(painter);
}

void ChartWidget::resizeEvent(QResizeEvent *)
{
    m_view.resized();
}

void ChartWidget::mousePressEvent(QMouseEvent *event)
{
    showCursor(*this, m_view.press(event->position(), event->button()));
    update();
}

void ChartWidget::mouseMoveEvent(QMouseEvent *event)
{
    showCursor(*this, m_view.move(event->position()));
    tellCrosshairTime();
    update();
}

void ChartWidget::mouseReleaseEvent(QMouseEvent *event)
{
    showCursor(*this, m_view.release(event->position(), event->button()));
    update();
}

void ChartWidget::wheelEvent(QWheelEvent *event)
{
    if (!m_view.wheel(event->position(), event->angleDelta().y() / 120.0))
        return;
    event->accept();
    update();
}

void ChartWidget::leaveEvent(QEvent *)
{
    m_view.leave();
    tellCrosshairTime();
    update();
}

void ChartWidget::keyPressEvent(QKeyEvent *event)
{
    if (!m_view.key(event->key()))
        return QWidget::keyPressEvent(event);
    update();
}

void ChartWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on the price axis gives the scale back to the candles.
    if (!m_view.doubleClick(event->position()))
        return QWidget::mouseDoubleClickEvent(event);
    update();
}

void ChartWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click that put a tool or the rewind picking down shows no menu.
    if (m_view.swallowsMenu())
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!m_view.menu(event->pos(), *menu)) {
        delete menu;
        QWidget::contextMenuEvent(event);
        return;
    }
    menu->popup(event->globalPos());
}

} // namespace korvel::tester
