# SPDX-License-Identifier: MIT
"""Helpers for driving the real korvel-remote program on a desktop.

The tests play the terminal agent: they listen on the MT4 server and hook-time
endpoint IDs, send trade information to the panel server, and use xdotool for real
mouse and keyboard input. Every wait is bounded; nothing sleeps to prove a result.

Only the Python standard library, xdotool and ImageMagick's `import` are used.
"""

import os
import queue
import selectors
import shutil
import socket
import stat
import struct
import subprocess
import tempfile
import threading
import time

PANEL_SERVER_ID = 200
MT4_SERVER_ID = 100
HOOK_TIME_ID = 300

# Generous bounds: the machine that runs these tests is busy compiling meanwhile.
START_TIMEOUT = 60.0
EVENT_TIMEOUT = 30.0


def wait_until(condition, timeout, interval=0.05):
    """Polls condition() until it returns a true value or the time is up; returns the last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


# ---------------------------------------------------------------------------
# The link's wire protocol: Unix stream sockets on files in the user's runtime folder,
# frames of slot, length, text.


def _own_folder(path):
    try:
        info = os.lstat(path)
    except OSError:
        return False
    return stat.S_ISDIR(info.st_mode) and info.st_uid == os.getuid() and not info.st_mode & 0o022


def link_folder():
    """$XDG_RUNTIME_DIR/korvel-link, or its fallbacks, as docs/wire-protocol.md says."""
    xdg = os.environ.get("XDG_RUNTIME_DIR", "")
    per_user = "/run/user/%d" % os.getuid()
    if xdg.startswith("/") and _own_folder(xdg):
        base = xdg
    elif _own_folder(per_user):
        base = per_user
    else:
        import pwd
        base = os.path.join(pwd.getpwuid(os.getuid()).pw_dir, ".cache", "korvel-remote")
        os.makedirs(base, mode=0o700, exist_ok=True)
    folder = os.path.join(base, "korvel-link")
    os.makedirs(folder, mode=0o700, exist_ok=True)
    return folder


def endpoint_address(endpoint_id):
    return os.path.join(link_folder(), "%d.sock" % endpoint_id)


def _bindable(endpoint_id):
    """The socket file's address, with a file left by a dead endpoint removed."""
    path = endpoint_address(endpoint_id)
    if os.path.exists(path):
        probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            probe.connect(path)
        except ConnectionRefusedError:
            os.unlink(path)
        except OSError:
            pass
        finally:
            probe.close()
    return path


def frame(slot, text):
    data = text.encode("latin-1")
    return struct.pack("<iI", slot, len(data)) + data


def _same_user(sock):
    _pid, uid, _gid = struct.unpack("3i", sock.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, 12))
    return uid == os.getuid()


class Message:
    def __init__(self, slot, text):
        self.time = time.monotonic()
        self.slot = slot
        self.text = text

    def __repr__(self):
        return "(%d, %r)" % (self.slot, self.text)


