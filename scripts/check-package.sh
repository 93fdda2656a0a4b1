#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Debian packages of a build, kavio (the window) and kavio-cli (the command line):
#   - lintian on both: an error fails, and so does a warning that is not one of the known ones
#     below (README, "Für Entwickler", gives the reason for each);
#   - each package unpacked into an empty root of its own, and the programs run from there, so that
#     a file missing from a package fails: kavio-cli on a folder of sample mails, kavio under Xvfb
#     with a folder argument (it must stay up for two seconds and end on SIGTERM);
#   - kavio-cli neither depends on nor links a GUI library;
#   - desktop entry, AppStream data and man pages validated.
#   scripts/check-package.sh BUILD_DIR
set -euo pipefail
build=${1:?build folder}
here=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "check-package: $*" >&2; exit 1; }

# lintian warnings that stay, each with its reason in README.md ("Für Entwickler").
known_warnings=(
)

version=$(sed -n 's/^#define KAVIO_FILE_VERSION "\(.*\)"$/\1/p' "$build/include/version/KavioVersion.h")
[ -n "$version" ] || fail "no version in $build/include/version/KavioVersion.h"
arch=$(dpkg --print-architecture)
cli_deb="$build/kavio-cli_${version}_${arch}.deb"
window_deb="$build/kavio_${version}_${arch}.deb"
debs=("$cli_deb")
if grep -q '^KAVIO_GUI:BOOL=ON' "$build/CMakeCache.txt"; then debs+=("$window_deb"); fi
for deb in "${debs[@]}"; do [ -f "$deb" ] || fail "no package $deb (make package)"; done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# lintian, with every tag it reports at warning level or above.
for deb in "${debs[@]}"; do
  echo "check-package: lintian $(basename "$deb")"
  lintian --fail-on error --display-level '>=warning' --tag-display-limit 0 "$deb" | tee "$tmp/lintian.txt" \
    || fail "lintian reports errors for $(basename "$deb")"
  while read -r kind _ tag _; do
    [ "$kind" = "W:" ] || continue
    known=no
    for k in "${known_warnings[@]}"; do [ "$tag" = "$k" ] && known=yes; done
    [ $known = yes ] || fail "lintian warning not known (fix it, or give its reason in README and list it here): $tag"
  done < "$tmp/lintian.txt"
done

# kavio-cli: its files, no GUI library, and the unpacked program on sample mails.
cli_root="$tmp/cli"
dpkg-deb -x "$cli_deb" "$cli_root"
for f in usr/bin/kavio-cli usr/share/man/man1/kavio-cli.1.gz usr/share/doc/kavio-cli/copyright \
         usr/share/doc/kavio-cli/changelog.gz; do
  [ -e "$cli_root/$f" ] || fail "missing in kavio-cli: /$f"
done
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
echo "$cli_depends" | grep -q 'libqt6core6' || fail "kavio-cli Depends names no Qt Core: $cli_depends"
if echo "$cli_depends" | grep -Eq '(^|, )(libqt6gui6|libqt6widgets6|qt6-translations-l10n|qt6-qpa-plugins|libx11-6|libxcb1|libgl1|libegl1)( |,|$)'; then
  fail "kavio-cli depends on a GUI library: $cli_depends"
fi
if readelf -d "$cli_root/usr/bin/kavio-cli" | grep -Eq 'NEEDED.*\[(libQt6Gui|libQt6Widgets|libX11|libxcb|libGL|libEGL)\.'; then
  fail "kavio-cli links a GUI library: $(readelf -d "$cli_root/usr/bin/kavio-cli" | grep NEEDED)"
fi
"$cli_root/usr/bin/kavio-cli" --version | grep -qF "$version" || fail "kavio-cli --version does not say $version"
demo="$tmp/demo"
mkdir "$demo"
cp "$here"/tests/data/package/*.eml "$demo"/
out=$(TZ=Europe/Berlin "$cli_root/usr/bin/kavio-cli" preview --date --sender "$demo")
echo "$out" | grep -q '^Angebot.eml	.*	20150203_Hans Müller_Angebot.eml	2015-02-03T09:15:00+01:00	ok	$' \
  || fail "unexpected preview from the unpacked kavio-cli: $out"
man -l "$cli_root/usr/share/man/man1/kavio-cli.1.gz" >/dev/null 2>&1 || fail "kavio-cli(1) does not format"
echo "check-package: kavio-cli ok"

[ -f "$window_deb" ] && [ ${#debs[@]} -eq 2 ] || { echo "check-package: ok (a build without the window)"; exit 0; }

# kavio: its files, and the unpacked window under Xvfb on the sample folder.
window_root="$tmp/window"
dpkg-deb -x "$window_deb" "$window_root"
for f in usr/bin/kavio usr/share/applications/de.kavio.Kavio.desktop usr/share/metainfo/de.kavio.Kavio.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/kavio.svg usr/share/icons/hicolor/48x48/apps/kavio.png \
         usr/share/man/man1/kavio.1.gz usr/share/doc/kavio/copyright usr/share/doc/kavio/changelog.gz; do
  [ -e "$window_root/$f" ] || fail "missing in kavio: /$f"
done
[ ! -e "$window_root/usr/bin/kavio-cli" ] || fail "kavio holds kavio-cli as well"
desktop="$window_root/usr/share/applications/de.kavio.Kavio.desktop"
desktop-file-validate "$desktop"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -e "$window_root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon named $icon in the package"
grep -q '^Exec=kavio %f$' "$desktop" || fail "the desktop entry does not pass a folder: $(grep ^Exec= "$desktop")"
grep -q '^MimeType=.*inode/directory;' "$desktop" || fail "the desktop entry does not declare inode/directory"
appstreamcli validate --no-net --pedantic "$window_root/usr/share/metainfo/de.kavio.Kavio.metainfo.xml" >/dev/null \
  || appstreamcli validate --no-net "$window_root/usr/share/metainfo/de.kavio.Kavio.metainfo.xml"
man -l "$window_root/usr/share/man/man1/kavio.1.gz" >/dev/null 2>&1 || fail "kavio(1) does not format"

mkdir "$tmp/config"
XDG_CONFIG_HOME="$tmp/config" QT_QPA_PLATFORM=xcb timeout 60 xvfb-run -a bash -c '
  "$1" "$2" 2>"$3" &
  pid=$!
  sleep 2
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && status=0 || status=$?
    echo "check-package: kavio $2 ended within two seconds (status $status): $(cat "$3")" >&2
    exit 1
  fi
  kill -TERM "$pid"
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    echo "check-package: kavio did not end on SIGTERM" >&2
    exit 1
  fi
  wait "$pid" || true
' _ "$window_root/usr/bin/kavio" "$demo" "$tmp/kavio.err" || fail "the unpacked kavio did not run under Xvfb"
echo "check-package: kavio ok (ran 2 s under Xvfb on $demo)"
echo "check-package: ok"
