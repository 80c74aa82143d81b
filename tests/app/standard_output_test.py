#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The panel program with its standard output on a pipe that fails: the pipe's reader has
gone, or nobody reads it and it is full. Either way the program keeps running while it
writes, and closing the panel (Alt+F4 through the window manager) ends it at once with
status 0.

Runs on a desktop (tests/desktop/with-desktop.sh) with the default endpoint IDs, so
best in a network namespace of its own (unshare -n).

    standard_output_test.py KORVEL_REMOTE KORVEL_LINK
"""
import fcntl
import os
import subprocess
import sys
import tempfile
import time
import unittest

REMOTE, LINK = sys.argv[1], sys.argv[2]
PANEL_SERVER_ID = "200"


def wait_for(condition, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return None


def xdotool(*args):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=30)
    return result.stdout.split()


def visible_window(pid, title):
    for window in xdotool("search", "--onlyvisible", "--pid", str(pid)):
        names = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True, timeout=30)
        if names.stdout.rstrip("\n") == title:
            return window
    return None


class PanelOnAFailingPipe(unittest.TestCase):
    def setUp(self):
        # The panel server's name is taken, so the panel writes one line at start. The
        # link's endpoint files live in the runtime folder, which the panel shares.
        self.runtime = tempfile.TemporaryDirectory()
        os.chmod(self.runtime.name, 0o700)
        self.listener = subprocess.Popen([LINK, "listen", PANEL_SERVER_ID], stdout=subprocess.PIPE, text=True,
                                         env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime.name))
        self.assertEqual(self.listener.stdout.readline().strip(), "listening " + PANEL_SERVER_ID)

    def tearDown(self):
        self.listener.kill()
        self.listener.wait()
        self.listener.stdout.close()
        self.runtime.cleanup()

    def start_panel(self, stdout_fd):
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime.name)
        panel = subprocess.Popen([REMOTE], stdout=stdout_fd, env=env)
        self.addCleanup(lambda: panel.poll() is None and (panel.kill(), panel.wait()))
        return panel

    def close_panel_and_wait(self, panel):
        # The debugger window shows the line: it was written while the pipe fails.
        self.assertIsNotNone(wait_for(lambda: visible_window(panel.pid, "Debugger — Korvel Remote")))
        self.assertIsNone(panel.poll(), "the program ended while writing")
        window = wait_for(lambda: visible_window(panel.pid, "Korvel Remote"))
        self.assertIsNotNone(window)
        # On a busy machine a key can reach the window before it has the focus and be lost:
        # ask again until the window has gone, and time the ending from then.
        for _ in range(12):
            xdotool("windowactivate", "--sync", window)
            xdotool("key", "--clearmodifiers", "alt+F4")
            if wait_for(lambda: panel.poll() is not None or not visible_window(panel.pid, "Korvel Remote"), 5.0):
                break
        closed = time.monotonic()
        status = panel.wait(timeout=60)
        return status, time.monotonic() - closed

    def test_reader_gone(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        panel = self.start_panel(write_end)
        os.close(write_end)
        status, _ = self.close_panel_and_wait(panel)
        self.assertEqual(status, 0, "killed by SIGPIPE" if status == -13 else "")

    def test_never_drained(self):
        read_end, write_end = os.pipe()
        flags = fcntl.fcntl(write_end, fcntl.F_GETFL)
        fcntl.fcntl(write_end, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        try:
            while True:
                os.write(write_end, b"f" * 4096)
        except BlockingIOError:
            pass
        fcntl.fcntl(write_end, fcntl.F_SETFL, flags)
        panel = self.start_panel(write_end)
        os.close(write_end)
        try:
            status, seconds = self.close_panel_and_wait(panel)
        finally:
            os.close(read_end)
        self.assertEqual(status, 0)
        print(f"ended {seconds:.2f} s after the close", file=sys.stderr)
        self.assertLess(seconds, 1.5)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
