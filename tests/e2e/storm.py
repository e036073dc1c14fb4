"""A seeded storm of what a desktop does to a window (focus taken and given back, minimise and
restore, resizes from 1 x 1 to 3,000 x 2,000, clicks with buttons 1 to 5, keys), and the checks
after each round that the game still draws what it should.

The same seed gives the same actions in the same order and with the same pauses; what the game
makes of them still depends on timing, so a round is judged only by what any timing must give.
The test command runs one round with seed 1 (ctest's e2e.storm, natively and under Wine, not
in the sanitizer build). For longer runs, e.g.
  kelmoran_e2e.py --game build/kelmoran --art art --check storm --seed 7 --rounds 20
  kelmoran_e2e.py --launcher wine --game build-windows/kelmoran.exe --art art --check storm \
    --seed 7 --rounds 20
"""
import os
import random
import time

import x11
from frame import Box
from session import CheckFailed, wait_until

ARROWS = ["Left", "Right", "Up", "Down"]
OTHER_KEYS = ["space", "a", "Return", "Escape"]
BIGGEST = (3000, 2000)
# Clicks send "teste" to the clicked cell; kept at column 6 and row 3 or beyond, it never walks
# into CORNER, which the check after the round compares with the replay.
CLICK_AREA = Box(192, 96, 480, 330)
CORNER = Box(0, 0, 159, 90)
POINTER = (100, 70)
# Where the window goes back to after a round, on the screen whatever its frame.
HOME = (100, 100)
# The hero at the map's top-left corner, then the up arrow alone, the pointer at POINTER.
CORNER_SCRIPT = (f"mousemove {POINTER[0]} {POINTER[1]}\ntick\nkeydown 37\nkeydown 38\ntick 40\n"
                 "keyup 37\nkeyup 38\ntick\nkeydown 38\ntick 5\nkeyup 38\ntick 3\n")


class Storm:
    """Rounds of seeded actions against a session's game. The session gives the X server and
    the window; focus_away and focus_back move the X input focus as a user would."""

    def __init__(self, session, seed, focus_away, focus_back, log=print):
        self.session = session
        self.seed = seed
        self.random = random.Random(seed)
        self.focus_away, self.focus_back = focus_away, focus_back
        self.log = log
        self.held = set()
        self.actions = [self.take_focus, self.give_focus, self.minimise, self.restore,
                        self.resize, self.resize, self.click, self.press, self.press,
                        self.release, self.other_key]

    def xdotool(self, *args):
        self.session.xdotool(*map(str, args))

    def take_focus(self):
        self.focus_away()

    def give_focus(self):
        self.xdotool("windowactivate", self.session.window)
        self.xdotool("windowfocus", self.session.window)

    def minimise(self):
        self.xdotool("windowminimize", self.session.window)

    def restore(self):
        self.xdotool("windowmap", self.session.window)
        self.xdotool("windowactivate", self.session.window)

    def resize(self):
        sizes = [(1, 1), BIGGEST, (self.random.randint(1, BIGGEST[0]),
                                    self.random.randint(1, BIGGEST[1]))]
        self.xdotool("windowsize", self.session.window, *self.random.choice(sizes))

    def window_extent(self):
        """The window's width and height, or None while it is not on the screen."""
        info = self.session.tool_output("xwininfo", "-id", str(self.session.window))
        fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        if fields.get("Map State", "").strip() != "IsViewable":
            return None
        return int(fields["Width"]), int(fields["Height"])

    def click(self):
        """A click on the game's window, never beside it: on the desktop a window manager opens
        its menu, which then holds the keyboard and the pointer."""
        x = self.random.randint(CLICK_AREA.x0, CLICK_AREA.x1)
        y = self.random.randint(CLICK_AREA.y0, CLICK_AREA.y1)
        button = self.random.randint(1, 5)
        extent = self.window_extent()
        if extent is None or x >= extent[0] or y >= extent[1]:
            return
        self.xdotool("mousemove", "--sync", "--window", self.session.window, x, y)
        # The window manager may not have given the window its last size yet.
        _, location = self.session.xdotool("getmouselocation", "--shell")
        if f"WINDOW={self.session.window}" in location.split():
            self.xdotool("click", button)

    def press(self):
        key = self.random.choice(ARROWS)
        self.held.add(key)
        self.xdotool("keydown", key)

    def release(self):
        if self.held:
            key = self.random.choice(sorted(self.held))
            self.held.discard(key)
            self.xdotool("keyup", key)

    def other_key(self):
        self.xdotool("key", self.random.choice(OTHER_KEYS))

    def release_all(self):
        for key in sorted(self.held):
            self.xdotool("keyup", key)
        self.held.clear()

    def round(self, actions):
        """actions seeded actions with pauses of up to 0.2 s; then every key is let go, and the
        window restored to its first size and given the focus."""
        try:
            for _ in range(actions):
                self.random.choice(self.actions)()
                time.sleep(self.random.uniform(0, 0.2))
        finally:
            self.release_all()
        self.restore()
        self.xdotool("windowsize", "--sync", self.session.window, self.session.width,
                     self.session.height)
        # The window manager may have pushed the window partly off the screen, where its
        # pixels cannot be read.
        self.xdotool("windowmove", self.session.window, *HOME)
        wait_until(self.at_home, f"the window to be back at {HOME} at its first size", 10)
        self.focus_back()

    def at_home(self):
        info = self.session.tool_output("xwininfo", "-id", str(self.session.window))
        fields = {k.strip(): v.strip() for k, v in
                  (line.split(":", 1) for line in info.splitlines() if ":" in line)}
        return (int(fields["Width"]), int(fields["Height"])) == \
            (self.session.width, self.session.height) and \
            int(fields["Absolute upper-left X"]) < 300 and \
            int(fields["Absolute upper-left Y"]) < 300


