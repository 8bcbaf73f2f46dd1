#!/usr/bin/env bash
# Builds Vadel and starts it on the simulated box. Where no display can be reached, vadel says
# so and the command line shows the simulated box instead: its sensors, a 3 s recording and a
# description of that file (build/vadel-demo.wav).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

no_display=3  # vadel's exit status when no window can be opened
if [ -x build/app/vadel ]; then
  status=0
  build/app/vadel --simulate "$@" || status=$?
  [ "$status" -eq "$no_display" ] || exit "$status"
  echo
  echo "The command line on the simulated box instead:"
fi

demo() {  # demo ARGS...: shows the command, then runs it
  echo
  echo "\$ vadel-cli $*"
  build/tools/cli/vadel-cli "$@"
}
demo --simulate sensors
demo --simulate record --time 3 --mics 1,2 --output build/vadel-demo.wav
demo info build/vadel-demo.wav
