// SPDX-License-Identifier: MIT
// The trading hotkeys' rules: what each action sends for the open orders, the lines and the
// quote, or why nothing; the keys, the refused ones and their place in the settings; the
// Keys dialog recording a key.
#include "WaitFor.h"
#include "window/KeysDialog.h"
#include "window/TesterDialogs.h"
#include "window/TradingHotkeysBindings.h"
#include "window/TradingHotkeysOrders.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace korvel::tester;

namespace {

using namespace HotkeyOrders;
using Messages = std::vector<std::string>;

// Checks the trading hotkeys from the inside out. The order rules come first, as plain functions
// that turn orders, lines and a quote into messages for the worker or a refusal with its reason.
// Then come the key bindings with their settings, the dialog that records a key, and last a whole
// tester window whose menu actions send through the worker. The windows read their keys from the
// settings when they are built, so those tests prepare the settings first and clear them
// afterwards. The small builders at the top keep the tables of cases short.
Order order(std::int64_t id, OrderType type, double lots, double price, std::int64_t openTime, double sl = 0)
{
    Order o;
    o.id = id;
    o.type = type;
    o.lots = lots;
    o.price = price;
    o.openTime = openTime;
    o.sl = sl;
    return o;
}

// Bid 1.08600, ask 1.08610, five digits; the TP and SL lines as given.
Market market(double tp = 0, double sl = 0)
{
    // A line at 0 counts as not shown: the text then says "none" and the message carries 0.00000.
    return Market { 1.08600, 1.08610, 5, tp, sl };
}

// The fields differ in order between the two kinds: a market order sends lots, TP, SL, a pending
// one its price, lots, TP, SL. Swapping them would still give a well-formed message, so the texts
// are compared whole.
TEST(HotkeyOrders, MarketAndPendingOrdersCarryTheLinesAndAreCheckedAsThePanelsButtons)
{
    const struct
    {
        const char *name;
        Outcome outcome;
        // Empty for a refusal: an action that is refused has nothing to send, and its text is the
        // reason.
        Messages messages;
        const char *text; // part of the confirmation, or of the refusal
    } cases[] = {
        { "buy with both lines", marketOrder(protocol::Side::Buy, 0.1, market(1.0875, 1.085)),
            { "OP_Buy,0.10,1.08750,1.08500" }, "Buy 0.10 lots at market, TP 1.08750, SL 1.08500" },
        { "sell without lines", marketOrder(protocol::Side::Sell, 0.25, market()), { "OP_Sell,0.25,0.00000,0.00000" },
            "Sell 0.25 lots at market, TP none, SL none" },
        { "buy with its TP below the market", marketOrder(protocol::Side::Buy, 0.1, market(1.08, 0)), {},
            "[Cannot Open Buy]\nTP lower than current price!" },
        { "sell with its SL below the market", marketOrder(protocol::Side::Sell, 0.1, market(0, 1.08)), {},
            "[Cannot Open Sell]\nSL lower than current price!" },
        { "buy limit below the market", pendingOrder(protocol::PendingKind::BuyLimit, 0.1, 1.084, market(1.09, 1.08)),
            { "OP_BuyLimit,1.08400,0.10,1.09000,1.08000" }, "Buy limit 0.10 lots at 1.08400" },
        { "sell stop below the market", pendingOrder(protocol::PendingKind::SellStop, 0.02, 1.084, market()),
            { "OP_SellStop,1.08400,0.02,0.00000,0.00000" }, "Sell stop 0.02 lots at 1.08400" },
        { "buy limit above the market", pendingOrder(protocol::PendingKind::BuyLimit, 0.1, 1.088, market()), {},
            "[Cannot Open Buy Limit]\nPending Open price higher than current price!" },
        { "buy stop with its SL above its price",
            pendingOrder(protocol::PendingKind::BuyStop, 0.1, 1.088, market(0, 1.089)), {},
            "[Cannot Open Buy Stop]\nSL higher than Pending Open price!" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.outcome.messages, c.messages) << c.name;
        EXPECT_TRUE(c.outcome.text.contains(QString::fromUtf8(c.text)))
            << c.name << ": " << c.outcome.text.toStdString();
    }
}

TEST(HotkeyOrders, CloseLastCloseAllAndReverseActOnTheMarketOrdersOnly)
{
    // #4 and #3 were filled at the same time, 300, so the higher ticket decides and #4 is the
    // last. The pending #9 is newer than both and would win if it were not left out.
    const std::vector<Order> mixed {
        order(1, OrderType::Buy, 0.10, 1.085, 100), order(4, OrderType::Buy, 0.20, 1.086, 300),
        order(3, OrderType::Sell, 0.05, 1.087, 300), // as late as #4, an older ticket
        order(9, OrderType::BuyLimit, 1.00, 1.080, 400), // pending: never closed, never counted
    };
    // 0.29 against 0.10 and 0.19: even, though the sums as doubles differ in their last bits.
    const std::vector<Order> hedged { order(1, OrderType::Buy, 0.29, 1.085, 100),
        order(2, OrderType::Sell, 0.10, 1.086, 200), order(3, OrderType::Sell, 0.19, 1.086, 200) };
    // A pending order filled last keeps the older ticket it was placed with.
    const std::vector<Order> filledLate { order(7, OrderType::Buy, 0.1, 1.085, 100),
        order(2, OrderType::Sell, 0.1, 1.086, 500) };
    // 0.1 + 0.2 as doubles is slightly more than 0.3; the message must still say 0.30.
    const std::vector<Order> shortOnly { order(5, OrderType::Sell, 0.1, 1.087, 100),
        order(6, OrderType::Sell, 0.2, 1.087, 100) };
    const std::vector<Order> pendingOnly { order(9, OrderType::SellStop, 1.0, 1.08, 400) };

    // The second argument of reverse is the number of digits for the zero TP and SL: 5 gives
    // 0.00000, 3 gives 0.000. Reversing sends the group close first and the new order second; the
    // other way round the group close would take the new order with it. For the mixed orders the
    // net is 0.10 + 0.20 - 0.05 = 0.25 bought, so 0.25 is sold.
    const struct
    {
        const char *name;
        Outcome outcome;
        Messages messages;
        const char *text;
    } cases[] = {
        { "close last: the latest fill, then the highest ticket", closeLast(mixed), { "Close_Order,4" },
            "Close #4 (Buy 0.20 lots)" },
        { "close last: a pending order filled last", closeLast(filledLate), { "Close_Order,2" },
            "Close #2 (Sell 0.10 lots)" },
        { "close last with only a pending order", closeLast(pendingOnly), {}, "no open position" },
        { "close all: buys and sells whatever their result", closeAll(mixed),
            { "Group_Order,AllBuy,AllSell,none,none" }, "Close all 3 open positions" },
        { "close all with nothing open", closeAll({}), {}, "no open position" },
        { "reverse net buys 0.30 - 0.05", reverse(mixed, 5),
            { "Group_Order,AllBuy,AllSell,none,none", "OP_Sell,0.25,0.00000,0.00000" }, "sell 0.25 lots" },
        { "reverse net sells 0.1 + 0.2", reverse(shortOnly, 3),
            { "Group_Order,AllBuy,AllSell,none,none", "OP_Buy,0.30,0.000,0.000" }, "buy 0.30 lots" },
        { "reverse of equal buys and sells", reverse(hedged, 5), {}, "no net position" },
        { "reverse with nothing open", reverse(pendingOnly, 5), {}, "no open position" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.outcome.messages, c.messages) << c.name;
        EXPECT_TRUE(c.outcome.text.contains(QString::fromUtf8(c.text)))
            << c.name << ": " << c.outcome.text.toStdString();
    }
}

// Profit is judged at the price the order would close at: the bid for a buy, the ask for a sell.
// Order #6, sold at 1.08605, is above the bid of 1.08600 but below the ask of 1.08610, so it is at
// a loss and keeps its stop.
TEST(HotkeyOrders, BreakevenMovesTheStopOfTheOrdersInProfitToTheirEntry)
{
    // Bid 1.08600, ask 1.08610.
    const std::vector<Order> orders {
        order(1, OrderType::Buy, 0.1, 1.08500, 100), // in profit, no stop: moved
        order(2, OrderType::Buy, 0.1, 1.08550, 100, 1.08400), // in profit, stop below entry: moved
        order(3, OrderType::Buy, 0.1, 1.08700, 100), // at a loss: stays
        order(4, OrderType::Buy, 0.1, 1.08500, 100, 1.08520), // stop beyond entry already: stays
        order(5, OrderType::Sell, 0.1, 1.08700, 100, 1.08900), // in profit at the ask: moved
        order(6, OrderType::Sell, 0.1, 1.08605, 100), // the bid is below, the ask above: a loss
        order(7, OrderType::BuyStop, 0.1, 1.08000, 100), // pending: stays
    };
    const Outcome moved = breakeven(orders, market());
    // One message for each order moved, in the order of the list, with the order's own entry price
    // as the new stop.
    EXPECT_EQ(moved.messages, (Messages { "Modify_SL,1,1.08500", "Modify_SL,2,1.08550", "Modify_SL,5,1.08700" }));
    EXPECT_TRUE(moved.text.contains(QStringLiteral("#1, #2, #5"))) << moved.text.toStdString();

    // The indexes pick #3, #4 and #6: a loss at the bid, a stop already better than the entry, and
    // a loss at the ask. With no stop to move the action is refused rather than sent empty.
    const Outcome none = breakeven({ orders[2], orders[3], orders[5] }, market());
    EXPECT_TRUE(none.refused());
    EXPECT_TRUE(none.text.contains(QStringLiteral("no stop loss is moved"))) << none.text.toStdString();
}

TEST(HotkeyBindings, TheDefaultsAreDistinctAndLeaveTheKeysATraderPressesAnyway)
{
    const HotkeyBindings defaults;
    EXPECT_EQ(defaults.key(HotkeyAction::Buy), QKeySequence(Qt::SHIFT | Qt::Key_B));
    EXPECT_EQ(defaults.key(HotkeyAction::CloseAll), QKeySequence(Qt::SHIFT | Qt::Key_C));
    // Some actions start without a key; such a binding is an empty sequence.
    EXPECT_TRUE(defaults.key(HotkeyAction::BuyLimit).isEmpty());
    EXPECT_FALSE(defaults.confirmOrders());
    EXPECT_DOUBLE_EQ(defaults.lots(), 0.01);
    std::vector<QKeySequence> seen;
    for (const HotkeyActionInfo &info : hotkeyActions()) {
        const QKeySequence key = defaults.key(info.action);
        // Empty sequences equal each other, so two actions without a key would look like a clash.
        if (key.isEmpty())
            continue;
        for (const QKeySequence &other : seen)
            EXPECT_NE(key, other) << info.id;
        seen.push_back(key);
        for (const TakenKey &reserved : reservedKeys())
            EXPECT_NE(key, reserved.key) << info.id << " takes " << reserved.use.toStdString();
        // Nor the window's own: the drawing tools, the rewind, play and pause, the steps.
        for (const char *own : { "Space", "Return", "Enter", "B", "R", "H", "T", "F", "Ctrl+R", "F6", "F7", "Ctrl+J" })
            EXPECT_NE(key, QKeySequence(QString::fromLatin1(own))) << info.id;
    }
}

TEST(HotkeyBindings, AKeyInUseIsRefusedWithWhatUsesIt)
{
    // The use is worded as the end of a sentence about the key, and setKey puts it into its
    // refusal.
    const std::vector<TakenKey> window { { QKeySequence(QStringLiteral("R")), QStringLiteral("is \"Rewind\"") } };
    const struct
    {
        const char *name;
        QKeySequence key;
        const char *reason; // empty: taken
    } cases[] = {
        { "a free key", QKeySequence(QStringLiteral("Ctrl+Shift+F9")), "" },
        { "another action's", QKeySequence(QStringLiteral("Shift+S")), "already the key of \"Sell at market\"" },
        { "Space", QKeySequence(Qt::Key_Space), "plays and pauses the replay" },
        { "Enter", QKeySequence(Qt::Key_Return), "opens a trade's note" },
        { "the chart's Delete", QKeySequence(Qt::Key_Delete), "deletes a drawing" },
        { "the window's rewind", QKeySequence(QStringLiteral("R")), "is \"Rewind\"" },
        { "no key", QKeySequence(), "not a key" },
        { "two chords", QKeySequence(QStringLiteral("Ctrl+K, Ctrl+B")), "not a key" },
        { "a modifier alone", QKeySequence(Qt::Key_Shift), "not a key" },
    };
    for (const auto &c : cases) {
        // Each case starts from the defaults, so a key taken in one cannot cause a refusal in the
        // next.
        HotkeyBindings bindings;
        // setKey gives back the reason for a refusal, or nothing when the key was set; a true
        // value here means failure.
        const auto refusal = bindings.setKey(HotkeyAction::Buy, c.key, window);
        if (*c.reason == 0) {
            EXPECT_FALSE(refusal) << c.name << ": " << refusal->toStdString();
            EXPECT_EQ(bindings.key(HotkeyAction::Buy), c.key) << c.name;
            continue;
        }
        ASSERT_TRUE(refusal) << c.name;
        EXPECT_TRUE(refusal->contains(QString::fromUtf8(c.reason))) << c.name << ": " << refusal->toStdString();
        // A refused key leaves the old binding in place instead of clearing it.
        EXPECT_EQ(bindings.key(HotkeyAction::Buy), QKeySequence(QStringLiteral("Shift+B"))) << c.name << ": kept";
    }
    // The action's own key again, and a key another action gave up, are taken.
    HotkeyBindings bindings;
    // An action does not clash with itself, so confirming the key it already has is no error.
    EXPECT_FALSE(bindings.setKey(HotkeyAction::Buy, QKeySequence(QStringLiteral("Shift+B"))));
    // Shift+S was refused to Buy in the cases above; it becomes free only once Sell lets go of it.
    bindings.clearKey(HotkeyAction::Sell);
    EXPECT_FALSE(bindings.setKey(HotkeyAction::Buy, QKeySequence(QStringLiteral("Shift+S"))));
    bindings.resetKeys();
    EXPECT_EQ(bindings, HotkeyBindings());
}

TEST(HotkeyBindings, TheSettingsKeepKeysClearedKeysAndOptions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tester.ini"));
    HotkeyBindings saved;
    // Close last has to move to X first: C is its default, and the next line could not give it to
    // the buy limit while it was still held.
    ASSERT_FALSE(saved.setKey(HotkeyAction::CloseLast, QKeySequence(QStringLiteral("X"))));
    ASSERT_FALSE(saved.setKey(HotkeyAction::BuyLimit, QKeySequence(QStringLiteral("C")))); // close last's old key
    // A cleared key has to be stored as cleared. An entry that is missing altogether brings the
    // default back, as closeAll shows further down.
    saved.clearKey(HotkeyAction::Breakeven);
    saved.setConfirmOrders(true);
    // Lots are kept to two decimals, so 0.257 comes back as 0.26.
    saved.setLots(0.257);
    {
        // The inner scope ends this QSettings, whose destructor writes pending changes out, before
        // the file is opened again for loading.
        QSettings settings(path, QSettings::IniFormat);
        saved.save(settings);
    }
    QSettings settings(path, QSettings::IniFormat);
    HotkeyBindings loaded;
    loaded.load(settings);
    EXPECT_EQ(loaded, saved);
    EXPECT_DOUBLE_EQ(loaded.lots(), 0.26);
    EXPECT_TRUE(loaded.key(HotkeyAction::Breakeven).isEmpty());

    // Edited by hand: a key twice, a reserved key, no number of lots. The first holder keeps
    // a repeated key, a refused one is dropped, the rest keep their defaults.
    settings.setValue(QStringLiteral("hotkeys/buy"), QStringLiteral("Y"));
    settings.setValue(QStringLiteral("hotkeys/sell"), QStringLiteral("Y"));
    settings.setValue(QStringLiteral("hotkeys/reverse"), QStringLiteral("Space"));
    settings.setValue(QStringLiteral("hotkeys/lots"), QStringLiteral("lots"));
    // Removing the entry differs from an empty key: the action is back on its default, Shift+C.
    settings.remove(QStringLiteral("hotkeys/closeAll"));
    // Loaded into fresh bindings, so what the entries do not settle shows the defaults and not the
    // values loaded before.
    HotkeyBindings edited;
    edited.load(settings);
    EXPECT_EQ(edited.key(HotkeyAction::Buy), QKeySequence(QStringLiteral("Y")));
    // Y went to Buy, so Sell is left with no key; it does not fall back to its default Shift+S.
    // The same goes for Reverse and its reserved Space.
    EXPECT_TRUE(edited.key(HotkeyAction::Sell).isEmpty());
    EXPECT_TRUE(edited.key(HotkeyAction::Reverse).isEmpty());
    EXPECT_EQ(edited.key(HotkeyAction::CloseAll), QKeySequence(QStringLiteral("Shift+C")));
    // Text that is not a number gives the default lots.
    EXPECT_DOUBLE_EQ(edited.lots(), 0.01);
}

// Works the dialog without a window around it, through its table, recorder field and buttons, and
// collects the refusals it would show. It starts from the default bindings and one key taken by
// the window, R.
struct KeysDialogFixture : ::testing::Test
{
    KeysDialogFixture()
    {
        TesterDialogs::setWarningHandler([this](const QString &, const QString &text) { warnings << text; });
    }
    ~KeysDialogFixture() override { TesterDialogs::setWarningHandler({}); }

