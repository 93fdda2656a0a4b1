#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Kavio needs; only the missing ones. This is the one list of the
# project's system dependencies, in two groups:
#   scripts/install-deps.sh run    building, running and packaging (make run, make package, make install)
#   scripts/install-deps.sh test   that, and the test tool chain (make test, make bench); the default
# Not run as root, it installs through sudo.
set -euo pipefail

# Building and running the window and kavio-cli, the demo, the screenshot without a display, the
# Debian packages (build-essential brings dpkg-dev with dpkg-buildpackage; debhelper runs debian/rules),
# and the compiler cache that every build uses when it is there.
RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config git debhelper ccache
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-qpa-plugins libqt6svg6
  # the window manager's frame extents, read through Qt's X connection
  libxcb1-dev
  # the English translation: lupdate and lrelease, and their CMake package Qt6LinguistTools
  qt6-l10n-tools qt6-tools-dev
  libgmime-3.0-dev libgsf-1-dev libglib2.0-dev libzip-dev libcurl4-openssl-dev
  tzdata
  # the window's font: Wine's free Tahoma with the metrics the layout was designed for
  fonts-wine fonts-dejavu-core
  # make run without a display: the window under Xvfb and its screenshot, with Chinese and
  # Japanese names in the lists
  xvfb xauth x11-apps imagemagick fonts-wqy-microhei
)

# The test tool chain: the sanitizer and fuzz builds (clang, LLVM, lld), GoogleTest, Google
# Benchmark, the format check, the package checks (lintian, desktop entry, AppStream, man pages,
# the window's WM_CLASS with xprop, the default program for folders with xdg-mime), the symbol
# generator's SVG renderer, a light window manager for the placement test under Xvfb.
TEST_PACKAGES=(
  clang-14 libclang-rt-14-dev llvm-14 lld-14 clang-format-14
  libgtest-dev libgmock-dev libbenchmark-dev zip unzip
  lintian fakeroot appstream desktop-file-utils man-db librsvg2-bin x11-utils xdg-utils
  openbox
)

group=${1:-test}
case "$group" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: not root and no sudo; install as root: ${missing[*]}" >&2; exit 1; }
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
