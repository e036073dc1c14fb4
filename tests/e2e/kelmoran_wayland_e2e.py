#!/usr/bin/python3
"""End-to-end checks of the real game as a native Wayland client: SDL's Wayland driver, a
private weston nested in a private Xvfb, input through xdotool into weston's X window.

Usage: kelmoran_wayland_e2e.py --game PATH --art DIR --artifacts DIR [--replay PATH]
                               [--weston-module PATH] --check NAME
--weston-module is the module that gives weston a close shortcut (weston_close_key.cpp); without
it close_exits_zero skips. Exit status: 0 passed, 1 failed, 77 skipped.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import kelmoran_e2e as e2e  # noqa: E402
from frame import Box  # noqa: E402
from scene import Art  # noqa: E402
from session import CheckFailed, Session, XServer, run_check, wait_until  # noqa: E402
from weston import Weston  # noqa: E402

WIDTH, HEIGHT = e2e.WIDTH, e2e.HEIGHT
EVERYTHING = Box(0, 0, WIDTH - 1, HEIGHT - 1)
OUTPUT_WIDTH, OUTPUT_HEIGHT = 800, 600
# On weston's panel, where no window is ever placed: the game starts with no pointer over it.
POINTER_ON_PANEL = (400, 16)
# Where the title bar of the frame libdecor draws lies: a strip of it left of the centred title,
# as (left, top, right, bottom) relative to the window's top-left corner.
TITLE_STRIP = (4, -20, 60, -6)
# The title bar is near black while the window has the focus, a lighter grey without it.
ACTIVE_TITLE_BRIGHTEST = 0x20
INACTIVE_TITLE = (0x28, 0x60)
# How long the frame may take to follow a change of the focus.
TITLE_TIMEOUT = 5.0
IDLE_SECONDS = 10.0
IDLE_CPU_LIMIT = 0.01  # share of one core
CLOSE_SHORTCUT = "alt+F4"
# libdecor's minimise button, the third from the title bar's right end, relative to the window's
# top-left corner.
MINIMIZE_BUTTON = (WIDTH - 80, -12)
# desktop-shell's switcher: while its modifier (Super unless weston.ini says otherwise) is held,
# Tab shows the windows in turn, minimised ones too; letting go restores and activates the one
# shown. weston's panel has no window list, so this is the player's way back.
SWITCHER_SHORTCUT = "super+Tab"
# From the window being on the output again to its showing the right picture, the median of a
# few restores; then how long the picture must hold once the game has the focus back, so that a
# stale frame the game commits as it wakes is seen.
RESTORE_LATENCY = 0.050
RESTORES = 3
RESTORED_SETTLE = 0.5


class WaylandSession(Session):
    """The game on weston. `window` is the compositor's view of the game's toplevel; frames are
    read from weston's output window on the X server, where the compositor shows them."""

    def __init__(self, game, artifacts, close_module):
        self.closable = bool(close_module)
        self.x_server = XServer(os.path.join(artifacts, "xvfb.log"))
        self.compositor = None
        try:
            self.compositor = Weston(self.x_server.display, os.path.join(artifacts, "weston.log"),
                                     OUTPUT_WIDTH, OUTPUT_HEIGHT,
                                     [close_module] if close_module else [])
            self.output_window = self.compositor.output_window
            self.compositor.put_pointer(*POINTER_ON_PANEL)
        except BaseException:
            self._stop_servers()
            raise
        self.others = []
        super().__init__(game, artifacts, WIDTH, HEIGHT, server=self.x_server)

    def _stop_servers(self):
        if self.compositor is not None:
            self.compositor.stop()
            self.compositor = None
        self.x_server.stop()

    def env(self):
        env = self.compositor.client_env(super().env())
        env["SDL_VIDEODRIVER"] = "wayland"
        return env

    def _find_window(self):
        return self.view()

    def view(self):
        """The game's toplevel as the compositor's scene graph lists it; None while it is
        minimised, as desktop-shell then keeps it in a layer it does not show."""
        self._game_alive()
        for view in self.compositor.toplevels():
            if view.pid == self.game.pid:
                return view
        return None

    def _focused(self):
        # weston gives the keyboard to a window as it maps it; the X server must give weston its
        # keyboard, as a desktop would the window of a nested compositor.
        status, _ = self.xdotool("windowfocus", "--sync", str(self.output_window))
        return status == 0

    def output(self):
        self._game_alive()
        return self.display.window_image(self.output_window, OUTPUT_WIDTH, OUTPUT_HEIGHT)

    def shot(self, output=None):
        """The window's area of the output, read now or taken from output."""
        output = self.output() if output is None else output
        self.last_frame = output.crop(Box.sized(self.window.x, self.window.y, WIDTH, HEIGHT))
        return self.last_frame

    def pointer_to(self, x, y):
        self.xdotool("mousemove", "--sync", "--window", str(self.output_window),
                     str(self.window.x + x), str(self.window.y + y))

    def title_bar(self, output=None):
        """"active", "inactive", or None where no title bar shows above the window: the strip
        TITLE_STRIP of the output (read now or taken from output), of one colour throughout."""
        output = self.output() if output is None else output
        left, top, right, bottom = TITLE_STRIP
        strip = Box(self.window.x + left, self.window.y + top,
                    self.window.x + right, self.window.y + bottom)
        colours = {output.pixel(x, y) for x in range(strip.x0, strip.x1 + 1)
                   for y in range(strip.y0, strip.y1 + 1)}
        if len(colours) != 1:
            return None
        brightest = max(colours.pop())
        if brightest <= ACTIVE_TITLE_BRIGHTEST:
            return "active"
        if INACTIVE_TITLE[0] <= brightest <= INACTIVE_TITLE[1]:
            return "inactive"
        return None

    def other_window(self):
        """Another client's window, which takes the focus from the game as it maps; it ends as the
        session closes, or when killed."""
        other = subprocess.Popen(["weston-simple-shm"], env=self.compositor.client_env(self.env()),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        self.others.append(other)
        return other

    def minimize(self):
        """A click on the frame's minimise button: the game asks the compositor to minimise its
        window (xdg_toplevel.set_minimized); the pointer then goes back to the panel, so that
        the restored window has none over it."""
        self.pointer_to(*MINIMIZE_BUTTON)
        self.click(1)
        self.compositor.put_pointer(*POINTER_ON_PANEL)

    def close_window(self):
        """The compositor asks the window with the keyboard focus to close."""
        self.xdotool("key", CLOSE_SHORTCUT)

    def cpu_seconds(self):
        with open(f"/proc/{self.game.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def close(self):
        for other in self.others:
            if other.poll() is None:
                other.kill()
                other.wait()
        super().close()
        self._stop_servers()


def check_window_identity(session):
    view = session.window
    if view.title != "MainForm":
        raise CheckFailed(f'the window is titled {view.title!r}, expected "MainForm"')
    # What desktops match to the desktop entry's StartupWMClass, as the X11 window class.
    if view.app_id != "Kelmoran":
        raise CheckFailed(f'the window\'s app id is {view.app_id!r}, expected "Kelmoran"')
    if (view.width, view.height) != (WIDTH, HEIGHT):
        raise CheckFailed(f"the window is {view.width} x {view.height}, "
                          f"expected {WIDTH} x {HEIGHT}: {view}")
    print(f"window: {view}")


def check_first_frame(session, replay):
    if not replay:
        raise e2e.Skipped("kelmoran-replay is not built yet")
    expected = e2e.replay_frame(replay, "tick\n", session.artifacts, "replay-start")
    if session.first_frame != expected:
        session.first_frame.save_png(os.path.join(session.artifacts, "first-frame.png"))
        wrong = e2e.differences(session.first_frame, expected, EVERYTHING)
        raise CheckFailed("the first frame differs from the replay's after one tick: "
                          f"{e2e.describe(wrong, session.first_frame, expected)}")


def wait_for_title_bar(session, expected, when):
    seen = []

    def shows():
        seen.append(session.title_bar())
        return seen[-1] == expected
    try:
        wait_until(shows, f"the {expected} title bar above the window {when}", TITLE_TIMEOUT, 0.1)
    except CheckFailed as failure:
        raise CheckFailed(f"{failure}; the strip {TITLE_STRIP} above it last showed "
                          f"{seen[-1] or 'no title bar'}")


def check_title_bar_at_start(session):
    """With the pointer elsewhere and nothing moving, the window has its frame at once."""
    e2e.stable_frame(session, EVERYTHING, quiet=1.0)
    wait_for_title_bar(session, "active", "at start, the game at rest")


def check_title_bar_after_focus_change(session):
    """The frame follows the focus going to another window and coming back, the game at rest."""
    e2e.stable_frame(session, EVERYTHING, quiet=1.0)
    wait_for_title_bar(session, "active", "at start")
    other = session.other_window()
    wait_for_title_bar(session, "inactive", "once another window took the focus")
    other.kill()
    other.wait()
    wait_for_title_bar(session, "active", "once the other window went and the focus came back")


def check_arrows_walk_after_title_click(session, art):
    """A click on the title bar leaves the keyboard with the game: the arrows walk."""
    session.pointer_to(TITLE_STRIP[0] + 20, (TITLE_STRIP[1] + TITLE_STRIP[3]) // 2)
    session.click(1)
    time.sleep(0.5)
    e2e.check_hero_walks_right(session, art)


def check_close_exits_zero(session):
    if not session.closable:
        raise e2e.Skipped("weston has no close shortcut without the module of "
                          "weston_close_key.cpp (it needs libweston-10-dev to build)")
    session.close_window()
    status = session.wait_exit(10)
    if status != 0:
        raise CheckFailed(f"closing ended the game with status {status}, expected 0; "
                          f"stderr: {session.game_stderr()!r}")


def restored_picture_latency(session, expected):
    """Seconds from the window being on the output again, at full opacity, after a restore
    through the switcher to its area showing expected for good: from then on until
    RESTORED_SETTLE after its title bar is active again."""
    not_before = time.monotonic()
    restore = subprocess.Popen(["xdotool", "key", SWITCHER_SHORTCUT], env=session.env(),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while True:
            # The window came on after the last scene graph that lacked it began.
            started = time.monotonic()
            view = session.view()
            if view is not None and view.alpha == 1:
                break
            if started - not_before > TITLE_TIMEOUT:
                raise CheckFailed(f"restored: the window is not on the output again "
                                  f"{TITLE_TIMEOUT:g} s after {SWITCHER_SHORTCUT}")
            not_before = started
            time.sleep(0.002)
        session.window = view
        right_since = active_since = None
        while True:
            output = session.output()
            live, title = session.shot(output), session.title_bar(output)
            # Taken after the picture was read, so a slow read lengthens, never hides, a delay.
            now = time.monotonic()
            right_since = (right_since or now) if live == expected else None
            if active_since is None and title == "active":
                active_since = now
            if right_since is not None and active_since is not None and \
                    now - max(right_since, active_since) >= RESTORED_SETTLE:
                return right_since - not_before
            if now - not_before > TITLE_TIMEOUT:
                break
            time.sleep(0.002)
    finally:
        restore.wait(10)
    if live != expected:
        live.save_png(os.path.join(session.artifacts, "restored-live.png"))
        wrong = e2e.differences(live, expected, EVERYTHING)
        raise CheckFailed(f"restored: {TITLE_TIMEOUT:g} s after the window is on the output "
                          f"again it does not show the replay's frame: "
                          f"{e2e.describe(wrong, live, expected)}")
    raise CheckFailed(f"restored: {TITLE_TIMEOUT:g} s after the window is on the output again "
                      f"the strip {TITLE_STRIP} above it shows {title or 'no title bar'}, "
                      "not the active title bar")


def check_minimize_restore_shows_right_picture(session, replay):
    """The compositor shows the buffer it kept while the window was minimised, and the game
    is not told of it; what it commits as the focus comes back must not be stale or blank."""
    if not replay:
        raise e2e.Skipped("kelmoran-replay is not built yet")
    expected = e2e.replay_frame(replay, "tick\n", session.artifacts, "replay-restored")
    wait_until(lambda: session.shot() == expected,
               "the window to show the replay's frame before minimising", TITLE_TIMEOUT)
    latencies = []
    for _ in range(RESTORES):
        session.minimize()
        wait_until(lambda: session.view() is None, "the window to leave the output once "
                   "its minimise button was clicked", TITLE_TIMEOUT)
        time.sleep(0.3)
        latencies.append(restored_picture_latency(session, expected))
    shown = ", ".join(f"{latency * 1000:.0f}" for latency in latencies)
    print(f"restored: the right picture {shown} ms after the window was on the output again")
    if statistics.median(latencies) > RESTORE_LATENCY:
        raise CheckFailed(f"restored: the right picture shows {shown} ms after the window is on "
                          f"the output again, a median over {RESTORE_LATENCY * 1000:.0f} ms")


def check_idle_cpu(session):
    """With no input, the game shows the same picture: it should barely use the processor."""
    e2e.stable_frame(session, EVERYTHING, quiet=1.0)
    before, started = session.cpu_seconds(), time.monotonic()
    time.sleep(IDLE_SECONDS)
    share = (session.cpu_seconds() - before) / (time.monotonic() - started)
    print(f"idle CPU: {100 * share:.2f} % of a core over {IDLE_SECONDS:g} s")
    if share >= IDLE_CPU_LIMIT:
        raise CheckFailed(f"the idle game used {100 * share:.2f} % of a core, "
                          f"expected under {100 * IDLE_CPU_LIMIT:g} %")


CHECKS = {
    "window_identity": lambda s, a: check_window_identity(s),
    "first_frame": lambda s, a: check_first_frame(s, a.replay),
    "arrows_walk": lambda s, a: e2e.check_hero_walks_right(s, a.art),
    "click_sends_teste": lambda s, a: e2e.check_click_sends_teste(s),
    "title_bar_at_start": lambda s, a: check_title_bar_at_start(s),
    "title_bar_after_focus_change": lambda s, a: check_title_bar_after_focus_change(s),
    "arrows_walk_after_title_click": lambda s, a: check_arrows_walk_after_title_click(s, a.art),
    "close_exits_zero": lambda s, a: check_close_exits_zero(s),
    "idle_cpu": lambda s, a: check_idle_cpu(s),
    "minimize_restore_shows_right_picture":
        lambda s, a: check_minimize_restore_shows_right_picture(s, a.replay),
}


def run(args):
    os.makedirs(args.artifacts, exist_ok=True)
    args.art = Art(args.art)
    args.replay = e2e.find_replay(args.replay, args.game)
    session = WaylandSession(args.game, args.artifacts, args.weston_module)
    run_check(session, lambda s: CHECKS[args.check](s, args), args.artifacts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--art", required=True)
    parser.add_argument("--artifacts", default=tempfile.gettempdir())
    parser.add_argument("--replay", default="")
    parser.add_argument("--weston-module", default="")
    parser.add_argument("--check", required=True, choices=sorted(CHECKS))
    args = parser.parse_args()
    args.artifacts = os.path.join(args.artifacts, args.check)
    try:
        run(args)
    except e2e.Skipped as reason:
        return e2e.report_skip(args.check, reason)
    except CheckFailed as failure:
        print(f"FAILED {args.check}: {failure}\n(artifacts in {args.artifacts})")
        return 1
    print(f"PASSED {args.check}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