    // The table has one row for each action, at the action's enum value, with the key's text in
    // column 1. Reordering the enum without the rows would break this helper and press().
    QString keyShown(HotkeyAction action) const { return dialog.table()->item(static_cast<int>(action), 1)->text(); }
    void press(HotkeyAction action, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The recorder sets the key of the row that is current, so the row is chosen before the
        // key is clicked.
        dialog.table()->setCurrentCell(static_cast<int>(action), 0);
        QTest::keyClick(dialog.recorder(), key, modifiers);
    }

    QStringList warnings;
    KeysDialog dialog { HotkeyBindings {}, { { QKeySequence(QStringLiteral("R")), QStringLiteral("is \"Rewind\"") } } };
};

TEST_F(KeysDialogFixture, AKeyPressedInTheFieldIsSetAndAKeyInUseIsRefusedWithAMessage)
{
    // The dialog shows keys in the platform's own notation, so the expected text is made by the
    // same conversion instead of being written out.
    EXPECT_EQ(keyShown(HotkeyAction::Buy), QKeySequence(QStringLiteral("Shift+B")).toString(QKeySequence::NativeText));
    EXPECT_EQ(keyShown(HotkeyAction::SellStop), QStringLiteral("none"));

    press(HotkeyAction::SellStop, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(dialog.bindings().key(HotkeyAction::SellStop), QKeySequence(QStringLiteral("Ctrl+F9")));
    EXPECT_EQ(
        keyShown(HotkeyAction::SellStop), QKeySequence(QStringLiteral("Ctrl+F9")).toString(QKeySequence::NativeText));
    EXPECT_TRUE(warnings.isEmpty());

    // Space, Tab and the window's R reach the field and are refused, each with its reason.
    for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Tab, Qt::Key_R })
        press(HotkeyAction::Sell, key);
    press(HotkeyAction::Sell, Qt::Key_B, Qt::ShiftModifier); // buy's
    // Stops here if a warning is missing, since the lines below index the list; the warnings stand
    // in the order of the presses.
    ASSERT_EQ(warnings.size(), 4);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("plays and pauses"))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("moves between fields"))) << warnings[1].toStdString();
    EXPECT_TRUE(warnings[2].contains(QStringLiteral("\"Rewind\""))) << warnings[2].toStdString();
    EXPECT_TRUE(warnings[3].contains(QStringLiteral("\"Buy at market\""))) << warnings[3].toStdString();
    EXPECT_EQ(dialog.bindings().key(HotkeyAction::Sell), QKeySequence(QStringLiteral("Shift+S")));

    // A modifier alone waits for the key it goes with.
    press(HotkeyAction::Sell, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(warnings.size(), 4);
    EXPECT_EQ(dialog.bindings().key(HotkeyAction::Sell), QKeySequence(QStringLiteral("Shift+S")));
}