class Endpoint:
    """A running endpoint that serves every connection and records every message, in order."""

    def __init__(self, endpoint_id):
        self.endpoint_id = endpoint_id
        self._messages = queue.Queue()
        self.history = []
        self._server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._server.bind(_bindable(endpoint_id))
        self._server.listen(64)
        self._server.setblocking(False)
        self._selector = selectors.DefaultSelector()
        self._selector.register(self._server, selectors.EVENT_READ, None)
        self._stop_r, self._stop_w = os.pipe()
        self._selector.register(self._stop_r, selectors.EVENT_READ, "stop")
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def close(self):
        os.write(self._stop_w, b"x")
        self._thread.join(5)
        for key in list(self._selector.get_map().values()):
            if isinstance(key.fileobj, socket.socket):
                key.fileobj.close()
        self._selector.close()
        os.close(self._stop_r)
        os.close(self._stop_w)

    def _serve(self):
        while True:
            for key, _ in self._selector.select():
                if key.data == "stop":
                    return
                if key.fileobj is self._server:
                    self._accept()
                else:
                    self._read(key.fileobj, key.data)

    def _accept(self):
        try:
            conn, _ = self._server.accept()
        except BlockingIOError:
            return
        if not _same_user(conn):
            conn.close()
            return
        conn.setblocking(False)
        self._selector.register(conn, selectors.EVENT_READ, bytearray())

    def _read(self, conn, buffer):
        try:
            data = conn.recv(65536)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            data = b""
        if not data:
            self._selector.unregister(conn)
            conn.close()
            return
        buffer += data
        while len(buffer) >= 8:
            slot, length = struct.unpack_from("<iI", buffer)
            if len(buffer) < 8 + length:
                break
            text = bytes(buffer[8 : 8 + length]).split(b"\0")[0].decode("latin-1")
            del buffer[: 8 + length]
            self._messages.put(Message(slot, text))

    def next(self, timeout):
        """The next message not yet taken, or None when none arrives in time."""
        try:
            message = self._messages.get(timeout=max(0.0, timeout))
        except queue.Empty:
            return None
        self.history.append(message)
        return message

    def wait_for(self, predicate, timeout=EVENT_TIMEOUT):
        """Takes messages until one matches; returns (match or None, the messages taken before it)."""
        deadline = time.monotonic() + timeout
        before = []
        while True:
            message = self.next(deadline - time.monotonic())
            if message is None:
                return None, before
            if predicate(message):
                return message, before
            before.append(message)

    def drain(self):
        """Takes every message that has arrived so far."""
        taken = []
        while True:
            try:
                message = self._messages.get_nowait()
            except queue.Empty:
                return taken
            self.history.append(message)
            taken.append(message)


class BusyEndpoint:
    """An endpoint that is alive but never accepts: a suspended or busy agent."""

    def __init__(self, endpoint_id):
        self._server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._server.bind(_bindable(endpoint_id))
        self._server.listen(1)

    def close(self):
        self._server.close()


def command(slot=0, prefix=""):
    """Predicate: a message on the slot whose text starts with prefix."""
    return lambda m: m.slot == slot and m.text.startswith(prefix)


class Sender:
    """Sends messages to one endpoint over a connection kept open, reconnecting as needed."""

    def __init__(self, endpoint_id):
        self.endpoint_id = endpoint_id
        self._sock = None

    def send(self, slot, text):
        for _ in range(2):
            if self._sock is None and not self._connect():
                return False
            try:
                self._sock.sendall(frame(slot, text))
                return True
            except OSError:
                self.close()
        return False

    def _connect(self):
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        sock.settimeout(1.0)
        try:
            sock.connect(endpoint_address(self.endpoint_id))
        except OSError:
            sock.close()
            return False
        if not _same_user(sock):
            sock.close()
            return False
        self._sock = sock
        return True

    def close(self):
        if self._sock is not None:
            self._sock.close()
            self._sock = None


def trade_info(price="1.08500", digits="5", bid="1.08500", ask="1.08510", hook="2024.01.15 00:03:15"):
    """A complete trade information message (16 fields) with no chart-line prices."""
    fields = [price, "10000.00", "10000.00", "0.00", "10000.00", "0.00", "0.00", "0.00", digits, "0"]
    fields += [bid, ask, "0", "0", "0", hook]
    return ",".join(fields)


class TradeInfoStream:
    """The terminal agent's stream of trade information to the panel server, about ten a second."""

    def __init__(self, text, interval=0.1):
        self._text = text
        self._interval = interval
        self._sender = Sender(PANEL_SERVER_ID)
        self._stop = threading.Event()
        self.sent = 0
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop.wait(self._interval):
            if self._sender.send(0, self._text):
                self.sent += 1

    def set_text(self, text):
        """The message sent from now on: the terminal agent's price has moved."""
        self._text = text

    def close(self):
        self._stop.set()
        self._thread.join(5)
        self._sender.close()


# ---------------------------------------------------------------------------
# The X desktop: xdotool for input and window geometry, ImageMagick for pixels.


def xdotool(*args, timeout=EVENT_TIMEOUT):
    result = subprocess.run(
        ["xdotool", *[str(a) for a in args]], capture_output=True, text=True, timeout=timeout, check=True
    )
    return result.stdout


