"""Shared helper of the screen tests: a real X display (Xvfb with the openbox window manager),
shots of a program's window, and the check that what a window shows is what it would paint
from scratch.

    display = xscreen.Display()                # closed by display.close()
    main = inst.start_main(display.env)
    window = display.wait_window(main, orve2e.MAIN_CAPTION)
    shot = display.settle(window)
    inst.scan("P1")
    ...                                        # wait until the program has done its work
    shot = display.assert_repainted(self, window, shot, "the first scan")

assert_repainted takes a shot of the window once it has changed and stopped changing, forces a
full repaint of the screen (xrefresh with a colour no window uses, so a window that does not
repaint stays coloured), waits until the window has painted itself again and stopped
changing, and takes a second shot: the two must agree, a text caret's few pixels aside, and
the first must differ from the shot taken before the step. On a failure the shots are kept as
PNG files, named in the message.

A stored scan keeps Main's window locked (grey) until the scan's second has passed, and what
comes next waits until then: a step that stores one ends with the window unlocked again
(`ready=xscreen.unlocked`, or `display.changed(window, shot, what, xscreen.unlocked)`), never
after some quiet time.

Tools used: Xvfb, openbox, libX11 (grabs), xrefresh (forced repaint), xdotool, xwininfo and
xprop (a program's windows, their place and their frame). Every wait is bounded; polls are at
most 0.2 s apart.
"""

import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

import orve2e

# The colour xrefresh covers the screen with; no form of the suite paints it.
REFRESH_COLOUR = (0xFE, 0x01, 0xFD)
# A text caret blinks: grabs may differ by one thin vertical bar.
CARET_WIDTH = 3
CARET_HEIGHT = 40


class Image:
    """A grab: rows of `stride` bytes, three or four bytes a pixel (the colour in three)."""

    def __init__(self, width, height, stride, depth_bytes, data, lsb_first):
        self.width, self.height, self.stride = width, height, stride
        self.bpp = depth_bytes
        self.data = data
        self.lsb_first = lsb_first

    def pixel(self, x, y):
        """(red, green, blue) of one pixel."""
        i = y * self.stride + x * self.bpp
        b = self.data[i:i + self.bpp]
        if self.lsb_first:
            return b[2], b[1], b[0]
        return (b[1], b[2], b[3]) if self.bpp == 4 else (b[0], b[1], b[2])

    def row(self, y, x0, x1):
        return self.data[y * self.stride + x0 * self.bpp:y * self.stride + x1 * self.bpp]

    def count_colour(self, rect, rgb):
        """Pixels of colour rgb inside rect (x, y, width, height)."""
        x, y, w, h = rect
        r, g, b = rgb
        # Rows without the colour's bytes in a row are skipped quickly.
        probe = bytes((b, g, r)) if self.lsb_first else bytes((r, g, b))
        n = 0
        for yy in range(y, y + h):
            if probe not in self.row(yy, x, x + w):
                continue
            n += sum(1 for xx in range(x, x + w) if self.pixel(xx, yy) == rgb)
        return n

    def save_png(self, path, rect=None):
        x, y, w, h = rect or (0, 0, self.width, self.height)
        raw = bytearray()
        for yy in range(y, y + h):
            raw.append(0)
            for xx in range(x, x + w):
                raw.extend(self.pixel(xx, yy))

        def chunk(kind, body):
            c = kind + body
            return struct.pack(">I", len(body)) + c + struct.pack(">I", zlib.crc32(c))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
            f.write(chunk(b"IEND", b""))


class Shot:
    """A grab and the screen rectangle (x, y, width, height) of the window it was taken of."""

    def __init__(self, image, rect):
        self.image, self.rect = image, rect

    def pixel(self, x, y):
        """(red, green, blue) at (x, y) of the window."""
        return self.image.pixel(self.rect[0] + x, self.rect[1] + y)

    def row(self, y):
        x0, y0, w, _h = self.rect
        return self.image.row(y0 + y, x0, x0 + w)

    def save_png(self, path):
        self.image.save_png(path, self.rect)


