// SPDX-License-Identifier: MIT
#pragma once

#include "app/Application.h"
#include "core/session/TradeSession.h"
#include "core/terminal/LinkController.h"
#include "core/terminal/TradeCommands.h"
#include "gui/widgets/ClickableLabel.h"
#include "gui/widgets/ColorButton.h"
#include "gui/widgets/GroupCloseBox.h"
#include "gui/widgets/SpeedKnob.h"
#include "gui/windows/AboutWindow.h"
#include "gui/windows/ConnectionWindow.h"
#include "gui/windows/DebugConsoleWindow.h"
#include "gui/windows/OrderListWindow.h"
#include "gui/windows/OrderPanelWindow.h"

// The whole program of one test process, without the single-instance guard and without
// capturing standard output: created once by a test environment, reached from the tests here.
namespace TestApp {

void create();
void destroy();
bool exists();
Application &app();

inline TradeSession &session()
{
    return app().session();
}
inline LinkController &link()
{
    return app().link();
}
inline TradeCommands &commands()
{
    return app().commands();
}
inline OrderPanelWindow &panel()
{
    return app().orderPanel();
}
inline ConnectionWindow &connection()
{
    return app().connectionWindow();
}
inline OrderListWindow &orderList()
{
    return app().orderListWindow();
}
inline const OrderPanelWindow::Controls &panelUi()
{
    return panel().controls();
}
inline const ConnectionWindow::Controls &connectionUi()
{
    return connection().controls();
}
inline const OrderListWindow::Controls &orderListUi()
{
    return orderList().controls();
}

} // namespace TestApp
