#!/usr/bin/python3
"""End-to-end checks of the real game in a real X window (a private Xvfb per check).

Usage: kelmoran_e2e.py [--launcher native|wine] --game PATH --art DIR --artifacts DIR
                       [--replay PATH] [--wine-prefix DIR] --check NAME
       kelmoran_e2e.py [--launcher native|wine] --list
Exit status: 0 passed, 1 failed, 77 skipped (a failure when KELMORAN_TOOLS_INSTALLED=1 says the
test command installed every tool). Set KELMORAN_SCREENSHOT=path.png to choose where
the `screenshot` check writes its picture. --list prints the checks that run under the launcher.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from typing import Callable, NamedTuple

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from frame import Box, Frame, read_bmp  # noqa: E402
from scene import Actor, Art, unscrolled_scene, with_actor
import storm
import x11
from launchers import LAUNCHERS
from session import (PARKED_POINTER, CheckFailed, Session, WindowManager, XServer,
                     private_runtime_dir, run_check, wait_until)
from slow_x_proxy import SlowXProxy
from x_timeline import Timeline, TimelineError, elapsed

SKIPPED = 77
WIDTH, HEIGHT = 475, 264
POSITION = (380, 179)
# The stored outer size, frame included, where a window manager frames the window.
OUTER_WIDTH, OUTER_HEIGHT = 483, 291
LINE_HEIGHT = 16

# Where the start-up rules put things on the first frame (view not scrolled).
HERO_START = Actor(row=1, x=32, y=18, pattern=0, is_hero=True)
TESTE = Actor(row=6, x=128, y=194, pattern=0, is_hero=False)
TESTE2 = Actor(row=3, x=64, y=98, pattern=0, is_hero=False)
HERO_RIGHT_RESTING = 8
TREE_BOX = Box(192, 29, 310, 191)
# Pixels of the hero's map row left of the tree and below the overlay's second line.
HERO_BAND = Box(32, 32, 191, 65)
# Where "teste" can be seen while it walks from its cell towards cell (3, 2).
TESTE_AREA = Box(96, 40, 191, HEIGHT - 1)
# How late a second connection's requests reach the server in
# close_with_slow_second_connection: far longer than the game takes from a close to destroying
# its window, even under the sanitizers.
SLOW_CONNECTION_DELAY = 0.4


class Skipped(Exception):
    """The check cannot run here for want of a tool or a program of the build."""


def report_skip(check, reason):
    """The exit status for a check that skipped: the test command installs every tool and
    builds every program the checks use, and says so, so under it a skip is a failure."""
    if os.environ.get("KELMORAN_TOOLS_INSTALLED") == "1":
        print(f"FAILED {check}: it would skip where the test command installed everything: "
              f"{reason}")
        return 1
    print(f"SKIPPED {check}: {reason}")
    return SKIPPED


def is_overlay(p):
    """Red text on white, anti-aliased: every shade keeps full red and equal green and blue."""
    return p[0] == 255 and p[1] == p[2]


def is_text(p):
    return is_overlay(p) and p[1] < 128


def is_white(p):
    return min(p) > 220


def overlay_lines(frame):
    """The white boxes stacked from the top-left corner, one per line of 16 pixels."""
    lines = []
    y = 0
    while y + LINE_HEIGHT <= frame.height and \
            all(is_overlay(frame.pixel(0, row)) for row in range(y, y + LINE_HEIGHT)):
        width = 0
        while width < frame.width and \
                all(is_overlay(frame.pixel(width, row)) for row in range(y, y + LINE_HEIGHT)):
            width += 1
        lines.append(Box.sized(0, y, width, LINE_HEIGHT))
        y += LINE_HEIGHT
    return lines


def overlay_line(frame, index):
    lines = overlay_lines(frame)
    return frame.crop(lines[index]) if index < len(lines) else None


def mean_colour(frame, box):
    pixels = [frame.pixel(x, y) for y in range(box.y0, box.y1 + 1)
              for x in range(box.x0, box.x1 + 1)]
    return tuple(sum(p[i] for p in pixels) / len(pixels) for i in range(3))


def differences(live, expected, box, outside=()):
    """Pixels of box (but not of the boxes in outside) where live differs from expected."""
    return [(x, y) for y in range(box.y0, box.y1 + 1) for x in range(box.x0, box.x1 + 1)
            if not any(o.x0 <= x <= o.x1 and o.y0 <= y <= o.y1 for o in outside)
            and live.pixel(x, y) != expected.pixel(x, y)]


def describe(points, live, expected, limit=3):
    shown = ", ".join(f"({x},{y}) shows {live.pixel(x, y)} not {expected.pixel(x, y)}"
                      for x, y in points[:limit])
    return f"{len(points)} pixels differ, e.g. {shown}"


def wait_for_frame(session, condition, what, timeout=20.0):
    """Polls the window until a frame satisfies condition, and returns that frame."""
    def satisfied():
        frame = session.shot()
        return frame if condition(frame) else None

    return wait_until(satisfied, what, timeout)


def stable_frame(session, box, quiet=1.0, timeout=20.0):
    """Waits until box's pixels have not changed for `quiet` seconds (several ticks)."""
    state = {"crop": None, "since": 0.0}

    def settled():
        frame = session.shot()
        crop = frame.crop(box)
        now = time.monotonic()
        if crop != state["crop"]:
            state["crop"], state["since"] = crop, now
            return None
        return frame if now - state["since"] >= quiet else None

    return wait_until(settled, f"the pixels of {box} to stop changing", timeout)


def hero_bounds(frame, ground):
    """The hero's extent in its band: the pixels that differ from the bare world."""
    points = differences(frame, ground, HERO_BAND)
    if not points:
        return None
    return Box(min(x for x, _ in points), min(y for _, y in points),
               max(x for x, _ in points), max(y for _, y in points))


