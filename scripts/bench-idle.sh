#!/usr/bin/env bash
# What the running program costs, idle and playing, next to the least a JACK MIDI client with
# the same 33 ports costs (bench/idle/floor_client.c), both on one private dummy JACK server at
# 128 frames, the window on a virtual display, inside a network namespace that holds only
# loopback. Per-thread CPU time and wake-ups (the times a thread blocked, so preemption by a
# busy machine does not count) come from /proc/<pid>/task/*/schedstat and status.
#
# Usage: bench-idle.sh BUILD-DIR [IDLE-SECONDS] [PLAY-SECONDS]
# BENCH_IDLE_CPU: the one core that the server, its clients and the program share (default 0;
# empty leaves them to the scheduler, as the shared measuring script does).
# Idle: nothing plays. Playing: a ten-note chord every 250 ms through the loopback into a
# four-voice factory preset, with the matrix page and the keyboard on screen.
set -u
build=$(cd "${1:-build}" && pwd); idle_secs=${2:-30}; play_secs=${3:-20}
here=$(cd "$(dirname "$0")/.." && pwd)
if [ "${PV_IN_NETNS:-0}" != 1 ]; then
  exec unshare --net -- env PV_IN_NETNS=1 bash -c 'ip link set lo up; exec "$0" "$@"' "$0" "$build" "$idle_secs" "$play_secs"
