#!/usr/bin/env bash
# Runs every benchmark and whole-program measurement and prints one table:
# figure, measured, floor, ratio, target, pass/fail. What a player pays is measured whole, each
# figure beside its floor in the same run: the CPU of the game and the X server together against
# a window that only presents ten frames a second, start-up and memory against a bare SDL window.
# The tick's own cost is a CPU time median of 15 interleaved repetitions.
# BUILD_DIR picks the build (default build/); IDLE_SECONDS, CPU_ROUNDS, MEMORY_ROUNDS and RUNS
# shorten or lengthen it. Where they are built, the Windows build's idle CPU under Wine (WINDOWS_BUILD_DIR,
# default build-windows/) and the browser build's tick under node (WEB_BUILD_DIR, default
# build-web/) are measured too.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
WINDOWS_BUILD_DIR=${WINDOWS_BUILD_DIR:-build-windows}
WEB_BUILD_DIR=${WEB_BUILD_DIR:-build-web}
IDLE_SECONDS=${IDLE_SECONDS:-10}
RUNS=${RUNS:-10}
CPU_ROUNDS=${CPU_ROUNDS:-3}
MEMORY_ROUNDS=${MEMORY_ROUNDS:-5}
work=$(mktemp -d)
xvfb_pid=""
game_pid=""
wine_prefix=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$wine_prefix" ] && WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for program in kelmoran kelmoran_bench bare_window first_frame floor_window; do
  [ -x "$BUILD_DIR/$program" ] || { echo "missing $BUILD_DIR/$program: build first" >&2; exit 1; }
done

echo "frame benchmarks..." >&2
# Short repetitions in random order: a slow spell of the machine falls on every benchmark alike
# rather than on whichever ran then, so the ratios of medians hold.
"$BUILD_DIR/kelmoran_bench" --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.1 --benchmark_format=json \
  --benchmark_out="$work/bench.json" --benchmark_out_format=json >/dev/null
if [ -f "$WEB_BUILD_DIR/npc_tick.js" ] && command -v node >/dev/null; then
  echo "the browser build's tick under node..." >&2
  node --no-experimental-fetch "$WEB_BUILD_DIR/npc_tick.js" >"$work/web_tick"
fi

# A private X server without a window manager, as the game's end-to-end tests use. Its root is
# white: a window nothing has been presented in shows the root, and on a black root it would
# pass for a black first frame.
display=""
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -noreset -wr -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

echo "time to first frame ($RUNS runs each)..." >&2
# Both programs present a black frame first; the game's first drawn tick follows it.
for _ in $(seq "$RUNS"); do
  "$BUILD_DIR/first_frame" black "$BUILD_DIR/kelmoran" >>"$work/first_game"
  "$BUILD_DIR/first_frame" black "$BUILD_DIR/bare_window" >>"$work/first_bare"
  "$BUILD_DIR/first_frame" nonblack "$BUILD_DIR/kelmoran" >>"$work/first_tick"
done

# Peak resident memory after two seconds of showing frames.
peak_kib() {
  "$1" &
  local pid=$!
  sleep 2
  awk '/VmHWM/ {print $2}' "/proc/$pid/status"
  kill "$pid"; wait "$pid" 2>/dev/null || true
}
echo "peak memory ($MEMORY_ROUNDS rounds)..." >&2
# One start varies by a few hundred KiB (which library pages happen to be touched), as much as
# the goal's margin: the medians of interleaved starts hold still.
for _ in $(seq "$MEMORY_ROUNDS"); do
  peak_kib "$BUILD_DIR/kelmoran" >>"$work/rss_game"
  peak_kib "$BUILD_DIR/bare_window" >>"$work/rss_bare"
done

# On-CPU time of every thread of the given processes, in nanoseconds; 0 for one that is gone.
on_cpu_ns() {
  local pid
  for pid in "$@"; do cat /proc/"$pid"/task/*/schedstat 2>/dev/null || true; done |
    awk '{sum += $1} END {printf "%.0f\n", sum}'
}
# The share of one core that the program's processes and the X server took together over a
# window of wall time: what the whole system pays for the program.
system_share() {
  local seconds=$1 before after
  shift
  before=$(on_cpu_ns "$@" "$xvfb_pid")
  sleep "$seconds"
  after=$(on_cpu_ns "$@" "$xvfb_pid")
  awk -v d=$((after - before)) -v s="$seconds" 'BEGIN {printf "%.3f\n", 100 * d / 1e9 / s}'
}
# Every process of the Wine prefix: the program, the Wine server and Wine's own services.
wine_pids() {
  { grep -l -a "WINEPREFIX=$wine_prefix" /proc/[0-9]*/environ 2>/dev/null || true; } | cut -d/ -f3
}
# One program idle and then, unless it is only to idle, walking (the right arrow held, as X's
# auto-repeat delivers it).
measure_cpu() {
  local name=$1 window_query=$2 modes=$3 window pids
  shift 3
  "$@" &
  game_pid=$!
  sleep 2
  window=$(xdotool search --sync $window_query 2>/dev/null | head -1)
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.5
  pids=$game_pid
  [ "$name" = wine ] && pids=$(wine_pids)
  system_share "$IDLE_SECONDS" $pids >>"$work/${name}_idle"
  if [ "$modes" = walk ]; then
    xdotool keydown Right
    system_share "$IDLE_SECONDS" $pids >>"$work/${name}_walk"
    xdotool keyup Right
  fi
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
}
# Wine in a prefix of the bench's own, its server kept running and its desktop on this X server;
# Wine is to take the X focus given to its window as the Windows focus, as no window manager
# offers it.
start_wine() {
  wine_prefix=$(realpath -m "$WINDOWS_BUILD_DIR/wine-bench")
  export WINEPREFIX=$wine_prefix WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
  if [ ! -f "$wine_prefix/system.reg" ]; then
    DISPLAY= wineboot --init </dev/null >/dev/null 2>&1
    DISPLAY= wineserver -w
  fi
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineserver -p
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseTakeFocus /t REG_SZ /d N /f \
    </dev/null >/dev/null 2>&1
  sleep 3
}
with_wine=""
if [ -f "$WINDOWS_BUILD_DIR/kelmoran.exe" ] && command -v wine >/dev/null; then
  start_wine
  with_wine=1