def check_window_identity(session):
    name = session.tool_output("xdotool", "getwindowname", str(session.window)).strip()
    if name != "MainForm":
        raise CheckFailed(f'window caption is {name!r}, expected "MainForm"')
    wm_class = session.tool_output("xprop", "-id", str(session.window), "WM_CLASS")
    names = [part.strip().strip('"') for part in wm_class.split("=", 1)[-1].split(",")]
    if len(names) != 2 or names[1] != "Kelmoran" or not names[0]:
        raise CheckFailed(f'WM_CLASS reads {wm_class.strip()!r}, expected class "Kelmoran"')
    left, right, top, bottom = frame_extents(session)
    # The stored outer size and position are the frame's; with no window manager, no frame.
    expected_size = (OUTER_WIDTH - left - right, OUTER_HEIGHT - top - bottom) if \
        session.window_manager else (WIDTH, HEIGHT)
    expected_place = (POSITION[0] + left, POSITION[1] + top)

    def client_area():
        info = session.tool_output("xwininfo", "-id", str(session.window))
        fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        return ((int(fields["Width"]), int(fields["Height"])),
                (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])))
    # The window manager tells the frame after the window shows: the size may follow it late.
    try:
        wait_until(lambda: client_area()[0] == expected_size, "the client area's size", 5)
    except CheckFailed:
        pass
    size, place = client_area()
    if size != expected_size:
        raise CheckFailed(f"client area is {size[0]} x {size[1]}, expected {expected_size[0]} x "
                          f"{expected_size[1]} (frame left, right, top, bottom: "
                          f"{left, right, top, bottom})")
    if place != expected_place:
        raise CheckFailed(f"the client area opened at {place}, expected {expected_place}: the "
                          f"stored position {POSITION} inside a frame of left {left}, top {top}")


def frame_extents(session):
    """The window manager's frame around the window, (left, right, top, bottom); none without
    one."""
    if not session.window_manager:
        return (0, 0, 0, 0)

    def read():
        text = session.tool_output("xprop", "-id", str(session.window), "_NET_FRAME_EXTENTS")
        if "=" not in text:
            return None
        return tuple(int(part) for part in text.split("=", 1)[1].split(","))
    return wait_until(read, "the window manager to report the frame")


def check_first_frame(session, art):
    frame = session.first_frame
    failures = []

    lines = overlay_lines(frame)
    if [line.y0 for line in lines] != [0, LINE_HEIGHT]:
        failures.append(f"overlay: expected white boxes at y 0 and 16, found {lines}")
    for line in lines:
        if not frame.matching(line, is_text):
            failures.append(f"overlay: the box {line} holds no red text")

    for label, box, greenish in [("left grass column", Box(0, 40, 7, 255), True),
                                 ("top grass row", Box(330, 0, 470, 7), True),
                                 ("sand inside", Box(320, 200, 460, 255), False)]:
        r, g, b = mean_colour(frame, box)
        looks_right = g > r + 20 if greenish else r > g > b and r > 180
        if not looks_right:
            failures.append(f"{label} ({box}) has mean colour ({r:.0f}, {g:.0f}, {b:.0f}): "
                            f"not {'greenish' if greenish else 'sand'}")

    expected = unscrolled_scene(art, WIDTH, HEIGHT, [HERO_START, TESTE2, TESTE])
    everything = Box(0, 0, WIDTH - 1, HEIGHT - 1)
    parts = [("tree (picture's bottom edge on row 6, left edge on column 6)", TREE_BOX),
             ("hero at (32, 18), resting facing down", Box.sized(32, 18, 32, 48)),
             ('"teste" at (128, 194), resting facing down', Box.sized(128, 194, 32, 32)),
             ('"teste2" at (64, 98), resting facing down', Box.sized(64, 98, 32, 32))]
    for label, box in parts:
        wrong = differences(frame, expected, box, outside=lines)
        if wrong:
            failures.append(f"{label}: {describe(wrong, frame, expected)}")
    wrong = differences(frame, expected, everything, outside=lines + [box for _, box in parts])
    if wrong:
        failures.append(f"ground (grass frame, sand inside): {describe(wrong, frame, expected)}")
    for label, box in parts[2:]:
        if not frame.matching(box, is_white):
            failures.append(f"{label}: no white rabbit pixels in {box}")

    if failures:
        raise CheckFailed("first frame:\n  " + "\n  ".join(failures))


def replay_frame(replay, script, artifacts, name):
    """replay: kelmoran-replay's command line, as the launcher runs it."""
    path = os.path.join(artifacts, name + ".bmp")
    result = subprocess.run(replay, input=script + f"save {path}\n", capture_output=True,
                            text=True, timeout=60)
    if result.returncode != 0:
        raise CheckFailed(f"kelmoran-replay failed ({result.returncode}) on:\n{script}"
                          f"{result.stderr.strip()}")
    return read_bmp(path)


def check_frames_match_replay(session, replay):
    if not replay:
        raise Skipped("kelmoran-replay is not built yet; frames are checked by pixel tests only")
    everything = Box(0, 0, WIDTH - 1, HEIGHT - 1)
    cases = [("no pointer over the window", None),
             ("pointer at (100, 70)", (100, 70)),
             ("pointer at (230, 170), a blocked cell", (230, 170))]
    for label, pointer in cases:
        script = "tick\n" if pointer is None else f"mousemove {pointer[0]} {pointer[1]}\ntick\n"
        name = "replay-" + ("start" if pointer is None else f"{pointer[0]}-{pointer[1]}")
        expected = replay_frame(replay, script, session.artifacts, name)
        if (expected.width, expected.height) != (WIDTH, HEIGHT):
            raise CheckFailed(f"{label}: the replay frame is {expected.width} x {expected.height}")
        if pointer is None:
            live = session.first_frame
        else:
            session.pointer_to(*pointer)
            try:
                live = wait_for_frame(session, lambda frame: frame == expected,
                                      f"the window to show the replay's frame ({label})")
            except CheckFailed:
                live = session.last_frame
        if live != expected:
            live.save_png(os.path.join(session.artifacts, name + "-live.png"))
            wrong = differences(live, expected, everything)
            raise CheckFailed(f"{label}: the window's frame differs from the replay's after one "
                              f"tick: {describe(wrong, live, expected)}")


