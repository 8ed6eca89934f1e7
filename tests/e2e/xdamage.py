"""A minimal X client that watches one window with the DAMAGE extension: it learns the moment
the pixels drawn into the window reach the X server, without any library beyond Python's.

    watcher = xdamage.DamageWatcher(":5", window_id)
    times = watcher.collect(until=time.monotonic() + 1)   # receipt times of damage reports

Speaks the X11 wire protocol over the display's local socket (no authorisation: the test
server accepts local clients): the connection set-up, QueryExtension, DAMAGE QueryVersion and
Create (level "raw rectangles": one report for every drawing), GetImage and GetInputFocus.
"""

import select
import socket
import struct
import time

GET_INPUT_FOCUS = 43
GET_IMAGE = 73
QUERY_EXTENSION = 98
DAMAGE_QUERY_VERSION = 0
DAMAGE_CREATE = 1
DAMAGE_REPORT_RAW_RECTANGLES = 0
Z_PIXMAP = 2


def _pad(n):
    return (4 - n % 4) % 4


class XError(RuntimeError):
    pass


class DamageWatcher:
    """Reports of drawing into one window (and, on request, its pixels)."""

    def __init__(self, display, window):
        number = int(display.lstrip(":").split(".")[0])
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect("/tmp/.X11-unix/X%d" % number)
        self.window = window
        self.seq = 0
        self.events = []     # (receipt time, x, y, width, height) of damage reports
        self._buffer = b""
        self._setup()
        self._start_damage()

    def close(self):
        self.sock.close()

    # ----- the wire -----------------------------------------------------------------------

    def _recv_exact(self, n):
        while len(self._buffer) < n:
            chunk = self.sock.recv(max(65536, n - len(self._buffer)))
            if not chunk:
                raise XError("the X server closed the connection")
            self._buffer += chunk
        data, self._buffer = self._buffer[:n], self._buffer[n:]
        return data

    def _setup(self):
        self.sock.sendall(struct.pack("<cxHHHHxx", b"l", 11, 0, 0, 0))
        head = self._recv_exact(8)
        status, _reason_len, _major, _minor, length = struct.unpack("<BBHHH", head)
        body = self._recv_exact(length * 4)
        if status != 1:
            raise XError("X connection refused: " + body.decode("latin-1", "replace"))
        self.resource_base, self.resource_mask = struct.unpack_from("<II", body, 4)
        self._next_id = 1

    def _new_id(self):
        rid = self.resource_base | (self._next_id & self.resource_mask)
        self._next_id += 1
        return rid

    def _request(self, opcode, data, head_byte=0):
        body = data + b"\0" * _pad(len(data))
        self.sock.sendall(struct.pack("<BBH", opcode, head_byte, 1 + len(body) // 4) + body)
        self.seq = (self.seq + 1) & 0xFFFF
        return self.seq

    def _read_message(self):
        """One message: ("error", code, seq), ("reply", seq, bytes) or ("event", bytes)."""
        msg = self._recv_exact(32)
        kind = msg[0]
        if kind == 0:
            return ("error", msg[1], struct.unpack_from("<H", msg, 2)[0])
        if kind == 1:
            extra = struct.unpack_from("<I", msg, 4)[0] * 4
            return ("reply", struct.unpack_from("<H", msg, 2)[0],
                    msg + (self._recv_exact(extra) if extra else b""))
        return ("event", msg)

    def _reply(self, seq):
        """Waits for the reply to request `seq`, keeping the events that come first."""
        while True:
            message = self._read_message()
            if message[0] == "event":
                self._event(message[1])
            elif message[0] == "error":
                raise XError("X error %d on request %d" % (message[1], message[2]))
            elif message[1] == seq:
                return message[2]

    def _event(self, msg):
        if msg[0] & 0x7F == self.damage_event:
            x, y, w, h = struct.unpack_from("<hhHH", msg, 16)
            self.events.append((time.monotonic(), x, y, w, h))

    # ----- the damage extension -----------------------------------------------------------

    def _start_damage(self):
        name = b"DAMAGE"
        reply = self._reply(self._request(QUERY_EXTENSION, struct.pack("<Hxx", len(name)) + name))
        present, opcode, first_event = reply[8], reply[9], reply[10]
        if not present:
            raise XError("the X server has no DAMAGE extension")
        self.damage_opcode, self.damage_event = opcode, first_event
        self._reply(self._request(opcode, struct.pack("<II", 1, 1), DAMAGE_QUERY_VERSION))
        self._request(opcode, struct.pack("<IIBxxx", self._new_id(), self.window,
                                          DAMAGE_REPORT_RAW_RECTANGLES), DAMAGE_CREATE)
        self.sync()

    def sync(self):
        """A round trip: every report of drawing done before it has arrived afterwards."""
        self._reply(self._request(GET_INPUT_FOCUS, b""))

    def collect(self, until, poll=None, on_poll=None):
        """Gathers damage reports until time.monotonic() reaches `until`. With `poll`, wakes
        at least every `poll` seconds to call on_poll() (which may return True to stop).
        Returns the reports gathered by this call."""
        first = len(self.events)
        while True:
            now = time.monotonic()
            if now >= until:
                break
            wait = until - now if poll is None else min(poll, until - now)
            if not self._buffer:
                ready, _w, _x = select.select([self.sock], [], [], wait)
                if ready:
                    self._buffer += self.sock.recv(65536)
            while len(self._buffer) >= 32:
                message = self._read_message()
                if message[0] == "event":
                    self._event(message[1])
                elif message[0] == "error":
                    raise XError("X error %d on request %d" % (message[1], message[2]))
            if on_poll is not None and on_poll():
                break
        return self.events[first:]

    def image(self, x, y, width, height):
        """The pixels of a rectangle of the window (32-bit words, colour in the low bytes)."""
        seq = self._request(GET_IMAGE, struct.pack("<IhhHHI", self.window, x, y, width, height,
                                                   0xFFFFFFFF), Z_PIXMAP)
        reply = self._reply(seq)
        return reply[32:]

