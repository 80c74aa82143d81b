// SPDX-License-Identifier: MIT
#include "app/Application.h"

#include "app/SingleInstanceGuard.h"
#include "app/StdoutCapture.h"
#include "core/session/TradeSession.h"
#include "core/terminal/LinkController.h"
#include "core/terminal/TradeCommands.h"
#include "gui/windows/AboutWindow.h"
#include "gui/windows/ConnectionWindow.h"
#include "gui/windows/DebugConsoleWindow.h"
#include "gui/windows/OrderListWindow.h"
#include "gui/windows/OrderPanelWindow.h"

#include <QApplication>
#include <iostream>

namespace {

void bringUp(QWidget *window)
{
    window->show();
    window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    window->raise();
    window->activateWindow();
}

} // namespace

Application::Application(Options options, QObject *parent)
    : QObject(parent)
    , m_session(std::make_unique<TradeSession>())
    , m_link(std::make_unique<LinkController>(*m_session))
    , m_commands(std::make_unique<TradeCommands>(*m_session, *m_link))
{
    m_orderPanel = std::make_unique<OrderPanelWindow>(*m_session, *m_commands);
    if (options.singleInstanceGuard) {
        m_guard = std::make_unique<SingleInstanceGuard>();
        switch (m_guard->claim()) {
        case SingleInstanceGuard::Claim::Claimed: break;
        case SingleInstanceGuard::Claim::Taken: m_anotherInstanceRunning = true; break;
        case SingleInstanceGuard::Claim::Unsafe: m_startRefusal = m_guard->problem(); break;
        case SingleInstanceGuard::Claim::Unguarded:
            std::cerr << "korvel-remote: running without the single-instance guard: "
                      << m_guard->problem().toStdString() << std::endl;
            break;
        }
    }
    m_debugConsole = std::make_unique<DebugConsoleWindow>();
    if (options.captureStandardOutput) {
        m_capture = std::make_unique<StdoutCapture>();
        feedConsole(*m_capture, *m_debugConsole);
        if (!m_capture->start())
            qWarning("Debugger: standard output could not be redirected");
    }
    m_connectionWindow = std::make_unique<ConnectionWindow>(*m_session, *m_link, *m_commands);
    m_orderListWindow = std::make_unique<OrderListWindow>(*m_session, *m_commands);
    m_aboutWindow = std::make_unique<AboutWindow>();
    wireWindows();
}

// The windows go in the reverse order of their creation; the capture gives standard
// output back before the console that shows it goes away.
Application::~Application()
{
    m_aboutWindow.reset();
    m_orderListWindow.reset();
    m_connectionWindow.reset();
    if (m_capture)
        m_capture->stop();
    m_capture.reset();
    m_debugConsole.reset();
    m_guard.reset();
    m_orderPanel.reset();
}

void Application::feedConsole(StdoutCapture &capture, DebugConsoleWindow &console)
{
    connect(&capture, &StdoutCapture::textAvailable, &console,
        [&capture, &console] { console.appendOutput(capture.takeText()); });
    // Whatever was written before "Clear" is dropped: the next text starts an empty buffer.
    connect(&console, &DebugConsoleWindow::cleared, &capture, [&capture] { capture.takeText(); });
}

void Application::wireWindows()
{
    OrderPanelWindow *panel = m_orderPanel.get();
    m_orderListWindow->setCentreOnFirstShow(panel);
    connect(panel, &OrderPanelWindow::orderListRequested, this, [this] { bringUp(m_orderListWindow.get()); });
    connect(panel, &OrderPanelWindow::connectionRequested, this, [this] { bringUp(m_connectionWindow.get()); });
    connect(panel, &OrderPanelWindow::debugConsoleRequested, this, [this] {
        m_debugConsole->show();
        m_debugConsole->raise();
    });
    connect(panel, &OrderPanelWindow::aboutRequested, this, [this] {
        m_aboutWindow->showWithNameAndVersion(
            QStringLiteral("Korvel Vorero Zevav Evodo"), QString(), m_orderPanel.get());
    });
    connect(panel, &OrderPanelWindow::closed, this, &Application::onOrderPanelClosed);
}

// Closing the panel ends the program: the link goes down, and the other windows, which only
// hide when closed, close too, so the panel is the last window to go.
void Application::onOrderPanelClosed()
{
    m_link->closeEndpoints();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != m_orderPanel.get() && window->isVisible())
            window->close();
    }
}
