// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QMouseEvent;
class QWheelEvent;

// Rotary control: a painted knob with a scale whose position is a real number
// between min() and max(), drawn at an angle between minAngle() and maxAngle()
// (tenths of a degree, measured from straight down and growing clockwise, so the
// default 900..2700 puts min at nine o'clock and max at three o'clock, over the top).
// The defaults are the settings of the tester speed knob.
class SpeedKnob : public QWidget
{
    Q_OBJECT
public:
    explicit SpeedKnob(QWidget *parent = nullptr);

    double min() const { return m_min; }
    double max() const { return m_max; }
    double position() const { return m_position; }
    // Stores a new position only when it differs, clamped to min..max, repaints,
    // then emits changed().
    void setPosition(double position);

    // Range changes pull the position inside the new range through setPosition().
    void setMin(double min);
    void setMax(double max);

    // Centre of the knob and radius of its face in widget coordinates.
    QPointF knobCentre() const;
    double faceRadius() const;
    // Outer radius of the dial's scale. Only presses on the face, or on the scale within the
    // sweep, turn the knob.
    double dialRadius() const;

    QSize sizeHint() const override;

signals:
    void changed();
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // Receivers set *handled to true to stop the knob's own wheel step.
    void mouseWheel(int delta, Qt::KeyboardModifiers modifiers, bool *handled);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Layout
    {
        QPointF centre;
        double faceRadius;
        double tickRadius; // where the ticks start
        double labelRadius; // centre line of the value texts
    };
    Layout layout() const;
    bool onDial(const QPointF &point) const;
    QString valueText(int longTick) const;
    void setPositionFromPoint(const QPointF &point);
    void paintScale(QPainter &painter, const Layout &layout) const;
    void paintFace(QPainter &painter, const Layout &layout) const;
    void paintPointer(QPainter &painter, const Layout &layout, double angle) const;

    double m_min = 1;
    double m_max = 7;
    double m_position = 5;
    // The look of the tester speed knob.
    int m_minAngle = 900; // angle of min, tenths of a degree
    int m_maxAngle = 2700; // angle of max
    int m_longTickIntervals = 6; // long ticks, labelled with their values, split the sweep so
    QColor m_longTickColor = Qt::white;
    int m_longTickWidth = 2;
    int m_longTickLength = 6;
    int m_shortTicksBetween = 3; // short ticks between two neighbouring long ticks
    int m_shortTickLength = 3;
    QColor m_shortTickColor; // invalid: the palette's dark shadow colour
    // Distance between the knob's rim and the scale, and the knob's radius, at full size; a
    // smaller widget shrinks both in proportion.
    int m_scaleMargin = 25;
    int m_knobRadius = 40;
    QFont m_valuesFont;
    QColor m_valuesColor = Qt::white;
    bool m_dragging = false;
    bool m_pressedOnDial = false;
};
