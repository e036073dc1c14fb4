# What every command of tools/dev.sh shares: running as root, installing Debian packages, the cache.

KELMORAN_CACHE="${KELMORAN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kelmoran}"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# Installs the named Debian packages that are not installed yet; quiet when all are. With
# RECOMMENDS=1, with their recommendations, as apt does by default.
install_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update -q >/dev/null
  local recommends=--no-install-recommends
  [ "${RECOMMENDS:-0}" = 1 ] && recommends=--install-recommends
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$recommends" \
    "${missing[@]}" >/dev/null
}
