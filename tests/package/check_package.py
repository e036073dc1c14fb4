#!/usr/bin/python3
"""Builds Kelmoran's Debian package, unpacks it into a scratch root with `dpkg-deb -x`
(no root needed), checks what it holds, and runs the unpacked program under its own Xvfb
until its window appears; then closes the window as a window manager would and expects
exit status 0.  Needs cpack, dpkg-deb, desktop-file-validate, ImageMagick, objdump, Xvfb,
xdotool and xprop."""
import argparse
import glob
import os
import subprocess
import sys
import tempfile
import time

EXPECTED_FILES = {
    "usr/bin/kelmoran",
    "usr/share/applications/kelmoran.desktop",
    "usr/share/icons/hicolor/64x64/apps/kelmoran.png",
    "usr/share/icons/hicolor/128x128/apps/kelmoran.png",
}
DESKTOP_ENTRY = {
    "Type": "Application",
    "Name": "Kelmoran",
    "Exec": "kelmoran",
    "Icon": "kelmoran",
    "Categories": "Game;",
    "StartupWMClass": "Kelmoran",
}
DEPENDS = ["libsdl2-2.0-0"]
# The C and C++ runtimes every Debian system has.
BASE_PACKAGES = {"libc6", "libstdc++6", "libgcc-s1"}
FRAME_W, FRAME_H = 32, 48
WINDOW_ICON_SIZE = 64

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
        print("FAIL:", message)
    return ok


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def rgba_pixels(path, opaque=False):
    """(width, height, [(r, g, b, a)] rows top to bottom), a fully transparent pixel as 0s.
    opaque ignores what the file says of alpha (the sheets keep 0 in their fourth byte)."""
    width, height = map(int, run("identify", "-format", "%w %h", path).split())
    form = ["-alpha", "off", "rgb:-"] if opaque else ["rgba:-"]
    raw = subprocess.run(["convert", path, "-depth", "8", *form], check=True,
                         capture_output=True).stdout
    if opaque:
        pixels = [tuple(raw[i:i + 3]) + (255,) for i in range(0, len(raw), 3)]
    else:
        pixels = [tuple(raw[i:i + 4]) for i in range(0, len(raw), 4)]
    pixels = [p if p[3] else (0, 0, 0, 0) for p in pixels]
    check(len(pixels) == width * height, f"{path}: {len(pixels)} pixels for {width} x {height}")
    return width, height, pixels


def expected_icon(sheet, size):
    """The hero's front standing frame (the sheet's top-left 32 x 48), enlarged by the largest
    whole factor that fits the square, centred; the sheet's pure black is transparent."""
    sheet_w, _, sheet_px = sheet
    scale = min(size // FRAME_W, size // FRAME_H)
    left, top = (size - FRAME_W * scale) // 2, (size - FRAME_H * scale) // 2
    out = []
    for y in range(size):
        for x in range(size):
            fx, fy = (x - left) // scale, (y - top) // scale
            inside = x >= left and y >= top and fx < FRAME_W and fy < FRAME_H
            r, g, b, _ = sheet_px[fy * sheet_w + fx] if inside else (0, 0, 0, 0)
            out.append((r, g, b, 255) if (r, g, b) != (0, 0, 0) else (0, 0, 0, 0))
    return out


def first_difference(got, want, width):
    for i, (g, w) in enumerate(zip(got, want)):
        if g != w:
            return f"first at {i % width},{i // width}: {g}, expected {w}"
    return "lengths differ" if len(got) != len(want) else None


def build_package(cpack_config, out):
    run("cpack", "--config", cpack_config, "-G", "DEB", "-B", out)
    debs = glob.glob(os.path.join(out, "*.deb"))
    if not check(len(debs) == 1, f"cpack made {debs}, expected one .deb"):
        sys.exit(1)
    return debs[0]


def check_control(deb):
    field = lambda name: run("dpkg-deb", "-f", deb, name).strip()
    print("package:", os.path.basename(deb))
    print(run("dpkg-deb", "-I", deb))
    check(field("Package") == "kelmoran", f"Package is {field('Package')!r}")
    architecture = run("dpkg", "--print-architecture").strip()
    check(field("Architecture") == architecture, f"Architecture is {field('Architecture')!r}")
    check(field("Depends") == ", ".join(DEPENDS), f"Depends is {field('Depends')!r}")
    check(field("Section") == "games", f"Section is {field('Section')!r}")
    check("<" in field("Maintainer") and ">" in field("Maintainer"),
          f"Maintainer is {field('Maintainer')!r}, expected a name and an address")
    check(len(field("Description")) > 20, f"Description is {field('Description')!r}")


def check_contents(deb, root):
    run("dpkg-deb", "-x", deb, root)
    files = set()
    for folder, _, names in os.walk(root):
        files.update(os.path.relpath(os.path.join(folder, n), root) for n in names)
    print("files:", *sorted(files), sep="\n  ")
    check(files == EXPECTED_FILES, f"unexpected {sorted(files - EXPECTED_FILES)}, "
                                   f"missing {sorted(EXPECTED_FILES - files)}")
    binary = os.path.join(root, "usr/bin/kelmoran")
    if check(os.path.isfile(binary) and os.access(binary, os.X_OK), "usr/bin/kelmoran is not executable"):
        check_libraries_come_with_depends(binary)


def package_owning(soname):
    """The Debian package (without architecture) that ships this library for this machine."""
    architecture = run("dpkg", "--print-architecture").strip()
    found = subprocess.run(["dpkg", "-S", "*/" + soname], capture_output=True, text=True).stdout
    for line in found.splitlines():
        package, path = line.split(": ", 1)
        name, _, arch = package.partition(":")
        if path.endswith("/" + soname) and arch in ("", architecture) and "/lib32/" not in path:
            return name
    return None


def check_libraries_come_with_depends(binary):
    """Every library the program loads comes from a package its Depends pull in, so that
    installing the package on a fresh system is enough to run it."""
    needed = sorted(line.split()[1] for line in run("objdump", "-p", binary).splitlines()
                    if line.strip().startswith("NEEDED"))
    owners = {soname: package_owning(soname) for soname in needed}
    print("needs:", ", ".join(f"{soname} ({owner})" for soname, owner in owners.items()))
    closure = {line.strip() for line in run(
        "apt-cache", "depends", "--recurse", "--no-recommends", "--no-suggests", "--no-conflicts",
        "--no-breaks", "--no-replaces", "--no-enhances", *DEPENDS).splitlines()
        if not line.startswith(" ")}
    uncovered = {s: o for s, o in owners.items() if o not in closure | BASE_PACKAGES}
    check(not uncovered, f"libraries the Depends do not bring: {uncovered}")
    for package in DEPENDS:
        check(package in owners.values(), f"{package} is in Depends but the program needs none of it")


def check_desktop_entry(root):
    path = os.path.join(root, "usr/share/applications/kelmoran.desktop")
    if not os.path.isfile(path):
        return
    lines = [line.strip() for line in open(path, encoding="utf-8")]
    check(lines[0] == "[Desktop Entry]", f"desktop entry starts with {lines[0]!r}")
    keys = dict(line.split("=", 1) for line in lines[1:] if "=" in line)
    for key, value in DESKTOP_ENTRY.items():
        check(keys.get(key) == value, f"desktop entry {key}={keys.get(key)!r}, expected {value!r}")
    check(bool(keys.get("Comment")), "desktop entry has no Comment")
    validation = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    check(validation.returncode == 0 and not validation.stdout.strip(),
          f"desktop-file-validate: {validation.stdout}{validation.stderr}")


def check_icons(root, art):
    sheet = rgba_pixels(os.path.join(art, "Heroi.bmp"), opaque=True)
    for size in (64, 128):
        path = os.path.join(root, f"usr/share/icons/hicolor/{size}x{size}/apps/kelmoran.png")
        if not os.path.isfile(path):
            continue
        width, height, pixels = rgba_pixels(path)
        if check((width, height) == (size, size), f"{size} px icon is {width} x {height}"):
            difference = first_difference(pixels, expected_icon(sheet, size), size)
            check(difference is None, f"{size} px icon is not the hero's front frame: {difference}")


def start_xvfb(scratch):
    display_file = os.path.join(scratch, "display")
    with open(display_file, "w") as out:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(out.fileno()), "-noreset",
                                 "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                pass_fds=(out.fileno(),), stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        number = open(display_file).read().strip()
        if number:
            return xvfb, ":" + number
        if xvfb.poll() is not None:
            break
        time.sleep(0.05)
    xvfb.kill()
    sys.exit("Xvfb did not start")


def with_display(display):
    return dict(os.environ, DISPLAY=display)


def find_window(display, game):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and game.poll() is None:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^MainForm$"],
                               capture_output=True, text=True, env=with_display(display))
        if found.stdout.split():
            return found.stdout.split()[0]
        time.sleep(0.1)
    return None


