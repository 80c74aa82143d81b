// SPDX-License-Identifier: MIT
#include "gui/style/Colors.h"

#include <QApplication>
#include <QPalette>

namespace Colors {

QColor fixedColor(std::uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

namespace {

QPalette::ColorRole systemRole(std::uint32_t value)
{
    switch (value) {
    case SystemScrollBar: return QPalette::Mid;
    case SystemWindow: return QPalette::Base;
    case SystemWindowText: return QPalette::Text;
    case SystemCaptionText: return QPalette::HighlightedText;
    case SystemButtonText: return QPalette::ButtonText;
    case SystemGrayText: return QPalette::PlaceholderText;
    case SystemDarkShadow: return QPalette::Shadow;
    case SystemLight: return QPalette::Midlight;
    case SystemInfoText: return QPalette::ToolTipText;
    case SystemInfoBackground: return QPalette::ToolTipBase;
    case SystemInactiveCaptionGradient: return QPalette::AlternateBase;
    case SystemMenuHighlight: return QPalette::Highlight;
    case SystemMenuBar: return QPalette::Window;
    default: return QPalette::Window;
    }
}

} // namespace

QColor design(std::uint32_t value)
{
    if (value == WidgetDefault)
        return QColor();
    if (value >= 0x80000000u)
        return QApplication::palette().color(systemRole(value));
    return fixedColor(value);
}

QColor dimmed(const QColor &face, const QColor &backdrop)
{
    const auto half = [](int a, int b) { return (a + b) / 2; };
    return QColor(
        half(face.red(), backdrop.red()), half(face.green(), backdrop.green()), half(face.blue(), backdrop.blue()));
}

} // namespace Colors
