#!/usr/bin/env bash
# One entry for a fresh Debian 12 machine: installs what is missing, builds into build/, then
#   play   starts the game
#   test   runs every test (unit, replay, end-to-end, sanitizers)
#   bench  runs the benchmarks and prints one table
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake g++ make pkg-config libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core
          libgtest-dev libbenchmark-dev xvfb xdotool x11-utils imagemagick clang
          libclang-rt-14-dev hyperfine python3 dpkg-dev file desktop-file-utils)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

install_missing() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j"$(nproc)"
}

# The sanitizer build runs everything but the slow end-to-end and package checks.
sanitizer_tests() {
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORAN_SANITIZE=ON -DKELMORAN_BENCH=OFF
  cmake --build build-asan -j"$(nproc)"
  (cd build-asan && ctest --output-on-failure -j"$(nproc)" -LE 'e2e|package')
}

# libFuzzer over kelmoran-replay's script reader and the game, for a bounded time; new inputs go
# to a scratch corpus, so the checked-in seeds stay as they are.
fuzz_tests() {
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DKELMORAN_FUZZ=ON -DKELMORAN_TESTS=OFF -DKELMORAN_BENCH=OFF
  cmake --build build-fuzz -j"$(nproc)" --target kelmoran_replay_fuzz
  mkdir -p build-fuzz/corpus build-fuzz/crashes
  ./build-fuzz/kelmoran_replay_fuzz build-fuzz/corpus fuzz/corpus -max_total_time="${FUZZ_SECONDS:-60}" \
    -timeout=20 -rss_limit_mb=4096 -max_len=4096 -artifact_prefix=build-fuzz/crashes/ -dict=fuzz/replay.dict -print_final_stats=1
}

run_tests() {
  (cd build && ctest --output-on-failure -j"$(nproc)")
  # Any sanitizer report ends the run with a failure.
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  sanitizer_tests
  fuzz_tests
}

case "${1:-}" in
  play) install_missing; build; exec ./build/kelmoran ;;
  test) install_missing; build; run_tests ;;
  bench) install_missing; build; ./bench/run.sh ;;
  *) echo "usage: $0 play|test|bench" >&2; exit 2 ;;
esac
