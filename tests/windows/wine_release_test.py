#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Windows release under wine, from the installer to a trade.

    wine_release_test.py SETUP_EXE OUT_DIR

Runs on a private X desktop (with-desktop.sh) in a wine prefix made fresh for the run
in a temporary folder: the installer installs silently, per user; the installed panel
starts, shows its window with the idle order-button colours and reports its start-up
time; the installed tester starts under wine, the two link up over loopback TCP (the
buttons turn to their live colours), and a real BUY click becomes an order in the
tester's journal. Both are closed the way Windows closes a program (WM_CLOSE), then the
uninstaller runs silently and must leave nothing behind.

Exits 77 (skipped) when wine or the installer is missing. Screenshots and the start-up
time go to OUT_DIR.
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from desktop import Screenshot, click, find_window, geometry, save_screenshot, wait_until  # noqa: E402

SKIP = 77
SETUP = None
OUT_DIR = None

# Wine is slow to start on a busy machine: generous bounds, every wait still bounded.
WINE_TIMEOUT = 300
START_TIMEOUT = 120
EVENT_TIMEOUT = 60

# Order panel points in its client area (the design at 96 dpi, as on Linux).
BUY = (53, 87)
SELL_INSIDE = (227, 80)
# Order button colours (RGB): idle while no terminal agent runs, live once one does.
BUY_IDLE, SELL_IDLE = (192, 220, 192), (255, 206, 206)
BUY_LIVE, SELL_LIVE = (0, 128, 0), (255, 0, 0)


def wine_binary():
    for candidate in (shutil.which("wine64"), "/usr/lib/wine/wine64", "/usr/lib/wine/wine"):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    return None


class Wine:
    """A fresh 64-bit wine prefix in a temporary folder."""

    def __init__(self):
        self._dir = tempfile.TemporaryDirectory(prefix="korvel-wine-")
        self.prefix = os.path.join(self._dir.name, "prefix")
        self.wine = wine_binary()
        self.wineserver = shutil.which("wineserver") or "/usr/lib/wine/wineserver"
        self.env = dict(os.environ)
        self.env.update(
            WINEPREFIX=self.prefix,
            WINEARCH="win64",
            WINEDEBUG="-all",
            # No Mono or Gecko installer dialogs while the prefix is made.
            WINEDLLOVERRIDES="mscoree,mshtml=",
        )
        # with-desktop.sh asks Qt for xcb; the Windows Qt has the windows platform only.
        self.env.pop("QT_QPA_PLATFORM", None)

    def boot(self):
        subprocess.run([self.wine, "wineboot", "--init"], env=self.env, capture_output=True,
                       timeout=WINE_TIMEOUT, check=True)
        self.wait()

    def run(self, *args, timeout=WINE_TIMEOUT):
        return subprocess.run([self.wine, *args], env=self.env, capture_output=True, timeout=timeout)

    def start(self, args, output_path):
        with open(output_path, "wb") as output:
            return subprocess.Popen([self.wine, *args], env=self.env, stdout=output, stderr=subprocess.STDOUT)

    def wait(self):
        """Waits until every program of the prefix has ended."""
        subprocess.run([self.wineserver, "-w"], env=self.env, timeout=WINE_TIMEOUT)

    def close(self):
        subprocess.run([self.wineserver, "-k"], env=self.env, capture_output=True, timeout=60)
        self._dir.cleanup()

    def user_dir(self):
        users = [d for d in glob.glob(os.path.join(self.prefix, "drive_c", "users", "*")) if
                 os.path.basename(d) != "Public" and not os.path.islink(d)]
        return users[0]

    def local(self, *parts):
        return os.path.join(self.user_dir(), "AppData", "Local", *parts)

    def roaming(self, *parts):
        return os.path.join(self.user_dir(), "AppData", "Roaming", *parts)

    def registry_has(self, key):
        return self.run("reg", "query", key, timeout=EVENT_TIMEOUT).returncode == 0


def dominant_colour(shot, x0, y0, width, height):
    counts = {}
    for y in range(y0, y0 + height):
        for x in range(x0, x0 + width):
            colour = shot.pixel(x, y)
            counts[colour] = counts.get(colour, 0) + 1
    return max(counts, key=counts.get)


# The machine field of a PE file's header: which processor a DLL is for.
PE_I386 = 0x14C
PE_AMD64 = 0x8664


def pe_machine(path):
    with open(path, "rb") as f:
        data = f.read(4096)
    offset = int.from_bytes(data[0x3C:0x40], "little")
    return int.from_bytes(data[offset + 4:offset + 6], "little")


