#!/usr/bin/env bash
# Runs the whole suite (scripts/test.sh) again and again: as the machine is, with every core
# kept busy by stress-ng, and pinned to one core beside that load. A test whose outcome hangs
# on the machine's speed fails in one of them; the summary names every test that failed.
#   scripts/stress-test.sh [RUNS] [MODES]     RUNS per mode (default 5);
#                                             MODES from "idle loaded one-core" (default all)
set -uo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
modes=${2:-idle loaded one-core}
case $runs in '' | *[!0-9]*) echo "usage: $0 [RUNS] [MODES]" >&2; exit 2 ;; esac
for m in $modes; do
  case $m in idle | loaded | one-core) ;; *) echo "$0: unknown mode '$m' (idle, loaded, one-core)" >&2; exit 2 ;; esac
done

scripts/deps.sh || exit 1
command -v stress-ng >/dev/null || { echo "$0: stress-ng is missing (scripts/deps.sh installs it)" >&2; exit 1; }

logs=$(mktemp -d)
load_pid=
stop_load() {
  if [ -n "$load_pid" ]; then
    kill "$load_pid" 2>/dev/null
    wait "$load_pid" 2>/dev/null
    load_pid=
  fi
}
trap 'stop_load; rm -rf "$logs"' EXIT
trap 'exit 130' INT TERM

# The load ends by itself after a day should this script be killed without its trap.
start_load() {  # start_load WORKERS [CPU-LIST]
  local pin=()
  [ -n "${2:-}" ] && pin=(taskset -c "$2")
  "${pin[@]}" stress-ng --cpu "$1" --timeout 86400 --quiet &
  load_pid=$!
}

cores=$(nproc)
bad_runs=0 total_runs=0
# Builds happen before any load: the load is for the tests, not for the compiler.
case $modes in
  idle*) ;;
  *) echo "Building every stage first (a run of scripts/test.sh that does not count)"
     scripts/test.sh >"$logs/build.log" 2>&1 || grep -E ': (configure|build) failed$' "$logs/build.log" ;;
esac
: >"$logs/failed"
for mode in $modes; do
  for ((i = 1; i <= runs; i++)); do
    pin=()
    case $mode in
      loaded) start_load "$cores" ;;
      one-core) start_load 1 0; pin=(taskset -c 0) ;;
    esac
    log="$logs/$mode-$i.log"
    start=$SECONDS
    "${pin[@]}" scripts/test.sh >"$log" 2>&1
    rc=$?
    stop_load
    total_runs=$((total_runs + 1))
    summary=$(grep -E '^All stages:' "$log" | tail -n 1)
    echo "$mode run $i/$runs: ${summary:-no summary} (exit $rc, $((SECONDS - start)) s)"
    if [ "$rc" -ne 0 ]; then
      bad_runs=$((bad_runs + 1))
      cp "$log" "stress-$mode-$i.log"
      echo "  log kept in stress-$mode-$i.log"
      # ctest's list of failures, and a stage that did not get as far as its tests.
      sed -n '/The following tests FAILED/,/^$/p' "$log" | grep -E '^\s+[0-9]+ - ' |
        sed -E "s/^\s+[0-9]+ - (.*)$/\1/; s/^/$mode: /" >>"$logs/failed"
      grep -E ': (configure|build) failed$' "$log" | sed "s/^/$mode: /" >>"$logs/failed"
    fi
  done
done

echo
if [ "$bad_runs" -eq 0 ]; then
  echo "Stress runs: $total_runs passed, 0 failed"
  exit 0
fi
echo "What failed (times, mode, test):"
sort "$logs/failed" | uniq -c | sort -rn
echo "Stress runs: $((total_runs - bad_runs)) passed, $bad_runs failed"
exit 1
