# The Windows build: SDL and GoogleTest cross-built once into the cache, the game cross-built into
# build-windows/ with MinGW-w64, and its tests run under Wine. Sourced by tools/dev.sh.

WINDOWS_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix wine wine64 xvfb xdotool x11-utils
                  python3 libsdl2-dev libgtest-dev dpkg-dev)
WINDOWS_TOOLCHAIN="$PWD/cmake/mingw-w64-x86_64.cmake"
WINDOWS_SDL_VERSION=2.26.5

# Installed builds of the libraries for Windows, one folder per version, outside the clone.
windows_sdl_prefix() { echo "$KELMORAN_CACHE/sdl2-$WINDOWS_SDL_VERSION-windows-x64"; }
windows_gtest_prefix() {
  local version
  version="$(dpkg-query -W -f='${Version}' libgtest-dev 2>/dev/null)"
  echo "$KELMORAN_CACHE/googletest-${version%%-*}-windows-x64"
}

# Builds a CMake project for Windows and installs it into PREFIX; a half-built install never
# counts as done, since only a finished one gets its marker file.
windows_cross_install() {
  local source=$1 prefix=$2; shift 2
  [ -f "$prefix/.complete" ] && return 0
  local scratch
  scratch="$(mktemp -d "$KELMORAN_CACHE/build.XXXXXX")"
  rm -rf "$prefix"
  cmake -S "$source" -B "$scratch" -DCMAKE_TOOLCHAIN_FILE="$WINDOWS_TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
    cmake --build "$scratch" -j"$(nproc)" &&
    cmake --install "$scratch" &&
    touch "$prefix/.complete"
  local status=$?
  rm -rf "$scratch"
  return $status
}

# A static SDL with the subsystems the game uses: video, events, timers, message boxes.
windows_sdl() {
  [ -f "$(windows_sdl_prefix)/.complete" ] && return 0
  local source
  source="$(sdl_source_dir)" || return 1
  [ "$(cat "$source/VERSION.txt" 2>/dev/null | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | head -1)" = \
    "$WINDOWS_SDL_VERSION" ] || { echo "SDL source in $source is not $WINDOWS_SDL_VERSION" >&2; return 1; }
  windows_cross_install "$source" "$(windows_sdl_prefix)" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF \
    -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
    -DSDL_POWER=OFF -DSDL_VULKAN=OFF -DSDL_CCACHE=OFF
}

windows_gtest() {
  windows_cross_install /usr/src/googletest "$(windows_gtest_prefix)" \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF
}

windows_libraries() { windows_sdl && windows_gtest; }

windows_configure() {
  cmake --preset windows -DSDL2_DIR="$(windows_sdl_prefix)/lib/cmake/SDL2" \
    -DGTest_DIR="$(windows_gtest_prefix)/lib/cmake/GTest"
}

# The game, kelmoran-replay and the unit tests, then the zip.
windows_build() {
  windows_configure &&
    cmake --build --preset windows -j"$(nproc)" --target kelmoran kelmoran-replay kelmoran_tests &&
    (cd build-windows && cpack -G ZIP --config CPackConfig.cmake)
}

windows_command() {
  install_packages "${WINDOWS_PACKAGES[@]}"
  windows_libraries
  windows_build
  ls -l build-windows/kelmoran-*-windows-x64.zip
}

# --- under Wine ------------------------------------------------------------------------------

# A Wine of its own under the build folder, without the .NET and HTML engines it would
# otherwise offer to fetch, and quiet on standard error.
windows_wine_env() {
  export WINEPREFIX="$PWD/build-windows/wine"
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEDEBUG=-all
  export WINEARCH=win64
}

# The prefix made once, then a Wine server kept running across the suites: started afresh for
# each program, Wine takes seconds rather than half of one.
windows_wine_start() {
  windows_wine_env
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    DISPLAY='' wineboot --init || return 1
    wineserver -w
  fi
  wineserver -k 2>/dev/null
  wineserver -w
  DISPLAY='' wineserver -p
  # Wine's own services start with the first program and live on with the server; started here
  # they hold no test's output pipe open, which would keep its reader waiting.
  DISPLAY='' wine wineboot </dev/null >/dev/null 2>&1
}

windows_wine_stop() {
  windows_wine_env
  wineserver -k 2>/dev/null || true
}

# The unit tests straight under Wine: one Wine start rather than one per test.
windows_unit_suite() {
  windows_wine_env
  DISPLAY='' wine build-windows/kelmoran_tests.exe
}

# The Linux checker of kelmoran-replay, with the Windows program under Wine.
windows_replay_suite() {
  windows_wine_env
  local passed=0 failed=0 check
  local checks=(errors basics)
  local script
  for script in tests/replay/scenarios/*.script; do
    checks+=("scenario $(basename "$script" .script)")
  done
  for check in "${checks[@]}"; do
    # shellcheck disable=SC2086
    if DISPLAY='' python3 -B tests/replay/check_replay.py --runner wine \
      build-windows/kelmoran-replay.exe art $check; then
      passed=$((passed + 1)); echo "passed: $check"
    else
      failed=$((failed + 1)); echo "FAILED: $check"
    fi
  done
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# The screenshot lands in build-windows/e2e-artifacts/; docs/screenshot-windows.png is a copy of it.
windows_e2e_suite() {
  windows_wine_env
  python3 -B tests/e2e/kelmoran_wine_e2e.py --game build-windows/kelmoran.exe \
    --replay build-windows/kelmoran-replay.exe --art art --artifacts build-windows/e2e-artifacts
}

windows_tests() {
  install_packages "${WINDOWS_PACKAGES[@]}"
  run_step windows-libraries windows_libraries || return 0
  run_step windows-build windows_build || return 0
  run_step windows-wine windows_wine_start || return 0
  run_suite windows-unit windows_unit_suite
  run_suite windows-replay windows_replay_suite
  run_suite windows-e2e windows_e2e_suite
  windows_wine_stop
}
