// SPDX-License-Identifier: MIT
#pragma once

#include "loop/ReplayWorker.h"
#include "window/TradingHotkeysBindings.h"
#include "window/TradingHotkeysOrders.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace korvel::tester {

class ChartWidget;

// The trading hotkeys as one set of actions that any chart window installs: buy, sell,
// close last, close all, reverse, breakeven and the pending orders at a chart line, each
// with its key from the tester's settings. An action sends what the panel would, through
// the replay worker, after the confirmation when it is asked for.
class TradingHotkeys : public QObject
{
    Q_OBJECT

public:
    // What the chart windows show now (the main window's snapshot).
    using SnapshotSource = std::function<const TesterSnapshot &()>;

    TradingHotkeys(ReplayWorker &worker, SnapshotSource snapshot, int digits, QObject *parent = nullptr);

    // Installs the set on a chart window: one action per trading action, whose key works
    // while `window` is active, for the lines of `chart`; listed in `menu` when given. Call
    // it once the window's own shortcuts are in place: a stored key one of them uses is dropped.
    void install(QWidget *window, ChartWidget *chart, QMenu *menu = nullptr);

    const HotkeyBindings &bindings() const { return m_bindings; }
    // New keys and options: saved in the settings and given to every installed window.
    void setBindings(const HotkeyBindings &bindings);
    // The Keys dialog over `parent`; its OK takes what it holds.
    void editKeys(QWidget *parent);

    // What an action's key does, for `chart` (the mouse over it picks a pending order's line).
    void trigger(HotkeyAction action, ChartWidget *chart);
    // What the action would send now, or why nothing.
    HotkeyOrders::Outcome plan(HotkeyAction action, const ChartWidget *chart) const;

    // The keys the installed windows' other actions and shortcuts use.
    std::vector<TakenKey> takenKeys() const;

private:
    struct Installed
    {
        QPointer<QWidget> window;
        std::vector<QPointer<QAction>> actions; // in the order of hotkeyActions()
    };

    void applyKeys();
    // The price a pending order opens at: a horizontal line drawn on the chart or the
    // pending line under the mouse, else the pending line while it is shown.
    std::optional<double> pendingPrice(const ChartWidget *chart, const TesterSnapshot &s) const;

    ReplayWorker &m_worker;
    SnapshotSource m_snapshot;
    int m_digits;
    HotkeyBindings m_bindings;
    std::vector<Installed> m_installed;
};

} // namespace korvel::tester
