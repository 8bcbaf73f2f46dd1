#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, if any is missing.
set -euo pipefail

# What each target needs; the CMake find_package / pkg_check_modules calls ask for these.
packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libgl-dev                                # Qt6 Core, Gui, Widgets, Test
  libftdi1-dev libusb-1.0-0-dev                         # the real box's back end
  umockdev libumockdev-dev                              # the emulated chip (tools/emu, its tests)
  libgtest-dev libgmock-dev googletest                  # tests
  libsndfile1-dev                                       # tests and bench_wavefile's peer
  libbenchmark-dev qt6-charts-dev libqt6opengl6-dev     # benchmarks; Qt6 Charts needs Qt6 OpenGL
  time jq                                               # scripts/bench.sh: peak memory, results
  clang libclang-rt-14-dev                              # fuzz targets
  fonts-dejavu-core sox
  help2man lintian appstream desktop-file-utils bash-completion  # scripts/package.sh: pages, checks
  stress-ng                                             # scripts/stress-test.sh
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Run as root to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
