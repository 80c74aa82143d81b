#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Python module over the real library: a message the link drops is an error to the
sender, never silent. The target is a socket file whose listener never accepts, so the
send queue fills up.

Usage: python_module_test.py PYTHON_FOLDER LIBRARY
"""
import atexit
import os
import shutil
import socket
import sys
import tempfile
import time
import unittest

PYTHON_FOLDER, LIBRARY = sys.argv[1:3]
sys.path.insert(0, PYTHON_FOLDER)
# A runtime folder of this run's own, so it never meets the user's endpoints.
RUNTIME = tempfile.mkdtemp(prefix="korvel-python-")
os.chmod(RUNTIME, 0o700)
atexit.register(shutil.rmtree, RUNTIME, True)
os.environ["XDG_RUNTIME_DIR"] = RUNTIME

import korvel_link  # noqa: E402  (after the environment is set)

ENDPOINT = 1600000000 + os.getpid() % 100000


class DroppedMessages(unittest.TestCase):
    def test_a_full_send_queue_makes_post_fail_and_counts_every_drop(self):
        folder = os.path.join(RUNTIME, "korvel-link")
        os.makedirs(folder, 0o700, exist_ok=True)
        never_accepts = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        never_accepts.bind(os.path.join(folder, "%d.sock" % ENDPOINT))
        never_accepts.listen(8)
        big = "p" * (4 * 1024 * 1024)
        with korvel_link.Link(LIBRARY) as link:
            link.aim(ENDPOINT)
            self.assertTrue(link.running())
            results = [link.post(0, big) for _ in range(24)]  # 96 MiB: more than the queue holds
            self.assertTrue(results[0], "the first message fits the queue")
            refused = results.count(False)
            self.assertGreater(refused, 0, "a post beyond the full queue said it was queued")
            self.assertGreaterEqual(link.dropped(), refused)
            # What waited in the queue is dropped after its second, and counted too.
            deadline = time.monotonic() + 5
            while link.dropped() <= refused and time.monotonic() < deadline:
                time.sleep(0.02)
            self.assertGreater(link.dropped(), refused)
            self.assertFalse(link.send(0, "sync"), "send to a listener that never reads")
        never_accepts.close()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
