// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <cstdint>

// Colours of the window designs are 24-bit values in blue-green-red byte order
// ($0000FF is red). Values from $80000000 up name system colours, which follow
// the application palette so the program follows the desktop theme.
namespace Colors {

// Plain $BBGGRR value to a QColor.
QColor fromBgr(std::uint32_t bgr);

// Any design colour: a $BBGGRR value, a system colour ($800000xx) resolved through
// the application palette, or clDefault ($20000000), which gives an invalid QColor
// meaning "the widget's own default".
QColor design(std::uint32_t value);

inline constexpr std::uint32_t clDefault = 0x20000000;
inline constexpr std::uint32_t clScrollBar = 0x80000000;
inline constexpr std::uint32_t clWindow = 0x80000005;
inline constexpr std::uint32_t clWindowText = 0x80000008;
inline constexpr std::uint32_t clCaptionText = 0x80000009;
inline constexpr std::uint32_t clBtnText = 0x80000012;
inline constexpr std::uint32_t clGrayText = 0x80000011;
inline constexpr std::uint32_t cl3DDkShadow = 0x80000015;
inline constexpr std::uint32_t cl3DLight = 0x80000016;
inline constexpr std::uint32_t clInfoText = 0x80000017;
inline constexpr std::uint32_t clInfoBk = 0x80000018;
inline constexpr std::uint32_t clGradientInactiveCaption = 0x8000001C;
inline constexpr std::uint32_t clMenuHighlight = 0x8000001D;
inline constexpr std::uint32_t clMenuBar = 0x8000001E;
inline constexpr std::uint32_t clMoneyGreen = 0xC0DCC0;
inline constexpr std::uint32_t clWhite = 0xFFFFFF;
inline constexpr std::uint32_t clBlack = 0x000000;

} // namespace Colors
