#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/) and prints one table: each figure the project
# claims, measured in this run, beside its goal. Every comparison with a peer (Qt Charts,
# libsndfile) comes from one process that ran both, so the machine's load hits both alike.
#   scripts/bench.sh            (VADEL_BENCH_DIR: the scratch folder for large files, default /tmp)
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh || exit 1

# One row per figure:  label | measure | goal (operator and number, or "-") | unit
# A measure is one of
#   counter BIN BENCH NAME   the user counter NAME of benchmark BENCH in bench_BIN
#   ms BIN BENCH             BENCH's time per iteration, in milliseconds
#   cpu_ms BIN BENCH         BENCH's processor time per iteration (its own thread's), in ms
#   ratio BIN PEER OURS      PEER's time per iteration over OURS's, both from one run of bench_BIN
#   FUNCTION                 a shell function below that prints the figure
# BENCH is a benchmark's name up to its arguments ("BM_StreamBlocks/mask:63" or
# "BM_StreamBlocks"). Only the benchmarks named here are run.
figures=(
  "Recording, fast 1500 s, six channels|counter acquisition BM_FastRecording x_real_time|>= 200|x real time"
  "CPU per recorded second, paced 20 s run|counter acquisition BM_PacedRecordingLoad cpu_percent_of_one_core|<= 1|% of a core"
  "Peak memory, 1500 s recording less 1 s|peak_memory_growth|<= 2048|kB"
  "Stop to file closed, paced six channels|ms acquisition BM_StopToFileClosed|<= 150|ms"
  "Stream through the port, six channels|counter sim_stream BM_StreamBlocks/mask:63 x_box_rate|>= 500|x box rate"
  "Chart window paint, Qt Charts time / ours|ratio chart BM_QtChartsCapturePlot BM_WindowPaint|>= 10|x"
  "Chart PNG export, Qt Charts time / ours|ratio chart BM_QtChartsCapturePlot BM_ExportDraw|>= 10|x"
  "Live view, GUI thread per tick, six channels|cpu_ms live BM_LiveTickSixChannels|<= 2|ms"
  "Sync and metadata, CPU of a kept run / bare|counter acquisition BM_PacedDurabilityCost cpu_ratio_kept_to_bare|-|x"
  "WAV writer, our time / libsndfile's|counter wavefile BM_WaveFileToSndfileRatio ratio|<= 1.1|x"
  "Emulated chip, CPU per second / simulated's|emu_cpu_ratio|-|x"
  "Emulated chip, fast stream|emu_fast_stream|-|x box rate"
  "Emulated chip, longest stop losing nothing|emu_longest_stop|>= 1000|ms"
)

build=build-bench
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
unset VADEL_SIMULATE
export QT_QPA_PLATFORM=offscreen  # the window benchmarks draw without a display

echo "Building the benchmarks (Release, $build/)"
if ! cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVADEL_BENCH=ON -DVADEL_GUI=ON \
     -DBUILD_TESTING=OFF >"$out/configure.log" 2>&1; then
  cat "$out/configure.log"; exit 1
fi
cmake --build "$build" -j"$(nproc)" >"$out/build.log" 2>&1 || { tail -n 40 "$out/build.log"; exit 1; }

# The 1500 s and the 1 s `fast` recording by the command line, peak resident memory apart.
peak_memory_growth() {
  local cli=$build/tools/cli/vadel-cli short long
  peak_kb() { /usr/bin/time -f %M "$cli" --simulate=fast record --time "$1" --output "$out/m.wav" 2>&1 >/dev/null | tail -n 1; }
  short=$(peak_kb 1) && long=$(peak_kb 1500) || return 1
  rm -f "$out/m.wav"
  echo $((long - short))
}

# The stream through libftdi1 and libusb on the emulated chip: bench/emu/run-bench.sh, run
# once for the rows that read its lines.
emu_line() {  # emu_line SED-EXPRESSION
  [ -f "$out/emu.txt" ] || bench/emu/run-bench.sh "$build" >"$out/emu.txt" 2>&1 || cp "$out/emu.txt" "$out/emu.error"
  sed -n "$1" "$out/emu.txt"
}
emu_cpu_ratio() { emu_line 's/^CPU per recorded second: .*ratio \([0-9.]*\).*/\1/p'; }
emu_fast_stream() { emu_line "s/^Fast stream: .*, \([0-9.]*\) x the box's rate.*/\1/p"; }
emu_longest_stop() { emu_line 's/^Longest stop without loss: \([0-9]*\) ms.*/\1/p'; }

