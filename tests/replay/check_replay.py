#!/usr/bin/env python3
"""Checks kelmoran-replay: its handling of bad scripts, its basic commands, and the golden
scenarios under scenarios/ (NAME.script run, NAME.expect the values it must produce).

usage: check_replay.py [--runner WORD]... REPLAY ART_DIR errors|basics|scenario NAME [DIR]
       check_replay.py [--runner WORD]... REPLAY ART_DIR a-failing-check

--runner words run REPLAY through a program, e.g. `--runner wine` for the Windows build.
`scenario NAME DIR` takes the scenario from DIR rather than scenarios/. `a-failing-check` runs,
as a program of its own, the check of a scenario under failing/ whose expectation is wrong at one
field: it passes when that check fails there, and only there.
"""

import json
import os
import shlex
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from frame import read_bmp  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ABSENT = object()
RUNNER = []


class Failure(Exception):
    pass


def run(replay, script, cwd, args=()):
    done = subprocess.run([*RUNNER, replay, *args], input=script.encode(), cwd=cwd,
                          capture_output=True, timeout=600)
    states = [json.loads(line) for line in done.stdout.decode().splitlines()]
    return done.returncode, states, done.stderr.decode()


# --- state lines ---------------------------------------------------------------------------

def resolve(state, path):
    """A field of a state line: dotted keys, list indices, `npc:NAME` for the NPC of that name,
    `count` for a list's length and `names` for the roster's names joined by commas."""
    value = state
    for part in path.split("."):
        if value is ABSENT:
            return ABSENT
        if part.startswith("npc:"):
            value = next((n for n in value["npcs"] if n["name"] == part[4:]), ABSENT)
        elif part == "count" and isinstance(value, list):
            value = len(value)
        elif part == "names" and isinstance(value, list):
            value = ",".join(n["name"] for n in value)
        elif isinstance(value, list):
            index = int(part)
            value = value[index] if index < len(value) else ABSENT
        else:
            value = value.get(part, ABSENT)
    return value


class Near:
    """`~VALUE`: a value the rules give in decimals that the game reaches by summing doubles,
    such as a walk phase of 0.9 a step; it must lie within 1e-9 of it."""

    def __init__(self, value):
        self.value = value

    def __repr__(self):
        return f"~{self.value!r}"

    def holds(self, actual):
        return (isinstance(actual, (int, float)) and not isinstance(actual, bool)
                and abs(actual - self.value) <= 1e-9)


def expected_value(token):
    if token == "absent":
        return ABSENT
    if token in ("true", "false"):
        return token == "true"
    if token.startswith("~"):
        return Near(float(token[1:]))
    for kind in (int, float):
        try:
            return kind(token)
        except ValueError:
            pass
    return token


def same(actual, expected):
    if expected is ABSENT or actual is ABSENT:
        return actual is expected
    if isinstance(expected, Near):
        return expected.holds(actual)
    if isinstance(expected, bool) or isinstance(actual, bool):
        return actual is expected
    if isinstance(expected, (int, float)) and isinstance(actual, (int, float)):
        return float(actual) == float(expected)
    return actual == expected


def check_fields(state, fields, where):
    problems = []
    for path, expected in fields.items():
        actual = resolve(state, path)
        if not same(actual, expected):
            shown = "absent" if actual is ABSENT else repr(actual)
            wanted = "absent" if expected is ABSENT else repr(expected)
            problems.append(f"{where}: {path} is {shown}, expected {wanted}")
    return problems


# --- frames --------------------------------------------------------------------------------

# Pattern width, height and patterns across of each sheet.
SHEETS = {"Heroi": (32, 48, 4), "Npc": (32, 32, 4), "deserto": (32, 32, 3), "grama": (32, 32, 3),
          "121": (119, 163, 1)}
BLACK = (0, 0, 0)


def check_pattern(frame, sheet, name, pattern, x, y, transparent):
    """The pattern drawn with its top-left at (x, y): every pixel of it that the frame holds
    (all of them, or the non-black ones of a transparent sheet) must be there unchanged."""
    width, height, across = SHEETS[name]
    left, top = pattern % across * width, pattern // across * height
    compared = 0
    for py in range(height):
        for px in range(width):
            colour = sheet.pixel(left + px, top + py)
            fx, fy = x + px, y + py
            if (transparent and colour == BLACK) or not (0 <= fx < frame.width and 0 <= fy < frame.height):
                continue
            compared += 1
            if frame.pixel(fx, fy) != colour:
                return [f"{name} pattern {pattern} at ({x}, {y}): pixel ({fx}, {fy}) is "
                        f"{frame.pixel(fx, fy)}, the sheet has {colour}"]
    return [] if compared else [f"{name} pattern {pattern} at ({x}, {y}) lies off the frame"]


