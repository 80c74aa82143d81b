// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>

class ClickableLabel;

// The order panel's own title bar: the italic title on the left, and the options, minimise
// and close signs on the right. It reports which sign was used; the window decides what that
// does. The bar and its title are left free for the window to use as drag surfaces.
class PanelTitleBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr int Height = 32;

    explicit PanelTitleBar(QWidget *parent = nullptr);

    ClickableLabel *title() const { return m_title; }
    ClickableLabel *optionsSign() const { return m_options; }
    ClickableLabel *minimiseSign() const { return m_minimise; }
    ClickableLabel *closeSign() const { return m_close; }

signals:
    // A click or a context-menu press on the options sign; the menu opens at globalPosition.
    void optionsRequested(const QPoint &globalPosition);
    void minimiseRequested();
    void closeRequested();

private:
    ClickableLabel *m_title = nullptr;
    ClickableLabel *m_options = nullptr;
    ClickableLabel *m_minimise = nullptr;
    ClickableLabel *m_close = nullptr;
};
