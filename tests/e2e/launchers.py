"""How an end-to-end check starts the program under test: straight (native) or the Windows
build under Wine. A launcher gives the check its session and the command line of any other
program of the build it runs (kelmoran-replay)."""
import os
import subprocess

from session import Session, XServer, wait_until


class NativeLauncher:
    name = "native"

    def __init__(self, args):
        pass

    def command(self, program):
        return [program]

    def session(self, game, artifacts, width, height, window_manager, animate_iconify=True):
        return Session(game, artifacts, width, height, window_manager=window_manager,
                       animate_iconify=animate_iconify)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        pass


class WineSession(Session):
    """The game under Wine. With no window manager, nothing hands the window the X input focus
    as a click on a desktop would, so the session gives it, as a user would."""

    def __init__(self, game, artifacts, width, height, server, window_manager=False,
                 animate_iconify=True):
        self._focus_given = False
        super().__init__(game, artifacts, width, height, runner=["wine"], server=server,
                         window_manager=window_manager, animate_iconify=animate_iconify)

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


class WineLauncher:
    """The Windows build under Wine, in a prefix of its own, on an X server of the check's own
    with a Wine server whose desktop is on it. Wine's settings reach every program the check
    starts, kelmoran-replay.exe too."""
    name = "wine"

    def __init__(self, args):
        self.prefix = os.path.abspath(args.wine_prefix)
        self.log = os.path.join(args.artifacts, "xvfb.log")
        self.server = None

    def command(self, program):
        return ["wine", program]

    def session(self, game, artifacts, width, height, window_manager, animate_iconify=True):
        return WineSession(game, artifacts, width, height, self.server, window_manager,
                           animate_iconify)

    def __enter__(self):
        os.environ.update(WINEPREFIX=self.prefix, WINEARCH="win64",
                          WINEDLLOVERRIDES="mscoree,mshtml=", WINEDEBUG="-all")
        if not os.path.exists(os.path.join(self.prefix, "system.reg")):
            headless = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
            subprocess.run(["wineboot", "--init"], env=headless, check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], env=headless, check=True)
        self.server = XServer(self.log)
        try:
            os.environ["DISPLAY"] = self.server.display
            subprocess.run(["wineserver", "-k"], check=False, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], check=True)
            subprocess.run(["wineserver", "-p"], check=True)
            # Wine waits for a window manager to offer the focus (WM_TAKE_FOCUS), and there is
            # none here: it is to take the X input focus given to its window as the Windows
            # focus. Its services start here too, holding no output of the check's.
            subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v",
                            "UseTakeFocus", "/t", "REG_SZ", "/d", "N", "/f"], check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *_):
        subprocess.run(["wineserver", "-k"], check=False, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], check=False)
        self.server.stop()


LAUNCHERS = {launcher.name: launcher for launcher in (NativeLauncher, WineLauncher)}
