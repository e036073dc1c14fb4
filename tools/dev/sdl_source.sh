# Debian's source of SDL2, unpacked once into the cache, for the builds that need SDL built from
# source (Windows, the browser). Sourced by tools/dev.sh; needs KELMORAN_CACHE.
#
# apt-get runs with a configuration of its own under the cache: a sources list derived from the
# machine's entries and its own lists and caches, so nothing under /etc or /var is written and
# no root is needed.

SOURCE_APT="$KELMORAN_CACHE/apt"

# deb-src entries mirroring the machine's own Debian deb entries: same URIs, suites, components
# and signing key, so no archive address is written anywhere but where apt already keeps it.
debian_source_entries() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n -E 's/^[[:space:]]*deb([[:space:]]+.*debian.*)$/deb-src\1/p' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[[:space:]]*([^\n]*[[:space:]])?deb([[:space:]]|\n|$)/ && /debian/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$file"
  done
}

source_apt_get() {
  apt-get -q -o Dir::Etc::SourceList="$SOURCE_APT/sources.list" \
    -o Dir::Etc::SourceParts="$SOURCE_APT/sources.list.d" \
    -o Dir::State::Lists="$SOURCE_APT/lists" -o Dir::Cache="$SOURCE_APT/cache" "$@"
}

# The private sources list and its package lists; the lists are fetched once and then reused.
prepare_source_apt() {
  if compgen -G "$SOURCE_APT/lists/*_Sources*" >/dev/null; then return 0; fi
  mkdir -p "$SOURCE_APT/sources.list.d" "$SOURCE_APT/lists/partial" "$SOURCE_APT/cache/archives/partial"
  : >"$SOURCE_APT/sources.list"
  # One-line entries, when the machine has them, go to a .list file; else deb822 stanzas to a
  # .sources file: apt tells the two formats apart by the name.
  local entries list="$SOURCE_APT/sources.list.d/debian-source.sources"
  entries="$(debian_source_entries)"
  case "$entries" in
    deb-src\ *) list=${list%.sources}.list; entries="$(grep '^deb-src ' <<<"$entries")" ;;
  esac
  rm -f "$SOURCE_APT"/sources.list.d/*
  printf '%s\n' "$entries" >"$list"
  source_apt_get update >/dev/null
}

# Prints the folder of the unpacked source, e.g. ~/.cache/kelmoran/src/libsdl2-2.26.5+dfsg.
sdl_source_dir() {
  local version
  version="$(dpkg-query -W -f='${source:Version}' libsdl2-dev 2>/dev/null)" || true
  local root="$KELMORAN_CACHE/src"
  if [ -n "$version" ]; then
    local found
    found="$(find "$root" -maxdepth 1 -type d -name "libsdl2-${version%-*}" 2>/dev/null | head -1)" || true
    if [ -n "$found" ] && [ -f "$found/CMakeLists.txt" ]; then echo "$found"; return 0; fi
  fi
  prepare_source_apt >&2 || return 1
  mkdir -p "$root"
  local scratch
  scratch="$(mktemp -d "$root/fetch.XXXXXX")"
  (cd "$scratch" && source_apt_get source ${version:+"libsdl2=$version"} >&2)
  local unpacked
  unpacked="$(find "$scratch" -maxdepth 1 -mindepth 1 -type d -name 'libsdl2-*' | head -1)"
  [ -n "$unpacked" ] || { echo "apt-get source libsdl2 gave no folder" >&2; return 1; }
  local name
  name="$(basename "$unpacked")"
  rm -rf "${root:?}/$name"
  mv "$unpacked" "$root/$name"
  rm -rf "$scratch"
  echo "$root/$name"
}
