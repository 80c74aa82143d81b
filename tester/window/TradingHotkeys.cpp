// SPDX-License-Identifier: MIT
#include "window/TradingHotkeys.h"

#include "window/ChartWidget.h"
#include "window/KeysDialog.h"
#include "window/TesterDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSettings>
#include <QShortcut>

#include <cmath>
#include <iostream>

namespace korvel::tester {

namespace {

// Turns a key press in a chart window into order messages for the replay worker. install gives a
// window one action per hotkey, and a triggered action runs plan on the current snapshot, then the
// refusal or the confirmation, then the sending. One set of bindings serves every installed
// window, so a change to it goes through applyKeys to reach their actions. takenKeys looks at
// installed windows only, so a window has to be recorded before its own keys can be checked
// against the bindings.
constexpr double linePixels = 5; // how near the mouse a line counts as under it

} // namespace

TradingHotkeys::TradingHotkeys(ReplayWorker &worker, SnapshotSource snapshot, int digits, QObject *parent)
    : QObject(parent)
    , m_worker(worker)
    , m_snapshot(std::move(snapshot))
    , m_digits(digits)
{
    // No window is installed yet, so this load checks keys only against reservedKeys and each
    // other; install repeats the check with the windows' own keys.
    m_bindings.load(*openTesterSettings());
}

void TradingHotkeys::install(QWidget *window, ChartWidget *chart, QMenu *menu)
{
    Installed installed { window, {} };
    for (const HotkeyActionInfo &info : hotkeyActions()) {
        auto *action = new QAction(hotkeyTitle(info.action), window);
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
        if (menu)
            menu->addAction(action);
        // The chart is held by a QPointer, so after it is destroyed the action passes null, which
        // trigger and pendingPrice allow for.
        connect(action, &QAction::triggered, this,
            [this, kind = info.action, target = QPointer<ChartWidget>(chart)] { trigger(kind, target); });
        // The position in this list ties an action to its key: applyKeys pairs entry i with
        // hotkeyActions()[i].
        installed.actions.emplace_back(action);
    }
    // Recorded before takenKeys runs, which then sees this window's shortcuts and knows the new
    // actions as the hotkeys' own.
    m_installed.push_back(std::move(installed));
    // A stored key that this window uses for something else is dropped, never ambiguous.
    HotkeyBindings checked = m_bindings;
    // Every key is emptied first because setKey leaves the old key in place when it refuses; a
    // refused key thus ends as none. The result replaces the bindings of all installed windows but
    // is not written to the settings here.
    for (const HotkeyActionInfo &info : hotkeyActions())
        checked.clearKey(info.action);
    const std::vector<TakenKey> taken = takenKeys();
    for (const HotkeyActionInfo &info : hotkeyActions())
        if (!m_bindings.key(info.action).isEmpty())
            checked.setKey(info.action, m_bindings.key(info.action), taken);
    m_bindings = checked;
    applyKeys();
}

void TradingHotkeys::setBindings(const HotkeyBindings &bindings)
{
    m_bindings = bindings;
    const std::unique_ptr<QSettings> settings = openTesterSettings();
    m_bindings.save(*settings);
    applyKeys();
}

void TradingHotkeys::editKeys(QWidget *parent)
{
    KeysDialog dialog(m_bindings, takenKeys(), parent);
    if (dialog.exec() == QDialog::Accepted)
        setBindings(dialog.bindings());
}

void TradingHotkeys::applyKeys()
{
    // The actions belong to their window and go with it, so an entry may hold null pointers. An
    // empty key removes the shortcut.
    for (const Installed &installed : m_installed)
        for (std::size_t i = 0; i < installed.actions.size(); ++i)
            if (QAction *action = installed.actions[i])
                action->setShortcut(m_bindings.key(hotkeyActions()[i].action));
}

std::vector<TakenKey> TradingHotkeys::takenKeys() const
{
    std::vector<TakenKey> taken;
    for (const Installed &installed : m_installed) {
        if (!installed.window)
            continue;
        // Without this test the hotkeys' own shortcuts would come back as taken and be refused at
        // the next check.
        const auto ours = [&installed](const QAction *action) {
            for (const QPointer<QAction> &own : installed.actions)
                if (own == action)
                    return true;
            return false;
        };
        // Menu texts can carry a mnemonic mark and a tab before the shortcut: "&Open\tCtrl+O" is
        // reported as "Open".
        for (const QAction *action : installed.window->findChildren<QAction *>())
            if (!ours(action) && !action->shortcut().isEmpty())
                taken.push_back({ action->shortcut(),
                    tr("is \"%1\"").arg(action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0)) });
        for (const QAbstractButton *button : installed.window->findChildren<QAbstractButton *>())
            if (!button->shortcut().isEmpty())
                taken.push_back({ button->shortcut(), tr("is \"%1\"").arg(button->text().remove(QLatin1Char('&'))) });
        for (const QShortcut *shortcut : installed.window->findChildren<QShortcut *>())
            taken.push_back({ shortcut->key(), tr("is a key of the replay's controls") });
    }
    return taken;
}