def window_icon(display, window):
    """The window's _NET_WM_ICON as (width, height, [(r, g, b, a)]) or None."""
    text = run("xprop", "-id", window, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON",
               env=with_display(display))
    if "=" not in text:
        return None
    values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
    width, height, argb = values[0], values[1], values[2:2 + values[0] * values[1]]
    pixels = [((v >> 16) & 255, (v >> 8) & 255, v & 255, v >> 24) for v in argb]
    return width, height, [p if p[3] else (0, 0, 0, 0) for p in pixels]


def run_installed(root, close_window, scratch):
    xvfb, display = start_xvfb(scratch)
    env = {k: v for k, v in os.environ.items() if not k.startswith("SDL_")}
    env["DISPLAY"] = display
    game = subprocess.Popen([os.path.join(root, "usr/bin/kelmoran")], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        window = find_window(display, game)
        if check(window is not None, "the window MainForm never appeared"):
            print(f"window {window} on {display}")
            wm_class = run("xprop", "-id", window, "WM_CLASS", env=with_display(display)).strip()
            print(wm_class)
            check('"Kelmoran"' in wm_class, f"window class: {wm_class}")
            icon = window_icon(display, window)
            installed = rgba_pixels(os.path.join(root, "usr/share/icons/hicolor/64x64/apps/kelmoran.png"))
            if check(icon is not None and icon[:2] == (WINDOW_ICON_SIZE, WINDOW_ICON_SIZE),
                     f"window icon is {icon[:2] if icon else None}, expected 64 x 64"):
                difference = first_difference(icon[2], installed[2], WINDOW_ICON_SIZE)
                check(difference is None, f"window icon differs from the installed one: {difference}")
            subprocess.run([close_window, window], check=True, env=with_display(display))
        try:
            output, _ = game.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            game.kill()
            output, _ = game.communicate()
            check(False, "the program did not end after WM_DELETE_WINDOW")
        print(f"output of the installed program ({len(output)} bytes):\n{output}")
        print("exit status:", game.returncode)
        check(game.returncode == 0, f"exit status {game.returncode}")
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
        xvfb.terminate()
        xvfb.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cpack-config", required=True)
    parser.add_argument("--art", required=True)
    parser.add_argument("--close-window", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="kelmoran-package-") as scratch:
        deb = build_package(args.cpack_config, os.path.join(scratch, "out"))
        root = os.path.join(scratch, "root")
        check_control(deb)
        check_contents(deb, root)
        check_desktop_entry(root)
        check_icons(root, args.art)
        run_installed(root, args.close_window, scratch)
    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print("package checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
