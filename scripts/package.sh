#!/usr/bin/env bash
# Builds the Debian package vadel_VERSION_ARCH.deb in build-package/ (Release, manual pages
# on), lists what it holds and checks it: lintian without errors, the files that must be in
# it, its dependencies, the AppStream metadata, the launcher entry and vadel-cli's completion.
# Any failed check fails the script. Install the result with  apt install ./build-package/vadel_….deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

build=build-package
# Dates in the package (changelog, manual pages, AppStream release) are the last commit's.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DVADEL_BENCH=OFF -DVADEL_GUI=ON -DVADEL_MANPAGES=ON >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/vadel_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
debs=("$build"/vadel_*.deb)
deb=${debs[0]}

echo "=== $deb ==="
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

failed=0
fail() { echo "package check failed: $*"; failed=1; }

contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
for path in usr/bin/vadel usr/bin/vadel-cli usr/bin/vadel-probe usr/bin/vadel-emu \
  usr/lib/vadel/vadel-emu usr/lib/vadel/libvadel-emu-deny.so usr/lib/udev/rules.d/70-vadel.rules \
  usr/share/man/man1/vadel.1.gz usr/share/man/man1/vadel-cli.1.gz usr/share/man/man1/vadel-probe.1.gz \
  usr/share/man/man1/vadel-emu.1.gz \
  usr/share/bash-completion/completions/vadel-cli \
  usr/share/applications/vadel.desktop usr/share/icons/hicolor/scalable/apps/vadel.svg \
  usr/share/metainfo/com.tirbo.vadel.metainfo.xml \
  usr/share/doc/vadel/copyright usr/share/doc/vadel/changelog.gz; do
  grep -qx "\./$path" <<<"$contents" || fail "$path is missing"
done
depends=$(dpkg-deb --field "$deb" Depends)
grep -q 'libqt6core6' <<<"$depends" || fail "Depends was not derived from the programs: '$depends'"

echo "=== lintian ==="
lintian --fail-on error "$deb" || fail "lintian reports errors"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/com.tirbo.vadel.metainfo.xml" ||
  fail "the AppStream metadata is not valid"
desktop-file-validate "$unpacked/usr/share/applications/vadel.desktop" || fail "the launcher entry is not valid"

# The completion offers every command the packaged vadel-cli lists.
commands=$("$unpacked/usr/bin/vadel-cli" --help | sed -n '/^Commands:$/,/^$/s/^  \([a-z][a-z0-9-]*\)  .*/\1/p' | sort)
offered=$(PATH="$unpacked/usr/bin:$PATH" bash -c '
  source /usr/share/bash-completion/bash_completion
  source "$1"
  COMP_WORDS=(vadel-cli ""); COMP_CWORD=1; COMP_LINE="vadel-cli "; COMP_POINT=${#COMP_LINE}
  _vadel_cli vadel-cli "" vadel-cli 2>/dev/null
  printf "%s\n" "${COMPREPLY[@]}"' _ "$unpacked/usr/share/bash-completion/completions/vadel-cli" | sort)
[ -n "$commands" ] && [ "$commands" = "$offered" ] ||
  fail "the completion offers '$(echo $offered)' for the commands '$(echo $commands)'"

[ "$failed" -eq 0 ] || exit 1
echo "$deb"