def check_hero_walks_right(session, art):
    ground = unscrolled_scene(art, WIDTH, HEIGHT, [])
    start = hero_bounds(session.first_frame, ground)
    if start is None:
        raise CheckFailed(f"no hero found in {HERO_BAND} on the first frame")
    pos_line = overlay_line(session.first_frame, 1)

    session.key_down("Right")
    try:
        wait_until(lambda: (hero_bounds(session.shot(), ground) or start).x0 >= start.x0 + 40,
                   "the hero, with the right arrow held, to move 40 pixels right", 30)
    finally:
        session.key_up("Right")

    frame = stable_frame(session, HERO_BAND)
    seen = hero_bounds(frame, ground) or HERO_BAND
    resting = None
    # The band holds nothing drawn after the hero, so hero-over-ground is the whole picture there.
    for x in range(max(HERO_BAND.x0, seen.x0 - 31), min(seen.x0, HERO_BAND.x1 - 31) + 1):
        hero = Actor(row=1, x=x, y=18, pattern=HERO_RIGHT_RESTING, is_hero=True)
        if not differences(frame, with_actor(ground, art, hero), HERO_BAND):
            resting = x
            break
    if resting is None:
        raise CheckFailed(f"after the key-up the hero does not stand in the right-facing resting "
                          f"pose (pattern {HERO_RIGHT_RESTING}) at y 18 anywhere in {HERO_BAND}; "
                          f"its pixels span {hero_bounds(frame, ground)}")
    if resting < HERO_START.x + 40:
        raise CheckFailed(f"the hero stands at x {resting}, less than 40 pixels right of its start")
    if overlay_line(frame, 1) == pos_line:
        raise CheckFailed('the overlay\'s "Pos" line did not change after the hero moved')
    later = stable_frame(session, Box(0, 0, WIDTH - 1, HEIGHT - 1), quiet=0.5)
    if later.crop(HERO_BAND) != frame.crop(HERO_BAND):
        raise CheckFailed("the hero moved again after it had come to rest")


def white_bounds(frame):
    return frame.bounds(TESTE_AREA, is_white)


def check_click_sends_teste(session):
    start = white_bounds(session.first_frame)
    if start is None or not Box.sized(128, 194, 32, 32).contains(start):
        raise CheckFailed(f'"teste" is not within (128, 194, 32 x 32) before the click: {start}')

    session.pointer_to(100, 70)
    session.click(1)

    def moved_up_left():
        now = white_bounds(session.shot())
        if now is None:
            return None
        up = start.y1 - now.y1
        left = (start.x0 + start.x1 - now.x0 - now.x1) / 2
        return now if up >= 8 and left >= 4 else None

    try:
        wait_until(moved_up_left, '"teste" to walk up and left towards cell (3, 2) '
                   "after a click at (100, 70)", 30)
    except CheckFailed as failure:
        raise CheckFailed(f"{failure}; its white pixels were at {start}, "
                          f"last at {white_bounds(session.last_frame)}")


def check_overlay_follows_pointer(session):
    first = session.first_frame
    bloco_start = overlay_line(first, 0)
    pos_line = overlay_line(first, 1)

    def line_after_move(pointer, condition, what):
        session.pointer_to(*pointer)
        frame = wait_for_frame(session, condition, f"{what} with the pointer at {pointer}")
        if overlay_line(frame, 1) != pos_line:
            raise CheckFailed(f'the "Pos" line changed when only the pointer moved to {pointer}')
        return frame

    cell_3_2 = overlay_line(line_after_move(
        (100, 70), lambda f: overlay_line(f, 0) not in (None, bloco_start),
        'the "Bloco" line to change from cell 0.0'), 0)
    cell_12_2 = overlay_line(line_after_move(
        (400, 70), lambda f: overlay_line(f, 0) not in (None, cell_3_2),
        'the "Bloco" line to change from cell 3.2'), 0)
    if cell_12_2.width <= cell_3_2.width:
        raise CheckFailed(f'"Bloco" for cell 12.2 is {cell_12_2.width} pixels wide, not wider '
                          f"than for cell 3.2 ({cell_3_2.width})")
    line_after_move((100, 70), lambda f: overlay_line(f, 0) == cell_3_2,
                    'the "Bloco" line to read again exactly as for cell 3.2')

    blocked = line_after_move((230, 170), lambda f: len(overlay_lines(f)) == 3,
                              'a third white box ("Bloqueado") over the blocked cell 7.5')
    third = overlay_lines(blocked)[2]
    if third.y0 != 2 * LINE_HEIGHT or not blocked.matching(third, is_text):
        raise CheckFailed(f"the third line's box {third} is not at y 32 or holds no red text")
    line_after_move((200, 170), lambda f: len(overlay_lines(f)) == 2,
                    "the third line to go over the free cell 6.5")


def check_close_window_exits_zero(session, timeout=5, quiet=True):
    """quiet: the game must also print nothing (under Wine, Wine itself may)."""
    session.close_window()
    status = session.wait_exit(timeout)
    if status != 0:
        raise CheckFailed(f"closing the window ended the game with status {status}, expected 0; "
                          f"stderr: {session.game_stderr()!r}")
    if quiet and session.game_stderr():
        raise CheckFailed(f"closing the window printed on stderr: {session.game_stderr()!r}")


def close_failure(session):
    """Closes the window as a window manager does: what went wrong, or None when the game ended
    with status 0 and nothing on stderr."""
    session.close_window()
    status = session.wait_exit(10)
    stderr = session.game_stderr()
    return f"status {status}, stderr {stderr!r}" if status != 0 or stderr else None


def report_closes(closes, failures, details=""):
    print(f"{closes} closes, {len(failures)} failed{details}")
    if failures:
        raise CheckFailed(f"{len(failures)} of {closes} closes failed:\n  " +
                          "\n  ".join(failures[:10]))


def check_close_storm(session, cycles):
    """Closes the window through the window manager's message, cycle after cycle, every third
    time after minimising it: every run ends with status 0 and nothing on stderr."""
    failures = []
    for cycle in range(cycles):
        if cycle:
            session.start_game()
        minimised = cycle % 3 == 2
        if minimised:
            status, _ = session.xdotool("windowminimize", "--sync", str(session.window))
            if status != 0:
                raise CheckFailed(f"cycle {cycle + 1}: the window manager did not minimise "
                                  "the window")
        failure = close_failure(session)
        if failure:
            failures.append(f"cycle {cycle + 1}{' (minimised)' if minimised else ''}: {failure}")
    report_closes(cycles, failures)


def check_close_with_slow_second_connection(args, closes=5):
    """SDL's own wait on X11 answers an event that comes in during it with a wake-up message to
    the window, sent over a second connection to the server. Here that connection lags behind
    the first: were the message sent on a close, the server would take it only after the window
    had been destroyed, refuse it, and Xlib would end the game with status 1 and an X error."""
    server = XServer(os.path.join(args.artifacts, "xvfb.log"))
    try:
        with SlowXProxy(server.display) as proxy, \
                Session(args.game, args.artifacts, WIDTH, HEIGHT, server=server,
                        game_display=proxy.display) as session:
            failures = []
            for close in range(closes):
                if close:
                    proxy.delay = 0
                    session.start_game()
                proxy.delay = SLOW_CONNECTION_DELAY
                failure = close_failure(session)
                if failure:
                    failures.append(f"close {close + 1}: {failure}")
            slowed = proxy.slowed
    finally:
        server.stop()
    report_closes(closes, failures, f", {slowed} connections slowed")
    if slowed < closes:
        raise CheckFailed(f"only {slowed} of {closes} runs of the game opened a second "
                          "connection, so the check slowed nothing down")


