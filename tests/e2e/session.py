"""A private Xvfb with the real game in it, driven by xdotool and watched through Xlib."""
import os
import select
import shutil
import subprocess
import tempfile
import time

import x11

SCREEN = "1280x1024x24"
PARKED_POINTER = (1200, 1000)  # far from the window, so the game sees no pointer at start
START_TIMEOUT = 20.0


class CheckFailed(Exception):
    pass


def wait_until(condition, what, timeout=20.0, interval=0.02):
    """Polls condition until it returns something truthy, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise CheckFailed(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def run_check(session, check, artifacts):
    """check(session), the session closed after it; on a failure the last frame read from the
    window is kept in artifacts as last-frame.png."""
    try:
        check(session)
    except CheckFailed:
        if session.last_frame is not None:
            session.last_frame.save_png(os.path.join(artifacts, "last-frame.png"))
        raise
    finally:
        session.close()


def require_tools(*names):
    missing = [name for name in names if shutil.which(name) is None]
    if missing:
        raise CheckFailed(f"missing tools: {', '.join(missing)} (see PACKAGES in tools/dev.sh)")


def private_runtime_dir():
    """Stands in for a desktop session's XDG_RUNTIME_DIR, which SDL's probes expect."""
    return tempfile.mkdtemp(prefix="kelmoran-e2e-xdg-")


class XServer:
    def __init__(self, log_path, screen=SCREEN):
        require_tools("Xvfb", "xdotool")
        read_end, write_end = os.pipe()
        self._log = open(log_path, "wb")
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-noreset",
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log)
        os.close(write_end)
        try:
            self.display = ":" + self._read_display_number(read_end)
        except Exception:
            self.stop()
            raise
        finally:
            os.close(read_end)

    def _read_display_number(self, fd):
        text = b""
        deadline = time.monotonic() + START_TIMEOUT
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise CheckFailed("Xvfb did not report its display number in time")
            chunk = os.read(fd, 64)
            if not chunk:
                raise CheckFailed(f"Xvfb ended before it started (exit {self.process.wait()})")
            text += chunk
        return text.decode().strip()

    def stop(self):
        _end(self.process)
        self._log.close()


def _end(process, grace=5.0):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def _openbox_config():
    """The configuration openbox would read by itself from the system's directories, as a
    player's desktop has it (the icon animation and all), whatever the user's own."""
    for directory in os.environ.get("XDG_CONFIG_DIRS", "/etc/xdg").split(":"):
        path = os.path.join(directory, "openbox", "rc.xml")
        if os.path.exists(path):
            return path
    raise CheckFailed("openbox's rc.xml is not installed")


def _without_iconify_animation(path, folder):
    """A copy of the configuration in folder in which a restored window is whole the moment it
    is mapped, not grown out of its icon."""
    with open(path) as file:
        config = file.read()
    if "<animateIconify>yes</animateIconify>" not in config:
        raise CheckFailed(f"{path} does not set animateIconify")
    copy = os.path.join(folder, "openbox-rc.xml")
    with open(copy, "w") as file:
        file.write(config.replace("<animateIconify>yes</animateIconify>",
                                  "<animateIconify>no</animateIconify>"))
    return copy


class WindowManager:
    """openbox on the test's server: frames, focus and minimising as on a desktop; with
    animate_iconify false, minimised windows come back without the animation."""

    def __init__(self, display, env, log_path, animate_iconify=True):
        require_tools("openbox")
        self._log = open(log_path, "wb")
        config = _openbox_config()
        if not animate_iconify:
            config = _without_iconify_animation(config, os.path.dirname(log_path))
        self.process = subprocess.Popen(["openbox", "--sm-disable", "--config-file", config],
                                        env=env,
                                        stdin=subprocess.DEVNULL, stdout=self._log,
                                        stderr=self._log)
        wait_until(lambda: self._managing(display), "the window manager to start", START_TIMEOUT)

    def _managing(self, display):
        if self.process.poll() is not None:
            raise CheckFailed(f"openbox ended with status {self.process.returncode}")
        return display.root_property_set(b"_NET_SUPPORTING_WM_CHECK")

    def stop(self):
        _end(self.process)
        self._log.close()


class Session:
    """Xvfb (with a window manager when asked), then the game with the pointer parked away
    from its window; the window found, focused and showing its first frame. `runner` starts
    the game through a program (Wine); `server` is an X server to share rather than one of the
    session's own; `game_display` is where the game connects, if not straight to the server;
    animate_iconify as WindowManager's."""

    def __init__(self, game_path, artifacts, width, height, window_manager=False, runner=(),
                 server=None, game_display=None, animate_iconify=True):
        self.width, self.height = width, height
        self.artifacts = artifacts
        self.game_path = game_path
        self.runner = list(runner)
        self.own_server = server is None
        self.server = server or XServer(os.path.join(artifacts, "xvfb.log"))
        self.game_display = game_display or self.server.display
        self.runtime_dir = private_runtime_dir()
        self.game = None
        self.display = None
        self.window_manager = None
        self.last_frame = None
        self._stdout = self._stderr = None
        try:
            self.display = x11.Display(self.server.display)
            if window_manager:
                self.window_manager = WindowManager(
                    self.display, self.env(), os.path.join(artifacts, "openbox.log"),
                    animate_iconify)
            self.xdotool("mousemove", "--sync", *map(str, PARKED_POINTER))
            self.start_game()
        except BaseException:
            self.close()
            raise

    def start_game(self):
        """Starts the game (again, once the last one has ended) and waits for its first frame."""
        for stream in (self._stdout, self._stderr):
            if stream is not None:
                stream.close()
        self._stdout = open(os.path.join(self.artifacts, "game.stdout"), "w+b")
        self._stderr = open(os.path.join(self.artifacts, "game.stderr"), "w+b")
        env = self.env()
        env["DISPLAY"] = self.game_display
        self.game = subprocess.Popen([*self.runner, self.game_path], env=env,
                                     stdin=subprocess.DEVNULL,
                                     stdout=self._stdout, stderr=self._stderr)
        self.window = wait_until(self._find_window, "the game's window to appear",
                                 START_TIMEOUT, 0.05)
        wait_until(self._focused, "the game's window to get the keyboard focus", START_TIMEOUT)
        self.first_frame = wait_until(self._drawn_frame, "the first frame", START_TIMEOUT)

    def env(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        env["DISPLAY"] = self.server.display
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        return env

    def _run(self, command):
        try:
            return subprocess.run(command, env=self.env(), capture_output=True, text=True,
                                  timeout=30)
        except subprocess.TimeoutExpired:
            raise CheckFailed(f"{' '.join(command)} did not finish within 30 s")

    def xdotool(self, *args):
        result = self._run(["xdotool", *args])
        return result.returncode, result.stdout.strip()

    def tool_output(self, *command):
        result = self._run(list(command))
        if result.returncode != 0:
            raise CheckFailed(f"{' '.join(command)} failed: {result.stderr.strip()}")
        return result.stdout

    def _game_alive(self):
        if self.game.poll() is not None:
            raise CheckFailed(f"the game ended early with status {self.game.returncode}; "
                              f"stderr: {self.game_stderr()!r}")

    def _find_window(self):
        self._game_alive()
        status, out = self.xdotool("search", "--onlyvisible", "--pid", str(self.game.pid))
        return int(out.split()[0]) if status == 0 and out else None

    def _focused(self):
        self._game_alive()
        status, out = self.xdotool("getwindowfocus")
        return status == 0 and out == str(self.window)

    def _drawn_frame(self):
        # A shown frame always carries the overlay's white box at the top-left corner and
        # ground at the far corner; before the first one the window is blank.
        frame = self.shot()
        corner = frame.pixel(0, 0)
        drawn = corner[0] == 255 and corner[1] == corner[2] and \
            frame.pixel(self.width - 1, self.height - 1) != (0, 0, 0)
        return frame if drawn else None

    def shot(self):
        self._game_alive()
        self.last_frame = self.display.window_image(self.window, self.width, self.height)
        return self.last_frame

    def key_down(self, key):
        self.xdotool("keydown", key)

    def key_up(self, key):
        self.xdotool("keyup", key)

    def pointer_to(self, x, y):
        """Moves the pointer to (x, y) in the window's own pixels."""
        self.xdotool("mousemove", "--sync", "--window", str(self.window), str(x), str(y))

    def click(self, button=1):
        self.xdotool("click", str(button))

    def close_window(self):
        self.display.send_delete_window(self.window)

    def wait_exit(self, timeout):
        try:
            return self.game.wait(timeout)
        except subprocess.TimeoutExpired:
            raise CheckFailed(f"the game still runs {timeout:g} s after its window was closed")

    def game_stderr(self):
        self._stderr.flush()
        self._stderr.seek(0)
        return self._stderr.read().decode(errors="replace")

    def resident_kib(self):
        """The game's resident memory in KiB."""
        with open(f"/proc/{self.game.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise CheckFailed("the game's resident memory is not reported")

    def close(self):
        if self.game is not None:
            _end(self.game)
        if self.window_manager is not None:
            self.window_manager.stop()
        if self.display is not None:
            self.display.close()
        if self.own_server:
            self.server.stop()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()
