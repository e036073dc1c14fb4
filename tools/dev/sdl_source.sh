# Debian's source of SDL2, unpacked once into the cache, for the builds that need SDL built from
# source (Windows, the browser). Sourced by tools/dev.sh; needs as_root and KELMORAN_CACHE.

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
         /Types:[^\n]*deb/ && /debian/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$file"
  done
}

enable_debian_sources() {
  if apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package: libsdl2'; then return 0; fi
  # One-line entries, when the machine has them, go to a .list file; else deb822 stanzas to a
  # .sources file.
  local entries list=/etc/apt/sources.list.d/kelmoran-deb-src.sources
  entries="$(debian_source_entries)"
  case "$entries" in
    deb-src\ *) list=${list%.sources}.list; entries="$(grep '^deb-src ' <<<"$entries")" ;;
  esac
  printf '%s\n' "$entries" | as_root tee "$list" >/dev/null
  echo "Added Debian source entries: $list"
  as_root apt-get update -q -o Dir::Etc::sourcelist="$list" -o Dir::Etc::sourceparts=- \
    -o APT::Get::List-Cleanup=0 >/dev/null
}

# Prints the folder of the unpacked source, e.g. ~/.cache/kelmoran/src/libsdl2-2.26.5+dfsg.
sdl_source_dir() {
  local version
  version="$(dpkg-query -W -f='${source:Version}' libsdl2-dev 2>/dev/null)" || true
  local root="$KELMORAN_CACHE/src"
  if [ -n "$version" ]; then
    local found
    found="$(find "$root" -maxdepth 1 -type d -name "libsdl2-${version%-*}" 2>/dev/null | head -1)"
    if [ -n "$found" ] && [ -f "$found/CMakeLists.txt" ]; then echo "$found"; return 0; fi
  fi
  enable_debian_sources >&2
  mkdir -p "$root"
  local scratch
  scratch="$(mktemp -d "$root/fetch.XXXXXX")"
  (cd "$scratch" && apt-get source -q ${version:+"libsdl2=$version"} >&2)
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
