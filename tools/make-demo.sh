#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes a fresh demo folder of sample mails and prints its path; replaces only a demo folder it
# made itself (one that holds its marker file).
#   tools/make-demo.sh BUILD_DIR DEMO_FOLDER
# The mails come from the generator tools/make-eml when it is built, else from the shared
# sample mails.
set -euo pipefail
BUILD=$1
DEMO=$2
# A demo folder carries this file (hidden, so Kavio does not list it); only a folder with it is
# ever deleted, so that a wrong path can never take a folder of the user's with it.
MARKER=.kavio-demo-folder
if [ -e "$DEMO" ] || [ -L "$DEMO" ]; then
  if [ -L "$DEMO" ] || [ ! -d "$DEMO" ] || [ ! -f "$DEMO/$MARKER" ]; then
    echo "make-demo: $DEMO ist kein Demo-Ordner von Kavio (ohne die Datei $MARKER); er bleibt unberührt" >&2
    exit 1
  fi
  rm -rf -- "$DEMO"
fi
mkdir -p "$DEMO"
printf 'Demo-Ordner von Kavio (make run); darf gelöscht werden.\n' >"$DEMO/$MARKER"
GEN="$BUILD/tools/make-eml/kavio-make-eml"
SAMPLES="$(cd "$(dirname "$0")/.." && pwd)/../shared/samples/eml"
if [ -x "$GEN" ]; then
  "$GEN" --count 24 --body-kb 4 --seed 7 "$DEMO" >/dev/null
elif [ -d "$SAMPLES" ]; then
  cp "$SAMPLES"/*.eml "$DEMO"/
else
  echo "make-demo: weder $GEN noch $SAMPLES vorhanden" >&2
  exit 1
fi
echo "$DEMO"
