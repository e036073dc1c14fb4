"""Debian's weston nested in the test's X server: a real Wayland compositor with a seat, whose
output is an X window (so xdotool's input reaches it and Xlib reads its pixels) and whose scene
graph, read over its debug protocol, tells where each client's windows are and what they are
titled."""
import os
import re
import shutil
import subprocess
import tempfile

from session import CheckFailed, require_tools, wait_until

START_TIMEOUT = 20.0
_VIEW = re.compile(r"^\s*View \d+ \(role (?P<role>[^,]*), PID (?P<pid>\d+), surface ID \d+, "
                   r"(?P<label>.*), 0x[0-9a-f]+\):$")
_POSITION = re.compile(r"^\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)$")
_ALPHA = re.compile(r"^\s*alpha: (\d+\.\d+)$")
_TOPLEVEL = re.compile(r"^top-level window(?: '(?P<title>.*)')?(?: of (?P<app_id>.*))?$")


class View:
    """One mapped toplevel window as the compositor has placed it, in output pixels; alpha below
    1 where the shell shows it faded (its switcher does so to the windows it passes over)."""

    def __init__(self, pid, title, app_id, x, y, width, height, alpha=1.0):
        self.pid, self.title, self.app_id = pid, title, app_id
        self.x, self.y, self.width, self.height = x, y, width, height
        self.alpha = alpha

    def __repr__(self):
        faded = f", alpha {self.alpha:g}" if self.alpha < 1 else ""
        return f"{self.title!r} (app id {self.app_id!r}) of PID {self.pid} " \
               f"at ({self.x}, {self.y}), {self.width} x {self.height}{faded}"


def toplevels(scene_graph):
    """The toplevel windows a `weston-debug scene-graph` dump lists, in its order."""
    views, current, placed = [], None, None
    for line in scene_graph.splitlines():
        view = _VIEW.match(line)
        if view:
            title = _TOPLEVEL.match(view["label"])
            current = (int(view["pid"]), title["title"], title["app_id"]) if title else None
            placed = None
            continue
        place = _POSITION.match(line)
        if place and current:
            x0, y0, x1, y1 = map(int, place.groups())
            placed = View(*current, x0, y0, x1 - x0, y1 - y0)
            views.append(placed)
            current = None
            continue
        alpha = _ALPHA.match(line)
        if alpha and placed:
            placed.alpha = float(alpha[1])
    return views


class Weston:
    """weston on the X server `display`, its output width x height pixels, listening on a
    socket of its own in a private runtime folder, with the given modules loaded."""

    def __init__(self, display, log_path, width, height, modules=()):
        require_tools("weston", "weston-debug", "xdotool")
        self.display = display
        self.width, self.height = width, height
        self.runtime_dir = tempfile.mkdtemp(prefix="kelmoran-wayland-xdg-")
        self.socket = "kelmoran-wayland"
        self._log = open(log_path, "wb")
        env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
        env.update(DISPLAY=display, XDG_RUNTIME_DIR=self.runtime_dir)
        # Pixman because the server has no GPU; --debug for the scene graph; no idle fade.
        # weston looks for a module named by a relative path among its own.
        self.process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", "--debug", "--no-config",
             f"--socket={self.socket}", f"--width={width}", f"--height={height}",
             "--idle-time=0", *[f"--modules={os.path.abspath(module)}" for module in modules]],
            env=env, stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log)
        try:
            wait_until(self._ready, "weston to start", START_TIMEOUT, 0.1)
            self.output_window = wait_until(self._find_output_window, "weston's output window",
                                            START_TIMEOUT, 0.1)
        except BaseException:
            self.stop()
            raise

    def _xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display),
                              capture_output=True, text=True, timeout=30)

    def _find_output_window(self):
        found = self._xdotool("search", "--class", "^Weston Compositor$")
        return int(found.stdout.split()[0]) if found.returncode == 0 and found.stdout else None

    def put_pointer(self, x, y):
        """Moves the X pointer to (x, y) of the output; weston's pointer stays there when the X
        pointer leaves its window."""
        self._xdotool("mousemove", "--sync", "--window", str(self.output_window), str(x), str(y))

    def client_env(self, env):
        """env for a Wayland client of this compositor."""
        return dict(env, WAYLAND_DISPLAY=self.socket, XDG_RUNTIME_DIR=self.runtime_dir)

    def _alive(self):
        if self.process.poll() is not None:
            raise CheckFailed(f"weston ended with status {self.process.returncode} "
                              f"(log: {self._log.name})")

    def _ready(self):
        self._alive()
        if not os.path.exists(os.path.join(self.runtime_dir, self.socket)):
            return False
        return "Output 0" in self.scene_graph()

    def scene_graph(self):
        self._alive()
        try:
            result = subprocess.run(["weston-debug", "scene-graph"],
                                    env=self.client_env(os.environ), capture_output=True,
                                    text=True, timeout=30)
        except subprocess.TimeoutExpired:
            raise CheckFailed("weston-debug scene-graph did not finish within 30 s")
        return result.stdout if result.returncode == 0 else ""

    def toplevels(self):
        return toplevels(self.scene_graph())

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._log.close()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)