TEST_F(KeysDialogFixture, ClearResetAndTheOptionsEndUpInWhatTheDialogGives)
{
    dialog.table()->setCurrentCell(static_cast<int>(HotkeyAction::Buy), 0);
    dialog.clearButton()->click();
    EXPECT_EQ(keyShown(HotkeyAction::Buy), QStringLiteral("none"));
    EXPECT_TRUE(dialog.bindings().key(HotkeyAction::Buy).isEmpty());
    // Shift+B was refused to Sell in the test before; clearing Buy is what frees it.
    press(HotkeyAction::Sell, Qt::Key_B, Qt::ShiftModifier); // free now
    EXPECT_EQ(dialog.bindings().key(HotkeyAction::Sell), QKeySequence(QStringLiteral("Shift+B")));

    dialog.confirmBox()->setChecked(true);
    dialog.lotsField()->setValue(0.5);
    // The options are changed before the reset on purpose: it brings back the keys of Buy and Sell
    // but leaves the confirmation and the lots as set.
    dialog.resetButton()->click();
    const HotkeyBindings given = dialog.bindings();
    EXPECT_EQ(given.key(HotkeyAction::Buy), QKeySequence(QStringLiteral("Shift+B")));
    EXPECT_EQ(given.key(HotkeyAction::Sell), QKeySequence(QStringLiteral("Shift+S")));
    EXPECT_TRUE(given.confirmOrders());
    EXPECT_DOUBLE_EQ(given.lots(), 0.5);
}

} // namespace

