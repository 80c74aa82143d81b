#pragma once

#include <QWidget>

class QMouseEvent;
class QWheelEvent;

// Rotary control: a painted knob with a scale whose position is a real number
// between min() and max(), drawn at an angle between minAngle() and maxAngle()
// (tenths of a degree).
class TuEKnob : public QWidget
{
    Q_OBJECT
public:
    explicit TuEKnob(QWidget *parent = nullptr);

    double min() const { return m_min; }
    double max() const { return m_max; }
    double position() const { return m_position; }
    // Stores a new position only when it differs, clamped to min..max, repaints,
    // then emits changed().
    void setPosition(double position);

signals:
    void changed();
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // Receivers set *handled to true to stop the knob's own wheel step.
    void mouseWheel(int delta, Qt::KeyboardModifiers modifiers, bool *handled);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    double m_min = 1;
    double m_max = 7;
    double m_position = 5;
};
