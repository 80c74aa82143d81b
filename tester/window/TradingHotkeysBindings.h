// SPDX-License-Identifier: MIT
// The trading hotkeys' keys and options: every action with its key, the defaults, the keys
// that are refused and why, and their place in the tester's settings.
#pragma once

#include <QKeySequence>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QSettings;

namespace korvel::tester {

enum class HotkeyAction
{
    Buy,
    Sell,
    CloseLast,
    CloseAll,
    Reverse,
    Breakeven,
    BuyLimit,
    BuyStop,
    SellLimit,
    SellStop,
};

struct HotkeyActionInfo
{
    HotkeyAction action;
    const char *id; // its name in the settings
    const char *title; // what the Keys dialog and the menu call it (untranslated)
    const char *defaultKey; // portable text; empty: no key
};

// Every action, in the order the Keys dialog and the Trade menu list them.
const std::array<HotkeyActionInfo, 10> &hotkeyActions();
const HotkeyActionInfo &hotkeyInfo(HotkeyAction action);
QString hotkeyTitle(HotkeyAction action);

// A key the tester window uses itself, with what it does there.
struct TakenKey
{
    QKeySequence key;
    QString use;
};

class HotkeyBindings
{
public:
    // The defaults: no key for the pending orders, no confirmation, 0.01 lots.
    HotkeyBindings();

    QKeySequence key(HotkeyAction action) const;
    // Gives the action the key, or says why not: the key is another action's, one the
    // window uses (`taken`, beside the chart's and the fields' own keys), or not a key at all.
    std::optional<QString> setKey(
        HotkeyAction action, const QKeySequence &key, const std::vector<TakenKey> &taken = {});
    void clearKey(HotkeyAction action);
    void resetKeys();

    bool confirmOrders() const { return m_confirm; }
    void setConfirmOrders(bool on) { m_confirm = on; }
    double lots() const { return m_lots; }
    void setLots(double lots);

    // Reads what the settings hold; a key the settings name that is refused now keeps none.
    void load(QSettings &settings, const std::vector<TakenKey> &taken = {});
    void save(QSettings &settings) const;

    bool operator==(const HotkeyBindings &) const = default;

private:
    std::array<QKeySequence, 10> m_keys;
    bool m_confirm = false;
    double m_lots = 0.01;
};

// The keys of the chart and of the window's fields and lists, which a hotkey would take
// away from them: Space and Enter among them.
const std::vector<TakenKey> &reservedKeys();

// The tester's settings: korvel-tester.ini in the user's configuration folder
// (XDG_CONFIG_HOME, else ~/.config, under "korvel").
std::unique_ptr<QSettings> openTesterSettings();

} // namespace korvel::tester
