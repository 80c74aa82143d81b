# SPDX-License-Identifier: MIT
"""The real panel against korvel_link.dll in a Windows program under wine, over loopback TCP.

The Windows program (panel-agent.exe) loads the DLL as a terminal does and plays the
terminal agent on ID 100; the panel runs on this private desktop with its default IDs. The
test checks that the panel's first-show commands reach the agent, that a real click on BUY
reaches it as an order, and that its trade information reaches the panel: the panel relays
the hook-time field of every trade information message it applies to endpoint 300, where
this test listens.

    panel_with_terminal_dll_test.py LOADER WINDOWS_BUILD_DIR PANEL_PROGRAM

Exits 77 (skipped) when wine cannot run the program on this machine.
"""

import os
import queue
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "desktop"))
from desktop import HOOK_TIME_ID, Endpoint, Panel, save_screenshot  # noqa: E402

BUY = (53, 87)  # the BUY button in the order panel's client area
TIMEOUT = 60.0


def main():
    loader, build, program = sys.argv[1:4]
    prefix = tempfile.mkdtemp(prefix="korvel-wine-")
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    lines = queue.Queue()
    agent = subprocess.Popen(
        [loader, "./panel-agent.exe", "100", "200", "240"],
        cwd=os.path.join(build, "agent"),
        env=env,
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
        text=True,
        # Files a Windows program creates get their Unix mode from wine's umask: with the usual
        # 022 the rendezvous file would be readable by others and the panel refuses it.
        preexec_fn=lambda: os.umask(0o077),
    )
    threading.Thread(target=lambda: [lines.put(line.rstrip("\n")) for line in agent.stdout], daemon=True).start()
    seen = []

    def wait_for(part, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = lines.get(timeout=0.2)
            except queue.Empty:
                if agent.poll() is not None and lines.empty():
                    break
                continue
            seen.append(line)
            print(line, flush=True)
            if part in line:
                return True
        return False

    hook = panel = None
    try:
        if not wait_for("agent open", 180):
            if any("exec format error" in line.lower() for line in seen):
                print("SKIPPED: this kernel cannot run %s" % loader)
                return 77
            print("FAILED: the agent did not open its endpoint")
            return 1
        hook = Endpoint(HOOK_TIME_ID)
        panel = Panel(program)
        failures = []
        if not wait_for("panel connected, speed 10"):
            failures.append("the panel's first-show ResetTradePanel did not reach the agent")
        relay, _ = hook.wait_for(lambda m: m.text == "2026.01.02 10:00:00", TIMEOUT)
        if relay is None:
            failures.append("the agent's trade information did not reach the panel (no hook-time relay)")
        panel.click(*BUY)
        if not wait_for("order #1 Buy 0.01 EURUSD at 1.10010"):
            failures.append("the BUY click did not reach the agent as an order")
        shots = os.environ.get("KORVEL_DESKTOP_SHOTS")
        if shots:
            os.makedirs(shots, exist_ok=True)
            save_screenshot(os.path.join(shots, "panel-with-terminal-dll.png"))
        if not panel.running():
            failures.append("the panel ended during the test (status %s)" % panel.process.returncode)
        for failure in failures:
            print("FAILED: " + failure)
        if failures and panel is not None:
            print(panel.output())
        return 1 if failures else 0
    finally:
        if panel is not None:
            panel.close()
        if hook is not None:
            hook.close()
        agent.kill()
        agent.wait(10)
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
        subprocess.run(["rm", "-rf", prefix])


if __name__ == "__main__":
    sys.exit(main())
