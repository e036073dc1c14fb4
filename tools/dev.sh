#!/usr/bin/env bash
# One entry for a fresh Debian 12 machine: installs what is missing, builds, then
#   play              builds the game alone into build-game/ and starts it
#   test              runs every suite: one line per suite, logs under build/logs/, a closing
#                     "N passed, N failed, N skipped"
#   test --linux      every suite of the Linux builds, none of the Windows and browser builds
#   test --quick      only the unit tests of the normal build
#   bench             runs the benchmarks, the Windows build under Wine and the browser
#                     build's tick under node too, and prints one table; then Lighthouse's
#                     rows for the page
#   windows           cross-builds the game for 64-bit Windows and its zip into build-windows/
#   web [--no-serve]  builds the browser version into build-web/ and serves it on 127.0.0.1:8000
set -euo pipefail
cd "$(dirname "$0")/.."

for part in tools/dev/*.sh; do
  # shellcheck source=/dev/null
  source "$part"
done

# Building and playing the game needs only these.
GAME_PACKAGES=(cmake g++ make libsdl2-dev)
# The suites need the rest.
TEST_PACKAGES=(pkg-config libsdl2-ttf-dev libharfbuzz-dev libfreetype-dev fonts-dejavu-core
               libgtest-dev libbenchmark-dev libx11-dev xvfb xdotool x11-utils imagemagick
               clang libclang-rt-14-dev python3 dpkg-dev file desktop-file-utils openbox lintian
               appstream man-db weston libweston-10-dev libxtst6 libxdamage1)
# A player's desktop: SDL's runtime as apt installs it by default, recommendations and all; the
# decorations plugin is named too, as apt adds no recommendation to a package already installed.
PLAYER_PACKAGES=(libsdl2-2.0-0 libdecor-0-plugin-1-cairo)
BENCH_PACKAGES=(hyperfine)

configure() { cmake --preset "$1" "${@:2}"; }
build() { cmake --build --preset "$1" -j"$(nproc)" "${@:2}"; }

play() {
  install_packages "${GAME_PACKAGES[@]}"
  configure game >/dev/null
  build game --target kelmoran
  exec ./build-game/kelmoran
}

# tests_outside LABELS: fails, listing them, when the normal build has tests whose labels none of
# LABELS (a ctest label regex) matches.
tests_outside() {
  local outside
  outside="$(ctest --preset default -N -LE "$1" | grep -E '^ *Test +#')" || return 0
  echo "No suite runs:"
  echo "$outside"
  return 1
}

linux_tests() {
  run_step build configure default || return 0
  run_step build-all build default || return 0
  run_suite unit default -L unit
  [ "${QUICK:-0}" = 1 ] && return 0
  run_suite replay default -L replay
  run_suite e2e default -L '^e2e$'
  run_suite wayland-e2e default -L wayland-e2e
  run_suite package default -L package
  run_suite soak default -L soak
  run_step every-test-in-a-suite tests_outside 'unit|replay|^e2e$|wayland-e2e|package|soak'
  # The sanitizer build runs everything but the slow package check; the end-to-end checks run
  # the sanitized game in a real window.
  if run_step build-sanitize configure sanitize && run_step build-sanitize-all build sanitize; then
    run_suite sanitizers sanitize
  fi
  # libFuzzer over kelmoran-replay's script reader and the game, for a bounded time.
  if run_step build-fuzz configure fuzz -DKELMORAN_FUZZ_SECONDS="${FUZZ_SECONDS:-60}" &&
    run_step build-fuzz-all build fuzz; then
    run_suite fuzz fuzz
  fi
}

run_tests() {
  RECOMMENDS=1 install_packages "${PLAYER_PACKAGES[@]}"
  install_packages "${GAME_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  linux_tests
  if [ "${QUICK:-0}" != 1 ] && [ "${LINUX_ONLY:-0}" != 1 ]; then
    if declare -F windows_tests >/dev/null; then windows_tests; fi
    if declare -F web_tests >/dev/null; then web_tests; fi
  fi
  finish_suites
}

case "${1:-}" in
  play) play ;;
  test)
    case "${2:-}" in
      --quick) QUICK=1 ;;
      --linux) LINUX_ONLY=1 ;;
      "") ;;
      *) echo "usage: $0 test [--linux | --quick]" >&2; exit 2 ;;
    esac
    run_tests ;;
  windows) windows_command ;;
  bench)
    # The Windows program and the browser build's tick are measured too: under Wine and node.
    install_packages "${GAME_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" \
      "${WINDOWS_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
    configure default && build default && windows_libraries &&
      windows_configure >/dev/null && cmake --build --preset windows -j"$(nproc)" --target kelmoran &&
      web_build npc_tick >/dev/null && ./bench/run.sh && web_lighthouse ;;
  web) web_command "${@:2}" ;;
  *) echo "usage: $0 play | test [--linux | --quick] | bench | windows | web [--no-serve]" >&2; exit 2 ;;
esac