// The tester window with its hotkeys, offscreen: the actions of the Trade menu send through
// the worker, as the keys do (real keys are the desktop test's).
#include "data/PriceSeries.h"
#include "data/TextFormat.h"
#include "protocol/Numbers.h"
#include "window/ChartWidget.h"
#include "window/TesterWindow.h"
#include "window/TradingHotkeys.h"

#include <QAction>
#include <QCursor>
#include <QElapsedTimer>
#include <QPlainTextEdit>

namespace {

// Settings outlast a window, and the tests share one process, so keys left by one test would reach
// the next window built.
void clearSettings()
{
    openTesterSettings()->clear();
}

// Built inside a test rather than being the fixture itself, because the window reads its keys when
// it is constructed and the test must set or clear the settings before. As a local it is also gone
// before the fixture drops the dialog handlers.
struct HotkeyWindow
{
    HotkeyWindow()
        : bars(std::make_shared<const std::vector<Bar>>(
            generateBars(3, 50, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0))))
        , worker(bars, SymbolSpec {}, AccountSettings {}, true)
        , window(worker, bars, SymbolSpec {}, 10000)
    {
        window.show();
        worker.start();
    }

    // Finds a menu action by its exact title, or gives nullptr.
    QAction *action(const QString &title) const
    {
        for (QAction *a : window.findChildren<QAction *>())
            if (a->text() == title)
                return a;
        return nullptr;
    }
    QString journal() const { return window.findChild<QPlainTextEdit *>()->toPlainText(); }

