# SPDX-License-Identifier: MIT
"""Korvel link for Python: the local message link between the trade panel and the
terminal agent, through the link library (libkorvel-link.so.1) and ctypes.

One process has one receiving endpoint and one sending client::

    from korvel_link import Link

    with Link() as link:
        link.listen(100)                  # be the terminal agent's endpoint
        link.aim(200)                     # send to the panel
        link.send(2, "MT4_Status,OnInit")
        while (message := link.receive(timeout=1.0)) is not None:
            slot, text = message
            print(slot, text)

Texts are single lines of ASCII; fields are joined by commas. Endpoints meet through
files in the user's runtime folder ($XDG_RUNTIME_DIR/korvel-link): Unix socket files and
the rendezvous files of loopback TCP (see docs/wire-protocol.md).
"""
import ctypes
import os
import sysconfig

__all__ = ["Link", "load_library"]

_SONAME = "libkorvel-link.so.1"


def load_library(path=None):
    """Loads the link library: the given path, else $KORVEL_LINK_LIBRARY, else the one
    installed with this module (PREFIX/lib/<multiarch triplet> or PREFIX/lib), else the
    system's search path."""
    candidates = [path, os.environ.get("KORVEL_LINK_LIBRARY")]
    here = os.path.dirname(os.path.abspath(__file__))
    libdir = os.path.normpath(os.path.join(here, "..", "..", ".."))
    multiarch = sysconfig.get_config_var("MULTIARCH")
    if multiarch:
        candidates.append(os.path.join(libdir, multiarch, _SONAME))
    candidates.append(os.path.join(libdir, _SONAME))
    candidates.append(_SONAME)
    for candidate in candidates:
        if not candidate or (os.sep in candidate and not os.path.exists(candidate)):
            continue
        try:
            return _declare(ctypes.CDLL(candidate))
        except OSError:
            continue
    raise OSError("the Korvel link library (%s) was not found; set KORVEL_LINK_LIBRARY" % _SONAME)


def _declare(lib):
    i32, text = ctypes.c_int32, ctypes.c_char_p
    signatures = {
        "ServerCreate": ([i32], None),
        "SetServerID": ([i32], None),
        "SetServerActive": ([i32], None),
        "GetServerParamSizeString": ([i32], i32),
        "GetServerParamString": ([i32, ctypes.c_char_p], None),
        "ResetServerParamString": ([i32], None),
        "ServerDestroy": ([], None),
        "CreateClient": ([i32], None),
        "SetClientID": ([i32], None),
        "CheckTargetServerRunning": ([], i32),
        "CheckTargetServerRunning_ID": ([i32], i32),
        "ClientSendMessageString": ([i32, text], None),
        "DestroyClient": ([], None),
        "KorvelLinkServerListening": ([], i32),
        "KorvelLinkWaitMessage": ([i32, ctypes.POINTER(i32)], i32),
        "KorvelLinkClientSend": ([i32, text, ctypes.c_uint32], i32),
        "KorvelLinkClientPost": ([i32, text, ctypes.c_uint32], i32),
        "KorvelLinkClientDropped": ([], ctypes.c_uint64),
        "KorvelLinkServerReadSlots": ([i32, i32], None),
    }
    for name, (arguments, result) in signatures.items():
        function = getattr(lib, name)
        function.argtypes = arguments
        function.restype = result
    return lib


class Link:
    """This process's endpoint and client on the Korvel link."""

    def __init__(self, library=None):
        self._lib = load_library(library)
        self._server = False
        self._client = False

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def listen(self, endpoint_id):
        """Receives as endpoint_id from now on. False when the name is taken."""
        if not self._server:
            self._lib.ServerCreate(endpoint_id)
            self._server = True
        else:
            self._lib.SetServerID(endpoint_id)
        self._lib.SetServerActive(1)
        return bool(self._lib.KorvelLinkServerListening())

    def read_slots(self, first, last):
        """Reads only slots first..last from now on: messages for other slots are refused
        at once, so nothing parked there takes the room the read ones need."""
        self._lib.KorvelLinkServerReadSlots(first, last)

    def receive(self, timeout=0.0):
        """The oldest unread message as (slot, text), waiting up to timeout seconds;
        None when nothing arrived."""
        slot = ctypes.c_int32(0)
        if not self._server or not self._lib.KorvelLinkWaitMessage(int(timeout * 1000), ctypes.byref(slot)):
            return None
        size = self._lib.GetServerParamSizeString(slot.value)
        buffer = ctypes.create_string_buffer(max(size, 0) + 256)
        self._lib.GetServerParamString(slot.value, buffer)
        self._lib.ResetServerParamString(slot.value)
        return slot.value, buffer.value.decode("latin-1")

    def aim(self, endpoint_id):
        """Sends to endpoint_id from now on."""
        if not self._client:
            self._lib.CreateClient(endpoint_id)
            self._client = True
        else:
            self._lib.SetClientID(endpoint_id)

    def running(self, endpoint_id=None):
        """Whether the endpoint (by default the one aimed at) is running."""
        if endpoint_id is None:
            return self._client and bool(self._lib.CheckTargetServerRunning())
        return bool(self._lib.CheckTargetServerRunning_ID(endpoint_id))

    def send(self, slot, text):
        """Sends text to a slot of the endpoint aimed at and waits (about a second at most)
        for its answer; False when it is not running, refused the message (its slot is full
        or not read there) or did not take it in time."""
        if not self._client:
            raise RuntimeError("aim() the link at an endpoint first")
        data = text.encode("latin-1")
        return bool(self._lib.KorvelLinkClientSend(slot, data, len(data)))

    def post(self, slot, text):
        """Queues text for a slot of the endpoint aimed at and returns at once; False when
        the link dropped it at once (its send queue is full, or the text is longer than
        16 MiB). What is dropped later is counted by dropped()."""
        if not self._client:
            raise RuntimeError("aim() the link at an endpoint first")
        data = text.encode("latin-1")
        return bool(self._lib.KorvelLinkClientPost(slot, data, len(data)))

    def dropped(self):
        """How many messages the client gave up on so far: dropped at once or after their
        second, or not delivered because their endpoint was not running."""
        return int(self._lib.KorvelLinkClientDropped()) if self._client else 0

    def close(self):
        if self._server:
            self._lib.ServerDestroy()
            self._server = False
        if self._client:
            self._lib.DestroyClient()
            self._client = False
