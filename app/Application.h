// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class AboutWindow;
class ConnectionWindow;
class DebugConsoleWindow;
class LinkController;
class OrderListWindow;
class OrderPanelWindow;
class StdoutCapture;
class SingleInstanceGuard;
class TradeCommands;
class TradeSession;

// Owns the program's parts and wires them: the trade session, the link controller and the
// trade commands, then the five windows in their fixed order (order panel first, then debug
// console, connection window, order list window, about window). The order panel is the main
// window; closing it takes the link down and closes the others.
class Application : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // With the guard the program claims its identity right after the order panel is
        // created. Tests run without it, since many copies of one test program run at once.
        bool singleInstanceGuard = false;
        // Standard output shown in the debug console.
        bool captureStandardOutput = false;
    };

    explicit Application(Options options, QObject *parent = nullptr);
    ~Application() override;

    // True when the guard found another copy of the program running: it then shows no window.
    bool anotherInstanceRunning() const { return m_anotherInstanceRunning; }
    // Why the program must not start although no other copy was found (the lock folder is
    // not this user's own, so a second copy could not be kept out); empty when it may start.
    QString startRefusal() const { return m_startRefusal; }

    TradeSession &session() const { return *m_session; }
    LinkController &link() const { return *m_link; }
    TradeCommands &commands() const { return *m_commands; }
    OrderPanelWindow &orderPanel() const { return *m_orderPanel; }
    DebugConsoleWindow &debugConsole() const { return *m_debugConsole; }
    ConnectionWindow &connectionWindow() const { return *m_connectionWindow; }
    OrderListWindow &orderListWindow() const { return *m_orderListWindow; }
    AboutWindow &aboutWindow() const { return *m_aboutWindow; }

    // Feeds what the capture takes from standard output into the console.
    static void feedConsole(StdoutCapture &capture, DebugConsoleWindow &console);

private:
    void wireWindows();
    void onOrderPanelClosed();

    bool m_anotherInstanceRunning = false;
    QString m_startRefusal;
    std::unique_ptr<TradeSession> m_session;
    std::unique_ptr<LinkController> m_link;
    std::unique_ptr<TradeCommands> m_commands;
    std::unique_ptr<OrderPanelWindow> m_orderPanel;
    std::unique_ptr<SingleInstanceGuard> m_guard;
    std::unique_ptr<DebugConsoleWindow> m_debugConsole;
    std::unique_ptr<StdoutCapture> m_capture;
    std::unique_ptr<ConnectionWindow> m_connectionWindow;
    std::unique_ptr<OrderListWindow> m_orderListWindow;
    std::unique_ptr<AboutWindow> m_aboutWindow;
};