def check_keyboard_free(session):
    """No other client holds the keyboard: the checks after a round judge the game, not a
    window manager's menu left open."""
    display = x11.Display(session.server.display)
    try:
        display.grab_keyboard()
        display.ungrab_keyboard()
    except x11.XError as error:
        raise CheckFailed(f"after the storm another client holds the keyboard ({error})")
    finally:
        display.close()


def picture_changes(session, key, within):
    """Holds key until the window's picture changes (True) or `within` seconds pass."""
    before = session.shot()
    session.key_down(key)
    try:
        wait_until(lambda: session.shot() != before, f"the picture to change with {key} held",
                   within)
        return True
    except CheckFailed:
        return False
    finally:
        session.key_up(key)


def check_stands_still(session, position, quiet=2.0):
    """With no key held the hero stands: its "Pos" line keeps for `quiet` seconds. A window
    just brought back to its size may show no frame until the next tick draws one."""
    first = wait_until(lambda: position(session.shot()), "a frame with the \"Pos\" line", 5)
    deadline = time.monotonic() + quiet
    while time.monotonic() < deadline:
        now = position(session.shot())
        if now != first:
            raise CheckFailed("the hero walks on with no key held (its \"Pos\" line changes)")
        time.sleep(0.1)


def check_still_draws(session):
    """A held arrow changes the picture: one of them, as the hero may stand against the tree
    or the map's edge."""
    for key in ["Down", "Right", "Up", "Left"]:
        if picture_changes(session, key, 3):
            return
    raise CheckFailed("the game no longer draws: no arrow held for 3 s changed the picture")


def walk_until_still(session, keys, position, quiet=1.0, within=30):
    """Holds keys until position(frame) (the overlay's "Pos" line) has not changed for `quiet`
    seconds: the hero walks on the spot against what stops it, so only its position tells."""
    for key in keys:
        session.key_down(key)
    try:
        state = {"position": None, "since": time.monotonic()}

        def still():
            now = position(session.shot())
            if now != state["position"]:
                state["position"], state["since"] = now, time.monotonic()
                return False
            return time.monotonic() - state["since"] >= quiet

        wait_until(still, f"the hero to stop with {'+'.join(keys)} held", within)
    finally:
        for key in keys:
            session.key_up(key)


def check_corner_matches_replay(session, expected, position):
    """Walks the hero to the map's top-left corner (left and up in turn, so that the tree never
    stops it for good), then the up arrow alone: the top-left of the window is the replay's."""
    # From elsewhere first: a pointer already at POINTER would not move, and the game would not
    # hear of it.
    session.pointer_to(POINTER[0] + 40, POINTER[1])
    session.pointer_to(*POINTER)
    for _ in range(3):
        walk_until_still(session, ["Left"], position)
        walk_until_still(session, ["Up"], position)
    walk_until_still(session, ["Left", "Up"], position)
    walk_until_still(session, ["Up"], position)
    time.sleep(0.5)
    live = session.shot()
    if live.crop(CORNER) != expected.crop(CORNER):
        focused = session.xdotool("getwindowfocus")[1] == str(session.window)
        raise CheckFailed(f"with the hero walked to the map's corner, the window's {CORNER} "
                          f"differs from the replay's (the window has {'' if focused else 'not '}"
                          "the focus)")


def run_rounds(session, seed, rounds, actions, expected, position, focus_away, focus_back,
               log=print):
    """rounds storm rounds from seed, each judged; returns the failures as (round, text).
    expected: the replay's frame of CORNER_SCRIPT; position(frame): the overlay's "Pos" line."""
    storm = Storm(session, seed, focus_away, focus_back, log)
    failures = []
    for number in range(1, rounds + 1):
        started = time.monotonic()
        try:
            storm.round(actions)
            check_keyboard_free(session)
            check_stands_still(session, position)
            check_still_draws(session)
            check_corner_matches_replay(session, expected, position)
            outcome = "drew right"
        except (CheckFailed, x11.XError) as failure:
            outcome = f"FAILED: {failure}"
            failures.append((number, str(failure)))
            if session.last_frame is not None:
                session.last_frame.save_png(
                    os.path.join(session.artifacts, f"storm-{seed}-{number}.png"))
        log(f"seed {seed} round {number} ({actions} actions, "
            f"{time.monotonic() - started:.0f} s): {outcome}")
        if failures and session.game.poll() is not None:
            break
    return failures