def check_frame(path, kind, args, art):
    if not os.path.exists(path):
        return [f"{os.path.basename(path)} was not written"]
    try:
        frame = read_bmp(path)
    except ValueError as error:
        raise Failure(str(error))
    where = os.path.basename(path)
    if kind == "size":
        w, h = map(int, args)
        if (frame.width, frame.height) != (w, h) or frame.bits not in (24, 32):
            return [f"{where}: {frame.width} x {frame.height} at {frame.bits} bits, expected {w} x {h}"]
        return []
    if kind == "black":
        x0, y0, x1, y1 = map(int, args)
        for y in range(y0, y1):
            for x in range(x0, x1):
                if frame.pixel(x, y) != BLACK:
                    return [f"{where}: pixel ({x}, {y}) is {frame.pixel(x, y)}, expected black"]
        return []
    if kind in ("sprite", "tile"):
        name, pattern, x, y = args[0], *map(int, args[1:])
        sheet = read_bmp(os.path.join(art, name + ".bmp"))
        return [f"{where}: {p}" for p in check_pattern(frame, sheet, name, pattern, x, y, kind == "sprite")]
    raise Failure(f"unknown frame check {kind}")


# --- scenarios -----------------------------------------------------------------------------

def read_expectations(path):
    """Rows of `columns` tables keyed by tick, and `frame` checks."""
    rows, frames, columns = [], [], None
    with open(path) as f:
        for number, line in enumerate(f, 1):
            tokens = shlex.split(line, comments=True)
            if not tokens:
                continue
            if tokens[0] == "columns":
                columns = tokens[1:]
                if columns[0] != "tick":
                    raise Failure(f"{path}:{number}: the first column must be tick")
            elif tokens[0] == "frame":
                frames.append((number, tokens[1], tokens[2], tokens[3:]))
            else:
                if columns is None or len(tokens) != len(columns):
                    raise Failure(f"{path}:{number}: {len(tokens)} values for {columns}")
                fields = {c: expected_value(t) for c, t in zip(columns[1:], tokens[1:]) if t != "-"}
                rows.append((number, int(tokens[0]), fields))
    return rows, frames


def scenario(replay, art, name, folder=os.path.join(HERE, "scenarios")):
    with open(os.path.join(folder, name + ".script")) as f:
        script = f.read()
    rows, frames = read_expectations(os.path.join(folder, name + ".expect"))
    with tempfile.TemporaryDirectory() as work:
        code, states, err = run(replay, script, work)
        if code != 0:
            return [f"exit status {code}: {err.strip()}"]
        by_tick = {}
        for state in states:
            by_tick[state["tick"]] = state  # the last line printed at that tick
        problems = []
        for number, tick, fields in rows:
            if tick not in by_tick:
                problems.append(f"expect line {number}: no state line for tick {tick}")
                continue
            problems += check_fields(by_tick[tick], fields, f"tick {tick} (expect line {number})")
        for number, file, kind, args in frames:
            problems += [f"expect line {number}: {p}"
                         for p in check_frame(os.path.join(work, file), kind, args, art)]
        return problems


# --- the tool's own behaviour --------------------------------------------------------------

# script, the bad line, a fragment its message must hold, state lines printed before it.
BAD_SCRIPTS = [
    ("tick\njump 3\ntick\n", 2, 'unknown command "jump"', 1),
    ("tick\nkeydown\ntick\n", 2, "missing argument CODE", 1),
    ("mousemove 5\n", 1, "missing argument Y", 0),
    ("spawn bunny 1\n", 1, "missing argument ROW", 0),
    ("tick\nkeyup 37 5\n", 2, 'extra argument "5"', 1),
    ("state now\n", 1, 'extra argument "now"', 0),
    ("tick 2 3\n", 1, 'extra argument "3"', 0),
    ("tick abc\n", 1, "not a decimal integer", 0),
    ("tick 2x\n", 1, "not a decimal integer", 0),
    ("tick 1.5\n", 1, "not a decimal integer", 0),
    ("mousemove +5 3\n", 1, "not a decimal integer", 0),
    ("tick 0\n", 1, "N must be 1 to 1000000", 0),
    ("tick 1000001\n", 1, "N must be 1 to 1000000", 0),
    ("tick 99999999999999999999999\n", 1, "N must be 1 to 1000000", 0),
    ("keydown 65536\n", 1, "CODE must be 0 to 65535", 0),
    ("keyup -1\n", 1, "CODE must be 0 to 65535", 0),
    ("mousemove 0 2147483648\n", 1, "Y must be -2147483648 to 2147483647", 0),
    ("spawn bunny 1 1000001\n", 1, "ROW must be -1000000 to 1000000", 0),
    ("resize 0 5\n", 1, "W must be 1 to 4096", 0),
    ("resize 5 0\n", 1, "H must be 1 to 4096", 0),
    ("resize 4097 5\n", 1, "W must be 1 to 4096", 0),
    ("tick\nmouseup up\ntick\n", 2, "BUTTON must be left, right or middle", 1),
    ("save\n", 1, "missing argument FILE", 0),
    # Blank and comment lines count: the bad line is the fifth.
    ("# walk\n\ntick 2\n   \nfoo\n", 5, 'unknown command "foo"', 2),
]


