#!/usr/bin/python3
"""End-to-end checks of the Windows build: kelmoran.exe under Wine in a real X window (one
private Xvfb for the run), driven by xdotool, with the Linux checks where they apply.

Usage: kelmoran_wine_e2e.py --game kelmoran.exe --replay kelmoran-replay.exe --art DIR
                            --artifacts DIR [--screenshot PNG] [--check NAME]...
Needs WINEPREFIX (and the rest of the Wine settings) in the environment. Prints one line per
check and a closing "N passed, N failed"; exit status 0 when all passed.
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import kelmoran_e2e as e2e  # noqa: E402
from frame import Box  # noqa: E402
from scene import Actor, Art, unscrolled_scene, with_actor  # noqa: E402
import x11  # noqa: E402
from session import CheckFailed, Session, WindowManager, XServer, wait_until  # noqa: E402

WINE = ["wine"]
WIDTH, HEIGHT = e2e.WIDTH, e2e.HEIGHT
EVERYTHING = Box(0, 0, WIDTH - 1, HEIGHT - 1)


class WineSession(Session):
    """The game under Wine. With no window manager, nothing hands the window the X input focus
    as a click on a desktop would, so the session gives it, as a user would."""

    def __init__(self, game, artifacts, server):
        self._focus_given = False
        super().__init__(game, artifacts, WIDTH, HEIGHT, runner=WINE, server=server)

    def env(self):
        # Wine's own errors on the game's stderr, so that a failed start says why.
        return dict(super().env(), WINEDEBUG="-all,err+all")

    def start_game(self):
        self._focus_given = False
        super().start_game()

    def _find_window(self):
        self._game_alive()
        status, out = self.xdotool("search", "--onlyvisible", "--name", "^MainForm$")
        return int(out.split()[0]) if status == 0 and out else None

    def _focused(self):
        if not self._focus_given:
            self.xdotool("windowfocus", "--sync", str(self.window))
            self._focus_given = True
        return super()._focused()

    def focus_elsewhere(self):
        """Gives the X input focus to the root window, as switching to another program does."""
        root = self.tool_output("xwininfo", "-root").split("Window id:")[1].split()[0]
        self.xdotool("windowfocus", "--sync", root)
        wait_until(lambda: not super(WineSession, self)._focused(), "the window to lose the focus")

    def focus_game(self):
        self.xdotool("windowfocus", "--sync", str(self.window))
        wait_until(lambda: super(WineSession, self)._focused(), "the window to get the focus back")


def check_window_identity(session):
    name = session.tool_output("xdotool", "getwindowname", str(session.window)).strip()
    if name != "MainForm":
        raise CheckFailed(f'window caption is {name!r}, expected "MainForm"')
    info = session.tool_output("xwininfo", "-id", str(session.window))
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    size = (int(fields["Width"]), int(fields["Height"]))
    if size != (WIDTH, HEIGHT):
        raise CheckFailed(f"client area is {size[0]} x {size[1]}, expected {WIDTH} x {HEIGHT}")


def check_focus_loss_releases_keys(session, art):
    """The right arrow held, the focus taken away, the key let go elsewhere (the game never
    sees that key-up), the focus given back: the hero must stand where the focus left it."""
    ground = unscrolled_scene(art, WIDTH, HEIGHT, [])
    start = e2e.hero_bounds(session.shot(), ground)
    if start is None:
        raise CheckFailed(f"no hero found in {e2e.HERO_BAND}")
    session.key_down("Right")
    try:
        wait_until(lambda: (e2e.hero_bounds(session.shot(), ground) or start).x0 >= start.x0 + 8,
                   "the hero, with the right arrow held, to move 8 pixels right", 30)
        session.focus_elsewhere()
        # Without the focus no tick runs: the picture stands still although the key is held.
        frozen = e2e.stable_frame(session, EVERYTHING, quiet=0.5)
    finally:
        session.key_up("Right")
    frozen_at = e2e.hero_bounds(frozen, ground)
    session.focus_game()

    def resting_x(frame):
        for x in range(max(e2e.HERO_BAND.x0, frozen_at.x0 - 31), frozen_at.x0 + 1):
            hero = Actor(row=1, x=x, y=18, pattern=e2e.HERO_RIGHT_RESTING, is_hero=True)
            if not e2e.differences(frame, with_actor(ground, art, hero), e2e.HERO_BAND):
                return x
        return None

    # The first tick after the focus comes back draws the hero as it stands then.
    try:
        wait_until(lambda: resting_x(session.shot()) is not None,
                   "the hero to stand in the right-facing resting pose where the focus left it "
                   f"({frozen_at})", 20)
    except CheckFailed as failure:
        raise CheckFailed(f"{failure}; its pixels span {e2e.hero_bounds(session.last_frame, ground)}")
    stood = resting_x(session.last_frame)
    later = e2e.stable_frame(session, EVERYTHING, quiet=1.0)
    if resting_x(later) != stood:
        raise CheckFailed(f"the hero walked on after the focus came back: it stood at x {stood}, "
                          f"then its pixels spanned {e2e.hero_bounds(later, ground)}")


def check_close_window_exits_zero(session):
    e2e.check_close_window_exits_zero(session, timeout=15, quiet=False)


def check_screenshot(session, art, path):
    os.environ["KELMORAN_SCREENSHOT"] = path
    e2e.check_screenshot(session, art)


def check_window_destroyed_by_another_program(session):
    e2e.check_window_destroyed_by_another_program(session, timeout=15, quiet=False)


def check_storm(session, args):
    """Seeded storm rounds, with a window manager on the server (minimising needs one) unless
    --bare-storm asks for the bare server the other checks have."""
    if args.bare_storm:
        e2e.check_storm(session, args.replay, args.seed, args.rounds, args.actions)
        return
    display = x11.Display(session.server.display)
    manager = WindowManager(display, session.env(),
                            os.path.join(session.artifacts, "openbox.log"))
    try:
        e2e.check_storm(session, args.replay, args.seed, args.rounds, args.actions)
    finally:
        manager.stop()
        display.close()


def checks(args):
    """Sessions in order, each a list of (name, check); a session ends after its last check
    or its first failure, and the next check then starts a fresh one."""
    art = args.art
    return [
        [("window_identity", check_window_identity),
         ("first_frame", lambda s: e2e.check_first_frame(s, art)),
         # Before any other pointer move: it reads the start's overlay as cell 0.0.
         ("overlay_follows_pointer", e2e.check_overlay_follows_pointer),
         ("frames_match_replay", lambda s: e2e.check_frames_match_replay(s, args.replay)),
         ("click_sends_teste", e2e.check_click_sends_teste),
         ("close_window_exits_zero", check_close_window_exits_zero)],
        [("hero_walks_right", lambda s: e2e.check_hero_walks_right(s, art)),
         ("focus_loss_releases_keys", lambda s: check_focus_loss_releases_keys(s, art))],
        [("screenshot", lambda s: check_screenshot(s, art, args.screenshot))],
        [("window_destroyed_by_another_program", check_window_destroyed_by_another_program)],
        [("storm", lambda s: check_storm(s, args))],
    ]


def run_checks(args, server):
    passed = failed = 0
    for group in checks(args):
        session = None
        for name, check in group:
            if args.check and name not in args.check:
                continue
            artifacts = os.path.join(args.artifacts, name)
            os.makedirs(artifacts, exist_ok=True)
            started = time.monotonic()
            try:
                if session is None:
                    session = WineSession(args.game, artifacts, server)
                session.artifacts = artifacts
                check(session)
                passed += 1
                print(f"PASSED {name} ({time.monotonic() - started:.1f} s)", flush=True)
            except (CheckFailed, e2e.Skipped) as failure:
                failed += 1
                print(f"FAILED {name}: {failure}\n(artifacts in {artifacts})", flush=True)
                if session is not None and session.last_frame is not None:
                    session.last_frame.save_png(os.path.join(artifacts, "last-frame.png"))
                if session is not None:
                    session.close()
                session = None
        if session is not None:
            session.close()
    return passed, failed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--replay", required=True)
    parser.add_argument("--art", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--screenshot", default="")
    parser.add_argument("--check", action="append", default=[])
    parser.add_argument("--seed", type=int, default=1, help="the storm's seed")
    parser.add_argument("--rounds", type=int, default=1, help="storm rounds")
    parser.add_argument("--actions", type=int, default=40, help="actions in a storm round")
    parser.add_argument("--bare-storm", action="store_true",
                        help="the storm without a window manager")
    args = parser.parse_args()
    args.game = os.path.abspath(args.game)
    args.replay = os.path.abspath(args.replay)
    args.art = Art(args.art)
    os.makedirs(args.artifacts, exist_ok=True)
    args.screenshot = os.path.abspath(args.screenshot or os.path.join(args.artifacts, "screenshot.png"))
    e2e.REPLAY_RUNNER[:] = WINE
    server = XServer(os.path.join(args.artifacts, "xvfb.log"))
    try:
        # A Wine server of the run's own, whose desktop is on this X server.
        env = dict(os.environ, DISPLAY=server.display)
        subprocess.run(["wineserver", "-k"], env=env, check=False, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, check=True)
        subprocess.run(["wineserver", "-p"], env=env, check=True)
        # Wine waits for a window manager to offer the focus (WM_TAKE_FOCUS), and there is none
        # here: it is to take the X input focus given to its window as the Windows focus.
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v",
                        "UseTakeFocus", "/t", "REG_SZ", "/d", "N", "/f"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        passed, failed = run_checks(args, server)
    finally:
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, DISPLAY=server.display),
                       check=False)
        server.stop()
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