def check_forged_size_is_clamped(session):
    """Another client forges a configure event claiming a window of 16384 x 16384 (1 GiB of
    pixels): the game's memory stays small and it goes on drawing in its window."""
    limit_kib = 64 * 1024
    before = session.resident_kib()
    x, y = POSITION
    session.display.send_configure_notify(session.window, x, y, 16384, 16384)
    # Events are handled in order: once the hero walks, the forged event has been handled and
    # ticks have drawn since.
    start_pos = overlay_line(session.first_frame, 1)

    def walked_or_grown():
        if session.resident_kib() - before > limit_kib:
            return "grown"
        return "walked" if overlay_line(session.shot(), 1) not in (None, start_pos) else None

    session.key_down("Right")
    try:
        outcome = wait_until(walked_or_grown, 'the "Pos" line to change while the right arrow '
                             "is held", 30)
    finally:
        session.key_up("Right")
    grown = session.resident_kib() - before
    if outcome == "grown" or grown > limit_kib:
        raise CheckFailed(f"the game's resident memory grew by {grown // 1024} MiB after the "
                          "forged configure event")
    frame = stable_frame(session, Box(0, 0, WIDTH - 1, HEIGHT - 1), quiet=0.5)
    if len(overlay_lines(frame)) < 2:
        raise CheckFailed("the window no longer shows the overlay at its top-left corner")


def check_keyboard_grab_stops_hero(session):
    """With the right arrow held, another client grabs the keyboard and the key-up goes to it:
    the hero stands during the grab and after it."""
    start_pos = overlay_line(session.first_frame, 1)
    session.key_down("Right")
    released = False
    grabber = x11.Display(session.server.display)
    try:
        wait_for_frame(session, lambda f: overlay_line(f, 1) not in (None, start_pos),
                       'the hero to walk while the right arrow is held', 30)
        grabber.grab_keyboard()
        session.key_up("Right")
        released = True
        try:
            during = stable_frame(session, Box(0, 0, WIDTH - 1, HEIGHT - 1), quiet=1.5,
                                  timeout=8)
        except CheckFailed:
            raise CheckFailed("the hero walked on while another client held the keyboard")
        pos_during = overlay_line(during, 1)
        grabber.ungrab_keyboard()
    finally:
        if not released:
            session.key_up("Right")
        grabber.close()
    # Ticks run again once the keyboard is back: the overlay follows the pointer.
    bloco = overlay_line(during, 0)
    session.pointer_to(100, 70)
    wait_for_frame(session, lambda f: overlay_line(f, 0) not in (None, bloco),
                   "the overlay to follow the pointer after the grab ended")
    after = stable_frame(session, Box(0, 0, WIDTH - 1, HEIGHT - 1), quiet=1.5, timeout=8)
    if overlay_line(after, 1) != pos_during:
        raise CheckFailed("the hero walked on after the grab ended, with no arrow held")


def check_no_display_fails_clearly(game):
    """One line on stderr naming the display (or saying none is named), exit status 1; with
    and without XDG_RUNTIME_DIR, whose absence makes Wayland's client library complain."""
    unused = unused_display()
    no_display = "kelmoran: cannot open a display: no display is available (is DISPLAY set?)"
    cases = [("DISPLAY unset", None, True, no_display),
             ("DISPLAY unset, no XDG_RUNTIME_DIR", None, False, no_display),
             ("DISPLAY names no X server", unused, True,
              f'kelmoran: cannot open display "{unused}"'),
             ("DISPLAY names no X server, no XDG_RUNTIME_DIR", unused, False,
              f'kelmoran: cannot open display "{unused}"')]
    for label, display, with_runtime_dir, expected in cases:
        runtime_dir = private_runtime_dir()
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR")}
        if with_runtime_dir:
            env["XDG_RUNTIME_DIR"] = runtime_dir
        if display is not None:
            env["DISPLAY"] = display
        try:
            result = subprocess.run([game], env=env, stdin=subprocess.DEVNULL,
                                    capture_output=True, text=True, timeout=15)
        except subprocess.TimeoutExpired:
            raise CheckFailed(f"{label}: the game did not end within 15 s "
                              "(a hidden window or a message box?)")
        finally:
            shutil.rmtree(runtime_dir, ignore_errors=True)
        if result.returncode != 1:
            raise CheckFailed(f"{label}: exit status {result.returncode}, expected 1")
        if result.stderr != expected + "\n":
            raise CheckFailed(f"{label}: stderr {result.stderr!r}, expected {expected!r}")
        if result.stdout:
            raise CheckFailed(f"{label}: unexpected output {result.stdout!r}")


            raise CheckFailed(f"{label}: unexpected output {result.stdout!r}")


WINDOW_LOST_STATUS = 2
WINDOW_LOST_LINE = "kelmoran: the window was destroyed by another program"


def focus_root(session):
    """Gives the X input focus to the root window, as switching to another program does."""
    root = session.tool_output("xwininfo", "-root").split("Window id:")[1].split()[0]
    session.xdotool("windowfocus", "--sync", root)


def walk_right(session):
    start_pos = overlay_line(session.shot(), 1)
    session.key_down("Right")
    wait_for_frame(session, lambda f: overlay_line(f, 1) not in (None, start_pos),
                   "the hero to walk while the right arrow is held", 30)


# How the game is busy when its window is taken away: drawing every tick, idle, or without
# the focus, when no tick runs and only the window's own events can tell it.
WINDOW_LOSS_MOMENTS = [("idle with the focus", lambda session: None),
                       ("walking, the right arrow held", walk_right),
                       ("without the focus", focus_root)]


