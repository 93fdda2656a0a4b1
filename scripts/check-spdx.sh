#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every source and script file of the project names its licence: the line
# "SPDX-License-Identifier: GPL-3.0-or-later" in a comment within its first five lines (after a
# shebang, an XML declaration or a roff header). Source and script files are C and C++ files,
# CMake files and templates, the Makefile, shell and Python scripts, man pages, and every other file
# that starts with "#!", the shell completions (completions/), the file managers' folder actions
# (resources/filemanager/) and the files under debian/ whose format allows a comment (control, rules,
# *.install and the like). Of debian/, the changelog and source/format allow no comment and are not
# checked; copyright is the licence statement itself and must name the licence (License: GPL-3+).
# Test fixtures (tests/data/) and fuzz corpora are data of other formats and are not checked. Lists
# the files without the line and fails when there are any.
#   scripts/check-spdx.sh [REPOSITORY]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
tag='SPDX-License-Identifier: GPL-3.0-or-later'

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked files and new ones not yet added, without the ignored build trees.
  list() { git ls-files -z --cached --others --exclude-standard; }
else
  list() { find . -path ./.git -prune -o -path './build*' -prune -o -type f -printf '%P\0'; }
fi

missing=0
checked=0
while IFS= read -r -d '' f; do
  [ -f "$f" ] || continue
  case "$f" in
    tests/data/* | fuzz/*/corpus/*) continue ;;
    debian/changelog | debian/source/*) continue ;;
    debian/copyright)
      checked=$((checked + 1))
      if ! grep -q '^License: GPL-3+$' "$f"; then
        echo "check-spdx: no \"License: GPL-3+\": $f"
        missing=$((missing + 1))
      fi
      continue
      ;;
    *.c | *.cpp | *.h | *.in | *.cmake | */CMakeLists.txt | CMakeLists.txt | Makefile | *.mk | *.sh | *.py | *.1) ;;
    debian/* | completions/* | resources/filemanager/*) ;;
    *) head -c 2 "$f" | grep -q '^#!' || continue ;;
  esac
  checked=$((checked + 1))
  if ! head -n 5 "$f" | grep -qF "$tag"; then
    echo "check-spdx: no licence line: $f"
    missing=$((missing + 1))
  fi
done < <(list)

if [ "$missing" -gt 0 ]; then
  echo "check-spdx: $missing of $checked files lack \"$tag\"" >&2
  exit 1
fi
echo "check-spdx: $checked files, all with \"$tag\""