def find_window(name_pattern, timeout=START_TIMEOUT):
    """The id of the first visible window whose name matches the pattern (a bounded --sync search)."""
    try:
        out = xdotool("search", "--sync", "--onlyvisible", "--name", name_pattern, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    ids = out.split()
    return ids[0] if ids else None


def geometry(window):
    """(x, y, width, height) of the window's client area in screen coordinates."""
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", window).splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value)
    return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]


def move_pointer(x, y):
    # No --sync: it waits without end when a pointer grab (a window move) holds the pointer.
    xdotool("mousemove", x, y)


def glide_pointer(start, end, steps=10, step_time=0.05):
    """Moves the pointer in steps, as a hand does, so every window on the way sees the motion."""
    (x0, y0), (x1, y1) = start, end
    for i in range(1, steps + 1):
        xdotool("mousemove", x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
        time.sleep(step_time)


def press(button):
    xdotool("mousedown", button)


def release(button):
    xdotool("mouseup", button)


def click(x, y, button=1):
    move_pointer(x, y)
    xdotool("click", button)


def key(*names):
    xdotool("key", *names)


def type_text(text, keys_per_second):
    xdotool("type", "--delay", int(1000 / keys_per_second), text, timeout=EVENT_TIMEOUT + len(text))


def wheel(x, y, notches, modifier=None):
    """Turns the wheel over a point: positive notches forward (up), negative backward."""
    move_pointer(x, y)
    if modifier:
        xdotool("keydown", modifier)
    try:
        xdotool("click", "--repeat", abs(notches), "--delay", 150, 4 if notches > 0 else 5)
    finally:
        if modifier:
            xdotool("keyup", modifier)


class Screenshot:
    """The whole screen's pixels, read through ImageMagick as a binary PPM."""

    def __init__(self):
        data = subprocess.run(
            ["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True, timeout=30, check=True
        ).stdout
        # PPM header: magic, width, height and maximum value, separated by whitespace.
        header = []
        pos = 0
        while len(header) < 4:
            while data[pos : pos + 1].isspace():
                pos += 1
            start = pos
            while not data[pos : pos + 1].isspace():
                pos += 1
            header.append(data[start:pos])
        pos += 1
        if header[0] != b"P6" or header[3] != b"255":
            raise ValueError("unexpected screenshot format %r" % header)
        self.width = int(header[1])
        self.height = int(header[2])
        self._pixels = data[pos:]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self._pixels[i : i + 3])


def save_screenshot(path):
    subprocess.run(["import", "-window", "root", path], capture_output=True, timeout=30)


# ---------------------------------------------------------------------------
# The program under test.


class Panel:
    """korvel-remote started on the desktop, with its order panel window found."""

    def __init__(self, program, env=None):
        self._dir = tempfile.TemporaryDirectory(prefix="korvel-desktop-")
        self.output_path = os.path.join(self._dir.name, "stdout.txt")
        environment = dict(os.environ)
        environment.setdefault("LC_ALL", "C.UTF-8")
        environment.update(env or {})
        # Standard output goes to a file: a pipe nobody drains could block the program.
        with open(self.output_path, "wb") as output:
            self.process = subprocess.Popen([program], stdout=output, stderr=subprocess.STDOUT, env=environment)
        self.window = find_window("^Korvel Remote$")
        if self.window is None:
            # Read the output once the program has ended, before close() removes its folder.
            self.stop_process()
            output = self.output()
            self.close()
            raise RuntimeError("the order panel window did not appear:\n" + output)

    def output(self):
        with open(self.output_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def geometry(self):
        return geometry(self.window)

    def at(self, x, y):
        """Screen point of a point in the window's client area."""
        wx, wy, _, _ = self.geometry()
        return wx + x, wy + y

    def click(self, x, y, button=1):
        click(*self.at(x, y), button=button)

    def stop_process(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)

    def running(self):
        return self.process.poll() is None

    def close(self, keep_output_as=None):
        """Stops the program; its output is copied to keep_output_as (when given) before its
        folder goes."""
        self.stop_process()
        if keep_output_as:
            shutil.copyfile(self.output_path, keep_output_as)
        self._dir.cleanup()
