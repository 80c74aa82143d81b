// SPDX-License-Identifier: MIT
#include "gui/style/Colors.h"

#include <QApplication>
#include <QPalette>

namespace Colors {

QColor fromBgr(std::uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

namespace {

QPalette::ColorRole systemRole(std::uint32_t value)
{
    switch (value) {
    case clScrollBar: return QPalette::Mid;
    case clWindow: return QPalette::Base;
    case clWindowText: return QPalette::Text;
    case clCaptionText: return QPalette::HighlightedText;
    case clBtnText: return QPalette::ButtonText;
    case clGrayText: return QPalette::PlaceholderText;
    case cl3DDkShadow: return QPalette::Shadow;
    case cl3DLight: return QPalette::Midlight;
    case clInfoText: return QPalette::ToolTipText;
    case clInfoBk: return QPalette::ToolTipBase;
    case clGradientInactiveCaption: return QPalette::AlternateBase;
    case clMenuHighlight: return QPalette::Highlight;
    case clMenuBar: return QPalette::Window;
    default: return QPalette::Window;
    }
}

} // namespace

QColor design(std::uint32_t value)
{
    if (value == clDefault)
        return QColor();
    if (value >= 0x80000000u)
        return QApplication::palette().color(systemRole(value));
    return fromBgr(value);
}

} // namespace Colors
