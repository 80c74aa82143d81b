// SPDX-License-Identifier: MIT
#include "gui/widgets/WindowDragHelper.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

WindowDragHelper::WindowDragHelper(QWidget *window)
    : QObject(window)
    , m_window(window)
{ }

void WindowDragHelper::addSurface(QWidget *surface)
{
    surface->installEventFilter(this);
}

int WindowDragHelper::startDistance()
{
    return QApplication::startDragDistance();
}

bool WindowDragHelper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: return onPress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove: return onMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease: m_armed = false; break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

bool WindowDragHelper::onPress(QMouseEvent *event)
{
    m_armed = event->button() == Qt::LeftButton;
    m_pressedAt = event->globalPosition().toPoint();
    emit surfacePressed(event->button());
    event->accept();
    return true;
}

bool WindowDragHelper::onMove(QMouseEvent *event)
{
    if (!m_armed)
        return false;
    if (!(event->buttons() & Qt::LeftButton)) {
        m_armed = false; // the release went elsewhere
        return false;
    }
    if ((event->globalPosition().toPoint() - m_pressedAt).manhattanLength() < startDistance())
        return true;
    m_armed = false;
    emit moveStarted();
    WindowMove::start(m_window);
    return true;
}