def errors(replay, art):
    problems = []
    with tempfile.TemporaryDirectory() as work:
        for script, line, fragment, printed in BAD_SCRIPTS:
            where = f"script {script!r}"
            code, states, err = run(replay, script, work)
            lines = err.splitlines()
            if code != 2:
                problems.append(f"{where}: exit status {code}, expected 2")
            if len(lines) != 1 or f"line {line}:" not in err or fragment not in err:
                problems.append(f"{where}: stderr {err!r} should be one line naming line {line} "
                                f"and saying {fragment!r}")
            if len(states) != printed:
                problems.append(f"{where}: {len(states)} state lines before the bad line, expected {printed}")
        missing = os.path.join(work, "no-such.script")
        code, states, err = run(replay, "", work, [missing])
        if code != 2 or "no-such.script" not in err or states:
            problems.append(f"missing script file: exit {code}, stderr {err!r}")
    return problems


# script, then per state line (in order) the fields it must hold; frames as in .expect files.
BASIC_CASES = [
    ("state before any tick",
     "state\n",
     [{"tick": 0, "hero.tileX": 1, "hero.tileY": 1, "hero.offsetX": 0, "hero.offsetY": 16,
       "hero.facing": 1, "hero.standing": True, "hero.pattern": 0,
       # Placed at set-up while the offsets were still 0: 32 x 1 + 18 - 48 = 2.
       "hero.x": 32, "hero.y": 2,
       "npcs.names": "teste,teste2", "npc:teste.column": 4, "npc:teste.row": 6,
       "npc:teste2.column": 2, "npc:teste2.row": 3, "npc:teste.x": 0, "npc:teste.y": 0,
       "mouse.0": 0, "mouse.1": 0,
       "view.firstColumn": 0, "view.columnCount": 0, "view.xOrigin": 0,
       "view.firstRow": 0, "view.rowCount": 0, "view.yOrigin": 0,
       "status.count": 0, "statusRects.count": 0}],
     []),
    ("tick N prints one line per tick",
     "tick 3\nstate\n",
     [{"tick": 1, "status.0": "Bloco: 0.0", "status.1": "Pos: 1.1 Mod: 0.16", "status.count": 2,
       "statusRects.0.0": 0, "statusRects.0.1": 0, "statusRects.1.1": 16, "statusRects.1.3": 16,
       "view.columnCount": 16, "view.rowCount": 10, "hero.y": 18},
      {"tick": 2}, {"tick": 3}, {"tick": 3}],
     []),
    ("save before any tick is the black start surface",
     "save first.bmp\n",
     [],
     [("first.bmp", "size", ["475", "264"]), ("first.bmp", "black", ["0", "0", "475", "264"])]),
    ("save writes the last frame",
     "tick\nsave frame.bmp\n",
     [{"tick": 1}],
     [("frame.bmp", "size", ["475", "264"]),
      # teste2 at (2, 3): 64, 96 + 2; teste at (4, 6): 128, 192 + 2.
      ("frame.bmp", "sprite", ["Npc", "0", "64", "98"]),
      ("frame.bmp", "sprite", ["Npc", "0", "128", "194"]),
      # Cells (10, 5) and (10, 0): sand, and the top edge of the grass frame.
      ("frame.bmp", "tile", ["deserto", "7", "320", "160"]),
      ("frame.bmp", "tile", ["deserto", "4", "320", "0"])]),
    ("resize: the back surface follows; 16 columns leave x 512 on black",
     "resize 600 300\ntick\nsave big.bmp\n",
     [{"tick": 1, "view.columnCount": 16, "view.rowCount": 10}],
     [("big.bmp", "size", ["600", "300"]), ("big.bmp", "black", ["512", "0", "600", "300"]),
      ("big.bmp", "tile", ["deserto", "7", "480", "256"])]),
    ("focusout releases the arrows; ticks still run",
     "keydown 39\ntick\nfocusout\ntick 2\n",
     [{"tick": 1, "hero.moveBits": 4, "hero.standing": False, "hero.offsetX": 4.5},
      {"tick": 2, "hero.moveBits": 0, "hero.standing": True, "hero.offsetX": 4.5, "hero.pattern": 8},
      {"tick": 3, "hero.offsetX": 4.5}],
     []),
    ("every mouse button orders teste to the pointer's cell",
     "mousemove 100 70\nmouseup right\nstate\nmousemove 40 40\nmouseup middle\nstate\n"
     "mousemove -40 -40\nmouseup\nstate\n",
     [{"npc:teste.targetColumn": 3, "npc:teste.targetRow": 2, "npc:teste.moveBits": 9},
      {"npc:teste.targetColumn": 1, "npc:teste.targetRow": 1, "npc:teste.moveBits": 9},
      {"npc:teste.targetColumn": -1, "npc:teste.targetRow": -1, "npc:teste.moveBits": 9,
       "mouse.0": -40, "mouse.1": -40}],
     []),
    ("spawn adds a new name only; names are JSON-escaped",
     'spawn TESTE 9 9\nspawn bun"ny\\ 10 2\nstate\n',
     [{"npcs.names": 'teste,teste2,bun"ny\\', "npc:teste.column": 4, 'npc:bun"ny\\.column': 10,
       'npc:bun"ny\\.row': 2, 'npc:bun"ny\\.standing': True, 'npc:bun"ny\\.facing': 1}],
     []),
]


