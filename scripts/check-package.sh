#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Debian packages that scripts/build-package.sh wrote, kavio (the window) and
# kavio-cli (the command line):
#   - lintian --pedantic on the build (.changes: both packages, their -dbgsym packages, the
#     .buildinfo): any error, warning or pedantic tag fails unless it is one of the known ones
#     below (README, "Für Entwickler", gives the reason for each);
#   - the relations: tzdata and libzip by name in both, the window's Qt plugins and texts, no
#     libcurl (the packages are built without the online update) and no GUI library in kavio-cli;
#   - each package unpacked into an empty root of its own, and the programs run from there, so that
#     a file missing from a package fails: kavio-cli on a folder of sample mails, its bash
#     completion, kavio under Xvfb with a folder argument (it must stay up for two seconds, its
#     window must carry the desktop entry's StartupWMClass, and it must end on SIGTERM);
#   - desktop entry, AppStream data and man pages validated; the desktop entry claims no MIME
#     type, and the default program for folders (xdg-mime) is the same with the package as without.
#   scripts/check-package.sh DEB_DIR
set -euo pipefail
out=${1:?folder of the packages}
here=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "check-package: $*" >&2; exit 1; }

# lintian tags that stay, each with its reason in README.md ("Für Entwickler").
known_tags=(
)

version=$(cd "$here" && dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
cli_deb="$out/kavio-cli_${version}_${arch}.deb"
window_deb="$out/kavio_${version}_${arch}.deb"
changes="$out/kavio_${version}_${arch}.changes"
for f in "$cli_deb" "$window_deb" "$changes" "$out/kavio-dbgsym_${version}_${arch}.deb" \
         "$out/kavio-cli-dbgsym_${version}_${arch}.deb"; do
  [ -f "$f" ] || fail "no $f (make package)"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# lintian, with every tag it shows with --pedantic (errors, warnings, pedantic tags).
echo "check-package: lintian --pedantic $(basename "$changes")"
lintian --pedantic --tag-display-limit 0 "$changes" | tee "$tmp/lintian.txt" || true
while read -r kind _ tag _; do
  case "$kind" in E: | W: | P:) ;; *) continue ;; esac
  known=no
  for k in "${known_tags[@]}"; do [ "$tag" = "$k" ] && known=yes; done
  [ $known = yes ] || fail "lintian tag not known (fix it, or give its reason in README and list it here): $kind $tag"
done <"$tmp/lintian.txt"

# The relations.
for deb in "$cli_deb" "$window_deb"; do
  depends=$(dpkg-deb -f "$deb" Depends)
  for p in tzdata libzip libqt6core6; do
    echo "$depends" | grep -Eq "(^|, )$p[0-9]*( |,|$)" || fail "$(basename "$deb") does not depend on $p: $depends"
  done
  if echo "$depends" | grep -q 'libcurl'; then fail "$(basename "$deb") depends on libcurl: $depends"; fi
done
window_depends=$(dpkg-deb -f "$window_deb" Depends)
for p in qt6-translations-l10n qt6-qpa-plugins libqt6widgets6; do
  echo "$window_depends" | grep -Eq "(^|, )$p( |,|$)" || fail "kavio does not depend on $p: $window_depends"
done
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
if echo "$cli_depends" | grep -Eq '(^|, )(libqt6gui6|libqt6widgets6|qt6-translations-l10n|qt6-qpa-plugins|libx11-6|libxcb1|libgl1|libegl1)( |,|$)'; then
  fail "kavio-cli depends on a GUI library: $cli_depends"
fi

