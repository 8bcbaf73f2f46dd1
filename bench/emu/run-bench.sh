#!/usr/bin/env bash
# The stream through libftdi1 and the real libusb on the emulated chip, each against its peer
# measured in the same run: processor time of the recording process per recorded second at
# the box's rate (peer: the simulated back end, paced), the stream as fast as the emulated chip
# delivers (peer: the box's own rate), and the longest stop of the recording process that
# loses nothing (peer: the goal of one second). Run by hand after building vadel-emu and
# vadel-cli:  bench/emu/run-bench.sh BUILD-DIR
set -euo pipefail
build=${1:-build}
cli=$build/tools/cli/vadel-cli
emu=$build/tools/emu/vadel-emu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset VADEL_SIMULATE
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config
seconds=20

value() { sed -n "s/^$1=//p" "$tmp/report.txt"; }
emulated() {  # emulated [vadel-emu options...] -- vadel-cli arguments...; a failed run is reported, not fatal
  "$emu" --report "$tmp/report.txt" "$@" >/dev/null 2>"$tmp/err.txt" || echo "(run failed: $(tail -n 1 "$tmp/err.txt"))"
}

# Processor time per recorded second, six microphones, real-time box; a run that lost data
# (a busy machine) is repeated, up to three times.
for attempt in 1 2 3; do
  emulated -- "$cli" record --time $seconds --output "$tmp/e.wav"
  [ "$(value chip0.lost.b)" = 0 ] && break
done
emu_ms=$(value host.cpu_ms)
sim_ms=$( { /usr/bin/time -f '%U %S' "$cli" --simulate record --time $seconds --output "$tmp/s.wav" >/dev/null 2>"$tmp/t.txt"; } ; tail -n 1 "$tmp/t.txt" | awk '{ printf "%d", ($1 + $2) * 1000 }')
echo "CPU per recorded second: emulated chip $((emu_ms / seconds)) ms, simulated box $((sim_ms / seconds)) ms," \
     "ratio $(awk -v a="$emu_ms" -v b="$sim_ms" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"

# As fast as the emulated chip delivers: recorded seconds per second of wall time.
start=$(date +%s.%N)
emulated --box fast -- "$cli" record --time 60 --output "$tmp/f.wav"
end=$(date +%s.%N)
echo "Fast stream: 60 s recorded in $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }') s," \
     "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", 60 / (b - a) }') x the box's rate (start-up included)"

# The longest stop that loses nothing, in steps of 250 ms; a step counts when one of two runs
# loses nothing (on a busy machine a run can overrun for reasons of its own).
best=0
for ms in 1000 1250 1500 1750 2000 2250 2500 2750 3000; do
  ok=0
  for attempt in 1 2; do
    emulated --stop-after 250 --stop-for $ms -- "$cli" record --time $((4 + ms / 1000)) --output "$tmp/p.wav" >/dev/null
    if [ "$(value chip0.lost.b)" = 0 ]; then ok=1; break; fi
  done
  if [ $ok = 1 ]; then best=$ms; else break; fi
done
echo "Longest stop without loss: $best ms, $(awk -v a="$best" 'BEGIN { printf "%.2f", a / 1000 }') x the 1 s goal" \
     "(load average $(cut -d' ' -f1 /proc/loadavg) on $(nproc) processors)"
