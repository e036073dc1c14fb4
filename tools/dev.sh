#!/usr/bin/env bash
# One entry for a fresh Debian 12 machine: installs what is missing, builds into build/, then
#   play   starts the game
#   test   runs every test (unit, replay, end-to-end, sanitizers)
#   bench  runs the benchmarks and prints one table
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake g++ make pkg-config libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core
          libgtest-dev libbenchmark-dev xvfb xdotool x11-utils imagemagick clang
          libclang-rt-14-dev hyperfine python3 dpkg-dev file)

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

run_tests() {
  (cd build && ctest --output-on-failure -j"$(nproc)")
}

case "${1:-}" in
  play) install_missing; build; exec ./build/kelmoran ;;
  test) install_missing; build; run_tests ;;
  bench) install_missing; build; ./bench/run.sh ;;
  *) echo "usage: $0 play|test|bench" >&2; exit 2 ;;
esac
