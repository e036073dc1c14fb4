"""The little of Xlib the driver needs, through ctypes: window pixels, a polite close, and what
a hostile or busy neighbour does (a forged configure event, a keyboard grab)."""
import array
import ctypes
import ctypes.util
import sys

from frame import Frame

xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")

_ZPixmap = 2
_ALL_PLANES = ctypes.c_ulong(-1).value
_ClientMessage = 33
_ConfigureNotify = 22
_NoEventMask = 0
_StructureNotifyMask = 1 << 17
_GrabModeAsync = 1
_GrabSuccess = 0
_CurrentTime = 0
_AnyPropertyType = 0
_IsViewable = 2


class _XImage(ctypes.Structure):
    # Only the leading fields are read; the struct is never allocated here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XConfigureEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("above", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("xconfigure", _XConfigureEvent),
                ("pad", ctypes.c_long * 24)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)

xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
xlib.XGetImage.restype = ctypes.POINTER(_XImage)
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                      ctypes.POINTER(_XWindowAttributes)]
xlib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
xlib.XInternAtom.restype = ctypes.c_ulong
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                            ctypes.POINTER(_XEvent)]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                               ctypes.c_int, ctypes.c_ulong]
xlib.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_void_p)]
xlib.XFree.argtypes = [ctypes.c_void_p]
xlib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p),
                            ctypes.POINTER(ctypes.c_uint)]
xlib.XSetErrorHandler.argtypes = [ERROR_HANDLER]
xlib.XSetErrorHandler.restype = ctypes.c_void_p


class XError(RuntimeError):
    pass


