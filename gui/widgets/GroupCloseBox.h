// SPDX-License-Identifier: MIT
#pragma once

#include "core/session/TradeSession.h"

#include <QFrame>
#include <array>

class QCheckBox;
class QPushButton;

// The group-close controls of one group (market or pending orders): four boxes on a coloured
// panel and a close button. Both the order panel and the order list window show them; the boxes
// show the session's one selection, so ticking a box on one window ticks it on the other.
// The close button acts on a mouse release over it (any mouse button, Ctrl for all orders);
// its click, also from the keyboard, does nothing.
class GroupCloseBox : public QFrame
{
    Q_OBJECT
public:
    enum class Group
    {
        Market,
        Pending
    };
    // Stacked: a 167x64 box panel with the button beneath it, as on the order panel's
    // Controller tab. Inside: the button on the coloured panel under the boxes, laid out.
    enum class Placement
    {
        Stacked,
        Inside
    };

    GroupCloseBox(Group group, Placement placement, TradeSession &session, QWidget *parent = nullptr);

    QCheckBox *box(GroupBox which) const;
    QPushButton *closeButton() const { return m_closeButton; }
    QFrame *boxPanel() const { return m_boxPanel; }

signals:
    void closeReleased(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The group panel keeps the presses on it: it is no drag surface.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void placeStacked();
    void placeInside();

    TradeSession &m_session;
    std::array<GroupBox, 4> m_kinds;
    std::array<QCheckBox *, 4> m_boxes {};
    QFrame *m_boxPanel = nullptr;
    QPushButton *m_closeButton = nullptr;
};
