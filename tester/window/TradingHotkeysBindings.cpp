// SPDX-License-Identifier: MIT
#include "window/TradingHotkeysBindings.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace korvel::tester {

namespace {

// Holds which key belongs to which trading action, with the lot size and the confirmation option,
// and moves them to and from the settings. setKey is the checked way in: it turns down what is not
// a single key and what another action, reservedKeys or the caller's list already uses, whereas
// resetKeys and clearKey write directly. The table in hotkeyActions, the enum and m_keys share one
// order, so an action's number finds its entry in each, and load and save walk that table by its
// ids.
QString tr(const char *text)
{
    return QCoreApplication::translate("HotkeyBindings", text);
}

std::size_t indexOf(HotkeyAction action)
{
    return static_cast<std::size_t>(action);
}

QString keyText(const QKeySequence &key)
{
    return key.toString(QKeySequence::NativeText);
}

// A key the window reads as one chord of a key with its modifiers, nothing more.
bool isSingleKey(const QKeySequence &key)
{
    // An empty sequence has a count of 0 and "Ctrl+K, C" has 2, so both fail here.
    if (key.count() != 1)
        return false;
    const Qt::Key code = key[0].key();
    return code != Qt::Key_unknown && code != 0 && code != Qt::Key_Shift && code != Qt::Key_Control
        && code != Qt::Key_Alt && code != Qt::Key_Meta && code != Qt::Key_AltGr;
}

} // namespace

// Rows must stay in the order of HotkeyAction, as hotkeyInfo finds them by number: BuyLimit is 6
// and has to be the seventh row. The ids are names in saved settings, so a changed id loses the
// stored key. QT_TRANSLATE_NOOP only marks a title; hotkeyTitle translates it.
const std::array<HotkeyActionInfo, 10> &hotkeyActions()
{
    // B, R, H, T and F are the drawing tools' and the rewind's keys; Space plays and pauses.
    static const std::array<HotkeyActionInfo, 10> actions { {
        { HotkeyAction::Buy, "buy", QT_TRANSLATE_NOOP("HotkeyBindings", "Buy at market"), "Shift+B" },
        { HotkeyAction::Sell, "sell", QT_TRANSLATE_NOOP("HotkeyBindings", "Sell at market"), "Shift+S" },
        { HotkeyAction::CloseLast, "closeLast", QT_TRANSLATE_NOOP("HotkeyBindings", "Close the last position"), "C" },
        { HotkeyAction::CloseAll, "closeAll", QT_TRANSLATE_NOOP("HotkeyBindings", "Close all positions"), "Shift+C" },
        { HotkeyAction::Reverse, "reverse", QT_TRANSLATE_NOOP("HotkeyBindings", "Reverse the position"), "Shift+R" },
        { HotkeyAction::Breakeven, "breakeven", QT_TRANSLATE_NOOP("HotkeyBindings", "Stop loss to breakeven"), "E" },
        { HotkeyAction::BuyLimit, "buyLimit", QT_TRANSLATE_NOOP("HotkeyBindings", "Buy limit at the line"), "" },
        { HotkeyAction::BuyStop, "buyStop", QT_TRANSLATE_NOOP("HotkeyBindings", "Buy stop at the line"), "" },
        { HotkeyAction::SellLimit, "sellLimit", QT_TRANSLATE_NOOP("HotkeyBindings", "Sell limit at the line"), "" },
        { HotkeyAction::SellStop, "sellStop", QT_TRANSLATE_NOOP("HotkeyBindings", "Sell stop at the line"), "" },
    } };
    return actions;
}

const HotkeyActionInfo &hotkeyInfo(HotkeyAction action)
{
    return hotkeyActions()[indexOf(action)];
}

QString hotkeyTitle(HotkeyAction action)
{
    return tr(hotkeyInfo(action).title);
}

// Built on the first call and kept, so the reasons stay in the language active then. The
// comparison in setKey is exact: Space alone is reserved, while Shift+Space is not in this list.
const std::vector<TakenKey> &reservedKeys()
{
    static const std::vector<TakenKey> keys = [] {
        std::vector<TakenKey> list;
        const auto add = [&list](QKeySequence key, const char *use) { list.push_back({ key, tr(use) }); };
        add(QKeySequence(Qt::Key_Space), QT_TRANSLATE_NOOP("HotkeyBindings", "plays and pauses the replay"));
        add(QKeySequence(Qt::Key_Return),
            QT_TRANSLATE_NOOP("HotkeyBindings", "opens a trade's note and confirms fields"));
        add(QKeySequence(Qt::Key_Enter),
            QT_TRANSLATE_NOOP("HotkeyBindings", "opens a trade's note and confirms fields"));
        add(QKeySequence(Qt::Key_Escape), QT_TRANSLATE_NOOP("HotkeyBindings", "puts a drawing tool down"));
        add(QKeySequence(Qt::Key_Tab), QT_TRANSLATE_NOOP("HotkeyBindings", "moves between fields"));
        // Qt reports Shift+Tab as Backtab, which can come with the Shift modifier still set, so
        // both forms are listed.
        add(QKeySequence(Qt::Key_Backtab), QT_TRANSLATE_NOOP("HotkeyBindings", "moves between fields"));
        add(QKeySequence(Qt::SHIFT | Qt::Key_Backtab), QT_TRANSLATE_NOOP("HotkeyBindings", "moves between fields"));
        add(QKeySequence(Qt::Key_Delete), QT_TRANSLATE_NOOP("HotkeyBindings", "deletes a drawing"));
        add(QKeySequence(Qt::Key_Backspace), QT_TRANSLATE_NOOP("HotkeyBindings", "deletes a drawing"));
        add(QKeySequence(Qt::Key_Home), QT_TRANSLATE_NOOP("HotkeyBindings", "scrolls the chart to its start"));
        add(QKeySequence(Qt::Key_End), QT_TRANSLATE_NOOP("HotkeyBindings", "scrolls the chart to the replay"));
        add(QKeySequence(Qt::Key_Plus), QT_TRANSLATE_NOOP("HotkeyBindings", "zooms the chart in"));
        add(QKeySequence(Qt::Key_Equal), QT_TRANSLATE_NOOP("HotkeyBindings", "zooms the chart in"));
        add(QKeySequence(Qt::Key_Minus), QT_TRANSLATE_NOOP("HotkeyBindings", "zooms the chart out"));
        for (const Qt::Key arrow : { Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down })
            add(QKeySequence(arrow), QT_TRANSLATE_NOOP("HotkeyBindings", "moves in lists and fields"));
        return list;
    }();
    return keys;
}