class Display:
    """One connection to the test's X server. X errors (a window that has gone) raise XError
    instead of ending the driver, as Xlib's default handler would."""

    def __init__(self, name):
        self._errors = []
        self._handler = ERROR_HANDLER(self._on_error)  # kept alive while installed
        xlib.XSetErrorHandler(self._handler)
        self._dpy = xlib.XOpenDisplay(name.encode())
        if not self._dpy:
            raise XError(f"cannot open display {name}")

    def _on_error(self, _dpy, _event):
        self._errors.append("X error")
        return 0

    def _raise_pending(self, what):
        xlib.XSync(self._dpy, 0)
        if self._errors:
            self._errors.clear()
            raise XError(what)

    def close(self):
        if self._dpy:
            xlib.XCloseDisplay(self._dpy)
            self._dpy = None

    def window_image(self, window, width, height):
        """The window's pixels as a Frame of (red, green, blue) bytes."""
        image = xlib.XGetImage(self._dpy, window, 0, 0, width, height, _ALL_PLANES, _ZPixmap)
        self._raise_pending(f"cannot read window 0x{window:x}")
        if not image:
            raise XError(f"cannot read window 0x{window:x}")
        try:
            return _to_frame(image.contents)
        finally:
            xlib.XDestroyImage(image)

    def _attributes(self, window):
        attributes = _XWindowAttributes()
        xlib.XGetWindowAttributes(self._dpy, window, ctypes.byref(attributes))
        self._raise_pending(f"cannot read the attributes of window 0x{window:x}")
        return attributes

    def viewable(self, window):
        """Whether the window and all its ancestors are mapped, so that its pixels can show."""
        return self._attributes(window).map_state == _IsViewable

    def frame_geometry(self, window):
        """(x, y, width, height) of the window's ancestor that is a child of the root: the frame
        a window manager put around it, or the window itself where there is none."""
        while True:
            root, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), \
                ctypes.c_void_p(), ctypes.c_uint()
            status = xlib.XQueryTree(self._dpy, window, ctypes.byref(root), ctypes.byref(parent),
                                     ctypes.byref(children), ctypes.byref(count))
            if children:
                xlib.XFree(children)
            self._raise_pending(f"cannot read the parent of window 0x{window:x}")
            if not status:
                raise XError(f"cannot read the parent of window 0x{window:x}")
            if parent.value == root.value:
                break
            window = parent.value
        attributes = self._attributes(window)
        return attributes.x, attributes.y, attributes.width, attributes.height

    def send_delete_window(self, window):
        """What a window manager sends when the user closes a window."""
        event = _XEvent()
        event.xclient.type = _ClientMessage
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(self._dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(self._dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        xlib.XSendEvent(self._dpy, window, 0, _NoEventMask, ctypes.byref(event))
        self._raise_pending(f"cannot send WM_DELETE_WINDOW to 0x{window:x}")


    def send_configure_notify(self, window, x, y, width, height):
        """A configure event any client may forge: the window claims to be width x height."""
        event = _XEvent()
        configure = event.xconfigure
        configure.type = _ConfigureNotify
        configure.event = configure.window = window
        configure.x, configure.y, configure.width, configure.height = x, y, width, height
        xlib.XSendEvent(self._dpy, window, 0, _StructureNotifyMask, ctypes.byref(event))
        self._raise_pending(f"cannot send ConfigureNotify to 0x{window:x}")

    def grab_keyboard(self):
        """Takes the keyboard for this connection, as a window switcher does."""
        status = xlib.XGrabKeyboard(self._dpy, xlib.XDefaultRootWindow(self._dpy), 0,
                                    _GrabModeAsync, _GrabModeAsync, _CurrentTime)
        self._raise_pending("cannot grab the keyboard")
        if status != _GrabSuccess:
            raise XError(f"the keyboard grab was refused (status {status})")

    def ungrab_keyboard(self):
        xlib.XUngrabKeyboard(self._dpy, _CurrentTime)
        self._raise_pending("cannot release the keyboard")

    def root_property_set(self, name):
        """Whether the root window carries the property, e.g. a window manager's mark."""
        atom = xlib.XInternAtom(self._dpy, name, 1)
        if not atom:
            return False
        kind, size, count, left = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), \
            ctypes.c_ulong()
        data = ctypes.c_void_p()
        xlib.XGetWindowProperty(self._dpy, xlib.XDefaultRootWindow(self._dpy), atom, 0, 1, 0,
                                _AnyPropertyType, ctypes.byref(kind), ctypes.byref(size),
                                ctypes.byref(count), ctypes.byref(left), ctypes.byref(data))
        if data:
            xlib.XFree(data)
        return kind.value != 0


def _shift(mask):
    return (mask & -mask).bit_length() - 1


def _to_frame(image):
    masks = (image.red_mask, image.green_mask, image.blue_mask)
    if image.byte_order == 0 and image.bits_per_pixel == 16:
        return _to_frame_16(image, masks)
    if image.byte_order != 0 or image.bits_per_pixel != 32 or any(m >> _shift(m) != 0xFF or _shift(m) % 8 for m in masks):
        raise XError(f"unexpected pixel layout: byte order {image.byte_order}, "
                     f"{image.bits_per_pixel} bits, masks {masks}")
    w, h, stride = image.width, image.height, image.bytes_per_line
    raw = ctypes.string_at(image.data, stride * h)
    if stride != 4 * w:
        raw = b"".join(raw[y * stride:y * stride + 4 * w] for y in range(h))
    # Byte offsets of the channels inside a little-endian 32-bit pixel.
    rgb = bytearray(3 * w * h)
    for channel, mask in enumerate(masks):
        rgb[channel::3] = raw[_shift(mask) // 8::4]
    return Frame(w, h, rgb)


def widen(value, bits):
    """A channel of `bits` bits as 8 bits, its top bits repeated below: full scale stays full."""
    value <<= 8 - bits
    while bits < 8:
        value |= value >> bits
        bits *= 2
    return value & 0xFF


_COLOURS_16 = {}


def _colours_16(masks):
    """The (red, green, blue) bytes of every 16-bit pixel value under these masks."""
    if masks not in _COLOURS_16:
        channels = [(_shift(m), (m >> _shift(m)).bit_length()) for m in masks]
        _COLOURS_16[masks] = [bytes(widen((p >> shift) & ((1 << bits) - 1), bits)
                                    for shift, bits in channels) for p in range(1 << 16)]
    return _COLOURS_16[masks]


def _to_frame_16(image, masks):
    w, h, stride = image.width, image.height, image.bytes_per_line
    raw = ctypes.string_at(image.data, stride * h)
    colours = _colours_16(masks)
    pixels = array.array("H")
    for y in range(h):
        pixels.frombytes(raw[y * stride:y * stride + 2 * w])
    if sys.byteorder != "little":
        pixels.byteswap()
    return Frame(w, h, b"".join(colours[p] for p in pixels))
