#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages kavio and kavio-cli (and their -dbgsym packages) with
# dpkg-buildpackage from a copy of the sources, so that the working tree gets none of the build's
# files and the packages land in OUT_DIR rather than in the folder above the sources:
#   OUT_DIR/kavio_VERSION_ARCH.deb, OUT_DIR/kavio-cli_VERSION_ARCH.deb, *-dbgsym_*.deb, .buildinfo, .changes
# The copy holds the files git knows (and new ones not ignored), else the tree without build folders.
#   scripts/build-package.sh OUT_DIR
set -euo pipefail
out=${1:?output folder}
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
version=$(dpkg-parsechangelog -S Version)
mkdir -p "$out"
out=$(cd "$out" && pwd)
src="$out/kavio-$version"
rm -rf "$src"
rm -f "$out"/kavio_* "$out"/kavio-cli_* "$out"/kavio-dbgsym_* "$out"/kavio-cli-dbgsym_*
mkdir -p "$src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
    [ -e "$f" ] && printf '%s\0' "$f"
  done | tar --null -T - -cf - | tar -xf - -C "$src"
else
  tar --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$src"
fi
cd "$src"
echo "build-package: dpkg-buildpackage in $src"
start=$(date +%s)
# Each compilation's outcome in the compiler cache (hit or miss), for the summary below.
export CCACHE_STATSLOG="$out/ccache-stats.log"
rm -f "$CCACHE_STATSLOG"
dpkg-buildpackage -us -uc -b >"$out/dpkg-buildpackage.log" 2>&1 || {
  tail -n 40 "$out/dpkg-buildpackage.log" >&2
  echo "build-package: dpkg-buildpackage failed (log: $out/dpkg-buildpackage.log)" >&2
  exit 1
}
summary="$(($(date +%s) - start)) s"
if [ -f "$CCACHE_STATSLOG" ]; then
  hits=$(grep -Ec '^(direct|preprocessed)_cache_hit$' "$CCACHE_STATSLOG" || true)
  misses=$(grep -Ec '^cache_miss$' "$CCACHE_STATSLOG" || true)
  summary="$summary; compiler cache: $hits objects taken from it, $misses compiled"
fi
echo "build-package: $summary"
cd "$out"
ls -1 "$out"/*.deb
