#!/usr/bin/python3
"""Builds Kelmoran's Debian package, has lintian judge it, unpacks it into a scratch root with
`dpkg-deb -x` (no root needed), checks what it holds (dependencies and their versions, desktop
entry, AppStream metadata, manual page, icons), and runs the unpacked program under its own Xvfb
until its window appears; then closes the window as a window manager would and expects exit
status 0.  Needs cpack, dpkg-deb, dpkg-shlibdeps, lintian, appstreamcli, desktop-file-validate,
man, ImageMagick, objdump, Xvfb, xdotool and xprop."""
import argparse
import functools
import glob
import os
import re
import subprocess
import sys
import tempfile
import time

GAME = "usr/games/kelmoran"
DOC = "usr/share/doc/kelmoran"
EXPECTED_FILES = {
    GAME,
    "usr/share/applications/kelmoran.desktop",
    "usr/share/icons/hicolor/64x64/apps/kelmoran.png",
    "usr/share/icons/hicolor/128x128/apps/kelmoran.png",
    "usr/share/man/man6/kelmoran.6.gz",
    f"{DOC}/copyright",
    f"{DOC}/changelog.Debian.gz",
    "usr/share/lintian/overrides/kelmoran",
}
DESKTOP_ENTRY = {
    "Type": "Application",
    "Name": "Kelmoran",
    "Exec": "kelmoran",
    "Icon": "kelmoran",
    "Categories": "Game;",
    "StartupWMClass": "Kelmoran",
}
# The game links the system's shared C++ runtime, as Debian's packages do.
DEPENDS = {"libc6", "libgcc-s1", "libsdl2-2.0-0", "libstdc++6"}
# The lowest SDL the game may ask for. A new SDL call that needs a later SDL fails the check,
# so that raising it is a decision rather than an accident.
SDL_PACKAGE, SDL_FLOOR = "libsdl2-2.0-0", "2.24.0"
# The C and C++ runtimes every Debian system has.
BASE_PACKAGES = {"libc6", "libstdc++6", "libgcc-s1"}
MAN_SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "CONTROLS", "OVERLAY", "OPTIONS", "EXIT STATUS",
                "ENVIRONMENT"]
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


def parse_depends(text):
    """{package: lowest version or None} from a Depends field of plain `name (>= version)`s."""
    depends = {}
    for item in filter(None, (part.strip() for part in text.split(","))):
        match = re.fullmatch(r"([a-z0-9.+-]+)(?: \(>= ([^)]+)\))?", item)
        if not check(match is not None, f"Depends item {item!r} is not `name (>= version)`"):
            continue
        depends[match.group(1)] = match.group(2)
    return depends


def check_control(deb):
    field = lambda name: run("dpkg-deb", "-f", deb, name).strip()
    print("package:", os.path.basename(deb))
    print(run("dpkg-deb", "-I", deb))
    check(field("Package") == "kelmoran", f"Package is {field('Package')!r}")
    architecture = run("dpkg", "--print-architecture").strip()
    check(field("Architecture") == architecture, f"Architecture is {field('Architecture')!r}")
    depends = parse_depends(field("Depends"))
    check(set(depends) == DEPENDS, f"Depends names {sorted(depends)}, expected {sorted(DEPENDS)}")
    for package, version in depends.items():
        check(version is not None, f"Depends has no lowest version for {package}")
    check(field("Section") == "games", f"Section is {field('Section')!r}")
    check("<" in field("Maintainer") and ">" in field("Maintainer"),
          f"Maintainer is {field('Maintainer')!r}, expected a name and an address")
    check(len(field("Description")) > 20, f"Description is {field('Description')!r}")


