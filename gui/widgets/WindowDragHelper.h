// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPoint>

class QMouseEvent;
class QWidget;

// Lets the user move a borderless window by dragging its free surfaces, as a title bar
// would. A left press on a surface only arms the drag: the move starts once the pointer has
// travelled the platform's drag distance with the left button still held. A quick click
// therefore never moves the window, not even when the window system would only learn of
// the move after the button is up. Other buttons never move the window.
//
// Presses on a surface are taken (they do not reach the widgets underneath) and reported,
// so a window can take the keyboard focus from its fields.
class WindowDragHelper : public QObject
{
    Q_OBJECT
public:
    explicit WindowDragHelper(QWidget *window);

    // A widget whose presses drag the window (the window itself may be one). Presses that a
    // child leaves unhandled reach its parent, so a surface also covers its plain labels.
    void addSurface(QWidget *surface);

    // Pixels the pointer travels with the left button held before the move starts.
    static int startDistance();

signals:
    // Any mouse button pressed on a surface.
    void surfacePressed(Qt::MouseButton button);
    // The window system was asked to move the window with the pointer.
    void moveStarted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool onPress(QMouseEvent *event);
    bool onMove(QMouseEvent *event);

    QWidget *m_window;
    bool m_armed = false;
    QPoint m_pressedAt; // global position of the arming press
};

// The platform's part: hand the window to the window system's interactive move while the
// left button is held. One implementation per platform.
namespace WindowMove {
bool start(QWidget *window);
}
