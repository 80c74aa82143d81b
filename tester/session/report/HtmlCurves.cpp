// SPDX-License-Identifier: MIT
#include "session/report/HtmlCurves.h"

#include "data/TextFormat.h"

#include <algorithm>
#include <iterator>

namespace korvel::tester {

namespace HtmlCurves {

namespace {

// Draws a test's curves as SVG text to be placed in an HTML page: equity with balance, and the
// fall below the equity's peak. Each drawing finds its value range over the whole curve, puts it
// in a Frame that maps times and values to coordinates, and then joins the opening tag, the axes
// and the shapes. Long curves are thinned by chosen() only when the shapes are written. A curve of
// fewer than two points gives an empty text, and the helpers rely on that check.
constexpr double width = 900, height = 240, left = 70, right = 10, top = 10, bottom = 24;
constexpr std::size_t maxPoints = 2000; // enough for the width; a long test is thinned

// The plot area is 820 by 206 units: t0 falls on x 70 and t1 on 890, high on y 10 and low on 216,
// since y grows downwards in SVG. Both mappings divide by the range, so t1 has to differ from t0
// and high from low; the callers see to that.
struct Frame
{
    std::int64_t t0 = 0, t1 = 1;
    double low = 0, high = 1;

    double x(std::int64_t t) const { return left + (width - left - right) * double(t - t0) / double(t1 - t0); }
    double y(double v) const { return top + (height - top - bottom) * (high - v) / (high - low); }
};

std::string number(double v)
{
    return TextFormat::fixed(v, 1);
}

// Every point when there are few, else an evenly thinned choice with the last one.
std::vector<std::size_t> chosen(std::size_t count)
{
    std::vector<std::size_t> indexes;
    // Rounds up: 5000 points give step 3, so the loop takes 0, 3, up to 4998, which is 1667
    // points, and the last one, 4999, is added below.
    const std::size_t step = std::max<std::size_t>(1, (count + maxPoints - 1) / maxPoints);
    for (std::size_t i = 0; i < count; i += step)
        indexes.push_back(i);
    // back() needs at least one index, so count must not be 0.
    if (indexes.back() != count - 1)
        indexes.push_back(count - 1);
    return indexes;
}

std::string polyline(const std::vector<CurvePoint> &curve, const Frame &f, double CurvePoint::*value,
    const char *colour, const std::vector<std::size_t> &indexes)
{
    std::string points;
    // `value` picks the field to draw, so one function serves both balance and equity.
    for (const std::size_t i : indexes)
        points += number(f.x(curve[i].time)) + ',' + number(f.y(curve[i].*value)) + ' ';
    return std::string("<polyline fill=\"none\" stroke=\"") + colour + "\" stroke-width=\"2\" points=\"" + points
        + "\"/>";
}

// A curve point is taken when its bar has closed, at the bar's last tick: the date shown for
// it is the open time of that bar, as the chart and the journal name the bar.
std::string barDate(const std::vector<Bar> &bars, std::int64_t time)
{
    // Finds the first bar that opens after `time`; the one before it contains the time. With bars
    // at 100, 160 and 220, time 219 gives 160. The bars have to be in order of time. A time before
    // the first bar is shown as it is.
    const auto after
        = std::upper_bound(bars.begin(), bars.end(), time, [](std::int64_t t, const Bar &bar) { return t < bar.time; });
    return TextFormat::dateTime(after == bars.begin() ? time : std::prev(after)->time);
}

// The frame, the value axis with its lowest and highest figure, and the first and last date.
std::string axes(const Frame &f, const char *label, const std::vector<CurvePoint> &curve, const std::vector<Bar> &bars)
{
    const std::string x0 = number(left), x1 = number(width - right), yTop = number(top),
                      yBottom = number(height - bottom);
    std::string svg = "<rect x=\"" + x0 + "\" y=\"" + yTop + "\" width=\"" + number(width - left - right)
        + "\" height=\"" + number(height - top - bottom) + "\" fill=\"#fafafa\" stroke=\"#999\"/>";
    // The y of a text is its baseline, so ten units below the top edge keeps the figure level with
    // the inside of the frame.
    svg += "<text x=\"" + number(left - 4) + "\" y=\"" + number(top + 10) + "\" text-anchor=\"end\">"
        + TextFormat::fixed(f.high, 2) + "</text>";
    svg += "<text x=\"" + number(left - 4) + "\" y=\"" + yBottom + "\" text-anchor=\"end\">"
        + TextFormat::fixed(f.low, 2) + "</text>";
    svg += "<text x=\"" + x0 + "\" y=\"" + number(height - 6) + "\">" + barDate(bars, curve.front().time) + "</text>";
    svg += "<text x=\"" + x1 + "\" y=\"" + number(height - 6) + "\" text-anchor=\"end\">"
        + barDate(bars, curve.back().time) + "</text>";
    svg += "<text x=\"" + number((left + width) / 2) + "\" y=\"" + number(height - 6) + "\" text-anchor=\"middle\">"
        + label + "</text>";
    return svg;
}

std::string svgOpen(const char *title)
{
    // The title goes into the attribute as it is, so it must hold no quotes or markup characters.
    return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"curve\" viewBox=\"0 0 ") + number(width) + ' '
        + number(height) + "\" width=\"" + number(width) + "\" height=\"" + number(height)
        + "\" role=\"img\" aria-label=\"" + title + "\" font-size=\"11\" font-family=\"sans-serif\">";
}

} // namespace

std::string equityAndBalance(const std::vector<CurvePoint> &curve, const std::vector<Bar> &bars)
{
    if (curve.size() < 2)
        return {};
    // The range starts from a real balance, not from 0, which would stretch the axis down to zero.
    Frame f { curve.front().time, curve.back().time, curve.front().balance, curve.front().balance };
    for (const CurvePoint &p : curve) {
        f.low = std::min({ f.low, p.balance, p.equity });
        f.high = std::max({ f.high, p.balance, p.equity });
    }
    // Equal first and last times would make Frame::x() divide by zero.
    if (f.t1 <= f.t0)
        f.t1 = f.t0 + 1;
    // Five percent of the range, but at least 1: 9000 to 11000 becomes 8900 to 11100, and a flat
    // 1000 becomes 999 to 1001 instead of a range of zero.
    const double margin = std::max(1.0, (f.high - f.low) * 0.05);
    f.low -= margin;
    f.high += margin;
    const auto indexes = chosen(curve.size());
    // SVG paints in order, so equity lies over balance where they meet.
    return svgOpen("equity and balance") + axes(f, "equity (blue) and balance (green)", curve, bars)
        + polyline(curve, f, &CurvePoint::balance, balanceColour, indexes)
        + polyline(curve, f, &CurvePoint::equity, equityColour, indexes) + "</svg>";
}

std::string drawdown(const std::vector<CurvePoint> &curve, double start, const std::vector<Bar> &bars)
{
    if (curve.size() < 2)
        return {};
    std::vector<CurvePoint> falls(curve.size());
    // The peak starts at `start`, so a curve that opens below it shows a fall at once. With start
    // 1000 and equities 1000, 1200 and 900 the falls are 0, 0 and -300.
    double peak = start, deepest = 0;
    for (std::size_t i = 0; i < curve.size(); ++i) {
        peak = std::max(peak, curve[i].equity);
        falls[i] = { curve[i].time, 0, -(peak - curve[i].equity) };
        deepest = std::min(deepest, falls[i].equity);
    }
    // Without any fall the range would be zero, so the axis reaches down to at least -1.
    Frame f { curve.front().time, std::max(curve.back().time, curve.front().time + 1), std::min(deepest, -1.0), 0 };
    // The low is negative, so multiplying moves it further down: -300 becomes -315.
    f.low *= 1.05;
    // The shape begins and ends on the zero line, the frame's top edge, so the fill lies between
    // that line and the curve.
    std::string points = number(f.x(falls.front().time)) + ',' + number(f.y(0)) + ' ';
    for (const std::size_t i : chosen(falls.size()))
        points += number(f.x(falls[i].time)) + ',' + number(f.y(falls[i].equity)) + ' ';
    points += number(f.x(falls.back().time)) + ',' + number(f.y(0));
    return svgOpen("drawdown") + axes(f, "drawdown below the equity's peak (red)", curve, bars) + "<polygon fill=\""
        + drawdownColour + "\" fill-opacity=\"0.6\" stroke=\"" + drawdownColour + "\" points=\"" + points
        + "\"/></svg>";
}

} // namespace HtmlCurves

} // namespace korvel::tester