def check_contents(deb, root, metainfo_name):
    run("dpkg-deb", "-x", deb, root)
    files = set()
    for folder, _, names in os.walk(root):
        files.update(os.path.relpath(os.path.join(folder, n), root) for n in names)
    print("files:", *sorted(files), sep="\n  ")
    expected = EXPECTED_FILES | {f"usr/share/metainfo/{metainfo_name}"}
    check(files == expected, f"unexpected {sorted(files - expected)}, "
                             f"missing {sorted(expected - files)}")
    binary = os.path.join(root, GAME)
    if check(os.path.isfile(binary) and os.access(binary, os.X_OK), f"{GAME} is not executable"):
        check_libraries_come_with_depends(binary)
        check_version_floors(binary, parse_depends(run("dpkg-deb", "-f", deb, "Depends").strip()))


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
        "--no-breaks", "--no-replaces", "--no-enhances", *sorted(DEPENDS)).splitlines()
        if not line.startswith(" ")}
    uncovered = {s: o for s, o in owners.items() if o not in closure | BASE_PACKAGES}
    check(not uncovered, f"libraries the Depends do not bring: {uncovered}")
    for package in DEPENDS:
        check(package in owners.values(), f"{package} is in Depends but the program needs none of it")


def imported_symbols(binary):
    """{symbol@version} the program imports; `Base` for a symbol without a version, as in
    Debian's symbols files."""
    imported = set()
    for line in run("objdump", "-T", binary).splitlines():
        match = re.match(r"[0-9a-f]+ .* \*UND\*\s+[0-9a-f]+\s+(?:\(?([^\s)]+)\)?)\s+(\S+)$", line)
        if match:
            version = match.group(1)
            imported.add(f"{match.group(2)}@{'Base' if version == 'Base' else version}")
    return imported


def symbol_versions(package):
    """{symbol@version: the package version that first has it} from the package's symbols file."""
    architecture = run("dpkg", "--print-architecture").strip()
    path = next((p for p in (f"/var/lib/dpkg/info/{package}:{architecture}.symbols",
                             f"/var/lib/dpkg/info/{package}.symbols") if os.path.exists(p)), None)
    if not check(path is not None, f"no symbols file for {package}"):
        return {}
    versions = {}
    for line in open(path, encoding="utf-8"):
        if line.startswith(" "):
            fields = re.sub(r"^\s*(\([^)]*\))?", "", line).split()
            if len(fields) >= 2:
                versions[fields[0]] = fields[1]
    return versions


def version_key():
    def compare(a, b):
        if a == b:
            return 0
        lower = subprocess.run(["dpkg", "--compare-versions", a, "lt", b]).returncode == 0
        return -1 if lower else 1
    return functools.cmp_to_key(compare)


def check_version_floors(binary, depends):
    """The lowest version of each dependency is the latest one among the symbols the program
    imports from it, and SDL's is the one the game means to need."""
    imported = imported_symbols(binary)
    check(len(imported) > 10, f"objdump -T found only {sorted(imported)}")
    for package in sorted(DEPENDS):
        versions = symbol_versions(package)
        needed = {symbol: versions[symbol] for symbol in imported if symbol in versions}
        if not check(needed, f"the program imports no symbol of {package}"):
            continue
        floor = max(needed.values(), key=version_key())
        at_floor = sorted(symbol for symbol, version in needed.items() if version == floor)
        print(f"{package}: {len(needed)} symbols imported, lowest version {floor} for {at_floor}")
        check(depends.get(package) == floor,
              f"Depends asks {package} (>= {depends.get(package)}), its symbols need {floor}")
        if package == SDL_PACKAGE:
            check(floor == SDL_FLOOR, f"the game now needs {package} {floor} for {at_floor}, "
                                      f"not {SDL_FLOOR}")


def check_lintian(deb):
    result = subprocess.run(["lintian", "--fail-on", "error,warning", "--display-info", deb],
                            capture_output=True, text=True)
    print("lintian:", result.stdout + result.stderr or "(nothing)")
    reported = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:")]
    check(result.returncode == 0 and not reported,
          f"lintian (status {result.returncode}): {reported or result.stderr}")


