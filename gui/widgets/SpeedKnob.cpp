// SPDX-License-Identifier: MIT
#include "gui/widgets/SpeedKnob.h"

#include "core/rules/KnobRules.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double EdgeMargin = 1; // free pixels kept at the widget's border
constexpr double LabelGap = 3; // between the long ticks' ends and the value texts
constexpr double DeadRadius = 3; // a press this close to the centre names no angle

// Unit vector of an angle in the knob's convention (0 down, clockwise), screen coordinates.
QPointF direction(double degrees)
{
    const double radians = degrees * std::numbers::pi / 180;
    return { -std::sin(radians), std::cos(radians) };
}

QRectF circleBounds(const QPointF &centre, double radius)
{
    return { centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius };
}

} // namespace

SpeedKnob::SpeedKnob(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    m_valuesFont.setFamily(QStringLiteral("Sans"));
    m_valuesFont.setPixelSize(12);
}

void SpeedKnob::setPosition(double position)
{
    // Tolerate a range set the wrong way round rather than clamp to an empty range.
    position = std::clamp(position, std::min(m_min, m_max), std::max(m_min, m_max));
    if (position == m_position)
        return;
    m_position = position;
    update();
    emit changed();
}

void SpeedKnob::setMin(double min)
{
    m_min = min;
    update();
    setPosition(m_position);
}

void SpeedKnob::setMax(double max)
{
    m_max = max;
    update();
    setPosition(m_position);
}

QPointF SpeedKnob::knobCentre() const
{
    return layout().centre;
}

double SpeedKnob::faceRadius() const
{
    return layout().faceRadius;
}

QSize SpeedKnob::sizeHint() const
{
    return { 98, 96 };
}

QString SpeedKnob::valueText(int longTick) const
{
    return QString::number(m_min + longTick * (m_max - m_min) / m_longTickIntervals);
}

// The scale keeps its design proportions (face radius to margin) and its tick
// lengths and font, and shrinks as a whole until face, ticks and value texts fit
// the widget. The drawing sits at the top, centred across, so that a caption can
// go under it when the widget is taller than the drawing.
SpeedKnob::Layout SpeedKnob::layout() const
{
    const QFontMetricsF metrics(m_valuesFont);
    const double textHeight = metrics.capHeight();
    double textWidth = 0;
    for (int i = 0; i <= m_longTickIntervals; ++i)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(valueText(i)));
    const double labelOffset = LabelGap + std::max(textWidth, textHeight) / 2;
    const double faceShare = double(m_knobRadius) / (m_knobRadius + m_scaleMargin);

    const auto layoutFor = [&](double tickEnd) {
        Layout l;
        l.tickRadius = std::max(tickEnd - m_longTickLength, 1.0);
        l.faceRadius = l.tickRadius * faceShare;
        l.labelRadius = tickEnd + labelOffset;
        return l;
    };
    // Bounds of the drawing around a centre at the origin.
    const auto boundsOf = [&](const Layout &l) {
        QRectF bounds = circleBounds({}, l.faceRadius);
        for (int i = 0; i <= m_longTickIntervals; ++i) {
            const double angle = knobAngleForPosition(i, m_minAngle, m_maxAngle, 0, m_longTickIntervals);
            const QPointF at = direction(angle) * l.labelRadius;
            const double width = metrics.horizontalAdvance(valueText(i));
            bounds |= QRectF(at.x() - width / 2, at.y() - textHeight / 2, width, textHeight);
            bounds |= circleBounds(direction(angle) * (l.tickRadius + m_longTickLength), m_longTickWidth / 2.0);
        }
        return bounds;
    };

    const double availableWidth = width() - 2 * EdgeMargin;
    const double availableHeight = height() - 2 * EdgeMargin;
    const auto fits = [&](double tickEnd) {
        const QRectF bounds = boundsOf(layoutFor(tickEnd));
        return bounds.width() <= availableWidth && bounds.height() <= availableHeight;
    };

    double low = m_longTickLength + 1.0;
    double high = double(m_knobRadius + m_scaleMargin + m_longTickLength);
    if (fits(high)) {
        low = high;
    } else {
        for (int step = 0; step < 24; ++step) {
            const double middle = (low + high) / 2;
            (fits(middle) ? low : high) = middle;
        }
    }

    Layout result = layoutFor(low);
    const QRectF bounds = boundsOf(result);
    result.centre = QPointF(width() / 2.0 - bounds.center().x(), EdgeMargin - bounds.top());
    return result;
}

void SpeedKnob::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Layout l = layout();
    paintScale(painter, l);
    paintFace(painter, l);
}

