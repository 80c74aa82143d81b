#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the minimal Python peer of docs/wire-protocol.md exactly as written against the
korvel-link tool (the real library).

Usage: wire_protocol_peer_test.py DOCUMENT TOOL
"""
import os
import queue
import re
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

DOCUMENT, TOOL = sys.argv[1:3]
# Endpoint IDs private to this process, apart from those of the C++ tests.
BASE_ID = 1500000000 + (os.getpid() % 100000) * 16
WAIT = 10.0  # seconds; every wait below is bounded by it


def peer_source():
    """The first Python block of the document that defines listen()."""
    with open(DOCUMENT, encoding="utf-8") as document:
        blocks = re.findall(r"```python\n(.*?)```", document.read(), re.S)
    return next(block for block in blocks if "def listen(" in block)


def run_tool(*arguments):
    return subprocess.run([TOOL, *map(str, arguments)], capture_output=True, text=True, timeout=WAIT)


def wait_until(condition, what):
    deadline = time.monotonic() + WAIT
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.01)


class Lines:
    """The lines a process writes, readable with a bounded wait."""

    def __init__(self, stream):
        self._lines = queue.Queue()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self._lines.put(line.rstrip("\n"))

    def next(self):
        try:
            return self._lines.get(timeout=WAIT)
        except queue.Empty:
            raise AssertionError("no line within %g s" % WAIT) from None


class DocumentPeer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.directory = tempfile.TemporaryDirectory()
        # A runtime folder of this run's own: endpoint files of other runs never meet.
        cls.runtime = os.path.join(cls.directory.name, "runtime")
        os.mkdir(cls.runtime, 0o700)
        os.environ["XDG_RUNTIME_DIR"] = cls.runtime
        cls.peer = os.path.join(cls.directory.name, "peer.py")
        with open(cls.peer, "w", encoding="utf-8") as script:
            script.write(peer_source())

    @classmethod
    def tearDownClass(cls):
        cls.directory.cleanup()

    def start(self, *command):
        process = subprocess.Popen(list(map(str, command)), stdout=subprocess.PIPE, text=True)
        self.addCleanup(process.wait, WAIT)
        self.addCleanup(process.kill)
        return process

    def test_listener_serves_every_connection_while_one_stays_open(self):
        endpoint = BASE_ID + 1
        peer = self.start(sys.executable, self.peer, "listen", endpoint)
        printed = Lines(peer.stdout)
        wait_until(lambda: run_tool("ping", endpoint).returncode == 0, "the peer to listen")

        # The panel keeps its connection open between messages; so does this one.
        panel = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(panel.close)
        panel.connect(os.path.join(self.runtime, "korvel-link", "%d.sock" % endpoint))
        panel.sendall(struct.pack("<iI", 0, 15) + b"OP_Buy,0.10,0,0")
        self.assertEqual(printed.next(), "0 OP_Buy,0.10,0,0")

        # Meanwhile others connect and are heard too.
        for slot, text in [(1, "Fetch_MT4_Data,OrderList"), (2, "second tool")]:
            self.assertEqual(run_tool("send", endpoint, slot, text).returncode, 0)
            self.assertEqual(printed.next(), "%d %s" % (slot, text))
        panel.sendall(struct.pack("<iI", 0, 8) + b"Speed,10")
        self.assertEqual(printed.next(), "0 Speed,10")

    def test_send_reaches_the_tool_and_reports_an_absent_endpoint(self):
        endpoint = BASE_ID + 2
        tool = self.start(TOOL, "listen", endpoint)
        printed = Lines(tool.stdout)
        self.assertEqual(printed.next(), "listening %d" % endpoint)

        sent = subprocess.run([sys.executable, self.peer, "send", str(endpoint), "2", "Status,hello"], timeout=WAIT)
        self.assertEqual(sent.returncode, 0)
        self.assertEqual(printed.next(), "2\tStatus,hello")

        over_tcp = subprocess.run(
            [sys.executable, self.peer, "send", str(endpoint), "0", "OP_Sell,0.01,0,0", "--tcp"], timeout=WAIT)
        self.assertEqual(over_tcp.returncode, 0)
        self.assertEqual(printed.next(), "0\tOP_Sell,0.01,0,0")

        absent = subprocess.run([sys.executable, self.peer, "send", str(BASE_ID + 3), "0", "lost"], timeout=WAIT)
        self.assertEqual(absent.returncode, 1)

    def test_the_tool_reaches_the_peer_over_tcp_after_a_handshake(self):
        endpoint = BASE_ID + 4
        peer = self.start(sys.executable, self.peer, "listen", endpoint)
        printed = Lines(peer.stdout)
        wait_until(lambda: run_tool("ping", endpoint).returncode == 0, "the peer to listen")
        # Without its socket file the tool finds the peer through the rendezvous file alone.
        os.unlink(os.path.join(self.runtime, "korvel-link", "%d.sock" % endpoint))
        self.assertEqual(run_tool("send", endpoint, 1, "Fetch_MT4_Data,TradeInfo").returncode, 0)
        self.assertEqual(printed.next(), "1 Fetch_MT4_Data,TradeInfo")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
