// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPushButton>

// Push button with a face colour, a caption colour and a caption size in points.
class ColorButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ColorButton(const QString &caption, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // The face while the button is disabled; invalid (the default): the same face as enabled.
    QColor disabledColor() const { return m_disabledColor; }
    void setDisabledColor(const QColor &color);
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor &color);
    int fontSize() const;
    void setFontSize(int points);

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyStyle();

    QColor m_color;
    QColor m_disabledColor;
    QColor m_fontColor;
};