def window_loss_failure(session, timeout, quiet):
    """Another client destroys the game's window (XDestroyWindow): what went wrong, or None
    when the game ended at once with its status and line for that. quiet: the line is all of
    stderr (under Wine, Wine itself may print)."""
    session.xdotool("windowclose", str(session.window))
    try:
        status = session.game.wait(timeout)
    except subprocess.TimeoutExpired:
        return f"the game still runs {timeout:g} s after its window was destroyed"
    stderr = session.game_stderr()
    lines = stderr.splitlines()
    if status != WINDOW_LOST_STATUS:
        return f"status {status}, expected {WINDOW_LOST_STATUS}; stderr {stderr!r}"
    if lines.count(WINDOW_LOST_LINE) != 1 or (quiet and lines != [WINDOW_LOST_LINE]):
        return f"stderr {stderr!r}, expected the one line {WINDOW_LOST_LINE!r}"
    return None


def check_window_destroyed_by_another_program(session, timeout=5, quiet=True):
    failures = []
    for index, (moment, prepare) in enumerate(WINDOW_LOSS_MOMENTS):
        if index:
            session.start_game()
        try:
            prepare(session)
            failure = window_loss_failure(session, timeout, quiet)
        finally:
            session.key_up("Right")
        if failure:
            failures.append(f"{moment}: {failure}")
    if failures:
        raise CheckFailed("the window destroyed by another program:\n  " + "\n  ".join(failures))


FEW_COLOURS_LINE = ("kelmoran: the display shows only 256 colours; the game needs 15-bit colour "
                    "or more")


def reduced(frame, bits):
    """frame as a display with bits of red, green and blue shows it (SDL truncates)."""
    channels = [[x11.widen(value >> (8 - n), n) for value in range(256)] for n in bits]
    rgb = bytearray(frame.rgb)
    for channel, table in enumerate(channels):
        rgb[channel::3] = bytes(table[value] for value in frame.rgb[channel::3])
    return Frame(frame.width, frame.height, rgb)