fi
for tool in jackd jack_lsp Xvfb gcc taskset; do
  command -v $tool >/dev/null || { echo "bench-idle: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done
app=$(find "$build" -type f -name Partivox -perm -u+x | head -n 1)
remote="$build/tools/partivox-remote"
[ -x "$app" ] && [ -x "$remote" ] || { echo "bench-idle: build the program first (make build)"; exit 1; }

work=$(mktemp -d)
pids=()
# The clients end before the server that serves them: a server stopped while its clients
# are still leaving can end without giving back its entry in the machine-wide registry.
cleanup() {
  local others=()
  for p in "${pids[@]}"; do [ "$p" = "${jp:-}" ] || { kill "$p" 2>/dev/null; others+=("$p"); }; done
  for p in "${others[@]}"; do wait "$p" 2>/dev/null; done
  [ -n "${jp:-}" ] && { kill "$jp" 2>/dev/null; wait "$jp" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
gcc -O2 -o "$work/floor" "$here/bench/idle/floor_client.c" -ljack || exit 1
gcc -O2 -o "$work/player" "$here/bench/idle/chord_player.c" -ljack || exit 1

export JACK_DEFAULT_SERVER=pvbench$$
# The core that the server and its clients share (see below).
pin=(); [ -n "${BENCH_IDLE_CPU-0}" ] && pin=(taskset -c "${BENCH_IDLE_CPU-0}")
# SIGPIPE ignored: a server ended while its clients close would die of it and keep its entry
# in the machine-wide JACK registry, which holds only eight.
(trap '' PIPE; exec "${pin[@]}" jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 128 >"$work/jack.log" 2>&1) & jp=$!; pids+=($jp)
disp=:$(( 300 + $$ % 400 ))
Xvfb $disp -screen 0 1440x1000x24 >/dev/null 2>&1 & xp=$!; pids+=($xp)
# A busy machine starts the server slowly: wait until it answers.
for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || { echo "bench-idle: the JACK server did not start"; cat "$work/jack.log"; exit 1; }
sleep 0.5

home="$work/home"; data="$home/.config/Partivox"
mkdir -p "$data"
preset="$data/Presets/Factory Presets/4 voices - 4 parts.xml"
cat >"$data/GlobalSave.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<GlobalSaveTree><LoopBackState State="1"/><ZoomSettings Zoom="0.03" WindowSizeX="0.8" WindowSizeY="0.8"/><QuickLoadPresets QLP_0="$preset"/></GlobalSaveTree>
XML
# Where a client sits in the server's cycle changes what its wake-ups cost: two identical
# floor clients differ by 1.2-1.6 x with their place, and on a machine of few cores which
# one is woken on an idle core changes from run to run. So everything that wakes each cycle
# shares one core (BENCH_IDLE_CPU; empty lets the scheduler place them), and the program is
# compared with the mean of two floor clients, one woken just before it and one just after;
# a lead client takes the first place, which is the odd one out.
wait_for_client() { for _ in $(seq 150); do jack_lsp 2>/dev/null | grep -q "^$1:" && return 0; sleep 0.1; done
  echo "bench-idle: the JACK client $1 did not come"; exit 1; }
"${pin[@]}" "$work/floor" lead & lp=$!; pids+=($lp); wait_for_client lead
"${pin[@]}" "$work/floor" floor-before & fp=$!; pids+=($fp); wait_for_client floor-before
DISPLAY=$disp HOME="$home" XDG_CONFIG_HOME= "${pin[@]}" "$app" >"$work/app.log" 2>&1 & ap=$!; pids+=($ap)
wait_for_client Partivox
"${pin[@]}" "$work/floor" floor-after & gp=$!; pids+=($gp); wait_for_client floor-after
sleep 8

cpu_ns() { local s=0; for t in /proc/$1/task/*; do s=$((s + $(cut -d' ' -f1 "$t/schedstat"))); done; echo $s; }
threads() { for t in /proc/$1/task/*; do echo "$(basename "$t") $(cut -d' ' -f1 "$t/schedstat") $(awk '/^voluntary_ctxt_switches/{print $2}' "$t/status") $(tr ' ' '_' < "$t/comm")"; done; }
# measure LABEL SECONDS [COMMAND...]: the program's and the floor's CPU over the window, per thread.
measure() {
  local label=$1 secs=$2; shift 2
  threads $ap > "$work/a"; local a0 f0 g0 l0 t0 a1 f1 g1 l1 t1
  a0=$(cpu_ns $ap); f0=$(cpu_ns $fp); g0=$(cpu_ns $gp); l0=$(cpu_ns $lp); t0=$(date +%s%N)
  if [ $# -gt 0 ]; then "$@"; else sleep "$secs"; fi
  threads $ap > "$work/b"; a1=$(cpu_ns $ap); f1=$(cpu_ns $fp); g1=$(cpu_ns $gp); l1=$(cpu_ns $lp); t1=$(date +%s%N)
  local el=$((t1 - t0))
  echo "$label: threads of the program (tid name, % of a core, wake-ups/s):"
  join "$work/a" "$work/b" | awk -v el=$el '{ printf "  %s %s %.3f%% %.1f/s\n", $1, $4, ($5-$2)*100/el, ($6-$3)*1e9/el }' | sort -k3 -r -n
  awk -v a=$((a1-a0)) -v f=$((f1-f0)) -v g=$((g1-g0)) -v l=$((l1-l0)) -v el=$el -v label="$label" 'BEGIN {
    floor = (f + g) / 2
    printf "%s: program %.3f%% of a core, floor %.3f%% (before it %.3f%%, after it %.3f%%), ratio %.2f; the lead client %.3f%%\n",
      label, a*100/el, floor*100/el, f*100/el, g*100/el, (floor>0 ? a/floor : 0), l*100/el }' | tee -a "$work/summary"
  echo "$((a1-a0)) $el" > "$work/$label.cpu"
}

measure idle "$idle_secs"
"$remote" send 127.0.0.1 preset 0 >/dev/null 2>&1 || echo "bench-idle: the remote could not load slot 0"
sleep 1
measure playing "$play_secs" "${pin[@]}" "$work/player" player "Partivox:Partivox Loopback" "$play_secs" 250
read -r ia ie < "$work/idle.cpu"; read -r pa pe < "$work/playing.cpu"
awk -v ia=$ia -v ie=$ie -v pa=$pa -v pe=$pe 'BEGIN { printf "playing costs %.2f x the idle program\n", (pa/pe)/(ia/ie) }'