def difference(a, b):
    """The points (x, y) of the window where two shots differ in colour; every point when
    the window's size changed between them."""
    w, h = a.rect[2], a.rect[3]
    if (w, h) != (b.rect[2], b.rect[3]):
        return [(x, y) for y in range(h) for x in range(w)]
    out = []
    for y in range(h):
        ra, rb = a.row(y), b.row(y)
        if ra == rb:
            continue
        ia, ib = a.image, b.image
        if ia.bpp == ib.bpp == 4 and ia.lsb_first == ib.lsb_first:
            # Pixels read as native words: the colour is three of their four bytes.
            mask = 0x00FFFFFF if ia.lsb_first == (sys.byteorder == "little") else 0xFFFFFF00
            out += [(x, y) for x, (pa, pb) in
                    enumerate(zip(memoryview(ra).cast("I"), memoryview(rb).cast("I")))
                    if (pa ^ pb) & mask]
        elif ia.bpp == ib.bpp == 3 and ia.lsb_first == ib.lsb_first:
            out += [(x, y) for x in range(w) if ra[3 * x:3 * x + 3] != rb[3 * x:3 * x + 3]]
        else:
            out += [(x, y) for x in range(w) if a.pixel(x, y) != b.pixel(x, y)]
    return out


def bounds(points):
    """(x, y, width, height) of the smallest rectangle holding the points."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def unlocked(shot):
    """True when Main's window shows itself unlocked: its page's title (入荷商品登録画面 and the
    like, top left) is drawn black. A locked window (a scan's second, a long command, a box
    open over it) draws it grey."""
    _x, _y, w, h = shot.rect
    ink = sum(1 for y in range(4, min(44, h)) for x in range(20, min(300, w))
              if max(shot.pixel(x, y)) < 64)
    return ink > 100


def only_caret(points):
    """True when the differing points fit one caret-sized bar (or there are none)."""
    if not points:
        return True
    _x, _y, w, h = bounds(points)
    return w <= CARET_WIDTH and h <= CARET_HEIGHT


class Window:
    """A top-level window of a program: its X id and the screen rectangle of its contents."""

    def __init__(self, wid, rect):
        self.wid = wid
        self.rect = rect


class Display:
    """An Xvfb server on a free display number with openbox managing its windows."""

    def __init__(self, width=1400, height=900, timeout=orve2e.DEFAULT_TIMEOUT, wm=True):
        self.folder = tempfile.mkdtemp(prefix="xscreen-")
        self.width, self.height = width, height
        self.xvfb = self.wm = None
        self.grabs_saved = 0
        try:
            self._start_server(timeout)
            if wm:
                self._start_wm(timeout)
        except BaseException:
            self.close()
            raise

    # ----- start and stop -----------------------------------------------------------------

    def _start_server(self, timeout):
        read_end, write_end = os.pipe()
        try:
            with open(os.path.join(self.folder, "Xvfb.log"), "wb") as log:
                self.xvfb = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                     "%dx%dx24" % (self.width, self.height), "-nolisten", "tcp", "-noreset",
                     "-bs"],
                    pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log)
            os.close(write_end)
            write_end = None
            # The server writes its display number once it accepts clients.
            number = b""
            deadline = time.monotonic() + timeout
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or self.xvfb.poll() is not None:
                    raise RuntimeError("Xvfb did not start: " + self._log("Xvfb.log"))
                ready, _w, _x = select.select([read_end], [], [], left)
                if ready:
                    chunk = os.read(read_end, 16)
                    if not chunk:
                        raise RuntimeError("Xvfb did not start: " + self._log("Xvfb.log"))
                    number += chunk
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.name = ":" + number.decode().strip()

    def _start_wm(self, timeout):
        ready = os.path.join(self.folder, "wm-ready")
        env = self.tool_env()
        # Its own configuration and cache folders: nothing of the user's session.
        env["XDG_CONFIG_HOME"] = os.path.join(self.folder, "config")
        env["XDG_CACHE_HOME"] = os.path.join(self.folder, "cache")
        with open(os.path.join(self.folder, "openbox.log"), "wb") as log:
            self.wm = subprocess.Popen(
                ["openbox", "--sm-disable", "--startup", "touch " + ready], env=env,
                stdout=subprocess.DEVNULL, stderr=log)
        orve2e.wait_until(lambda: os.path.exists(ready) or self.wm.poll() is not None,
                          timeout, "the window manager")
        if self.wm.poll() is not None:
            raise RuntimeError("openbox ended: " + self._log("openbox.log"))

    def _log(self, name):
        try:
            with open(os.path.join(self.folder, name), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def close(self):
        for proc in (self.wm, self.xvfb):
            if proc is not None and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        if self.grabs_saved:
            print("screen grabs kept in", self.folder)
        else:
            shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    # ----- environment --------------------------------------------------------------------

    @property
    def env(self):
        """What a program needs to show its windows on this display."""
        return {"DISPLAY": self.name, "QT_QPA_PLATFORM": "xcb"}

    def tool_env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        env.pop("XAUTHORITY", None)
        return env

    def run(self, *args):
        return subprocess.run(list(args), env=self.tool_env(), check=True,
                              capture_output=True, timeout=orve2e.DEFAULT_TIMEOUT).stdout

    # ----- windows ------------------------------------------------------------------------

    def _windows_of(self, pid):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               env=self.tool_env(), capture_output=True,
                               timeout=orve2e.DEFAULT_TIMEOUT)
        return [int(w) for w in found.stdout.split()]

    def windows_of(self, proc):
        """The X ids of the visible windows of program `proc`."""
        return set(self._windows_of(proc.pid))

    def _name_of(self, wid):
        done = subprocess.run(["xdotool", "getwindowname", str(wid)], env=self.tool_env(),
                              capture_output=True, timeout=orve2e.DEFAULT_TIMEOUT)
        return done.stdout.decode("utf-8", "replace").rstrip("\n")

    def geometry(self, wid):
        """(x, y, width, height) of a window's contents on the screen, or None when it is not
        viewable."""
        info = subprocess.run(["xwininfo", "-id", str(wid)], env=self.tool_env(),
                              capture_output=True, timeout=orve2e.DEFAULT_TIMEOUT)
        values = {}
        for line in info.stdout.decode("utf-8", "replace").splitlines():
            key, _sep, value = line.strip().partition(":")
            values[key] = value.strip()
        if values.get("Map State") != "IsViewable":
            return None
        x = int(values["Absolute upper-left X"])
        y = int(values["Absolute upper-left Y"])
        w, h = int(values["Width"]), int(values["Height"])
        # Only what lies on the screen can be grabbed.
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + w, self.width), min(y + h, self.height)
        return (x0, y0, x1 - x0, y1 - y0) if x1 > x0 and y1 > y0 else None

    def frame(self, wid):
        """(x, y, width, height) of a window with the window manager's frame around it, on or
        off the screen."""
        info = subprocess.run(["xwininfo", "-id", str(wid)], env=self.tool_env(),
                              capture_output=True, timeout=orve2e.DEFAULT_TIMEOUT, check=True)
        values = {}
        for line in info.stdout.decode("utf-8", "replace").splitlines():
            key, _sep, value = line.strip().partition(":")
            values[key] = value.strip()
        x = int(values["Absolute upper-left X"])
        y = int(values["Absolute upper-left Y"])
        w, h = int(values["Width"]), int(values["Height"])
        # left, right, top, bottom; absent without a window manager.
        extents = subprocess.run(["xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"],
                                 env=self.tool_env(), capture_output=True,
                                 timeout=orve2e.DEFAULT_TIMEOUT).stdout.decode()
        _name, sep, numbers = extents.partition("=")
        left, right, top, bottom = ([int(n) for n in numbers.split(",")] if sep
                                    else [0, 0, 0, 0])
        return (x - left, y - top, w + left + right, h + top + bottom)

    def stacking(self):
        """The X ids of the managed windows, bottom to top, as the window manager stacks them
        (_NET_CLIENT_LIST_STACKING)."""
        out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"],
                             env=self.tool_env(), capture_output=True,
                             timeout=orve2e.DEFAULT_TIMEOUT).stdout.decode()
        _name, sep, ids = out.partition("#")
        return [int(w, 16) for w in ids.replace(",", " ").split()] if sep else []

    def wait_window(self, proc, caption, timeout=orve2e.DEFAULT_TIMEOUT):
        """Waits until program `proc` shows a window captioned `caption`; returns it."""
        def find():
            if proc.poll() is not None:
                raise RuntimeError("the program ended before showing " + repr(caption))
            for wid in self._windows_of(proc.pid):
                if self._name_of(wid) == caption:
                    rect = self.geometry(wid)
                    if rect:
                        return Window(wid, rect)
            return None
        return orve2e.wait_until(find, timeout, "window " + repr(caption))

    def wait_gone(self, proc, caption, timeout=orve2e.DEFAULT_TIMEOUT):
        """Waits until program `proc` shows no window captioned `caption`."""
        def gone():
            return all(self._name_of(wid) != caption or not self.geometry(wid)
                       for wid in self._windows_of(proc.pid))
        orve2e.wait_until(gone, timeout, "window %r to close" % caption)

    def key(self, *keys):
        """Presses keys (xdotool key names) on the keyboard, into the focused window."""
        self.run("xdotool", "key", *keys)

    def type_line(self, text):
        """Types text and Enter on the keyboard, into the focused window."""
        self.run("xdotool", "type", "--delay", "30", text)
        self.run("xdotool", "key", "Return")

    # ----- grabs ------------------------------------------------------------------------

    def grab(self):
        # One GetImage of the root: xwd -root reads window by window once a window has a
        # colormap of its own, and leaves a window lying wholly over another black.
        return grab_root(self.name, self.width, self.height)

    def shot(self, window):
        """A grab of the window where it is now (it may have been moved)."""
        window.rect = self.geometry(window.wid) or window.rect
        return Shot(self.grab(), window.rect)

    def settle(self, window, timeout=orve2e.DEFAULT_TIMEOUT, accept=None, what="the window"):
        """A shot taken once the window has stopped changing: three shots in a row, at least
        0.2 s apart, that agree (a caret aside), the last one also satisfying accept(shot)
        when given. Raises TimeoutError with the last shot as its second argument."""
        deadline = time.monotonic() + timeout
        previous, stable = None, 0
        while True:
            current = self.shot(window)
            if previous is not None and only_caret(difference(previous, current)):
                stable += 1
            else:
                stable = 0
            previous = current
            if stable >= 2 and (accept is None or accept(current)):
                return current
            if time.monotonic() >= deadline:
                raise TimeoutError("%s did not settle within %.0f s" % (what, timeout), current)
            time.sleep(0.2)

    def changed(self, window, before, what, ready=None):
        """The window's settled shot once it differs from the shot `before` by more than a
        caret and, with `ready`, ready(shot) accepts it (e.g. `unlocked`)."""
        return self.settle(window, what=what, accept=lambda s: (
            not only_caret(difference(before, s)) and (ready is None or ready(s))))

    def refreshed(self, window, timeout=orve2e.DEFAULT_TIMEOUT):
        """Forces every window to repaint itself and returns the window's settled shot. The
        screen is first covered in REFRESH_COLOUR: until the window has painted itself again
        that colour stays in it."""
        self.run("xrefresh", "-solid", "rgb:%02x/%02x/%02x" % REFRESH_COLOUR)

        def repainted(shot):
            return shot.image.count_colour(shot.rect, REFRESH_COLOUR) == 0
        try:
            return self.settle(window, timeout, repainted, "the window after a full repaint")
        except TimeoutError as e:
            raise AssertionError("the window did not repaint itself after an expose: "
                                 + self.keep(e.args[1], "not-repainted"))

    def keep(self, shot, label):
        """Saves a shot as a PNG file; returns its path."""
        self.grabs_saved += 1
        path = os.path.join(self.folder, "%02d-%s.png" % (self.grabs_saved, label))
        shot.save_png(path)
        return path

    def assert_repainted(self, test, window, before, what, changes=True, ready=None):
        """Fails `test` unless the window, once settled, shows what a full repaint shows and,
        with `changes`, differs from the shot `before` by more than a caret. With `ready`, the
        settled shot is one that ready(shot) accepts too: the state the step ends in (e.g.
        `unlocked`), not a stop on the way. Returns the repainted shot (the next step's
        `before`)."""
        def changed(shot):
            return not only_caret(difference(before, shot))

        def reached(shot):
            return (not changes or changed(shot)) and (ready is None or ready(shot))
        try:
            shown = self.settle(window, accept=reached, what="the window after " + what)
        except TimeoutError as e:
            if ready is not None and not ready(e.args[1]):
                test.fail("after %s the window did not reach its state: %s"
                          % (what, self.keep(e.args[1], "not-ready")))
            if not changes or changed(e.args[1]):
                raise  # it kept changing
            test.fail("%s changed nothing on the screen; before %s, after %s"
                      % (what, self.keep(before, "before"), self.keep(e.args[1], "after")))
        repaint = self.refreshed(window)
        stale = difference(shown, repaint)
        if not only_caret(stale):
            x, y, w, h = bounds(stale)
            test.fail("after %s the window shows something else than a full repaint: %d "
                      "pixels differ in %dx%d at (%d, %d) of the window; shown %s, repainted %s"
                      % (what, len(stale), w, h, x, y, self.keep(shown, "shown"),
                         self.keep(repaint, "repainted")))
        return repaint


# ----- grabs of the screen as it is ---------------------------------------------------------
#
# `xwd -root` reads the screen window by window whenever windows use colormaps of their own
# (every Qt window does) and then leaves a window that lies wholly over another one black.
# The screen itself is right: one GetImage of the root window reads it as shown.

import ctypes
import ctypes.util


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


_XLIB = None
_IGNORE_ERRORS = None


def _xlib():
    """libX11, with the calls used here typed; an X error is returned, not fatal."""
    global _XLIB, _IGNORE_ERRORS
    if _XLIB is None:
        name = ctypes.util.find_library("X11")
        if not name:
            raise RuntimeError("libX11 is not installed")
        x = ctypes.CDLL(name)
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(_XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        _IGNORE_ERRORS = handler(lambda _display, _event: 0)
        x.XSetErrorHandler.argtypes = [handler]
        x.XSetErrorHandler(_IGNORE_ERRORS)
        _XLIB = x
    return _XLIB


def grab_root(display_name, width, height):
    """The screen of X display `display_name` as one image, read in one GetImage request."""
    x = _xlib()
    dpy = x.XOpenDisplay(display_name.encode())
    if not dpy:
        raise RuntimeError("cannot open display " + display_name)
    try:
        image = x.XGetImage(dpy, x.XDefaultRootWindow(dpy), 0, 0, width, height, 0xFFFFFFFF,
                            2)  # ZPixmap
        if not image:
            raise RuntimeError("cannot read the screen of " + display_name)
        try:
            im = image.contents
            if im.depth < 24 or im.bits_per_pixel not in (24, 32):
                raise ValueError("unexpected screen image: %d bits a pixel, depth %d"
                                 % (im.bits_per_pixel, im.depth))
            data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
            return Image(im.width, im.height, im.bytes_per_line, im.bits_per_pixel // 8, data,
                         im.byte_order == 0)
        finally:
            x.XDestroyImage(image)
    finally:
        x.XCloseDisplay(dpy)


class ScreenTestCase(unittest.TestCase):
    """A test with a display of its own; its installations are closed after it."""

    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.close)

    def installation(self, **kw):
        inst = orve2e.Installation(**kw)
        self.addCleanup(inst.close)
        return inst

    def start_shown(self, inst, program, caption, env=None):
        """`program` of `inst` started on the display, its window shown and its reader open:
        the process and the window."""
        proc = inst.start(program, dict(self.display.env, **(env or {})))
        window = self.display.wait_window(proc, caption)
        inst.wait_reader_open(proc)
        return proc, window

    def box_ids(self, title_part):
        """The visible windows whose caption holds title_part."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title_part],
                               env=self.display.tool_env(), capture_output=True,
                               timeout=orve2e.DEFAULT_TIMEOUT)
        return found.stdout.split()

    def wait_box(self, title_part):
        return orve2e.wait_until(lambda: self.box_ids(title_part), what="box " + title_part)

    def focused(self):
        done = subprocess.run(["xdotool", "getwindowfocus"], env=self.display.tool_env(),
                              capture_output=True, timeout=orve2e.DEFAULT_TIMEOUT)
        return done.stdout.strip()

    def key(self, key, window_ids):
        """Types key on the keyboard once one of the windows has the focus."""
        orve2e.wait_until(lambda: self.focused() in window_ids, what="the focus for " + key)
        self.display.run("xdotool", "key", key)

    def answer(self, title_part, key):
        """Types key into the open box once it has the focus, and waits until it has gone."""
        self.key(key, self.wait_box(title_part))
        orve2e.wait_until(lambda: not self.box_ids(title_part), what=title_part + " closed")
