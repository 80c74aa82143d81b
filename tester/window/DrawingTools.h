// SPDX-License-Identifier: MIT
#pragma once

class QMainWindow;

namespace korvel::tester {

class ChartWidget;

// The Draw menu and the tool strip of a window, acting on its chart: a tool each (with its
// key while the window is active), Delete drawing and Delete all drawings.
void addDrawingTools(QMainWindow *window, ChartWidget *chart);

} // namespace korvel::tester