# Which benchmarks each program runs: those the table names.
declare -A wanted
for row in "${figures[@]}"; do
  IFS='|' read -r _ measure _ _ <<<"$row"
  read -r kind bin a b _ <<<"$measure"
  case $kind in
    counter | ms | cpu_ms) wanted[$bin]+="${wanted[$bin]:+|}$a" ;;
    ratio) wanted[$bin]+="${wanted[$bin]:+|}$a|$b" ;;
  esac
done
for bin in "${!wanted[@]}"; do
  exe=$(find "$build/bench" -type f -name "bench_$bin" -perm -u+x | head -n 1)
  if [ -z "$exe" ]; then
    echo "bench_$bin was not built" >"$out/$bin.error"; continue
  fi
  echo "Running bench_$bin"
  # Arguments follow a name after "/": "BM_X" also matches "BM_X/1500/iterations:3".
  "$exe" --benchmark_filter="^(${wanted[$bin]})(/|\$)" --benchmark_out="$out/$bin.json" \
    --benchmark_out_format=json >"$out/$bin.log" 2>&1 || tail -n 20 "$out/$bin.log" >"$out/$bin.error"
done

# field BIN BENCH KEY: KEY of the benchmark's entry; "seconds" is its time per iteration.
field() {
  [ -f "$out/$1.json" ] || return 1
  jq -er --arg n "$2" --arg k "$3" '
    [.benchmarks[] | select(.name == $n or (.name | startswith($n + "/")))] | first |
    if .error_occurred then error(.error_message)
    elif $k == "seconds" then .real_time * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}[.time_unit]
    elif $k == "cpu_seconds" then .cpu_time * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}[.time_unit]
    else .[$k] end' "$out/$1.json" 2>/dev/null
}

measure() {
  local kind bin a b c x y
  read -r kind bin a b c <<<"$1"
  case $kind in
    counter) field "$bin" "$a" "$b" ;;
    ms) x=$(field "$bin" "$a" seconds) && awk -v x="$x" 'BEGIN { print x * 1000 }' ;;
    cpu_ms) x=$(field "$bin" "$a" cpu_seconds) && awk -v x="$x" 'BEGIN { print x * 1000 }' ;;
    ratio) x=$(field "$bin" "$a" seconds) && y=$(field "$bin" "$b" seconds) && awk -v x="$x" -v y="$y" 'BEGIN { print x / y }' ;;
    *) "$kind" ;;
  esac
}

echo
format='%-44s %18s  %-20s %s\n'
printf "$format" "Figure" "Measured" "Goal" ""
unmeasured=0
for row in "${figures[@]}"; do
  IFS='|' read -r label how goal unit <<<"$row"
  read -r op limit <<<"$goal"
  shown_goal="$op${limit:+ $limit $unit}"
  if value=$(measure "$how") && [ -n "$value" ] && [ "$value" != null ]; then
    met=
    [ "$op" = - ] || met=$(awk -v v="$value" -v op="$op" -v g="$limit" \
      'BEGIN { ok = op == ">=" ? v >= g : v <= g; print ok ? "met" : "NOT MET" }')
    shown=$(awk -v v="$value" 'BEGIN { printf(v >= 100 ? "%.0f" : "%.3g", v) }')
    printf "$format" "$label" "$shown $unit" "$shown_goal" "$met"
  else
    unmeasured=$((unmeasured + 1))
    printf "$format" "$label" "-" "$shown_goal" "not measured"
    read -r bin _ <<<"$how"
    case $bin in counter | ms | cpu_ms | ratio) read -r _ bin _ <<<"$how" ;; emu_*) bin=emu ;; esac
    [ -f "$out/$bin.error" ] && sed 's/^/    /' "$out/$bin.error"
    [ -f "$out/$bin.json" ] && jq -r '.benchmarks[] | select(.error_occurred) | "    \(.name): \(.error_message)"' "$out/$bin.json"
  fi
done
echo
echo "One run on this machine as it is now: other work on it moves every figure but the ratios least."
[ "$unmeasured" -eq 0 ]