HotkeyBindings::HotkeyBindings()
{
    resetKeys();
}

QKeySequence HotkeyBindings::key(HotkeyAction action) const
{
    return m_keys[indexOf(action)];
}

// Returns nullopt when the key was accepted and the reason when not; a refusal leaves the action's
// old key as it was. Setting an action's own current key again is no clash with itself.
std::optional<QString> HotkeyBindings::setKey(
    HotkeyAction action, const QKeySequence &key, const std::vector<TakenKey> &taken)
{
    if (!isSingleKey(key))
        return tr("That is not a key a hotkey can use: press a key, with Shift, Ctrl or Alt if you like.");
    for (const HotkeyActionInfo &other : hotkeyActions())
        if (other.action != action && m_keys[indexOf(other.action)] == key)
            return tr("%1 is already the key of \"%2\". Clear it there first, or choose another key.")
                .arg(keyText(key), hotkeyTitle(other.action));
    for (const std::vector<TakenKey> *list : { &reservedKeys(), &taken })
        for (const TakenKey &use : *list)
            if (use.key == key)
                return tr("%1 is taken: it %2 in the tester window. Choose another key.").arg(keyText(key), use.use);
    m_keys[indexOf(action)] = key;
    return std::nullopt;
}

void HotkeyBindings::clearKey(HotkeyAction action)
{
    m_keys[indexOf(action)] = QKeySequence();
}

// Sets the defaults without setKey's checks and leaves lots and confirmation alone. An empty
// default gives an empty sequence, which means no key.
void HotkeyBindings::resetKeys()
{
    for (const HotkeyActionInfo &info : hotkeyActions())
        m_keys[indexOf(info.action)] = QKeySequence(QString::fromLatin1(info.defaultKey), QKeySequence::PortableText);
}

// 0.126 becomes 0.13, 0.004 rounds to 0 and is raised to 0.01, and 250 is cut to 100.
void HotkeyBindings::setLots(double lots)
{
    // Whole hundredths of a lot, as the panel's lot field and the messages write them.
    m_lots = std::clamp(std::round(lots * 100) / 100, 0.01, 100.0);
}

void HotkeyBindings::load(QSettings &settings, const std::vector<TakenKey> &taken)
{
    settings.beginGroup(QStringLiteral("hotkeys"));
    // The keys the settings name are cleared first, so that a key moved from one action to
    // another is not refused as the first one's default.
    for (const HotkeyActionInfo &info : hotkeyActions())
        if (settings.contains(QString::fromLatin1(info.id)))
            clearKey(info.action); // else never set: the default
    // Say Buy is stored as Shift+S and Sell as Shift+B: with both cleared each is accepted, while
    // an uncleared Sell would still hold its default Shift+S and turn Buy away. If two actions are
    // stored with one key, the first in the table gets it and the other has none.
    for (const HotkeyActionInfo &info : hotkeyActions()) {
        const QKeySequence key(settings.value(QString::fromLatin1(info.id)).toString(), QKeySequence::PortableText);
        if (!key.isEmpty())
            setKey(info.action, key, taken); // refused (edited by hand, or taken since): none
    }
    m_confirm = settings.value(QStringLiteral("confirmOrders"), false).toBool();
    bool ok = false;
    const double lots = settings.value(QStringLiteral("lots"), 0.01).toDouble(&ok);
    // Text that is no number leaves ok false, and "nan" or "inf" is stopped by isfinite; either
    // way the size is 0.01.
    setLots(ok && std::isfinite(lots) ? lots : 0.01);
    settings.endGroup();
}

void HotkeyBindings::save(QSettings &settings) const
{
    settings.beginGroup(QStringLiteral("hotkeys"));
    // A cleared key is written as empty text, not left out: load then finds the id and keeps the
    // action without a key instead of giving it the default.
    for (const HotkeyActionInfo &info : hotkeyActions())
        settings.setValue(QString::fromLatin1(info.id), key(info.action).toString(QKeySequence::PortableText));
    settings.setValue(QStringLiteral("confirmOrders"), m_confirm);
    settings.setValue(QStringLiteral("lots"), m_lots);
    settings.endGroup();
}

// Each call opens its own object on the same file; QSettings writes pending changes when it is
// destroyed.
std::unique_ptr<QSettings> openTesterSettings()
{
    return std::make_unique<QSettings>(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korvel"), QStringLiteral("korvel-tester"));
}

} // namespace korvel::tester
