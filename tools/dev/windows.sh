# The Windows build: SDL and GoogleTest cross-built once into the cache, the game cross-built into
# build-windows/ with MinGW-w64, and its tests run under Wine by ctest. Sourced by tools/dev.sh.

WINDOWS_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix wine wine64 xvfb xdotool x11-utils
                  libxtst6 libxdamage1 python3 libsdl2-dev libgtest-dev dpkg-dev)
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

# The game and kelmoran-replay, then the zip.
windows_build() {
  windows_configure &&
    cmake --build --preset windows -j"$(nproc)" --target kelmoran kelmoran-replay &&
    (cd build-windows && cpack -G ZIP --config CPackConfig.cmake)
}

windows_command() {
  install_packages "${WINDOWS_PACKAGES[@]}"
  windows_libraries
  windows_build
  ls -l build-windows/kelmoran-*-windows-x64.zip
}

# Everything, the tests too: building them lists their cases under Wine (tools/wine-run, the
# build's emulator), and ctest runs each there, in prefixes under build-windows/.
windows_build_all() { windows_build && cmake --build --preset windows -j"$(nproc)"; }

windows_tests() {
  install_packages "${WINDOWS_PACKAGES[@]}"
  run_step windows-libraries windows_libraries || return 0
  run_step windows-build windows_build_all || return 0
  run_suite windows-unit windows -L unit
  run_suite windows-replay windows -L replay
  run_suite windows-e2e windows -L e2e
}
