#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Brings translations/kavio_en.ts up to date with the German texts in src/ (make translations):
# new texts come in unfinished (lupdate fills in the translation of a similar old text where it
# finds one), texts no longer in the code go out. Then translate the unfinished entries (Qt
# Linguist: `linguist translations/kavio_en.ts`, or edit the XML) and run the check,
# scripts/check-translations.sh, which `make test` runs as well.
#   scripts/update-translations.sh [LUPDATE]
set -euo pipefail
cd "$(dirname "$0")/.."
LUPDATE=${1:-/usr/lib/qt6/bin/lupdate}
# Tr(context, text) is the program's spelling of QCoreApplication::translate (platform/Tr.h).
# Without line numbers, so that moving code changes nothing in the catalogue.
"$LUPDATE" -silent -no-obsolete -locations none -tr-function-alias translate+=Tr \
  -source-language de -target-language en -extensions cpp,h src -ts translations/kavio_en.ts
bash scripts/check-translations.sh "$LUPDATE" || true
