// SPDX-License-Identifier: MIT
#pragma once

class ChartWidget;
class QMainWindow;

// The Draw menu and the tool strip of a window, acting on its chart: a tool each (with its
// key while the window is active), Delete drawing and Delete all drawings.
void addDrawingTools(QMainWindow *window, ChartWidget *chart);