def few_colours_failure(args, depth, bits, replay):
    """On a display of `depth` bits: the first frame is the replay's in the display's colours,
    or, with no bits given (a palette), the game refuses with one line and status 1."""
    server = XServer(os.path.join(args.artifacts, f"xvfb-{depth}.log"), f"1280x1024x{depth}")
    try:
        if not bits:
            env = {k: v for k, v in os.environ.items()
                   if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
            env["DISPLAY"] = server.display
            try:
                result = subprocess.run([args.game], env=env, stdin=subprocess.DEVNULL,
                                        capture_output=True, text=True, timeout=15)
            except subprocess.TimeoutExpired:
                return "the game still runs after 15 s"
            if result.returncode != 1 or result.stderr != FEW_COLOURS_LINE + "\n":
                return f"status {result.returncode}, stderr {result.stderr!r}; expected 1 " \
                       f"and the one line {FEW_COLOURS_LINE!r}"
            return None
        expected = reduced(replay_frame(replay, "tick\n", args.artifacts, "replay-start"), bits)
        with Session(args.game, args.artifacts, WIDTH, HEIGHT, server=server) as session:
            if session.first_frame != expected:
                session.first_frame.save_png(os.path.join(args.artifacts, f"live-{depth}.png"))
                wrong = differences(session.first_frame, expected, Box(0, 0, WIDTH - 1, HEIGHT - 1))
                return f"the first frame differs from the replay's: " \
                       f"{describe(wrong, session.first_frame, expected)}"
            return None
    except CheckFailed as failure:
        return str(failure)
    finally:
        server.stop()


def check_few_colour_displays(args):
    replay = find_replay(args.replay, args.game)
    if not replay:
        raise Skipped("kelmoran-replay is not built yet")
    failures = []
    for depth, bits in [(8, None), (15, (5, 5, 5)), (16, (5, 6, 5)), (24, (8, 8, 8))]:
        failure = few_colours_failure(args, depth, bits, replay)
        print(f"{depth}-bit display: {failure or 'right'}", flush=True)
        if failure:
            failures.append(f"{depth}-bit display: {failure}")
    if failures:
        raise CheckFailed("\n  ".join(failures))


def focus_game(session):
    session.xdotool("windowactivate", "--sync", str(session.window))
    session.xdotool("windowfocus", "--sync", str(session.window))
    wait_until(session._focused, "the window to get the focus back")


def check_storm(session, replay, seed, rounds, actions):
    """Seeded storm rounds, each followed by checks that the game still draws right."""
    if not replay:
        raise Skipped("kelmoran-replay is not built yet")
    expected = replay_frame(replay, storm.CORNER_SCRIPT, session.artifacts, "replay-corner")
    failures = storm.run_rounds(session, seed, rounds, actions, expected,
                                lambda frame: overlay_line(frame, 1),
                                lambda: focus_root(session), lambda: focus_game(session))
    print(f"seed {seed}: {rounds - len(failures)} of {rounds} rounds drew right", flush=True)
    if failures:
        raise CheckFailed("\n  ".join(f"round {n}: {text}" for n, text in failures))


def check_storm_under_wine(session, args):
    """Under Wine the storm's window manager is the check's own: minimising needs one, and the
    other checks under Wine run without."""
    display = x11.Display(session.server.display)
    manager = WindowManager(display, session.env(), os.path.join(session.artifacts, "openbox.log"))
    try:
        check_storm(session, args.replay, args.seed, args.rounds, args.actions)
    finally:
        manager.stop()
        display.close()


def unused_display():
    for number in range(400, 1000):
        if not os.path.exists(f"/tmp/.X{number}-lock") and \
                not os.path.exists(f"/tmp/.X11-unix/X{number}"):
            return f":{number}"
    raise CheckFailed("no unused display number between 400 and 999")


def check_screenshot(session, art):
    """A picture of the running game after a short walk, with the pointer over the tree."""
    path = os.environ.get("KELMORAN_SCREENSHOT") or \
        os.path.join(session.artifacts, "screenshot.png")
    ground = unscrolled_scene(art, WIDTH, HEIGHT, [])
    session.key_down("Right")
    try:
        # Past the overlay's boxes, so the whole hero shows.
        wait_until(lambda: (hero_bounds(session.shot(), ground) or HERO_BAND).x0 >= 150,
                   "the hero to walk to x 150", 30)
    finally:
        session.key_up("Right")
    session.pointer_to(230, 170)
    wait_until(lambda: len(overlay_lines(session.shot())) == 3, 'the "Bloqueado" line')
    frame = stable_frame(session, Box(0, 0, WIDTH - 1, HEIGHT - 1), quiet=0.5)
    frame.save_png(path)
    print(f"screenshot written to {path}")


def check_window_identity_under_wine(session):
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
    everything = Box(0, 0, WIDTH - 1, HEIGHT - 1)
    ground = unscrolled_scene(art, WIDTH, HEIGHT, [])
    start = hero_bounds(session.shot(), ground)
    if start is None:
        raise CheckFailed(f"no hero found in {HERO_BAND}")
    session.key_down("Right")
    try:
        wait_until(lambda: (hero_bounds(session.shot(), ground) or start).x0 >= start.x0 + 8,
                   "the hero, with the right arrow held, to move 8 pixels right", 30)
        session.focus_elsewhere()
        # Without the focus no tick runs: the picture stands still although the key is held.
        frozen = stable_frame(session, everything, quiet=0.5)
    finally:
        session.key_up("Right")
    frozen_at = hero_bounds(frozen, ground)
    session.focus_game()

    def resting_x(frame):
        for x in range(max(HERO_BAND.x0, frozen_at.x0 - 31), frozen_at.x0 + 1):
            hero = Actor(row=1, x=x, y=18, pattern=HERO_RIGHT_RESTING, is_hero=True)
            if not differences(frame, with_actor(ground, art, hero), HERO_BAND):
                return x
        return None

    # The first tick after the focus comes back draws the hero as it stands then.
    try:
        wait_until(lambda: resting_x(session.shot()) is not None,
                   "the hero to stand in the right-facing resting pose where the focus left it "
                   f"({frozen_at})", 20)
    except CheckFailed as failure:
        raise CheckFailed(f"{failure}; its pixels span {hero_bounds(session.last_frame, ground)}")
    stood = resting_x(session.last_frame)
    later = stable_frame(session, everything, quiet=1.0)
    if resting_x(later) != stood:
        raise CheckFailed(f"the hero walked on after the focus came back: it stood at x {stood}, "
                          f"then its pixels spanned {hero_bounds(later, ground)}")


def check_key_released_beside_window(session):
    """With the X input focus on the root window, keys go to the window under the pointer; a
    click makes Wine take that window as the active one. The right arrow held there, the
    pointer moved off the window, the key let go over the desktop and the game's window given
    the X focus again: Wine tells the program of none of it but the keys' new state, and the
    hero must stand."""
    focus_root(session)
    session.pointer_to(WIDTH // 2, HEIGHT // 2)
    session.click(1)
    try:
        walk_right(session)
        session.xdotool("mousemove", "--sync", *map(str, PARKED_POINTER))
    finally:
        session.key_up("Right")
    session.focus_game()
    storm.check_stands_still(session, lambda frame: overlay_line(frame, 1))


# --- at rest: the picture left showing, and how soon a click from rest shows -------------------

# Where a click sends "teste" from where the last walk left it: one cell right, one down, then
# towards the blocked cell (7, 5) until the tree's trunk stops it.
REST_WALKS = [("one cell right", (176, 208)), ("one cell down", (176, 240)),
              ("until the trunk stops it", (230, 170))]
# Far more ticks than any of the walks takes.
REST_TICKS = 300


def check_rest_matches_replay(session, replay):
    """After each walk the game sleeps: the picture it leaves showing must be the one the rules
    draw on every further tick (kelmoran-replay long after the same clicks)."""
    require_replay(replay)
    everything = Box(0, 0, WIDTH - 1, HEIGHT - 1)
    script = ""
    for label, (x, y) in REST_WALKS:
        script += f"mousemove {x} {y}\nmouseup\ntick {REST_TICKS}\n"
        name = "replay-rest-" + label.replace(" ", "-")
        expected = replay_frame(replay, script, session.artifacts, name)
        session.pointer_to(x, y)
        session.click(1)
        live = stable_frame(session, everything, quiet=1.5, timeout=60)
        if live != expected:
            live.save_png(os.path.join(session.artifacts, name + "-live.png"))
            wrong = differences(live, expected, everything)
            raise CheckFailed(f'at rest after "teste" walked {label}, the window differs from '
                              f"the replay's frame: {describe(wrong, live, expected)}")


# From rest a click's release ticks at once and the next tick, an interval on, draws the first
# step: about one tick. The limit allows the rest for the X round trips of a loaded machine; a
# press that costs the release an interval is far over it.
CLICK_LATENCY_LIMIT_MS = 125
CLICKS = 3
CLICK_HOLD = 0.02


def check_click_latency_from_rest(session):
    """Clicks that send "teste" one cell right, each from rest: from the button's release to the
    first change drawn in the window, by the X server's clock; the median within the limit."""
    everything = Box(0, 0, WIDTH - 1, HEIGHT - 1)
    latencies = []
    try:
        timeline = Timeline(session.server.display)
    except TimelineError as error:
        raise CheckFailed(f"cannot time the clicks: {error}")
    with timeline:
        timeline.watch(session.window)
        for click in range(CLICKS):
            if click:
                # Back to cell (4, 6), unmeasured: its first step left shows a tick later.
                session.pointer_to(144, 208)
                session.click(1)
                stable_frame(session, everything, quiet=1.0, timeout=60)
            session.pointer_to(176, 208)  # cell (5, 6)
            stable_frame(session, everything, quiet=0.6, timeout=60)
            timeline.button(1, press=True)
            time.sleep(CLICK_HOLD)
            released = timeline.button(1, press=False)
            at_release = session.shot()
            wait_for_frame(session, lambda frame: frame != at_release,
                           f'"teste" to step after click {click + 1}', 10)
            drawn = timeline.drawn_since(released)
            if not drawn:
                raise CheckFailed(f"click {click + 1}: the window changed, yet the X server "
                                  "reported no drawing into it after the release")
            latencies.append(elapsed(drawn[0], released))
    median = sorted(latencies)[len(latencies) // 2]
    print(f"release to first change drawn: {latencies} ms, median {median} ms")
    if median > CLICK_LATENCY_LIMIT_MS:
        raise CheckFailed(f"from rest, the first change after a click's release was drawn after "
                          f"{latencies} ms (median {median} ms), more than "
                          f"{CLICK_LATENCY_LIMIT_MS} ms")


# --- the window lost its picture: the right one is back within about a tick --------------------

# A tick is 100 ms; the rest allows for the X round trips of a loaded machine.
REPAINT_TIMEOUT = 1.0


def client_size(session):
    info = session.tool_output("xwininfo", "-id", str(session.window))
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return int(fields["Width"]), int(fields["Height"])


def shows_replay_frame(session, replay, size, what):
    """Within REPAINT_TIMEOUT the window shows the frame kelmoran-replay draws at this size."""
    width, height = size
    name = f"replay-{what.replace(' ', '-')}"
    expected = replay_frame(replay, f"resize {width} {height}\ntick\n", session.artifacts, name)
    deadline = time.monotonic() + REPAINT_TIMEOUT
    live = None
    while True:
        try:
            live = session.display.window_image(session.window, width, height)
        except x11.XError:
            pass  # not mapped again yet
        if live == expected:
            return
        if time.monotonic() > deadline:
            if live is None:
                raise CheckFailed(f"{what}: the window cannot be read after "
                                  f"{REPAINT_TIMEOUT:g} s")
            live.save_png(os.path.join(session.artifacts, name + "-live.png"))
            wrong = differences(live, expected, Box(0, 0, width - 1, height - 1))
            raise CheckFailed(f"{what}: after {REPAINT_TIMEOUT:g} s the window does not show the "
                              f"replay's frame: {describe(wrong, live, expected)}")
        time.sleep(0.02)


def require_replay(replay):
    if not replay:
        raise Skipped("kelmoran-replay is not built yet")


def check_resize_shows_right_picture(session, replay):
    require_replay(replay)
    for width, height in ((600, 400), (300, 200), (WIDTH, HEIGHT)):
        session.xdotool("windowsize", "--sync", str(session.window), str(width), str(height))
        shows_replay_frame(session, replay, (width, height), f"resized to {width} x {height}")


def check_uncover_shows_right_picture(session, replay):
    require_replay(replay)
    shows_replay_frame(session, replay, (WIDTH, HEIGHT), "before covering")
    x, y = POSITION
    for label, geometry in (("wholly covered", f"{WIDTH + 40}x{HEIGHT + 40}+{x - 20}+{y - 20}"),
                            ("half covered", f"{WIDTH // 2}x{HEIGHT}+{x + WIDTH // 2}+{y}")):
        cover = subprocess.Popen(["xmessage", "-geometry", geometry, "-bg", "white", "cover"],
                                 env=session.env(), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            wait_until(lambda: session.xdotool("search", "--onlyvisible", "--classname",
                                               "xmessage")[1] or None,
                       "the covering window to appear", 10)
            time.sleep(0.3)
        finally:
            cover.terminate()
            cover.wait(10)
        shows_replay_frame(session, replay, (WIDTH, HEIGHT), f"uncovered after {label}")


# From the window being wholly on screen again after a restore to its showing the right picture;
# the median of a few restores, so that one late turn of a loaded machine does not decide it.
# A wait for the next tick would add up to a whole interval (100 ms).
RESTORE_LATENCY = 0.030
RESTORES = 3


def on_screen_again(session, home):
    """Whether the window is viewable and its frame back at home, its place and size before the
    minimise: a window manager may grow it out of its icon for a while after mapping it, its
    picture cut away until the frame is whole."""
    try:
        return session.display.viewable(session.window) and \
            session.display.frame_geometry(session.window) == home
    except x11.XError:
        return False  # the window manager is reframing it


def restored_picture_latency(session, expected, size):
    """Seconds from the window being wholly on screen again after a restore to its showing
    expected."""
    width, height = size
    home = session.display.frame_geometry(session.window)
    session.xdotool("windowminimize", "--sync", str(session.window))
    time.sleep(0.3)
    if session.display.viewable(session.window):
        raise CheckFailed("minimised: the window is still viewable")
    activate = subprocess.Popen(["xdotool", "windowactivate", str(session.window)],
                                env=session.env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 10
        while not on_screen_again(session, home):
            if time.monotonic() > deadline:
                raise CheckFailed(f"restored: the window is not back at {home} after 10 s")
            time.sleep(0.001)
        on_screen_at = time.monotonic()
        live = None
        while time.monotonic() - on_screen_at <= REPAINT_TIMEOUT:
            try:
                live = session.display.window_image(session.window, width, height)
            except x11.XError:
                live = None
            # Taken after the picture was read, so a slow read lengthens, never hides, a delay.
            if live == expected:
                return time.monotonic() - on_screen_at
            time.sleep(0.002)
    finally:
        activate.wait(10)
    if live is None:
        raise CheckFailed(f"restored: the window cannot be read {REPAINT_TIMEOUT:g} s after "
                          "it is on screen again")
    live.save_png(os.path.join(session.artifacts, "restored-live.png"))
    wrong = differences(live, expected, Box(0, 0, width - 1, height - 1))
    raise CheckFailed(f"restored: {REPAINT_TIMEOUT:g} s after the window is on screen again it "
                      f"does not show the replay's frame: {describe(wrong, live, expected)}")


def check_minimize_restore_shows_right_picture(session, replay):
    require_replay(replay)
    size = client_size(session)
    shows_replay_frame(session, replay, size, "before minimising")
    expected = replay_frame(replay, f"resize {size[0]} {size[1]}\ntick\n", session.artifacts,
                            "replay-restored")
    latencies = [restored_picture_latency(session, expected, size) for _ in range(RESTORES)]
    shown = ", ".join(f"{latency * 1000:.0f}" for latency in latencies)
    print(f"restored: the right picture {shown} ms after the window was on screen again")
    if statistics.median(latencies) > RESTORE_LATENCY:
        raise CheckFailed(f"restored: the right picture shows {shown} ms after the window is "
                          f"on screen again, a median over {RESTORE_LATENCY * 1000:.0f} ms")


NATIVE, WINE = "native", "wine"
BOTH = (NATIVE, WINE)
# What a check runs in: the game in a window, the same with a window manager on the server (as
# installed, or restoring minimised windows without its animation), or nothing prepared (the
# check sets up its own session, or needs none).
WINDOW, WINDOW_MANAGER, STILL_WINDOW_MANAGER, NO_SESSION = \
    "window", "window manager", "window manager without icon animation", "no session"


class Check(NamedTuple):
    name: str
    # (session, args), or (args) for NO_SESSION; args carry the art, the replay's command line,
    # the close cycles and the launcher.
    run: Callable
    launchers: tuple = (NATIVE,)
    needs: str = WINDOW


# One row per check and the launchers it runs under; a check that differs under a launcher has
# a row of its own for it.
CHECKS = [
    Check("window_identity", lambda s, a: check_window_identity(s)),
    Check("window_identity", lambda s, a: check_window_identity_under_wine(s), (WINE,)),
    Check("first_frame", lambda s, a: check_first_frame(s, a.art), BOTH),
    Check("frames_match_replay", lambda s, a: check_frames_match_replay(s, a.replay), BOTH),
    Check("hero_walks_right", lambda s, a: check_hero_walks_right(s, a.art), BOTH),
    Check("click_sends_teste", lambda s, a: check_click_sends_teste(s), BOTH),
    Check("rest_matches_replay", lambda s, a: check_rest_matches_replay(s, a.replay), BOTH),
    Check("click_latency_from_rest", lambda s, a: check_click_latency_from_rest(s), BOTH),
    Check("overlay_follows_pointer", lambda s, a: check_overlay_follows_pointer(s), BOTH),
    Check("close_window_exits_zero", lambda s, a: check_close_window_exits_zero(s)),
    # Wine itself may print on stderr, and starts and ends more slowly.
    Check("close_window_exits_zero",
          lambda s, a: check_close_window_exits_zero(s, timeout=15, quiet=False), (WINE,)),
    Check("screenshot", lambda s, a: check_screenshot(s, a.art), BOTH),
    Check("close_storm", lambda s, a: check_close_storm(s, a.cycles), needs=WINDOW_MANAGER),
    Check("forged_size_is_clamped", lambda s, a: check_forged_size_is_clamped(s)),
    Check("keyboard_grab_stops_hero", lambda s, a: check_keyboard_grab_stops_hero(s)),
    Check("focus_loss_releases_keys", lambda s, a: check_focus_loss_releases_keys(s, a.art),
          (WINE,)),
    Check("key_released_beside_window", lambda s, a: check_key_released_beside_window(s),
          (WINE,)),
    Check("resize_shows_right_picture",
          lambda s, a: check_resize_shows_right_picture(s, a.replay)),
    Check("uncover_shows_right_picture",
          lambda s, a: check_uncover_shows_right_picture(s, a.replay)),
    # Without the animation the window manager maps the window and focuses it at once, so that
    # a picture left for the first tick after the focus comes shows late.
    Check("minimize_restore_shows_right_picture",
          lambda s, a: check_minimize_restore_shows_right_picture(s, a.replay), BOTH,
          needs=WINDOW_MANAGER),
    Check("minimize_restore_shows_right_picture_without_animation",
          lambda s, a: check_minimize_restore_shows_right_picture(s, a.replay), BOTH,
          needs=STILL_WINDOW_MANAGER),
    Check("window_destroyed_by_another_program",
          lambda s, a: check_window_destroyed_by_another_program(s)),
    # Wine itself may print on stderr, and ends more slowly.
    Check("window_destroyed_by_another_program",
          lambda s, a: check_window_destroyed_by_another_program(s, timeout=15, quiet=False),
          (WINE,)),
    Check("storm", lambda s, a: check_storm(s, a.replay, a.seed, a.rounds, a.actions),
          needs=WINDOW_MANAGER),
    Check("storm", check_storm_under_wine, (WINE,)),
    Check("few_colour_displays", check_few_colour_displays, needs=NO_SESSION),
    Check("no_display_fails_clearly", lambda a: check_no_display_fails_clearly(a.game),
          needs=NO_SESSION),
    Check("close_with_slow_second_connection", check_close_with_slow_second_connection,
          needs=NO_SESSION),
]


# Checks of what a window manager changes (frame, placement, focus, closing, exposure, sizes):
# each runs under openbox as well, as NAME_under_openbox, from its own row above.
UNDER_OPENBOX_TOO = ["window_identity", "first_frame", "hero_walks_right", "click_sends_teste",
                     "close_window_exits_zero", "keyboard_grab_stops_hero",
                     "resize_shows_right_picture", "uncover_shows_right_picture",
                     "forged_size_is_clamped", "window_destroyed_by_another_program"]
CHECKS += [check._replace(name=f"{check.name}_under_openbox", launchers=(NATIVE,),
                          needs=WINDOW_MANAGER)
           for check in CHECKS if check.name in UNDER_OPENBOX_TOO and NATIVE in check.launchers]


def checks_under(launcher):
    return {check.name: check for check in CHECKS if launcher in check.launchers}


def find_replay(requested, game):
    if requested:
        return requested
    beside = os.path.join(os.path.dirname(os.path.abspath(game)), "kelmoran-replay")
    return beside if os.access(beside, os.X_OK) else None


def run(args):
    os.makedirs(args.artifacts, exist_ok=True)
    check = checks_under(args.launcher)[args.check]
    if check.needs == NO_SESSION:
        check.run(args)
        return
    args.art = Art(args.art)
    with LAUNCHERS[args.launcher](args) as launcher:
        replay = find_replay(args.replay, args.game)
        args.replay = launcher.command(replay) if replay else []
        session = launcher.session(
            args.game, args.artifacts, WIDTH, HEIGHT,
            window_manager=check.needs in (WINDOW_MANAGER, STILL_WINDOW_MANAGER),
            animate_iconify=check.needs != STILL_WINDOW_MANAGER)
        run_check(session, lambda s: check.run(s, args), args.artifacts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--launcher", choices=sorted(LAUNCHERS), default=NATIVE)
    parser.add_argument("--list", action="store_true", help="print the launcher's checks")
    parser.add_argument("--game")
    parser.add_argument("--art")
    parser.add_argument("--artifacts", default=tempfile.gettempdir())
    parser.add_argument("--replay", default="")
    parser.add_argument("--wine-prefix", default="wine", help="the Wine prefix of the checks")
    parser.add_argument("--check")
    parser.add_argument("--cycles", type=int, default=30, help="closes in close_storm")
    parser.add_argument("--seed", type=int, default=1, help="the storm's seed")
    parser.add_argument("--rounds", type=int, default=1, help="storm rounds")
    parser.add_argument("--actions", type=int, default=40, help="actions in a storm round")
    args = parser.parse_args()
    if args.list:
        print("\n".join(checks_under(args.launcher)))
        return 0
    if not args.game or not args.art or args.check not in checks_under(args.launcher):
        parser.error(f"--game, --art and --check (one of {', '.join(checks_under(args.launcher))}) "
                     "are needed")
    args.game = os.path.abspath(args.game)
    args.artifacts = os.path.join(args.artifacts, args.check)
    try:
        run(args)
    except Skipped as reason:
        return report_skip(args.check, reason)
    except CheckFailed as failure:
        print(f"FAILED {args.check}: {failure}\n(artifacts in {args.artifacts})")
        return 1
    print(f"PASSED {args.check}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