void SpeedKnob::paintScale(QPainter &painter, const Layout &l) const
{
    const QColor shortColor = m_shortTickColor.isValid() ? m_shortTickColor : palette().color(QPalette::Shadow);
    const auto angleOf
        = [&](double tick) { return knobAngleForPosition(tick, m_minAngle, m_maxAngle, 0, m_longTickIntervals); };
    const auto tickLine = [&](double angle, double length) {
        const QPointF d = direction(angle);
        return QLineF(l.centre + d * l.tickRadius, l.centre + d * (l.tickRadius + length));
    };

    painter.setPen(QPen(shortColor, 1, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < m_longTickIntervals; ++i)
        for (int j = 1; j <= m_shortTicksBetween; ++j)
            painter.drawLine(tickLine(angleOf(i + double(j) / (m_shortTicksBetween + 1)), m_shortTickLength));

    painter.setPen(QPen(m_longTickColor, m_longTickWidth, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i <= m_longTickIntervals; ++i)
        painter.drawLine(tickLine(angleOf(i), m_longTickLength));

    const QFontMetricsF metrics(m_valuesFont);
    painter.setFont(m_valuesFont);
    painter.setPen(m_valuesColor);
    for (int i = 0; i <= m_longTickIntervals; ++i) {
        const QString text = valueText(i);
        const QPointF at = l.centre + direction(angleOf(i)) * l.labelRadius;
        painter.drawText(QPointF(at.x() - metrics.horizontalAdvance(text) / 2, at.y() + metrics.capHeight() / 2), text);
    }
}

void SpeedKnob::paintFace(QPainter &painter, const Layout &l) const
{
    const double r = l.faceRadius;
    const double angle = knobAngleForPosition(m_position, m_minAngle, m_maxAngle, m_min, m_max);

    painter.setPen(Qt::NoPen);
    // Soft drop shadow under the knob.
    painter.setBrush(QColor(0, 0, 0, 120));
    painter.drawEllipse(circleBounds(l.centre + QPointF(0, r * 0.08), r * 1.04));

    // Bevelled rim: lit from the upper left.
    QLinearGradient rim(l.centre - QPointF(r, r), l.centre + QPointF(r, r));
    rim.setColorAt(0, QColor(0xA8, 0xA8, 0xA8));
    rim.setColorAt(0.5, QColor(0x5A, 0x5A, 0x5A));
    rim.setColorAt(1, QColor(0x18, 0x18, 0x18));
    painter.setBrush(rim);
    painter.drawEllipse(circleBounds(l.centre, r));

    // Body with a slightly domed look.
    const double bodyRadius = r * 0.84;
    QRadialGradient body(l.centre, bodyRadius, l.centre - QPointF(bodyRadius, bodyRadius) * 0.35);
    body.setColorAt(0, QColor(0x7A, 0x7A, 0x7A));
    body.setColorAt(0.6, QColor(0x45, 0x45, 0x45));
    body.setColorAt(1, QColor(0x2A, 0x2A, 0x2A));
    painter.setBrush(body);
    painter.setPen(QPen(QColor(0x15, 0x15, 0x15), 1));
    painter.drawEllipse(circleBounds(l.centre, bodyRadius));

    paintPointer(painter, l, angle);
}

void SpeedKnob::paintPointer(QPainter &painter, const Layout &l, double angle) const
{
    const double r = l.faceRadius;
    const QPointF d = direction(angle);
    const double width = std::max(2.0, r * 0.14);
    painter.setPen(QPen(QColor(0xFF, 0xA5, 0x2E), width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(l.centre + d * (r * 0.30), l.centre + d * (r * 0.68));
}

void SpeedKnob::setPositionFromPoint(const QPointF &point)
{
    const QPointF offset = point - layout().centre;
    if (std::hypot(offset.x(), offset.y()) < DeadRadius)
        return;
    const double angle = knobAngleOfOffset(offset.x(), offset.y());
    setPosition(knobPositionForAngle(angle, m_minAngle, m_maxAngle, m_min, m_max));
}

bool SpeedKnob::onDial(const QPointF &point) const
{
    const Layout l = layout();
    const double distance = QLineF(l.centre, point).length();
    if (distance <= l.faceRadius)
        return true;
    // Beyond the face only the scale counts, which spans the sweep from min to max.
    const double angle = knobAngleOfOffset(point.x() - l.centre.x(), point.y() - l.centre.y());
    return distance <= l.tickRadius + m_longTickLength && angle >= m_minAngle / 10.0 && angle <= m_maxAngle / 10.0;
}

double SpeedKnob::dialRadius() const
{
    const Layout l = layout();
    return l.tickRadius + m_longTickLength;
}

// Only presses on the dial count: one beside it (on the scale, or on a caption laid over the
// widget) neither turns the knob nor ends in mouseUp().
void SpeedKnob::mousePressEvent(QMouseEvent *event)
{
    m_pressedOnDial = onDial(event->position());
    if (!m_pressedOnDial) {
        event->ignore();
        return;
    }
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    setPositionFromPoint(event->position());
}

void SpeedKnob::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        setPositionFromPoint(event->position());
    event->accept();
}

void SpeedKnob::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    if (!m_pressedOnDial) {
        event->ignore();
        return;
    }
    if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)))
        m_pressedOnDial = false;
    emit mouseUp(event->button(), event->modifiers());
    event->accept();
}

// Receivers of mouseWheel() come first; when none takes the event the knob moves
// by one short tick, forward turning towards max. Events that carry no rotation at
// all (scroll phase begin and end of touchpads) are not wheel turns and are ignored.
void SpeedKnob::wheelEvent(QWheelEvent *event)
{
    const QPoint angleDelta = event->angleDelta();
    const int delta = angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x();
    if (delta == 0) {
        event->accept();
        return;
    }
    bool handled = false;
    emit mouseWheel(delta, event->modifiers(), &handled);
    if (!handled) {
        const double step = (m_max - m_min) / (m_longTickIntervals * (m_shortTicksBetween + 1));
        setPosition(m_position + (delta > 0 ? step : -step));
    }
    event->accept();
}
