# The browser build: SDL and the game compiled to WebAssembly with Emscripten, served as a small
# static site, tested by ctest under node and in three browser engines (Chromium, Firefox ESR,
# WebKitGTK's MiniBrowser under Xvfb). Sourced by tools/dev.sh;
# needs install_packages, sdl_source_dir, run_step and run_suite.

WEB_PACKAGES=(emscripten chromium firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 xvfb xdotool cmake python3)
WEB_BUILD=build-web
WEB_PORT="${KELMORAN_WEB_PORT:-8000}"
# Debian's emcc runs on whatever node is first on the PATH and needs Debian's node modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

web_require_node() {
  command -v node >/dev/null && command -v npm >/dev/null && return 0
  install_packages nodejs npm
}

# SDL's version as Debian's source package names it, e.g. 2.26.5.
web_sdl_version() {
  local source
  source="$(basename "$(sdl_source_dir)")" || return 1
  source="${source#libsdl2-}"
  echo "${source%%+*}"
}

# Builds SDL for the browser once per version into the cache, outside the clone, and prints the
# folder to hand to CMake. A folder is complete only once its build has moved into place.
web_sdl_prefix() {
  local version source
  source="$(sdl_source_dir)" || return 1
  version="$(web_sdl_version)" || return 1
  local prefix="$KELMORAN_CACHE/sdl2-$version-web"
  if [ -f "$prefix/lib/libSDL2.a" ]; then echo "$prefix"; return 0; fi
  mkdir -p "$KELMORAN_CACHE"
  local scratch
  scratch="$(mktemp -d "$KELMORAN_CACHE/sdl2-web.XXXXXX")"
  # Only what the game uses: video, events, timers; no audio, input devices or GL renderers.
  if ! {
    emcmake cmake -S "$source" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
      -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
      -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_RENDER=OFF -DSDL_OPENGL=OFF \
      -DSDL_OPENGLES=OFF -DSDL_THREADS=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_CCACHE=OFF &&
      cmake --build "$scratch/build" -j2 &&
      DESTDIR="$scratch/stage" cmake --install "$scratch/build"
  } >&2; then
    rm -rf "$scratch"
    return 1
  fi
  rm -rf "$prefix"
  mv "$scratch/stage$prefix" "$prefix"
  rm -rf "$scratch"
  echo "$prefix"
}

# Configures build-web/ against the cached SDL and builds the given targets (all by default).
web_build() {
  install_packages "${WEB_PACKAGES[@]}"
  web_require_node
  local sdl
  sdl="$(web_sdl_prefix)" || return 1
  cmake --preset web -DSDL2_DIR="$sdl/lib/cmake/SDL2" >/dev/null || return 1
  cmake --build --preset web -j2 ${1:+--target "$@"}
}

web_serve() {
  echo "Serving $WEB_BUILD/ on http://127.0.0.1:$WEB_PORT/ until stopped (Ctrl+C)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$WEB_BUILD" "$WEB_PORT"
}

# tools/dev.sh web [--no-serve]
web_command() {
  case "${1:-}" in
    "" | --no-serve) ;;
    *) echo "usage: tools/dev.sh web [--no-serve]" >&2; exit 2 ;;
  esac
  web_build kelmoran-web-zip || exit 1
  echo "Built $WEB_BUILD/index.html and $(ls "$WEB_BUILD"/kelmoran-*-web.zip)"
  [ "${1:-}" = --no-serve ] || web_serve
}

# puppeteer-core and selenium-webdriver, pinned by tests/web/package-lock.json, installed beside
# the build; they drive Debian's browsers and never download one.
web_node_modules() {
  local dir="$WEB_BUILD/web-test"
  mkdir -p "$dir"
  if ! cmp -s tests/web/package-lock.json "$dir/package-lock.json" || [ ! -d "$dir/node_modules" ]; then
    cp tests/web/package.json tests/web/package-lock.json "$dir/"
    (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
}

# Lighthouse, pinned by bench/web/package-lock.json, installed beside the build for the benchmark.
web_bench_modules() {
  local dir="$WEB_BUILD/web-bench"
  mkdir -p "$dir"
  if ! cmp -s bench/web/package-lock.json "$dir/package-lock.json" || [ ! -d "$dir/node_modules" ]; then
    cp bench/web/package.json bench/web/package-lock.json "$dir/"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

# The page as Lighthouse's mobile profile judges it, served from the build's zip.
web_lighthouse() {
  web_build kelmoran-web-zip >/dev/null && web_bench_modules || return 1
  CHROME_PATH=/usr/bin/chromium node bench/web_lighthouse.js "$@" \
    --zip "$(ls "$WEB_BUILD"/kelmoran-*-web.zip)" --lighthouse "$WEB_BUILD/web-bench"
}

web_tests() {
  run_step build-web web_build || return 0
  run_suite web-unit web -L unit
  run_step web-test-modules web_node_modules || return 0
  run_suite web-page web -L page
}