class WineReleaseTest(unittest.TestCase):
    wine = None

    @classmethod
    def setUpClass(cls):
        cls.wine = Wine()
        cls.wine.boot()
        # A terminal's data folder, as MT4 makes it, for the installer to find.
        cls.terminal = cls.wine.roaming("MetaQuotes", "Terminal", "0123456789ABCDEF0123456789ABCDEF", "MQL4")
        for sub in ("Experts", "Libraries", "Indicators"):
            os.makedirs(os.path.join(cls.terminal, sub))
        # And an MT5 data folder beside it, with an Expert Advisor of the trader's own.
        cls.terminal5 = cls.wine.roaming("MetaQuotes", "Terminal", "FEDCBA9876543210FEDCBA9876543210", "MQL5")
        for sub in ("Experts", "Libraries", "Indicators"):
            os.makedirs(os.path.join(cls.terminal5, sub))
        with open(os.path.join(cls.terminal5, "Experts", "Own.mq5"), "w") as own:
            own.write("// the trader's own\n")
        cls.install_dir = cls.wine.local("Programs", "Korvel Remote")
        cls.start_menu = cls.wine.roaming("Microsoft", "Windows", "Start Menu", "Programs", "Korvel Remote")

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def shot(self, name):
        save_screenshot(os.path.join(OUT_DIR, name))

    def panel_colours(self, window):
        wx, wy, _, _ = geometry(window)
        shot = Screenshot()
        # Beside the captions: BUY's left part, SELL's right part.
        return (dominant_colour(shot, wx + BUY[0] - 40, wy + BUY[1] - 8, 12, 16),
                dominant_colour(shot, wx + SELL_INSIDE[0], wy + SELL_INSIDE[1], 12, 16))

    def close_program(self, image, process):
        """Closes a program as Windows does (WM_CLOSE to its windows) and waits for its end."""
        self.wine.run("taskkill", "/IM", image, timeout=EVENT_TIMEOUT)
        try:
            process.wait(EVENT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail(image + " did not end after WM_CLOSE")

    def test_1_installs_silently_for_the_user(self):
        result = subprocess.run([self.wine.wine, SETUP, "/S"], env=self.wine.env, capture_output=True,
                                timeout=WINE_TIMEOUT)
        self.wine.wait()
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        for name in ("korvel-remote.exe", "korvel-tester.exe", "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll",
                     "platforms/qwindows.dll", "styles/qwindowsvistastyle.dll", "uninstall.exe",
                     "MT4/MQL4/Libraries/korvel_link.dll", "MT4/MQL4/Experts/KorvelAgent.mq4",
                     "MT5/MQL5/Libraries/korvel_link.dll", "MT5/MQL5/Experts/KorvelAgent.mq5"):
            self.assertTrue(os.path.isfile(os.path.join(self.install_dir, name)), name)
        for link in ("Korvel Remote.lnk", "Korvel Tester.lnk", "Uninstall Korvel Remote.lnk"):
            self.assertTrue(os.path.isfile(os.path.join(self.start_menu, link)), link)
        self.assertTrue(os.path.isfile(os.path.join(self.terminal, "Libraries", "korvel_link.dll")))
        self.assertTrue(os.path.isfile(os.path.join(self.terminal, "Experts", "KorvelAgent.mq4")))
        self.assertTrue(os.path.isfile(os.path.join(self.terminal5, "Experts", "KorvelAgent.mq5")))
        self.assertEqual(pe_machine(os.path.join(self.terminal, "Libraries", "korvel_link.dll")), PE_I386)
        self.assertEqual(pe_machine(os.path.join(self.terminal5, "Libraries", "korvel_link.dll")), PE_AMD64)
        self.assertFalse(os.path.exists(os.path.join(self.terminal5, "Experts", "KorvelAgent.mq4")))
        self.assertTrue(self.wine.registry_has(r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KorvelRemote"))
        # Nothing outside the user's own folders.
        self.assertFalse(os.path.exists(os.path.join(self.wine.prefix, "drive_c", "Program Files", "Korvel Remote")))

    def test_2_panel_shows_and_trades_with_the_tester(self):
        out = tempfile.mkdtemp(prefix="korvel-wine-out-")
        panel_exe = os.path.join(self.install_dir, "korvel-remote.exe")
        tester_exe = os.path.join(self.install_dir, "korvel-tester.exe")

        started = time.monotonic()
        panel = self.wine.start([panel_exe], os.path.join(out, "panel.txt"))
        window = find_window("^Korvel Remote$", timeout=START_TIMEOUT)
        self.assertIsNotNone(window, "the order panel did not appear")
        drawn = wait_until(lambda: self.panel_colours(window) == (BUY_IDLE, SELL_IDLE), EVENT_TIMEOUT, 0.1)
        startup = time.monotonic() - started
        self.shot("windows-panel-idle.png")
        self.assertTrue(drawn, "idle BUY and SELL colours, got %r" % (self.panel_colours(window),))
        line = "panel start-up under wine: %.2f s (start to the window drawn with its buttons)" % startup
        print(line)
        with open(os.path.join(OUT_DIR, "startup.txt"), "w") as f:
            f.write(line + "\n")

        tester = self.wine.start([tester_exe], os.path.join(out, "tester.txt"))
        try:
            linked = wait_until(lambda: self.panel_colours(window) == (BUY_LIVE, SELL_LIVE), START_TIMEOUT, 0.2)
            self.shot("windows-linked.png")
            self.assertTrue(linked, "live BUY and SELL colours once the tester runs, got %r"
                            % (self.panel_colours(window),))

            wx, wy, _, _ = geometry(window)
            click(wx + BUY[0], wy + BUY[1])
            journal = os.path.join(out, "tester.txt")

            def order_line():
                with open(journal, "rb") as f:
                    return re.search(rb"order #\d+ buy [^\r\n]*", f.read(), re.IGNORECASE)

            found = wait_until(order_line, EVENT_TIMEOUT, 0.2)
            self.shot("windows-after-buy.png")
            if not found:
                with open(journal, "rb") as f:
                    self.fail("no buy order in the tester's journal:\n" + f.read().decode(errors="replace")[-2000:])
        finally:
            self.close_program("korvel-tester.exe", tester)
            self.close_program("korvel-remote.exe", panel)
            shutil.rmtree(out, ignore_errors=True)

    def test_2b_tester_reads_data_under_a_path_outside_the_code_page(self):
        """A data file in a folder named in letters of several scripts, as a user's own folders
        often are, loads: the programs run with UTF-8 as their code page."""
        folder = os.path.join(self.wine.user_dir(), "Jürgen Ødegård 数据")
        os.makedirs(folder, exist_ok=True)
        data = os.path.join(folder, "EURUSD M1.csv")
        with open(data, "w", encoding="ascii") as f:
            price = 1.08500
            for minute in range(300):
                close = price + (0.0002 if minute % 3 else -0.0001)
                f.write("2024.01.15,%02d:%02d,%.5f,%.5f,%.5f,%.5f,10\n" % (
                    minute // 60, minute % 60, price, max(price, close) + 0.0001, min(price, close) - 0.0001, close))
                price = close
        windows_path = "C:\\" + os.path.relpath(data, os.path.join(self.wine.prefix, "drive_c")).replace("/", "\\")
        # The console commands come from a file: wine cannot look into a pipe (PeekNamedPipe
        # fails there with ERROR_NOT_SUPPORTED), where Windows can.
        commands = os.path.join(folder, "commands.txt")
        with open(commands, "w") as f:
            f.write("status\nquit\n")
        tester_exe = os.path.join(self.install_dir, "korvel-tester.exe")
        with open(commands, "rb") as stdin:
            result = subprocess.run([self.wine.wine, tester_exe, "--headless", "--no-wait", "--data", windows_path],
                                    stdin=stdin, env=self.wine.env, capture_output=True, timeout=WINE_TIMEOUT)
        output = result.stdout.decode(errors="replace") + result.stderr.decode(errors="replace")
        self.assertIn("Replay started: 300 bars", output, output[-2000:])
        self.assertEqual(result.returncode, 0, output[-2000:])

    def test_3_uninstalls_without_a_trace(self):
        uninstaller = os.path.join(self.install_dir, "uninstall.exe")
        self.assertTrue(os.path.isfile(uninstaller))
        # What MT5 compiles from the placed source goes with it.
        with open(os.path.join(self.terminal5, "Experts", "KorvelAgent.ex5"), "wb") as compiled:
            compiled.write(b"EX5")
        self.wine.run(uninstaller, "/S")
        self.wine.wait()  # the uninstaller runs on from a copy of itself
        self.assertFalse(os.path.exists(self.install_dir), self.leftovers(self.install_dir))
        self.assertFalse(os.path.exists(self.start_menu))
        self.assertFalse(os.path.exists(self.wine.local("Korvel")), self.leftovers(self.wine.local("Korvel")))
        self.assertEqual(sorted(os.listdir(os.path.join(self.terminal, "Experts"))), [])
        self.assertEqual(sorted(os.listdir(os.path.join(self.terminal, "Libraries"))), [])
        self.assertEqual(sorted(os.listdir(os.path.join(self.terminal5, "Experts"))), ["Own.mq5"])
        self.assertEqual(sorted(os.listdir(os.path.join(self.terminal5, "Libraries"))), [])
        self.assertFalse(self.wine.registry_has(r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KorvelRemote"))
        self.assertFalse(self.wine.registry_has(r"HKCU\Software\Korvel"))

    @staticmethod
    def leftovers(path):
        return "\n".join(os.path.join(d, f) for d, _, files in os.walk(path) for f in files)


def main():
    global SETUP, OUT_DIR
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    SETUP, OUT_DIR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not wine_binary():
        print("wine is not installed: skipped")
        return SKIP
    if not os.path.isfile(SETUP):
        print("%s is missing (bash scripts/build-windows.sh makes it): skipped" % SETUP)
        return SKIP
    os.makedirs(OUT_DIR, exist_ok=True)
    program = unittest.main(argv=[sys.argv[0], "-v", "--failfast"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
