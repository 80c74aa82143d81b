# SPDX-License-Identifier: MIT
"""A long run of the tester at its fastest speed with an order every second.

Usage: tester_soak.py TESTER LIBRARY [--minutes N]

Plays the panel's part over the link with the Python module: it listens as the panel
(endpoint 200), asks for the trade information and the order list every 200 ms as the
panel does, sets the fastest speed, and sends an order every second (a buy, then a close of
all buys, in turn). The data is a generated file of one-minute bars long enough for the
whole run. It reads the tester's CPU use over the first and over the last minute (after a
warm-up) and its resident memory at both ends from /proc, and at the end counts the orders
the tester's journal shows.

It is a long run for the hands of a maintainer (docs/fuzzing.md), not part of the test
command. Run it apart from other links: tests/desktop/isolated.sh python3 tester_soak.py ...
"""

import argparse
import datetime
import os
import re
import subprocess
import sys
import tempfile
import time

FETCH_INTERVAL = 0.2
WARM_UP = 30.0
MINUTE = 60.0


def write_bars(path, count):
    """One-minute bars of a slow random-looking walk: enough for the whole run."""
    start = datetime.datetime(2000, 1, 3)
    price = 1.10000
    with open(path, "w") as out:
        out.write("Date,Time,Open,High,Low,Close,Volume\n")
        for i in range(count):
            t = start + datetime.timedelta(minutes=i)
            step = ((i * 7919) % 23 - 11) * 0.00001
            o, c = price, price + step
            out.write(
                "%s,%s,%.5f,%.5f,%.5f,%.5f,100\n"
                % (t.strftime("%Y.%m.%d"), t.strftime("%H:%M"), o, max(o, c) + 0.00003, min(o, c) - 0.00003, c)
            )
            price = c if 1.0 < c < 1.2 else 1.1


def sample(pid):
    """CPU seconds (user + system) and resident memory in MiB of a process."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    cpu = (int(fields[11]) + int(fields[12])) / ticks
    with open("/proc/%d/status" % pid) as f:
        rss = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
    return cpu, rss / 1024.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tester")
    parser.add_argument("library")
    parser.add_argument("--minutes", type=float, default=20.0)
    args = parser.parse_args()

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
    from korvel_link import Link

    seconds = args.minutes * 60.0
    work = tempfile.TemporaryDirectory(prefix="korvel-soak-")
    data = os.path.join(work.name, "EURUSD_M1.csv")
    # At 250 bars a second, with room to spare.
    write_bars(data, int((seconds + WARM_UP) * 250 * 1.5) + 1000)
    log_path = os.path.join(work.name, "tester.log")
    env = dict(os.environ, HOME=work.name, XDG_DATA_HOME=os.path.join(work.name, "data"))

    link = Link(args.library)
    link.listen(200)
    link.aim(100)
    with open(log_path, "wb") as log:
        tester = subprocess.Popen(
            [args.tester, "--headless", "--data", data], stdin=subprocess.PIPE, stdout=log, stderr=subprocess.STDOUT, env=env
        )
    try:
        return run(link, tester, log_path, seconds)
    finally:
        tester.terminate()
        tester.wait(10)


def run(link, tester, log_path, seconds):
    sent = 0
    fetches = 0
    speed_sent = False
    started = time.monotonic()
    next_fetch = next_order = started
    samples = []
    while True:
        now = time.monotonic()
        while link.receive(timeout=0.0) is not None:
            pass
        if tester.poll() is not None:
            print("FAIL: the tester ended early (exit %d)" % tester.returncode)
            return 1
        if now >= next_fetch:
            link.send(1, "Fetch_MT4_Data,TradeInfo" if fetches % 2 == 0 else "Fetch_MT4_Data,OrderList")
            fetches += 1
            next_fetch += FETCH_INTERVAL
        if not speed_sent and now - started > 1.0:
            link.send(0, "Speed,0")  # the knob at 7, the fastest
            speed_sent = True
        if speed_sent and now >= next_order:
            link.send(0, "OP_Buy,0.01,0.00000,0.00000" if sent % 2 == 0 else "Group_Order,AllBuy,none,none,none")
            sent += 1
            next_order += 1.0
        marks = (WARM_UP, WARM_UP + MINUTE, WARM_UP + seconds - MINUTE, WARM_UP + seconds)
        if len(samples) < len(marks) and now - started >= marks[len(samples)]:
            samples.append((now, sample(tester.pid)))
        if len(samples) == len(marks):
            break
        time.sleep(0.005)

    def cpu(a, b):
        return 100.0 * (samples[b][1][0] - samples[a][1][0]) / (samples[b][0] - samples[a][0])

    print("tester CPU: %.1f %% of a core in the first minute, %.1f %% in the last" % (cpu(0, 1), cpu(2, 3)))
    print("tester memory: %.1f MiB at the start, %.1f MiB at the end" % (samples[0][1][1], samples[3][1][1]))
    time.sleep(1.0)
    with open(log_path, errors="replace") as f:
        journal = f.read()
    buys = len(re.findall(r"order #\d+ Buy 0\.01", journal))
    print("orders sent: %d buys and %d group closes; buys in the journal: %d" % ((sent + 1) // 2, sent // 2, buys))
    return 0 if buys == (sent + 1) // 2 else 1


if __name__ == "__main__":
    sys.exit(main())