fi
echo "whole-system CPU, game and floor interleaved ($CPU_ROUNDS rounds of ${IDLE_SECONDS} s idle and walking${with_wine:+, and idle under Wine})..." >&2
for _ in $(seq "$CPU_ROUNDS"); do
  measure_cpu game "--onlyvisible --class Kelmoran" walk "$BUILD_DIR/kelmoran"
  measure_cpu floor "--onlyvisible --name floor" walk "$BUILD_DIR/floor_window"
  if [ -n "$with_wine" ]; then
    measure_cpu wine "--onlyvisible --name ^MainForm$" idle wine "$WINDOWS_BUILD_DIR/kelmoran.exe"
  fi
done

python3 - "$work" <<'PY'
import json, math, statistics, sys
work = sys.argv[1]
data = json.load(open(f"{work}/bench.json"))
cpu = {}
counters = {}
for b in data["benchmarks"]:
    if b.get("aggregate_name") == "median":
        cpu[b["run_name"]] = b["cpu_time"] / 1000.0  # microseconds
        counters[b["run_name"]] = b
def read(name):
    return [float(v) for v in open(f"{work}/{name}").read().split()]
rows = []
def row(figure, measured, floor, target_ratio, unit, note=""):
    ratio = measured / floor if floor else float("inf")
    rows.append((figure, f"{measured:.2f} {unit}", f"{floor:.2f} {unit}" if floor != "" else "-",
                 f"{ratio:.2f}x", f"<= {target_ratio}x{note}", "pass" if ratio <= target_ratio else "FAIL"))
def limit_row(figure, measured, limit, unit):
    rows.append((figure, f"{measured:.3f} {unit}", "-", "-", f"<= {limit} {unit}",
                 "pass" if measured <= limit else "FAIL"))
limit_row("tick, hero and 2 NPCs walking", cpu["BM_Tick"] / 1000, 1, "ms")
limit_row("tick with 10000 NPCs", cpu["BM_Scaling/10000"] / 1000, 1, "ms")
base = cpu["BM_Scaling/2"]
# Growth no faster than linear: from 1,000 to 10,000 NPCs the added cost grows at most 10-fold.
extra_1k = cpu["BM_Scaling/1000"] - base
extra_10k = cpu["BM_Scaling/10000"] - base
growth = extra_10k / extra_1k if extra_1k > 0 else float("inf")
rows.append(("NPC cost growth 1,000 -> 10,000", f"{extra_10k:.2f} us", f"{extra_1k:.2f} us",
             f"{growth:.2f}x", "<= 10x (linear)", "pass" if growth <= 10 * 1.1 else "FAIL"))
allocations = counters["BM_TickAllocations/iterations:8"]
per_tick = allocations.get("allocations_per_tick", float("nan"))
rows.append(("heap allocations per tick (steady)", f"{per_tick:g}", "-", "-", "0",
             "pass" if per_tick == 0 else "FAIL"))
for mode, label, goal in (("idle", "idle", 0.5), ("walk", "walking", 1.3)):
    game, floor = statistics.median(read(f"game_{mode}")), statistics.median(read(f"floor_{mode}"))
    row(f"CPU {label}, game + X server (% of a core)", game, floor, goal, "%")
game, bare = statistics.median(read("first_game")), statistics.median(read("first_bare"))
row("start to first frame (Xvfb, median)", game, bare, 1.5, "ms")
tick = statistics.median(read("first_tick"))
rows.append(("start to first drawn tick (info)", f"{tick:.2f} ms", f"{bare:.2f} ms",
             f"{tick / bare:.2f}x", "-", "info"))
game_rss = statistics.median(read("rss_game")) / 1024
bare_rss = statistics.median(read("rss_bare")) / 1024
row("peak resident memory (median)", game_rss, bare_rss, 1.3, "MiB")
try:
    wine = statistics.median(read("wine_idle"))
    floor = statistics.median(read("floor_idle"))
    rows.append(("CPU idle under Wine, all of Wine + X (info)", f"{wine:.2f} %", f"{floor:.2f} %",
                 f"{wine / floor:.2f}x", "-", "info"))
except FileNotFoundError:
    pass
try:
    web = {int(n): float(ms) for n, ms in (line.split() for line in open(f"{work}/web_tick"))}
    limit_row("browser build, tick with 10000 NPCs (node)", web[10000], 3, "ms")
    extra_1k, extra_10k = web[1000] - web[2], web[10000] - web[2]
    growth = extra_10k / extra_1k if extra_1k > 0 else float("inf")
    rows.append(("browser NPC cost growth 1,000 -> 10,000", f"{extra_10k * 1000:.2f} us",
                 f"{extra_1k * 1000:.2f} us", f"{growth:.2f}x", "<= 10x (linear)",
                 "pass" if growth <= 10 * 1.1 else "FAIL"))
except FileNotFoundError:
    pass
head = ("figure", "measured", "floor", "ratio", "target", "result")
widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(6)]
fmt = "| " + " | ".join(f"{{:{w}}}" for w in widths) + " |"
print(fmt.format(*head))
print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
for r in rows:
    print(fmt.format(*r))
PY
