#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A terminal agent in a few lines: answers the panel's fetch requests with fixed
figures and prints every command the panel sends.

    python3 terminal_agent.py [--id 100] [--panel-id 200]

Start it, then korvel-remote: the panel shows the figures below and every click on
BUY, SELL, the pending buttons or the speed knob prints a line here.
"""
import argparse
import signal
import sys

from korvel_link import Link

# Price, balance, equity, margin, free margin, margin level, unrealized and realized
# profit and loss, digits, (unused), bid, ask, TP, SL and PD line prices, time.
TRADE_INFO = ",".join([
    "1.08550", "10000.00", "10012.50", "217.10", "9795.40", "4611.93", "12.50", "0.00",
    "5", "0", "1.08550", "1.08560", "0.00000", "0.00000", "0.00000", "2024.01.15 10:00:00",
])
# Opened orders, then the history: none of either.
ORDER_LIST = "none\n---\nnone"
ANSWERS = {
    "Fetch_MT4_Data,TradeInfo": (0, TRADE_INFO),
    "Fetch_MT4_Data,OrderList": (1, ORDER_LIST),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--id", type=int, default=100, help="this agent's endpoint ID (default 100)")
    parser.add_argument("--panel-id", type=int, default=200, help="the panel's endpoint ID (default 200)")
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))

    with Link() as link:
        if not link.listen(args.id):
            sys.exit("endpoint %d is taken" % args.id)
        link.aim(args.panel_id)
        print("terminal agent on %d, panel %d" % (args.id, args.panel_id), flush=True)
        greeted = False
        while True:
            if not greeted and link.running():
                greeted = link.send(2, "MT4_Status,OnInit")
            message = link.receive(timeout=0.2)
            if message is None:
                continue
            slot, text = message
            if text in ANSWERS:
                link.send(*ANSWERS[text])
            else:
                print("command:", text, flush=True)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
