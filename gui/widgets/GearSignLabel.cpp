// SPDX-License-Identifier: MIT
#include "gui/widgets/GearSignLabel.h"

#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QtMath>

namespace {
constexpr char32_t GearCharacter = 0x26ED;
constexpr int GearTeeth = 8;
} // namespace

GearSignLabel::GearSignLabel(QWidget *parent)
    : ClickableLabel(QString::fromUcs4(&GearCharacter, 1), parent)
{ }

bool GearSignLabel::fontsHaveGlyph() const
{
    if (m_glyphKnown < 0) {
        // Lay the text out as Qt would draw it, font fallback included, and ask the
        // font each glyph run was given whether it really holds the character.
        QTextLayout layout(text(), font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        bool found = false;
        for (const QGlyphRun &run : layout.glyphRuns())
            found = found || run.rawFont().supportsCharacter(GearCharacter);
        m_glyphKnown = found ? 1 : 0;
    }
    return m_glyphKnown == 1;
}

QSize GearSignLabel::sizeHint() const
{
    if (fontsHaveGlyph())
        return ClickableLabel::sizeHint();
    // The drawn gear takes a square as tall as a line of the label's font.
    const int side = fontMetrics().height();
    return QSize(side, side);
}

void GearSignLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_glyphKnown = -1;
    ClickableLabel::changeEvent(event);
}

void GearSignLabel::paintEvent(QPaintEvent *event)
{
    if (fontsHaveGlyph()) {
        ClickableLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = contentsRect();
    const qreal outer = qMin(box.width(), box.height()) * 0.42;
    const qreal inner = outer * 0.72;
    const QPointF centre = box.center();

    QPainterPath gear;
    for (int i = 0; i < GearTeeth * 2; ++i) {
        // Alternate a tooth (outer radius) and a gap (inner radius), each spanning half a step.
        const qreal radius = (i % 2 == 0) ? outer : inner;
        const qreal from = (i - 0.5) * M_PI / GearTeeth;
        const qreal to = (i + 0.5) * M_PI / GearTeeth;
        const QPointF a = centre + QPointF(radius * qCos(from), radius * qSin(from));
        const QPointF b = centre + QPointF(radius * qCos(to), radius * qSin(to));
        if (i == 0)
            gear.moveTo(a);
        else
            gear.lineTo(a);
        gear.lineTo(b);
    }
    gear.closeSubpath();
    gear.addEllipse(centre, inner * 0.45, inner * 0.45);
    gear.setFillRule(Qt::OddEvenFill);
    painter.fillPath(gear, palette().color(QPalette::WindowText));
}