def check_metainfo(root, metainfo_name, appstream_id):
    path = os.path.join(root, "usr/share/metainfo", metainfo_name)
    if not os.path.isfile(path):
        return
    result = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", path],
                            capture_output=True, text=True)
    print("appstreamcli validate:", result.stdout + result.stderr)
    check(result.returncode == 0 and re.search(r"^[EWIP]: ", result.stdout, re.M) is None,
          f"appstreamcli validate: {result.stdout}{result.stderr}")
    text = open(path, encoding="utf-8").read()
    for element in (f"<id>{appstream_id}</id>", '<launchable type="desktop-id">kelmoran.desktop<',
                    "<project_license>MIT AND Bitstream-Vera</project_license>",
                    "<category>Game</category>", "/screenshot.png</image>"):
        check(element in text, f"metainfo lacks {element}")


def check_manual_page(root):
    path = os.path.join(root, "usr/share/man/man6/kelmoran.6.gz")
    if not os.path.isfile(path):
        return
    result = subprocess.run(["man", "--warnings", "-l", path], capture_output=True, text=True,
                            env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0"))
    check(result.returncode == 0 and not result.stderr.strip(),
          f"man -l (status {result.returncode}): {result.stderr}")
    text = re.sub(r".\x08", "", result.stdout)
    headings = [line for line in text.splitlines() if line and not line[0].isspace()]
    for section in MAN_SECTIONS:
        check(section in headings, f"the manual page has no {section} section")
    for word in ("DISPLAY", "SDL_VIDEODRIVER", "Bloqueado", "teste"):
        check(word in text, f"the manual page does not mention {word}")


def is_stripped(binary):
    sections = run("objdump", "-h", binary)
    symbols = subprocess.run(["objdump", "-t", binary], capture_output=True, text=True).stdout
    return ".debug_info" not in sections and "no symbols" in symbols


def check_prefix_install(build_dir, scratch, metainfo_name):
    """`cmake --install` to a prefix: a stripped game and the files a desktop looks for, each in
    its usual place under the prefix."""
    prefix = os.path.join(scratch, "prefix")
    run("cmake", "--install", build_dir, "--prefix", prefix)
    files = set()
    for folder, _, names in os.walk(prefix):
        files.update(os.path.relpath(os.path.join(folder, n), prefix) for n in names)
    expected = {"bin/kelmoran", "share/applications/kelmoran.desktop",
                "share/icons/hicolor/64x64/apps/kelmoran.png",
                "share/icons/hicolor/128x128/apps/kelmoran.png", "share/man/man6/kelmoran.6.gz",
                f"share/metainfo/{metainfo_name}", "share/doc/kelmoran/LICENSE",
                "share/doc/kelmoran/LICENSE.DejaVu"}
    check(files == expected, f"prefix install: unexpected {sorted(files - expected)}, "
                             f"missing {sorted(expected - files)}")
    binary = os.path.join(prefix, "bin/kelmoran")
    if os.path.isfile(binary):
        check(is_stripped(binary), "the game installed to a prefix is not stripped")


def check_copyright(root):
    path = os.path.join(root, DOC, "copyright")
    if not os.path.isfile(path):
        return
    text = open(path, encoding="utf-8").read()
    dep5 = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
    check(text.startswith(dep5), "the copyright file is not machine-readable")
    for license_name in ("Expat", "Bitstream-Vera"):
        check(f"\nLicense: {license_name}\n " in text,
              f"the copyright file does not carry the {license_name} licence text")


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
    game = subprocess.Popen([os.path.join(root, GAME)], env=env,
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
    parser.add_argument("--appstream-id", required=True)
    parser.add_argument("--build-dir", required=True)
    args = parser.parse_args()
    metainfo_name = f"{args.appstream_id}.metainfo.xml"
    with tempfile.TemporaryDirectory(prefix="kelmoran-package-") as scratch:
        deb = build_package(args.cpack_config, os.path.join(scratch, "out"))
        root = os.path.join(scratch, "root")
        check_control(deb)
        check_lintian(deb)
        check_contents(deb, root, metainfo_name)
        check_desktop_entry(root)
        check_metainfo(root, metainfo_name, args.appstream_id)
        check_manual_page(root)
        check_copyright(root)
        check_prefix_install(args.build_dir, scratch, metainfo_name)
        check_icons(root, args.art)
        run_installed(root, args.close_window, scratch)
    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print("package checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
