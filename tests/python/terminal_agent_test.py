#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The example terminal agent against the real panel, headless, on the default
endpoint IDs (best run in a network namespace of its own: unshare -n).

The panel's first commands reach the agent and are printed; the agent's trade
information reaches the panel, which relays its time field to the hook-time endpoint,
so the panel read the fixed figures as a valid message.

    terminal_agent_test.py KORVEL_REMOTE KORVEL_LINK LIBRARY PYTHON_DIR
"""
import os
import queue
import subprocess
import sys
import threading
import time
import unittest

REMOTE, LINK, LIBRARY, PYTHON_DIR = sys.argv[1:5]
AGENT = os.path.join(PYTHON_DIR, "examples", "terminal_agent.py")
HOOK_TIME_ID = "300"


class Lines:
    """Lines of a process's output, read on a thread so every wait is bounded."""

    def __init__(self, stream):
        self._queue = queue.Queue()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()
        self.seen = []

    def _read(self, stream):
        for line in stream:
            self._queue.put(line.rstrip("\n"))

    def so_far(self):
        """Every line read until now."""
        while True:
            try:
                self.seen.append(self._queue.get_nowait())
            except queue.Empty:
                return self.seen

    def wait_for(self, wanted, timeout=60.0):
        deadline = time.monotonic() + timeout
        while True:
            if any(wanted(line) for line in self.seen):
                return True
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return False
            try:
                self.seen.append(self._queue.get(timeout=remaining))
            except queue.Empty:
                return False


class ExampleAgentAgainstThePanel(unittest.TestCase):
    def start(self, command, **kwargs):
        process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True, **kwargs)
        self.addCleanup(self.stop, process)
        return process, Lines(process.stdout)

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        process.stdout.close()

    def test_agent_answers_fetches_and_prints_commands(self):
        hook, hook_lines = self.start([LINK, "listen", HOOK_TIME_ID])
        self.assertTrue(hook_lines.wait_for(lambda line: line == "listening " + HOOK_TIME_ID))

        env = dict(os.environ, KORVEL_LINK_LIBRARY=LIBRARY,
                   PYTHONPATH=os.pathsep.join(filter(None, [PYTHON_DIR, os.environ.get("PYTHONPATH")])))
        agent, agent_lines = self.start([sys.executable, AGENT], env=env)
        self.assertTrue(agent_lines.wait_for(lambda line: line.startswith("terminal agent on 100")))

        # The run's own runtime folder (isolated.sh) holds the panel's lock and every
        # endpoint's files, so the panel, the agent and the hook-time listener meet there.
        panel_env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        panel, panel_lines = self.start([REMOTE], env=panel_env)

        # The panel's first show sends its reset command with the knob's speed.
        self.assertTrue(agent_lines.wait_for(lambda line: line.startswith("command: ResetTradePanel,")),
                        (agent_lines.seen, panel_lines.so_far()))
        # The time field of the agent's trade information, relayed by the panel.
        self.assertTrue(hook_lines.wait_for(lambda line: line.endswith("2024.01.15 10:00:00")),
                        (hook_lines.seen, panel_lines.so_far()))
        self.assertIsNone(panel.poll(), "the panel ended during the test: %s" % panel_lines.so_far())
        self.assertFalse([line for line in panel_lines.so_far() if "ignored" in line])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
