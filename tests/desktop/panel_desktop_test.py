# SPDX-License-Identifier: MIT
"""The order panel on a real desktop, driven as a trader drives it.

Usage: panel_desktop_test.py PROGRAM [unittest arguments, e.g. TypingTest]

Runs under tests/desktop/with-desktop.sh (Xvfb with openbox) and, so that the default
endpoint IDs never meet another run, inside a private network namespace. The tests
play the terminal agent on the link and read what the panel does from the commands it
sends and from its window's geometry and pixels.

Positions are in the panel's client area, from its fixed design layout (280 x 354):
the title bar is 32 high, the body below holds BUY, the lot field and SELL, the TP and
SL rows, and the tabs, whose page starts at (6, 228).
"""

import os
import subprocess
import sys
import time
import unittest

from desktop import (
    EVENT_TIMEOUT,
    HOOK_TIME_ID,
    MT4_SERVER_ID,
    START_TIMEOUT,
    BusyEndpoint,
    Endpoint,
    Panel,
    Screenshot,
    TradeInfoStream,
    click,
    command,
    find_window,
    geometry,
    glide_pointer,
    key,
    move_pointer,
    press,
    release,
    save_screenshot,
    trade_info,
    type_text,
    wait_until,
    wheel,
    xdotool,
)

PROGRAM = None

# Points of the order panel's client area.
TITLE_TEXT = (60, 16)
GEAR = (216, 16)
BUY = (53, 87)
LOT_FIELD = (125, 88)
TP_FIELD = (160, 133)
TRADE_INFO_TAB = (30, 219)
CONTROLLER_TAB = (130, 219)
PAGE = (6, 228)  # top left of the tab page


def on_page(x, y):
    return PAGE[0] + x, PAGE[1] + y


# The Controller page: the knob in its framed panel at the left, the group panel and its
# Close button at the right.
KNOB_DIAL = on_page(53, 50)
KNOB_CAPTION = on_page(53, 88)
GROUP_PANEL_GAP = on_page(111, 32)  # on the group panel, between its two rows of boxes
GROUP_PANEL_WIDTH = 167
CLOSE_MARKET_ORDERS = on_page(190, 82)

# The connection window (387 x 180): labels and fields at the left, the knob at the right.
CONNECTION_LABEL = (70, 22)
CONNECTION_START_BUTTON = (130, 163)
CONNECTION_KNOB = (316, 82)

PRICE = "1.08500"
MARKET_HEIGHT_CONTROLLER = 354
MARKET_HEIGHT_TRADE_INFO = 444
PENDING_HEIGHT_CONTROLLER = 386

SELL = (226, 87)
MODE_LABEL = (139, 49)
# Pending mode: the four half-height buttons over BUY and SELL, and the price rows, with the
# PD row in the place of the TP row.
PENDING_BUTTONS = {
    "Buy Stop": (53, 75),
    "Buy Limit": (53, 98),
    "Sell Limit": (226, 75),
    "Sell Stop": (226, 98),
}
PENDING_FIELDS = {"pd": (181, 133), "tp": (181, 163), "sl": (181, 193)}
AWAY = (5, 5)  # a point of the screen outside the panel, where the pointer hovers over nothing


