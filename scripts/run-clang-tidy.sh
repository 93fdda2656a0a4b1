#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# clang-tidy-14 with the repository's .clang-tidy over our own C++ files in a build's
# compile_commands.json (src, tests, fuzz, bench, tools; not the generated files).
#   scripts/run-clang-tidy.sh [--all] [BUILD]
# Without --all only the files changed since the branch left main (committed or not): changed
# .cpp files, and the .cpp files that include a changed header. BUILD defaults to "build"; it
# must have been configured (CMake writes compile_commands.json). JOBS sets the parallel runs
# (default: nproc). Exit status 1 when clang-tidy reports anything.
set -euo pipefail
cd "$(dirname "$0")/.."
all=0
if [ "${1:-}" = "--all" ]; then all=1; shift; fi
build=${1:-build}
db="$build/compile_commands.json"
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
[ -n "$tidy" ] || { echo "clang-tidy-14 is not installed (apt-get install clang-tidy-14)" >&2; exit 2; }
[ -f "$db" ] || { echo "$db is missing: configure $build with CMake first" >&2; exit 2; }
root=$(pwd)

# Our own translation units in the database, as paths relative to the repository.
mapfile -t units < <(python3 - "$db" "$root" <<'PY'
import json, os, sys
db, root = sys.argv[1], sys.argv[2]
seen = set()
for entry in json.load(open(db)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    rel = os.path.relpath(path, root)
    if rel.split(os.sep)[0] in ("src", "tests", "fuzz", "bench", "tools") and rel not in seen:
        seen.add(rel)
        print(rel)
PY
)

if [ "$all" = 0 ]; then
  base=$(git merge-base HEAD main)
  mapfile -t changed < <({ git diff --name-only "$base"; git ls-files --others --exclude-standard; } |
                         grep -E '\.(cpp|h)$' | sort -u)
  selected=()
  for unit in "${units[@]}"; do
    for file in "${changed[@]}"; do
      if [ "$unit" = "$file" ] ||
         { [[ "$file" == *.h ]] && grep -qE "#include \"([a-z]+/)*$(basename "$file")\"" "$unit"; }; then
        selected+=("$unit")
        break
      fi
    done
  done
  units=("${selected[@]+"${selected[@]}"}")
fi

if [ "${#units[@]}" -eq 0 ]; then
  echo "clang-tidy: no changed files"
  exit 0
fi
echo "clang-tidy: ${#units[@]} files"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\0' "${units[@]}" |
  xargs -0 -n 1 -P "${JOBS:-$(nproc)}" "$tidy" -p "$build" --quiet 2>/dev/null >"$log" || status=1
# The same header is reported once for every file that includes it.
awk '/: (warning|error): / { if (seen[$0]++) { skip = 1; next } skip = 0 } !skip' "$log"
exit $status
