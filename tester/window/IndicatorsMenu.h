// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QMainWindow;

namespace korvel::tester {

class ChartWidget;

// The Indicators menu of a window, acting on its chart: each indicator offered asks for its
// period (and the bands' deviations) in a small dialog over the window and is added; Edit
// reopens one on the chart in its dialog; Remove all clears them. `changed` is called after
// each change the trader makes, for the session to keep.
void addIndicatorsMenu(QMainWindow *window, ChartWidget *chart, std::function<void()> changed);

} // namespace korvel::tester
