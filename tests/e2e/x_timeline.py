"""The X server's own clock for latency checks: when the server took in an input event the
driver faked, and when each drawing into a window reached it (the Damage extension). Both are
server timestamps, so a busy driver reading them late does not lengthen what is measured."""
import ctypes
import ctypes.util
import select
import time

from x11 import ERROR_HANDLER, xlib as _x

_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
_xdamage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")

_PropertyNotify = 28
_PropertyChangeMask = 1 << 22
_PropModeAppend = 2
_XA_STRING = 31
_XDamageNotify = 0
_XDamageReportRawRectangles = 0


class _XPropertyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("atom", ctypes.c_ulong), ("time", ctypes.c_ulong), ("state", ctypes.c_int)]


class _XRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort)]


class _XDamageNotifyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong),
                ("damage", ctypes.c_ulong), ("level", ctypes.c_int), ("more", ctypes.c_int),
                ("timestamp", ctypes.c_ulong), ("area", _XRectangle),
                ("geometry", _XRectangle)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xproperty", _XPropertyEvent),
                ("xdamage", _XDamageNotifyEvent), ("pad", ctypes.c_long * 24)]


_x.XCreateSimpleWindow.restype = ctypes.c_ulong
_x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                   ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                   ctypes.c_ulong]
_x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                               ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
_x.XFlush.argtypes = [ctypes.c_void_p]
_x.XPending.argtypes = [ctypes.c_void_p]
_x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
_x.XConnectionNumber.argtypes = [ctypes.c_void_p]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                       ctypes.c_ulong]
_xtst.XTestQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 4
_xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                           ctypes.POINTER(ctypes.c_int)]
_xdamage.XDamageCreate.restype = ctypes.c_ulong
_xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]


class TimelineError(RuntimeError):
    pass


def elapsed(later, earlier):
    """Milliseconds from one server timestamp to another; the server's clock wraps at 2**32."""
    return (later - earlier) % (1 << 32)


class Timeline:
    """A connection of its own to the server, watching one window for drawing."""

    def __init__(self, display_name):
        self._errors = []
        self._handler = ERROR_HANDLER(self._on_error)  # kept alive while installed
        _x.XSetErrorHandler(self._handler)
        self._dpy = _x.XOpenDisplay(display_name.encode())
        if not self._dpy:
            raise TimelineError(f"cannot open display {display_name}")
        try:
            base, error = ctypes.c_int(), ctypes.c_int()
            if not _xdamage.XDamageQueryExtension(self._dpy, ctypes.byref(base),
                                                  ctypes.byref(error)):
                raise TimelineError("the X server has no Damage extension")
            self._damage_notify = base.value + _XDamageNotify
            ints = [ctypes.c_int() for _ in range(4)]
            if not _xtst.XTestQueryExtension(self._dpy, *map(ctypes.byref, ints)):
                raise TimelineError("the X server has no XTEST extension")
            root = _x.XDefaultRootWindow(self._dpy)
            # Never mapped: only its property changes are wanted, for their timestamps.
            self._clock_window = _x.XCreateSimpleWindow(self._dpy, root, 0, 0, 1, 1, 0, 0, 0)
            _x.XSelectInput(self._dpy, self._clock_window, _PropertyChangeMask)
            self._clock_atom = _x.XInternAtom(self._dpy, b"KELMORAN_TEST_CLOCK", 0)
            self._drawn = []  # server times of drawing into watched windows, oldest first
            self._stamps = []
            _x.XSync(self._dpy, 0)
        except BaseException:
            self.close()
            raise

    def _on_error(self, _dpy, _event):
        self._errors.append("X error")
        return 0

    def close(self):
        if self._dpy:
            _x.XCloseDisplay(self._dpy)
            self._dpy = None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def watch(self, window):
        """Every drawing into window from now on is reported with the time the server did it."""
        _xdamage.XDamageCreate(self._dpy, window, _XDamageReportRawRectangles)
        _x.XSync(self._dpy, 0)
        if self._errors:
            self._errors.clear()
            raise TimelineError(f"cannot watch window 0x{window:x} for drawing")

    def _stamp_request(self):
        _x.XChangeProperty(self._dpy, self._clock_window, self._clock_atom, _XA_STRING, 8,
                           _PropModeAppend, b"", 0)

    def _take_events(self):
        event = _XEvent()
        while _x.XPending(self._dpy):
            _x.XNextEvent(self._dpy, ctypes.byref(event))
            if event.type == self._damage_notify:
                self._drawn.append(event.xdamage.timestamp)
            elif event.type == _PropertyNotify and \
                    event.xproperty.window == self._clock_window:
                self._stamps.append(event.xproperty.time)

    def _wait_for_stamp(self, timeout=10.0):
        deadline = time.monotonic() + timeout
        while not self._stamps:
            self._take_events()
            if self._stamps:
                break
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimelineError("the X server sent no timestamp")
            select.select([_x.XConnectionNumber(self._dpy)], [], [], left)
        return self._stamps.pop(0)

    def button(self, button, press):
        """Presses or releases a mouse button; returns the server time it did so at (the
        timestamp is taken as the request just before it is carried out)."""
        self._stamp_request()
        _xtst.XTestFakeButtonEvent(self._dpy, button, 1 if press else 0, 0)
        _x.XFlush(self._dpy)
        return self._wait_for_stamp()

    def drawn_since(self, since):
        """Server times of the drawing into watched windows at or after `since`, as far as
        the server has told so far (one round trip: nothing it did before is missing)."""
        _x.XSync(self._dpy, 0)
        self._take_events()
        return [t for t in self._drawn if elapsed(t, since) < (1 << 31)]