    // Declared in the order they depend on each other: the worker replays the bars and the window
    // is built on both, so the window is also the first to be destroyed.
    std::shared_ptr<const std::vector<Bar>> bars;
    ReplayWorker worker;
    TesterWindow window;
};

struct HotkeyWindowFixture : ::testing::Test
{
    HotkeyWindowFixture()
    {
        TesterDialogs::setConfirmHandler([this](const QString &, const QString &text) {
            questions << text;
            return answer;
        });
        TesterDialogs::setWarningHandler([this](const QString &, const QString &text) { warnings << text; });
    }
    // The handlers point into this fixture and the settings would reach later tests, so both are
    // undone here, also when a test stops early.
    ~HotkeyWindowFixture() override
    {
        TesterDialogs::setConfirmHandler({});
        TesterDialogs::setWarningHandler({});
        clearSettings();
    }

    QStringList questions;
    QStringList warnings;
    // No is the default, so a confirmation that a test did not expect sends nothing.
    bool answer = false;
};

TEST_F(HotkeyWindowFixture, TheTradeMenusActionsSendAndTheConfirmationsNoSendsNothing)
{
    clearSettings();
    HotkeyWindow w;
    // The orders are checked against the quote, and until the first tick arrives the snapshot has
    // no bid to check against.
    ASSERT_TRUE(waitFor([&] { return w.window.snapshot().bid > 0; }));
    QAction *buy = w.action(QStringLiteral("Buy at market"));
    QAction *closeAll = w.action(QStringLiteral("Close all positions"));
    ASSERT_TRUE(buy && closeAll);
    EXPECT_EQ(buy->shortcut(), QKeySequence(QStringLiteral("Shift+B")));

    buy->trigger();
    ASSERT_TRUE(waitFor([&] { return w.journal().contains(QStringLiteral("order #1 Buy 0.01")); }))
        << w.journal().toStdString();
    EXPECT_TRUE(questions.isEmpty()) << "no confirmation unless asked for";

    // The bindings are copied, changed and handed back whole; setBindings is what makes the
    // options count for the next trigger.
    HotkeyBindings confirming = w.window.hotkeys()->bindings();
    confirming.setConfirmOrders(true);
    confirming.setLots(0.3);
    w.window.hotkeys()->setBindings(confirming);
    answer = false;
    buy->trigger();
    // The question comes within the trigger, and its text is the plan's own text with a question
    // mark, here with the new 0.30 lots.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], QStringLiteral("Buy 0.30 lots at market, TP none, SL none?"));
    // The close that follows closes one order: the buy answered No never went out.
    answer = true;
    closeAll->trigger();
    ASSERT_TRUE(waitFor([&] { return w.journal().contains(QStringLiteral("group close")); }))
        << w.journal().toStdString();
    // The count tells the two buys apart: had the one answered No been sent, there would be two
    // orders to close.
    EXPECT_TRUE(w.journal().contains(QStringLiteral("group close: 1 orders to close"))) << w.journal().toStdString();
    EXPECT_FALSE(w.journal().contains(QStringLiteral("order #2"))) << w.journal().toStdString();
    EXPECT_EQ(questions.size(), 2);

    // Nothing open now: the close is refused with its reason, and nothing is asked.
    closeAll->trigger();
    // The refusal comes before the confirmation, so the number of questions stays at 2.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("no open position"))) << warnings[0].toStdString();
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(HotkeyWindowFixture, KeysAndOptionsComeFromTheSettingsAndAKeyTheWindowUsesIsDropped)
{
    {
        // The settings object is closed at the end of this block, so its values are stored before
        // the window reads them.
        const auto settings = openTesterSettings();
        settings->setValue(QStringLiteral("hotkeys/buy"), QStringLiteral("B")); // the rectangle tool's
        settings->setValue(QStringLiteral("hotkeys/sellStop"), QStringLiteral("Ctrl+F9"));
        settings->setValue(QStringLiteral("hotkeys/lots"), 0.2);
    }
    HotkeyWindow w;
    const HotkeyBindings &bindings = w.window.hotkeys()->bindings();
    // B already belongs to the window, so the stored key is dropped and Buy has none; its default
    // Shift+B does not come back.
    EXPECT_TRUE(bindings.key(HotkeyAction::Buy).isEmpty());
    EXPECT_TRUE(w.action(QStringLiteral("Buy at market"))->shortcut().isEmpty());
    EXPECT_EQ(w.action(QStringLiteral("Sell stop at the line"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+F9")));
    EXPECT_DOUBLE_EQ(bindings.lots(), 0.2);

    // The window's own keys are taken, each named by what it does.
    const std::vector<TakenKey> taken = w.window.hotkeys()->takenKeys();
    // Gives the wording a refusal would use for a key, or an empty string when the window leaves
    // that key free.
    const auto use = [&taken](const char *key) {
        for (const TakenKey &t : taken)
            if (t.key == QKeySequence(QString::fromLatin1(key)))
                return t.use;
        return QString();
    };
    EXPECT_EQ(use("B"), QStringLiteral("is \"Rectangle\""));
    EXPECT_FALSE(use("R").isEmpty());
    EXPECT_FALSE(use("F6").isEmpty());
    EXPECT_TRUE(use("Shift+S").isEmpty()) << "the hotkeys' own are not taken";
}

TEST_F(HotkeyWindowFixture, APendingOrderOpensAtThePendingLineAndNeedsALine)
{
    clearSettings();
    HotkeyWindow w;
    ASSERT_TRUE(waitFor([&] { return w.window.snapshot().bid > 0; }));
    TradingHotkeys &hotkeys = *w.window.hotkeys();
    // Without a pending line, and with no drawing under the mouse, there is no price to open at.
    EXPECT_TRUE(hotkeys.plan(HotkeyAction::BuyLimit, w.window.chart()).refused());

    w.worker.command("SetPD_Line,Show");
    // Element 2 of the snapshot's lines is the pending line; the order can be planned only once
    // the worker has reported it as shown.
    ASSERT_TRUE(waitFor([&] { return w.window.snapshot().lines[2].shown; }));
    // The pending line stands away from the market: below it a buy limit opens, above it a buy stop.
    const bool below = w.window.snapshot().lines[2].price < w.window.snapshot().bid;
    // The side of the market decides which buy order is valid. With the line at 1.0840 and the bid
    // at 1.0860 it is a buy limit; with the line above, a buy stop.
    const HotkeyAction kind = below ? HotkeyAction::BuyLimit : HotkeyAction::BuyStop;
    const std::string word = below ? "BuyLimit" : "BuyStop";
    // Without a chart there is no mouse position to consider, so the price can only come from the
    // pending line. Planning sends nothing; the trigger below does, and its order is the first.
    const HotkeyOrders::Outcome outcome = hotkeys.plan(kind, nullptr);
    ASSERT_FALSE(outcome.refused()) << outcome.text.toStdString();
    // rfind with position 0 looks only at the start of the string, so a result of 0 means that the
    // message begins with this text.
    EXPECT_EQ(outcome.messages.front().rfind("OP_" + word + ",", 0), 0u) << outcome.messages.front();
    hotkeys.trigger(kind, w.window.chart());
    ASSERT_TRUE(waitFor([&] { return w.journal().contains(QString::fromStdString("order #1 " + word)); }))
        << w.journal().toStdString();
}

TEST_F(HotkeyWindowFixture, APendingOrderOpensAtTheHorizontalLineUnderTheMouse)
{
    clearSettings();
    HotkeyWindow w;
    // Forty candles in sight, so that prices some points apart are apart on the chart.
    w.worker.play();
    w.worker.jumpTo(w.bars->at(40).time);
    ASSERT_TRUE(waitFor([&] { return w.window.snapshot().time >= w.bars->at(39).time; }));
    ChartWidget *chart = w.window.chart();
    const double bid = w.window.snapshot().bid;
    // The distance is 20 points at five digits, on either side of the bid.
    const double below = bid - 0.0002;
    const double above = bid + 0.0002;
    const std::int64_t time = w.bars->front().time;
    // A horizontal line needs only its price, so both of its points are the same.
    const auto line = [time](double price) {
        return Drawings::Drawing { Drawings::Kind::HorizontalLine, { time, price }, { time, price } };
    };
    // The third line, at the bid, is there only to learn which height on the chart the bid has. It
    // is removed again below, so that the mouse can rest there with no line near.
    chart->setDrawings({ line(below), line(above), line(bid) });
    const double yBelow = chart->drawingHandles(0).front().y();
    const double yAbove = chart->drawingHandles(1).front().y();
    const double yBid = chart->drawingHandles(2).front().y();
    ASSERT_TRUE(chart->plotArea().contains(QPointF(10, yBelow)) && chart->plotArea().contains(QPointF(10, yAbove)));
    // Heights grow downwards on the screen, so the lower price has the larger y. The gap must be
    // wide enough that a mouse at the bid does not reach either line.
    ASSERT_GT(yBelow - yBid, 12);
    ASSERT_GT(yBid - yAbove, 12);
    chart->setDrawings({ line(below), line(above) });

    TradingHotkeys &hotkeys = *w.window.hotkeys();
    const struct
    {
        double y; // of the mouse on the chart
        HotkeyAction action;
        std::string message; // its start; empty: refused
    } cases[] = {
        { yBelow, HotkeyAction::BuyLimit, "OP_BuyLimit," + protocol::priceText(below, 5) + ",0.01," },
        { yBelow + 4, HotkeyAction::SellStop, "OP_SellStop," + protocol::priceText(below, 5) + ",0.01," },
        { yAbove - 3, HotkeyAction::SellLimit, "OP_SellLimit," + protocol::priceText(above, 5) + ",0.01," },
        { yAbove, HotkeyAction::BuyLimit, "" }, // above the market: refused as the panel does
        { yBid, HotkeyAction::BuyStop, "" }, // no line near, no pending line
    };
    for (const auto &c : cases) {
        // plan() looks up the mouse position itself, so the real cursor is moved; the chart's
        // coordinates are turned into whole screen pixels.
        QCursor::setPos(chart->mapToGlobal(QPoint(int(chart->plotArea().center().x()), int(std::lround(c.y)))));
        const HotkeyOrders::Outcome outcome = hotkeys.plan(c.action, chart);
        if (c.message.empty()) {
            // The streamed message is evaluated only when the check fails, which is when there is
            // a first message to show.
            EXPECT_TRUE(outcome.refused()) << outcome.messages.front();
            continue;
        }
        ASSERT_FALSE(outcome.refused()) << c.message << ": " << outcome.text.toStdString();
        // Compares the kind, the price and the default 0.01 lots; the TP and SL that follow are
        // left open.
        EXPECT_EQ(outcome.messages.front().rfind(c.message, 0), 0u) << outcome.messages.front();
    }
}

} // namespace