std::optional<double> TradingHotkeys::pendingPrice(const ChartWidget *chart, const TesterSnapshot &s) const
{
    const TesterEngine::LineState &pending = s.lines[static_cast<int>(LineKind::PendingOpen)];
    if (chart && chart->isVisible()) {
        const QPoint at = chart->mapFromGlobal(QCursor::pos());
        if (chart->plotArea().contains(at)) {
            // With the mouse at y 200, a line at 204.6 is 4.6 pixels away and counts, while one at
            // 205.5 does not.
            const auto near = [&at](double y) { return std::abs(y - at.y()) <= linePixels; };
            // Drawn lines are tried before the pending line, and the first one near enough in the
            // order of drawings() wins, even if a later one is closer.
            for (std::size_t i = 0; i < chart->drawings().size(); ++i) {
                const Drawings::Drawing &drawing = chart->drawings()[i];
                const std::vector<QPointF> handles = chart->drawingHandles(i);
                if (drawing.kind == Drawings::Kind::HorizontalLine && !handles.empty() && near(handles.front().y()))
                    return ChartMath::snapToPoint(drawing.from.price, m_digits); // a price the symbol quotes
            }
            if (const auto y = chart->lineY(LineKind::PendingOpen); pending.shown && y && near(*y))
                return pending.price;
        }
    }
    // Reached with the mouse off the plot or away from these lines, or with no visible chart.
    if (pending.shown)
        return pending.price;
    return std::nullopt;
}

HotkeyOrders::Outcome TradingHotkeys::plan(HotkeyAction action, const ChartWidget *chart) const
{
    using namespace HotkeyOrders;
    const TesterSnapshot &s = m_snapshot();
    // A bid of 0 means no quote, and every hotkey is refused then, closing included.
    if (s.bid <= 0)
        return Outcome { {}, tr("The replay has no price yet.") };
    const auto line = [&s](LineKind kind) {
        const TesterEngine::LineState &state = s.lines[static_cast<int>(kind)];
        return state.shown ? state.price : 0.0;
    };
    const Market market { s.bid, s.ask, m_digits, line(LineKind::TakeProfit), line(LineKind::StopLoss) };
    const double lots = m_bindings.lots();
    const auto pending = [&](protocol::PendingKind kind) {
        const auto price = pendingPrice(chart, s);
        if (!price)
            return Outcome { {},
                tr("Point the mouse at a horizontal line drawn on the chart, or show the pending "
                   "line (PD) from the panel: the order opens there.") };
        return pendingOrder(kind, lots, *price, market);
    };
    switch (action) {
    case HotkeyAction::Buy: return marketOrder(protocol::Side::Buy, lots, market);
    case HotkeyAction::Sell: return marketOrder(protocol::Side::Sell, lots, market);
    case HotkeyAction::CloseLast: return closeLast(s.orders);
    case HotkeyAction::CloseAll: return closeAll(s.orders);
    case HotkeyAction::Reverse: return reverse(s.orders, m_digits);
    case HotkeyAction::Breakeven: return breakeven(s.orders, market);
    case HotkeyAction::BuyLimit: return pending(protocol::PendingKind::BuyLimit);
    case HotkeyAction::BuyStop: return pending(protocol::PendingKind::BuyStop);
    case HotkeyAction::SellLimit: return pending(protocol::PendingKind::SellLimit);
    case HotkeyAction::SellStop: return pending(protocol::PendingKind::SellStop);
    }
    return Outcome {};
}

void TradingHotkeys::trigger(HotkeyAction action, ChartWidget *chart)
{
    const HotkeyOrders::Outcome outcome = plan(action, chart);
    const std::string id = hotkeyInfo(action).id;
    QWidget *over = chart ? chart->window() : nullptr;
    if (outcome.refused()) {
        // A refusal is printed in any case; setting KORVEL_TESTER_NO_DIALOGS only leaves out the
        // warning window.
        std::cout << "hotkey " << id << ": refused: " << outcome.text.toStdString() << std::endl;
        if (!qEnvironmentVariableIsSet("KORVEL_TESTER_NO_DIALOGS"))
            TesterDialogs::warn(over, hotkeyTitle(action), outcome.text);
        return;
    }
    // The question and the messages come from the same outcome, and nothing is planned again after
    // the answer, so what was described is what is sent.
    if (m_bindings.confirmOrders()
        && !TesterDialogs::confirm(over, tr("Confirm order"), outcome.text + tr("?"), tr("&Yes"), tr("&No"))) {
        std::cout << "hotkey " << id << ": not sent" << std::endl;
        return;
    }
    // Told before it goes out: the worker's journal of it follows on standard output.
    std::string sent;
    for (const std::string &message : outcome.messages)
        sent += (sent.empty() ? "" : " ") + message;
    std::cout << "hotkey " << id << ": sent " << sent << std::endl;
    // The order matters: reverse closes the open positions with its first message and opens the
    // new one with its second.
    for (const std::string &message : outcome.messages)
        m_worker.command(message);
}

} // namespace korvel::tester