class PanelTestCase(unittest.TestCase):
    """Starts the terminal agent's side of the link and the panel; stops both afterwards."""

    busy_mt4_server = False
    busy_hook_time = False

    def setUp(self):
        self._closers = []
        if self.busy_mt4_server:
            self.mt4 = None
            self._keep(BusyEndpoint(MT4_SERVER_ID))
        else:
            self.mt4 = self._keep(Endpoint(MT4_SERVER_ID))
        if self.busy_hook_time:
            self.hook = None
            self._keep(BusyEndpoint(HOOK_TIME_ID))
        else:
            self.hook = self._keep(Endpoint(HOOK_TIME_ID))
        self.stream = self._keep(TradeInfoStream(trade_info(price=PRICE)))
        self.panel = Panel(PROGRAM)
        self.addCleanup(self._close_panel)
        self.addCleanup(self._screenshot)
        # Runs first: a panel that ended during the test fails it, whatever the test saw.
        self.addCleanup(self._check_panel_running)
        self._wait_for_link()

    def _keep(self, thing):
        self.addCleanup(thing.close)
        return thing

    def _check_panel_running(self):
        if not self.panel.running():
            self.fail("the panel ended during the test (status %s):\n%s"
                      % (self.panel.process.returncode, self.panel.output()))

    def _close_panel(self):
        """Stops the panel; its output is kept beside the screenshots."""
        folder = os.environ.get("KORVEL_DESKTOP_SHOTS")
        kept = None
        if folder:
            os.makedirs(folder, exist_ok=True)
            kept = os.path.join(folder, self.id().split(".", 1)[1] + ".output.txt")
        self.panel.close(keep_output_as=kept)

    def _screenshot(self, name=None):
        folder = os.environ.get("KORVEL_DESKTOP_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            save_screenshot(os.path.join(folder, (name or self.id().split(".", 1)[1]) + ".png"))

    def _wait_for_link(self):
        """The panel has come up, started the link and applied trade information."""
        if self.mt4 is not None:
            reset, _ = self.mt4.wait_for(command(0, "ResetTradePanel,"), START_TIMEOUT)
            self.assertIsNotNone(reset, "the panel sent no ResetTradePanel command:\n" + self.panel.output())
        if self.hook is not None:
            relay, _ = self.hook.wait_for(lambda m: True, START_TIMEOUT)
            self.assertIsNotNone(relay, "the panel relayed no hook-time field:\n" + self.panel.output())
        elif self.mt4 is not None:
            fetch, _ = self.mt4.wait_for(command(1, "Fetch_MT4_Data,"), START_TIMEOUT)
            self.assertIsNotNone(fetch, "the panel sent no fetch request:\n" + self.panel.output())

    def next_order_command(self, timeout=EVENT_TIMEOUT):
        """The next command on slot 0 to the MT4 server, with the slot-0 commands before it."""
        message, before = self.mt4.wait_for(command(0), timeout)
        return (message.text if message else None), before

    def type_into(self, point, text, keys_per_second):
        self.panel.click(*point)
        key("ctrl+a")
        type_text(text, keys_per_second)

    def next_order_after(self, point):
        """Clicks the point; the next command on slot 0 and the slot-0 commands before it."""
        self.panel.click(*point)
        sent, before = self.next_order_command()
        return sent, [m.text for m in before if m.slot == 0]

    def commands_until(self, point, marker):
        """Clicks the point (the marker's button); every slot-0 command up to the marker's
        text, so a command that came before the marker shows in the list."""
        self.panel.click(*point)
        found, before = self.mt4.wait_for(lambda m: m.slot == 0 and m.text == marker)
        return [m.text for m in before if m.slot == 0] + ([found.text] if found else ["(no %s)" % marker])

    def switch_to_pending(self):
        """Double-clicks the mode label; waits for the taller window and the PD line's command."""
        x, y = self.panel.at(*MODE_LABEL)
        move_pointer(x, y)
        xdotool("click", "--repeat", 2, "--delay", 80, 1)
        self.assertTrue(wait_until(lambda: self.panel.geometry()[3] == PENDING_HEIGHT_CONTROLLER, EVENT_TIMEOUT),
            "the double-click on the mode label did not switch to pending mode")
        line, _ = self.mt4.wait_for(command(0, "SetPD_Line,Hide"))
        self.assertIsNotNone(line, "no PD line command after the switch to pending mode")

    def enter_levels(self, **levels):
        """Types PD, TP and SL (pending mode) into their fields, in that order."""
        for name in ("pd", "tp", "sl"):
            if name in levels:
                self.type_into(PENDING_FIELDS[name], levels[name], keys_per_second=20)

    def assert_order(self, expected):
        self.panel.click(*BUY)
        sent, _ = self.next_order_command()
        if sent is None:
            self.fail("no order was sent after clicking BUY (refused? a message box shows in the screenshot)")
        self.assertEqual(sent, expected, "the order sent after clicking BUY")


class TypingTest(PanelTestCase):
    """A price typed while trade information streams in is the price the order carries."""

    def test_take_profit_typed_at_hand_speed_reaches_the_order(self):
        self.type_into(TP_FIELD, "1.0866", keys_per_second=4)
        self.assert_order("OP_Buy,0.01,1.08660,0.00000")


class DecimalCommaTest(PanelTestCase):
    """The lot field reads a typed comma as the decimal separator; Ctrl+wheel steps by whole lots."""

    def test_comma_typed_in_the_lot_is_the_decimal_separator(self):
        self.type_into(LOT_FIELD, "0,5", keys_per_second=8)
        self.assert_order("OP_Buy,0.50,0.00000,0.00000")

    def test_ctrl_wheel_moves_the_lot_by_exactly_one(self):
        # Starting at 0.01: forward to 1.01, again to 2.01, back to 1.01.
        for notches, lot in ((1, "1.01"), (1, "2.01"), (-1, "1.01")):
            with self.subTest(notches=notches, lot=lot):
                wheel(*self.panel.at(*LOT_FIELD), notches, modifier="ctrl")
                self.assert_order("OP_Buy,%s,0.00000,0.00000" % lot)


class StrayKeyTest(PanelTestCase):
    """An order button never keeps the keyboard focus: Space and Enter after a click send nothing."""

    STRAY_KEYS = ("space", "Return", "KP_Enter")

    def test_space_and_enter_after_an_order_click_send_nothing(self):
        # (the button, its order; the marker: another button, whose order must come next)
        cases = (
            ("BUY", BUY, "OP_Buy,0.01,0.00000,0.00000", SELL, "OP_Sell,0.01,0.00000,0.00000"),
            ("SELL", SELL, "OP_Sell,0.01,0.00000,0.00000", BUY, "OP_Buy,0.01,0.00000,0.00000"),
            ("Buy Stop", PENDING_BUTTONS["Buy Stop"], "OP_BuyStop,1.08600,0.01,0.00000,0.00000",
                PENDING_BUTTONS["Sell Limit"], "OP_SellLimit,1.08600,0.01,0.00000,0.00000"),
        )
        for name, button, order, marker, marker_order in cases:
            with self.subTest(button=name):
                if name == "Buy Stop":
                    self.switch_to_pending()
                    self.enter_levels(pd="1.086")
                    # Buy Stop and Sell Limit are enabled once the panel has applied the PD.
                    self.assertTrue(wait_until(lambda: PendingLooks(self.panel).enabled() == {"Buy Stop", "Sell Limit"},
                        EVENT_TIMEOUT), "the pending buttons did not follow the PD")
                sent, _ = self.next_order_after(button)
                self.assertEqual(sent, order, "the order of a click on %s" % name)
                key(*self.STRAY_KEYS)
                self.assertEqual(self.commands_until(marker, marker_order), [marker_order],
                    "commands after Space and Enter pressed after a click on %s" % name)

    def test_keys_after_an_order_click_reach_no_field(self):
        # The lot typed into its field, then BUY: the click takes the focus from the field, as a
        # click on the panel's free surface does, so no key that follows changes anything.
        self.type_into(LOT_FIELD, "0,5", keys_per_second=8)
        sent, _ = self.next_order_after(BUY)
        self.assertEqual(sent, "OP_Buy,0.50,0.00000,0.00000")
        key(*self.STRAY_KEYS)
        key("ctrl+a")
        type_text("0,7", 8)
        self.assertEqual(self.commands_until(SELL, "OP_Sell,0.50,0.00000,0.00000"), ["OP_Sell,0.50,0.00000,0.00000"],
            "commands after keys pressed after the click on BUY (the lot must still be 0.50)")
        # A click on the field gives it the focus again.
        self.type_into(LOT_FIELD, "0,7", keys_per_second=8)
        sent, _ = self.next_order_after(SELL)
        self.assertEqual(sent, "OP_Sell,0.70,0.00000,0.00000", "the lot typed after a click on its field")


class PendingLooks:
    """The four pending buttons as the panel draws them: the face colour of each and whether
    its caption is black (enabled) or grey (disabled)."""

    BODY = (0x2B, 0x2B, 0x2B)
    # The live faces: the palette's highlight colour (Qt's default palette) for the buy side,
    # fuchsia for the sell side. A disabled face is the live face faded halfway into the body.
    LIVE = {"Buy": (0x30, 0x8C, 0xC6), "Sell": (0xFF, 0x00, 0xFF)}
    BLACK = (0, 0, 0)
    GREY = (0xB8, 0xB8, 0xB8)  # the palette's mid colour, the caption of a disabled button

    def __init__(self, panel):
        shot = Screenshot()
        wx, wy, _, _ = panel.geometry()
        self.pixel = lambda x, y: shot.pixel(wx + x, wy + y)

    @classmethod
    def dimmed(cls, side):
        return tuple((a + b) // 2 for a, b in zip(cls.LIVE[side], cls.BODY))

    def face(self, name):
        x, y = PENDING_BUTTONS[name]
        return self.pixel(x - 41, y - 8)  # inside the button's left end, above its caption

    def caption_counts(self, name):
        """(black pixels, grey pixels) in the caption's band."""
        cx, cy = PENDING_BUTTONS[name]
        pixels = [self.pixel(x, y) for x in range(cx - 34, cx + 35) for y in range(cy - 6, cy + 7)]
        return pixels.count(self.BLACK), pixels.count(self.GREY)

    def look(self, name):
        """"enabled", "disabled" or a description of what is drawn instead."""
        side = name.split()[0]
        face = self.face(name)
        black, grey = self.caption_counts(name)
        if face == self.LIVE[side] and black > 20 and grey == 0:
            return "enabled"
        if face == self.dimmed(side) and black == 0 and grey > 20:
            return "disabled"
        return "face %s, caption %d black and %d grey pixels" % (face, black, grey)

    def enabled(self):
        return {name for name in PENDING_BUTTONS if self.look(name) == "enabled"}

    def looks(self):
        return {name: self.look(name) for name in PENDING_BUTTONS}


def other_windows(panel):
    """The visible windows other than the panel named like it: the message box's."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Korvel Remote$"],
        capture_output=True, text=True, timeout=EVENT_TIMEOUT).stdout.split()
    return [w for w in found if w != panel.window]


class PendingButtonsTest(PanelTestCase):
    """Each pending button looks enabled exactly when a click on it sends its order, on both
    sides; a disabled one looks disabled and a click on it sends nothing."""

    # (PD, TP, SL; the one button these levels allow and its order) at the current price 1.08500
    CASES = (
        ("1.086", "1.088", "1.084", "Buy Stop", "OP_BuyStop,1.08600,0.01,1.08800,1.08400"),
        ("1.086", "1.084", "1.088", "Sell Limit", "OP_SellLimit,1.08600,0.01,1.08400,1.08800"),
        ("1.084", "1.086", "1.083", "Buy Limit", "OP_BuyLimit,1.08400,0.01,1.08600,1.08300"),
        ("1.084", "1.083", "1.086", "Sell Stop", "OP_SellStop,1.08400,0.01,1.08300,1.08600"),
    )

    def wait_for_looks(self, expected):
        """Waits until the buttons look as expected ({name: "enabled" or "disabled"}); returns the last looks."""
        move_pointer(*AWAY)  # no button shows its hover colour
        looks = []
        wait_until(lambda: looks.append(PendingLooks(self.panel).looks()) or looks[-1] == expected, EVENT_TIMEOUT)
        return looks[-1]

    def move_price(self, price, hook):
        """The terminal agent's price moves; returns once the panel has applied it (it relays
        the hook-time field of the same message)."""
        ask = "%.5f" % (float(price) + 0.0001)
        self.stream.set_text(trade_info(price=price, bid=price, ask=ask, hook=hook))
        relay, _ = self.hook.wait_for(lambda m: m.text == hook)
        self.assertIsNotNone(relay, "the panel did not apply the price %s" % price)

    def test_each_button_looks_enabled_exactly_when_its_click_sends(self):
        self.switch_to_pending()
        for pd, tp, sl, allowed, order in self.CASES:
            with self.subTest(allowed=allowed):
                self.enter_levels(pd=pd, tp=tp, sl=sl)
                expected = {name: "enabled" if name == allowed else "disabled" for name in PENDING_BUTTONS}
                self.assertEqual(self.wait_for_looks(expected), expected, "PD %s, TP %s, SL %s" % (pd, tp, sl))
                # Real clicks on the three disabled buttons, then the allowed one, whose order
                # must be the next command.
                for name in PENDING_BUTTONS:
                    if name != allowed:
                        self.panel.click(*PENDING_BUTTONS[name])
                self.assertEqual(self.commands_until(PENDING_BUTTONS[allowed], order), [order],
                    "commands after clicks on the disabled buttons and on %s" % allowed)
                self.assertEqual(other_windows(self.panel), [], "a message box after the clicks")

    def test_an_enabled_button_that_refuses_shows_its_message_box(self):
        self.switch_to_pending()
        self.enter_levels(pd="1.086", tp="1.088")
        only_buy_stop = {name: "enabled" if name == "Buy Stop" else "disabled" for name in PENDING_BUTTONS}
        self.assertEqual(self.wait_for_looks(only_buy_stop), only_buy_stop)
        # The price reaches PD: the buttons keep their states, and Buy Stop is now refused.
        self.move_price("1.08600", "2024.01.15 00:03:16")
        self.assertEqual(self.wait_for_looks(only_buy_stop), only_buy_stop, "the buttons at a price equal to PD")
        self.panel.click(*PENDING_BUTTONS["Buy Stop"])
        self.assertTrue(wait_until(lambda: other_windows(self.panel), EVENT_TIMEOUT),
            "no message box after the click on the refused Buy Stop")
        self._screenshot("PendingButtonsTest.refusal_box")
        key("Return")  # the box's OK
        self.assertTrue(wait_until(lambda: not other_windows(self.panel), EVENT_TIMEOUT), "the message box stayed open")
        key(*StrayKeyTest.STRAY_KEYS)  # the box is gone: nothing takes these keys as a click
        # The marker: above PD, Buy Limit is the one allowed, and its order must come next.
        self.move_price("1.08700", "2024.01.15 00:03:17")
        only_buy_limit = {name: "enabled" if name == "Buy Limit" else "disabled" for name in PENDING_BUTTONS}
        self.assertEqual(self.wait_for_looks(only_buy_limit), only_buy_limit, "the buttons above PD")
        order = "OP_BuyLimit,1.08600,0.01,1.08800,0.00000"
        self.assertEqual(self.commands_until(PENDING_BUTTONS["Buy Limit"], order), [order],
            "commands after the refused click on Buy Stop, Space and Enter, and a click on Buy Limit")


BUTTON_NAMES = {1: "left", 2: "middle", 3: "right"}


class WindowMoves:
    """Checks on what a mouse press does to a borderless window's position."""

    def __init__(self, test, window, drag_surface):
        self.test = test
        self.window = window
        self.drag_surface = drag_surface

    def at(self, point):
        x, y, _, _ = geometry(self.window)
        return x + point[0], y + point[1]

    def away_from_edges(self, distance):
        """A pointer travel that keeps the window on the screen, whatever corner it is in."""
        x, y, _, _ = geometry(self.window)
        return (distance if x < 400 else -distance), (distance if y < 300 else -distance)

    def press_and_move(self, point, button, offset):
        start = self.at(point)
        move_pointer(*start)
        press(button)
        # Held as a hand holds it; a window move, once started, follows the pointer.
        glide_pointer(start, (start[0] + offset[0], start[1] + offset[1]))
        release(button)

    def left_drag(self, point, travel):
        """Drags with the left button, waiting for the window to start following the pointer
        before the rest of the travel, so a busy machine cannot shorten the move."""
        before = geometry(self.window)
        start = self.at(point)
        move_pointer(*start)
        press(1)
        pointer = list(start)

        def creep():
            if abs(pointer[0] - start[0]) < abs(travel[0]) // 4:
                pointer[0] += 1 if travel[0] > 0 else -1
                pointer[1] += 1 if travel[1] > 0 else -1
                move_pointer(*pointer)
            return geometry(self.window)[:2] != before[:2]

        wait_until(creep, 5.0, interval=0.1)
        glide_pointer(pointer, (start[0] + travel[0], start[1] + travel[1]))
        release(1)

    def put_back(self, home):
        """Ends a move still following the pointer and puts the window back where it started."""
        key("Escape")
        xdotool("windowmove", self.window, *home)
        wait_until(lambda: geometry(self.window)[:2] == home, 5.0)

    def assert_press_does_not_move(self, point, button, name):
        before = geometry(self.window)
        self.press_and_move(point, button, self.away_from_edges(50))
        moved = geometry(self.window)
        # The marker: a left drag on the drag surface must now move the window by its own
        # travel. Had the press above started a move, the window would also carry the
        # distance between the two points (fifty pixels and more).
        travel = self.away_from_edges(-40)
        self.left_drag(self.drag_surface, travel)
        expected = (before[0] + travel[0], before[1] + travel[1])

        def near_expected():
            x, y, _, _ = geometry(self.window)
            return abs(x - expected[0]) <= 10 and abs(y - expected[1]) <= 10

        after = wait_until(near_expected, 5.0)
        self.put_back(before[:2])
        self.test.assertEqual(moved[:2], before[:2], "a %s press on %s moved the window" % (BUTTON_NAMES[button], name))
        self.test.assertTrue(after, "the window did not follow the left drag that came after the press on %s" % name)


class DragTest(PanelTestCase):
    """Only a left press on a drag surface moves the borderless windows."""

    def check_presses(self, moves, places):
        for (name, point), button in ((p, b) for p in places for b in (3, 2)):
            with self.subTest(place=name, button=BUTTON_NAMES[button]):
                moves.assert_press_does_not_move(point, button, name)

    def test_only_a_left_press_moves_the_panel(self):
        moves = WindowMoves(self, self.panel.window, TITLE_TEXT)
        places = [
            ("BUY", BUY),
            ("the group panel", GROUP_PANEL_GAP),
            ("the knob", KNOB_DIAL),
            ("the title", TITLE_TEXT),
        ]
        self.check_presses(moves, places)

    def test_only_a_left_press_moves_the_connection_window(self):
        self.panel.click(*GEAR)
        # The options menu: "Toggle to Pending", "Orders list", "Connections".
        key("Down", "Down", "Down", "Return")
        window = find_window("^Connection")
        self.assertIsNotNone(window, "the options menu did not open the connection window")
        moves = WindowMoves(self, window, CONNECTION_LABEL)
        places = [
            ("the Start button", CONNECTION_START_BUTTON),
            ("the knob", CONNECTION_KNOB),
            ("the ID label", CONNECTION_LABEL),
        ]
        self.check_presses(moves, places)


class QuickClickTest(PanelTestCase):
    """A quick click on a drag surface is a click: the panel stays where it is."""

    def test_quick_click_on_the_title_then_a_click_elsewhere_leaves_the_panel_in_place(self):
        moves = WindowMoves(self, self.panel.window, TITLE_TEXT)
        before = geometry(self.panel.window)
        # xdotool's click: press and release about 10 ms apart, with no travel between.
        self.panel.click(*TITLE_TEXT)
        # A click elsewhere: a move started late by the first click would take the panel
        # along by the distance between the two clicks.
        self.panel.click(*GROUP_PANEL_GAP)
        # The marker: a real drag moves the panel by its own travel and nothing more.
        travel = moves.away_from_edges(-40)
        moves.left_drag(TITLE_TEXT, travel)
        expected = (before[0] + travel[0], before[1] + travel[1])

        def near_expected():
            x, y, _, _ = geometry(self.panel.window)
            return abs(x - expected[0]) <= 10 and abs(y - expected[1]) <= 10

        arrived = wait_until(near_expected, 5.0)
        after = geometry(self.panel.window)
        moves.put_back(before[:2])
        self.assertTrue(arrived, "the panel moved by more than the drag's travel: %s, then %s" % (before, after))


class KnobCaptionTest(PanelTestCase):
    """The caption under the knob is a caption: a click on it turns nothing."""

    def test_click_on_the_caption_sends_no_speed(self):
        x, y = self.panel.at(*KNOB_CAPTION)
        move_pointer(x, y)
        press(1)
        time.sleep(0.15)  # a hand's click, not a proof: the marker below is
        release(1)
        key("Escape")  # ends a window move, should the caption start one after the release
        # The marker: the Close button's command must be the next command sent.
        self.panel.click(*CLOSE_MARKET_ORDERS)
        sent, before = self.next_order_command()
        self.assertEqual([m.text for m in before if m.slot == 0], [], "commands sent by the click on the caption")
        self.assertEqual(sent, "Group_Order,none,none,none,none")


class BusyEndpointTest(PanelTestCase):
    """An endpoint that is alive but never accepts never stalls the window."""

    MEASURE_SECONDS = 5.0

    def rate(self, endpoint, predicate):
        """Messages a second that reach the endpoint over the measuring time."""
        endpoint.drain()
        start = time.monotonic()
        count = 0
        while time.monotonic() - start < self.MEASURE_SECONDS:
            message = endpoint.next(start + self.MEASURE_SECONDS - time.monotonic())
            if message is not None and predicate(message):
                count += 1
        return count / self.MEASURE_SECONDS

    def assert_click_answered(self):
        """A click on a tab resizes the window within a bound; back again afterwards."""
        for tab, height in ((TRADE_INFO_TAB, MARKET_HEIGHT_TRADE_INFO), (CONTROLLER_TAB, MARKET_HEIGHT_CONTROLLER)):
            clicked = time.monotonic()
            self.panel.click(*tab)
            answered = wait_until(lambda: self.panel.geometry()[3] == height, 3.0)
            self.assertTrue(answered, "the window took longer than 3 s to answer a click on a tab")
            self.assertLess(time.monotonic() - clicked, 3.0)


class BusyMt4ServerTest(BusyEndpointTest):
    busy_mt4_server = True

    def test_hook_time_relays_keep_their_rate(self):
        # Trade information arrives ten times a second and each one relays its hook-time
        # field: about ten relays a second, of which a stalled window manages one in two seconds.
        relays = self.rate(self.hook, lambda m: True)
        self.assertGreaterEqual(relays, 3.0, "hook-time relays a second with the MT4 server busy")
        self.assert_click_answered()


class BusyHookTimeTest(BusyEndpointTest):
    busy_hook_time = True

    def test_fetches_keep_their_rate(self):
        # One fetch request every 200 ms: five a second, of which a stalled window manages
        # fewer than one.
        fetches = self.rate(self.mt4, command(1, "Fetch_MT4_Data,"))
        self.assertGreaterEqual(fetches, 2.0, "fetch requests a second with the hook-time endpoint busy")
        self.assert_click_answered()


class LayoutTest(PanelTestCase):
    """Nothing is cut or scrolled at the design sizes."""

    BODY = (0x2B, 0x2B, 0x2B)
    GROUP_PANEL = (0xFF, 0x99, 0x99)
    WHITE = (0xFF, 0xFF, 0xFF)

    def pixels(self):
        shot = Screenshot()
        wx, wy, _, _ = self.panel.geometry()
        return lambda x, y: shot.pixel(wx + x, wy + y)

    def window_inner_edge(self):
        """The last column a control may reach: one inside the window's right border, so a
        control cut by the window shows no page background after it."""
        return self.panel.geometry()[2] - 2

    def test_controller_tab_shows_the_group_panel_and_close_button_whole(self):
        pixel = self.pixels()
        edge = self.window_inner_edge()
        # The group panel: its whole design width in its colour, and page background after it.
        row = on_page(0, 4)[1]
        left = PAGE[0]
        while left < edge and pixel(left, row) != self.GROUP_PANEL:
            left += 1
        x = left
        while pixel(x, row) == self.GROUP_PANEL:
            x += 1
        self.assertEqual(x - left, GROUP_PANEL_WIDTH, "visible width of the group panel")
        self.assertLessEqual(x - 1, edge, "the group panel runs to the window's edge")
        # The Close button ends with its own border inside the page, before the frame.
        x, row = CLOSE_MARKET_ORDERS[0], on_page(0, 71)[1]  # above the caption
        while x <= edge and pixel(x, row) != self.BODY:
            x += 1
        self.assertLessEqual(x, edge, "the Close button runs to the window's edge")

    def test_trade_info_list_has_no_horizontal_scroll_bar(self):
        self.panel.click(*TRADE_INFO_TAB)
        self.assertTrue(wait_until(lambda: self.panel.geometry()[3] == MARKET_HEIGHT_TRADE_INFO, EVENT_TIMEOUT))
        # Wait for the resized window to paint the list's empty area.
        x = 150
        shots = []
        wait_until(lambda: shots.append(self.pixels()) or shots[-1](x, MARKET_HEIGHT_TRADE_INFO - 40) == self.WHITE,
            EVENT_TIMEOUT)
        pixel = shots[-1]
        # Up from the window's bottom margin: the frames, then the list's white empty area.
        # A scroll bar would add its own band of a dozen pixels and more.
        y = MARKET_HEIGHT_TRADE_INFO - 1
        while y > PAGE[1] and pixel(x, y) == self.BODY:
            y -= 1
        frame = 0
        while y > PAGE[1] and pixel(x, y) != self.WHITE:
            frame += 1
            y -= 1
        self.assertLessEqual(frame, 4, "pixels between the list's empty area and the window's margin")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
