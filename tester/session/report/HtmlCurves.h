// SPDX-License-Identifier: MIT
#pragma once

#include "replay/ReplaySession.h"

#include <string>
#include <vector>

namespace korvel::tester {

// The curves of the HTML report as inline SVG.
namespace HtmlCurves {

// The colours the curves are drawn in (a test looks for them in the rendered page).
constexpr const char *equityColour = "#1565c0";
constexpr const char *balanceColour = "#2e7d32";
constexpr const char *drawdownColour = "#c62828";

// Equity and balance over time; an empty text without two points. The dates under the
// curves name the bars (of `bars`) whose close gave the first and the last point, by their
// open time.
std::string equityAndBalance(const std::vector<CurvePoint> &curve, const std::vector<Bar> &bars);
// The fall of the equity below its running peak, in money, as a filled area.
std::string drawdown(const std::vector<CurvePoint> &curve, double start, const std::vector<Bar> &bars);

} // namespace HtmlCurves

} // namespace korvel::tester