def basics(replay, art):
    problems = []
    for title, script, lines, frames in BASIC_CASES:
        with tempfile.TemporaryDirectory() as work:
            code, states, err = run(replay, script, work)
            if code != 0:
                problems.append(f"{title}: exit status {code}: {err.strip()}")
                continue
            if len(states) != len(lines):
                problems.append(f"{title}: {len(states)} state lines, expected {len(lines)}")
            for index, (state, fields) in enumerate(zip(states, lines)):
                problems += check_fields(state, fields, f"{title}, line {index + 1}")
            for file, kind, args in frames:
                problems += [f"{title}: {p}" for p in check_frame(os.path.join(work, file), kind, args, art)]
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "walk.script")
        with open(path, "w") as f:
            f.write("tick 2\n")
        code, states, err = run(replay, "", work, [path])
        if code != 0 or [s["tick"] for s in states] != [1, 2]:
            problems.append(f"script from a file: exit {code}, {len(states)} lines, {err!r}")
    return problems


# The scenario whose expectation is wrong, and the one problem its check must report.
FAILING_SCENARIO = "teste_keeps_its_column"
FAILING_SCENARIO_PROBLEM = "tick 44 (expect line 6): npc:teste.column is 3, expected 4"


def a_failing_check(replay, art):
    """The check of the failing scenario must end with status 1 and that problem alone: any
    other (no state line, an exit status) means the replay did not really run."""
    command = [sys.executable, "-B", os.path.abspath(__file__),
               *[word for runner in RUNNER for word in ("--runner", runner)],
               replay, art, "scenario", FAILING_SCENARIO, os.path.join(HERE, "failing")]
    done = subprocess.run(command, capture_output=True, timeout=600)
    printed = done.stdout.decode().splitlines()
    problems = []
    if done.returncode != 1:
        problems.append(f"the failing check ended with status {done.returncode}, expected 1")
    if printed != [FAILING_SCENARIO_PROBLEM]:
        problems.append(f"the failing check reported {printed}, expected only "
                        f"[{FAILING_SCENARIO_PROBLEM!r}]; stderr: {done.stderr.decode().strip()!r}")
    return problems


def main(argv):
    while len(argv) > 2 and argv[1] == "--runner":
        RUNNER.append(argv[2])
        argv = argv[:1] + argv[3:]
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    replay, art, mode = os.path.abspath(argv[1]), os.path.abspath(argv[2]), argv[3]
    try:
        if mode == "errors":
            problems = errors(replay, art)
        elif mode == "basics":
            problems = basics(replay, art)
        elif mode == "scenario":
            problems = scenario(replay, art, *argv[4:6])
        elif mode == "a-failing-check":
            problems = a_failing_check(replay, art)
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except Failure as failure:
        problems = [str(failure)]
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