# kavio-cli: its files, no GUI library, the unpacked program on sample mails, its completion.
cli_root="$tmp/cli"
dpkg-deb -x "$cli_deb" "$cli_root"
for f in usr/bin/kavio-cli usr/share/man/man1/kavio-cli.1.gz usr/share/man/de/man1/kavio-cli.1.gz \
         usr/share/doc/kavio-cli/copyright \
         usr/share/doc/kavio-cli/changelog.gz usr/share/bash-completion/completions/kavio-cli \
         usr/share/zsh/vendor-completions/_kavio-cli usr/share/fish/vendor_completions.d/kavio-cli.fish; do
  [ -e "$cli_root/$f" ] || fail "missing in kavio-cli: /$f"
done
needed=$(readelf -d "$cli_root/usr/bin/kavio-cli" | grep NEEDED || true)
if echo "$needed" | grep -Eq '\[(libQt6Gui|libQt6Widgets|libX11|libxcb|libGL|libEGL|libcurl)\.'; then
  fail "kavio-cli links a GUI library or libcurl: $needed"
fi
# Outputs are taken whole before grep looks at them: grep -q stops at the first match, and under
# pipefail the program's write into the closed pipe would fail the line.
out_version=$("$cli_root/usr/bin/kavio-cli" --version)
grep -qF "$version" <<<"$out_version" || fail "kavio-cli --version does not say $version"
demo="$tmp/demo"
mkdir "$demo"
cp "$here"/tests/data/package/*.eml "$demo"/
out_preview=$(TZ=Europe/Berlin "$cli_root/usr/bin/kavio-cli" preview --date --sender "$demo")
echo "$out_preview" | grep -q '^Angebot.eml	.*	20150203_Hans Müller_Angebot.eml	2015-02-03T09:15:00+01:00	ok		$' \
  || fail "unexpected preview from the unpacked kavio-cli: $out_preview"
man -l "$cli_root/usr/share/man/man1/kavio-cli.1.gz" >/dev/null 2>&1 || fail "kavio-cli(1) does not format"
man -l "$cli_root/usr/share/man/de/man1/kavio-cli.1.gz" >/dev/null 2>&1 || fail "kavio-cli(1) (German) does not format"
# The English catalogue is compiled into the program: English for an English locale, German else.
help_en=$(LC_ALL= LANGUAGE= LANG=en_US.UTF-8 "$cli_root/usr/bin/kavio-cli" --help)
grep -q '^Usage: kavio-cli' <<<"$help_en" \
  || fail "kavio-cli --help is not English for LANG=en_US.UTF-8"
help_de=$(LC_ALL= LANGUAGE= LANG=C.UTF-8 "$cli_root/usr/bin/kavio-cli" --help)
grep -q '^Aufruf: kavio-cli' <<<"$help_de" \
  || fail "kavio-cli --help is not German for LANG=C.UTF-8"
completion=$(bash -c '
  source "$1"
  COMP_WORDS=(kavio-cli preview --k); COMP_CWORD=2; _kavio_cli; echo "${COMPREPLY[*]}"
  COMP_WORDS=(kavio-cli apply --kind ""); COMP_CWORD=3; _kavio_cli; echo "${COMPREPLY[*]}"
' _ "$cli_root/usr/share/bash-completion/completions/kavio-cli")
[ "$completion" = $'--kind\neml msg outlook' ] || fail "unexpected bash completion: $completion"
echo "check-package: kavio-cli ok"

# kavio: its files, the desktop entry, and the unpacked window under Xvfb on the sample folder.
window_root="$tmp/window"
dpkg-deb -x "$window_deb" "$window_root"
for f in usr/bin/kavio usr/share/applications/de.kavio.Kavio.desktop usr/share/metainfo/de.kavio.Kavio.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/kavio.svg usr/share/icons/hicolor/48x48/apps/kavio.png \
         usr/share/kio/servicemenus/de.kavio.Kavio.servicemenu.desktop usr/share/nemo/actions/kavio.nemo_action \
         usr/share/man/man1/kavio.1.gz usr/share/man/de/man1/kavio.1.gz usr/share/doc/kavio/copyright \
         usr/share/doc/kavio/changelog.gz; do
  [ -e "$window_root/$f" ] || fail "missing in kavio: /$f"
done
[ ! -e "$window_root/usr/bin/kavio-cli" ] || fail "kavio holds kavio-cli as well"
if readelf -d "$window_root/usr/bin/kavio" | grep NEEDED | grep -q 'libcurl'; then fail "kavio links libcurl"; fi
desktop="$window_root/usr/share/applications/de.kavio.Kavio.desktop"
desktop-file-validate "$desktop"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -e "$window_root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon named $icon in the package"
grep -q '^Exec=kavio %f$' "$desktop" || fail "the desktop entry does not pass a folder: $(grep ^Exec= "$desktop")"
if grep -q '^MimeType=' "$desktop"; then fail "the desktop entry claims MIME types: $(grep ^MimeType= "$desktop")"; fi
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$wm_class" ] || fail "the desktop entry has no StartupWMClass"
for action in usr/share/kio/servicemenus/de.kavio.Kavio.servicemenu.desktop usr/share/nemo/actions/kavio.nemo_action; do
  grep -q '^Name=Rename mail files with Kavio$' "$window_root/$action" || fail "/$action: no English name"
  grep -q '^Name\[de\]=Maildateien mit Kavio umbenennen$' "$window_root/$action" || fail "/$action: no German name"
  grep -Eq '^Exec=kavio %[fF]$' "$window_root/$action" || fail "/$action: does not start kavio on the folder"
done
# (--pedantic only shows its notes: the id de.kavio.Kavio has upper-case letters, as desktop ids do.)
appstreamcli validate --no-net --pedantic "$window_root/usr/share/metainfo/de.kavio.Kavio.metainfo.xml" >/dev/null \
  || appstreamcli validate --no-net "$window_root/usr/share/metainfo/de.kavio.Kavio.metainfo.xml" \
  || fail "AppStream data not valid"
man -l "$window_root/usr/share/man/man1/kavio.1.gz" >/dev/null 2>&1 || fail "kavio(1) does not format"
man -l "$window_root/usr/share/man/de/man1/kavio.1.gz" >/dev/null 2>&1 || fail "kavio(1) (German) does not format"

# The default program for folders, in a scratch home, without and with the package's files (and
# the MIME cache that the package's trigger would build from them).
update-desktop-database "$window_root/usr/share/applications"
mkdir -p "$tmp/home"
default_for() { env -i PATH="$PATH" HOME="$tmp/home" XDG_DATA_DIRS="$1" xdg-mime query default inode/directory || true; }
without=$(default_for /usr/share)
with=$(default_for "$window_root/usr/share:/usr/share")
[ "$with" = "$without" ] || fail "installing kavio changes the program for folders: \"$without\" -> \"$with\""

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
  # The window (a child of the root window when no window manager runs) and its WM_CLASS.
  id=$(xwininfo -root -children | sed -n "s/^ *\(0x[0-9a-f]*\) \"Manipulation von Dateidatum.*/\1/p" | head -n 1)
  class=$( [ -n "$id" ] && xprop -id "$id" WM_CLASS | sed -n "s/.*= \"\(.*\)\", \"\(.*\)\"$/\2/p")
  echo "$class" >"$4"
  kill -TERM "$pid"
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    echo "check-package: kavio did not end on SIGTERM" >&2
    exit 1
  fi
  wait "$pid" || true
' _ "$window_root/usr/bin/kavio" "$demo" "$tmp/kavio.err" "$tmp/wm_class" || fail "the unpacked kavio did not run under Xvfb"
[ "$(cat "$tmp/wm_class")" = "$wm_class" ] \
  || fail "the window's WM_CLASS is \"$(cat "$tmp/wm_class")\", the desktop entry's StartupWMClass \"$wm_class\""
echo "check-package: kavio ok (ran 2 s under Xvfb on $demo, WM_CLASS $wm_class; folders open with \"${without:-nothing set}\" as before)"
echo "check-package: ok"
