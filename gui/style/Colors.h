// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <cstdint>

// Colours of the window designs are 24-bit values in blue-green-red byte order
// ($0000FF is red). Values from $80000000 up name system colours, which follow
// the application palette so the program follows the desktop theme.
namespace Colors {

// A fixed colour of the designs (a $BBGGRR value, never a system colour) as a QColor.
QColor fixedColor(std::uint32_t bgr);

// Any design colour: a $BBGGRR value, a system colour ($800000xx) resolved through
// the application palette, or WidgetDefault ($20000000), which gives an invalid QColor
// meaning "the widget's own default".
QColor design(std::uint32_t value);

// A face colour faded halfway into the backdrop behind it: the face of a disabled button,
// of the same hue as its live face but plainly dimmer, whatever that face is.
QColor dimmed(const QColor &face, const QColor &backdrop);

// The widget's own default, and the system colours the designs name, by their role.
inline constexpr std::uint32_t WidgetDefault = 0x20000000;
inline constexpr std::uint32_t SystemScrollBar = 0x80000000;
inline constexpr std::uint32_t SystemWindow = 0x80000005;
inline constexpr std::uint32_t SystemWindowText = 0x80000008;
inline constexpr std::uint32_t SystemCaptionText = 0x80000009;
inline constexpr std::uint32_t SystemButtonText = 0x80000012;
inline constexpr std::uint32_t SystemGrayText = 0x80000011;
inline constexpr std::uint32_t SystemDarkShadow = 0x80000015;
inline constexpr std::uint32_t SystemLight = 0x80000016;
inline constexpr std::uint32_t SystemInfoText = 0x80000017;
inline constexpr std::uint32_t SystemInfoBackground = 0x80000018;
inline constexpr std::uint32_t SystemInactiveCaptionGradient = 0x8000001C;
inline constexpr std::uint32_t SystemMenuHighlight = 0x8000001D;
inline constexpr std::uint32_t SystemMenuBar = 0x8000001E;
// Fixed colours with names of their own.
inline constexpr std::uint32_t MoneyGreen = 0xC0DCC0;
inline constexpr std::uint32_t White = 0xFFFFFF;
inline constexpr std::uint32_t Black = 0x000000;
// The order panel's dark body, behind its controls and its Controller tab.
inline constexpr std::uint32_t PanelBody = 0x2B2B2B;
// The face of a read-only number field (a price level that follows its chart line): a
// quarter of the way from white to the panel's body, plainly not the white of a field that
// takes typing, and its blue text still clear on it.
inline constexpr std::uint32_t ReadOnlyField = 0xCACACA;

} // namespace Colors
