#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when translations/kavio_en.ts does not match the German texts in src/: a text without an
# English translation (new or changed in the code), or an entry whose text is no longer in the
# code. Lists each with its context. `make translations` brings the file up to date.
# It also fails on a string literal with a German letter (ä ö ü ß) that is not inside Tr(...) or
# QT_TRANSLATE_NOOP(...): a user text that bypasses the translation.
#   scripts/check-translations.sh [LUPDATE]
set -euo pipefail
cd "$(dirname "$0")/.."
LUPDATE=${1:-/usr/lib/qt6/bin/lupdate}
ts=translations/kavio_en.ts
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$ts" "$work/kavio_en.ts"
# The same reading of the sources as scripts/update-translations.sh, keeping what it would drop.
"$LUPDATE" -silent -locations none -tr-function-alias translate+=Tr \
  -source-language de -target-language en -extensions cpp,h src -ts "$work/kavio_en.ts" >/dev/null
python3 - "$work/kavio_en.ts" <<'PY'
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

def text(element):
    # lupdate writes a carriage return as <byte value="xd"/>.
    out = element.text or ""
    for child in element:
        if child.tag == "byte":
            out += chr(int(child.get("value").lstrip("x"), 16))
        out += child.tail or ""
    return out


unfinished, obsolete = [], []
sources = []
for context in ET.parse(sys.argv[1]).getroot().iter("context"):
    name = context.findtext("name")
    for message in context.iter("message"):
        translation = message.find("translation")
        kind = translation.get("type") if translation is not None else "unfinished"
        sources.append(text(message.find("source")))
        source = sources[-1].replace("\r", "\\r").replace("\n", "\\n")
        if kind in ("obsolete", "vanished"):
            obsolete.append(f"  [{name}] {source}")
        elif kind == "unfinished" or not text(translation).strip():
            unfinished.append(f"  [{name}] {source}")
if unfinished:
    print(f"translations/kavio_en.ts: {len(unfinished)} text(s) without an English translation:")
    print("\n".join(unfinished))
if obsolete:
    print(f"translations/kavio_en.ts: {len(obsolete)} text(s) no longer in the code:")
    print("\n".join(obsolete))
# German literals outside the catalogue: each piece of a text is part of one of its sources.
literal = re.compile(r'"((?:[^"\\]|\\.)*)"')
escapes = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\", "'": "'"}
untranslated = []
for path in sorted(pathlib.Path("src").rglob("*")):
    if path.suffix not in (".cpp", ".h"):
        continue
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.lstrip().startswith("//"):
            continue
        for match in literal.finditer(line):
            if line[: match.start()].rstrip().endswith("//") or "//" in line[: match.start()].split('"')[-1]:
                break
            piece = re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(0)), match.group(1))
            if re.search("[äöüÄÖÜß]", piece) and not any(piece in s for s in sources):
                untranslated.append(f"  {path}:{number}: {match.group(1)}")
if untranslated:
    print(f"{len(untranslated)} German text(s) in src/ outside Tr(...) or QT_TRANSLATE_NOOP(...):")
    print("\n".join(untranslated))
if unfinished or obsolete or untranslated:
    print("Wrap user texts in Tr(\"Context\", \"...\") (src/platform/Tr.h), run `make translations`,")
    print("translate the unfinished entries in translations/kavio_en.ts and commit the file.")
    sys.exit(1)
PY
