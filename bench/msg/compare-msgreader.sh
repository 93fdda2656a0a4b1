#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Side by side, whole process against whole process: `kavio-cli preview --kind msg` and the npm
# package @kenjiuno/msgreader (read-msg.js, which reads name, sender and date the same way) over
# the same folders of ".msg" files: the sample files, kavio-make-msg folders, and one sparse
# message of 2 GB. Wall time and peak memory come from /usr/bin/time -v; each run goes twice and
# the second (warm page cache) counts.
#
# msgreader is installed with npm into a scratch folder outside the repository, only for this
# comparison: it is no dependency of the build or the tests. Needs node, npm, GNU time and a
# build with kavio-cli, kavio-make-msg and kavio-make-crafted-msg:
#   cmake --build build --target kavio-cli kavio-make-msg kavio-make-crafted-msg
#   bench/msg/compare-msgreader.sh [BUILD [SCRATCH]]      (defaults: build, /tmp/msgreader-bench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
scratch=${2:-/tmp/msgreader-bench}
cli=$build/src/cli/kavio-cli
makeMsg=$build/tools/make-msg/kavio-make-msg
makeCrafted=$build/tools/make-crafted-msg/kavio-make-crafted-msg
for tool in "$cli" "$makeMsg" "$makeCrafted"; do
  [ -x "$tool" ] || { echo "missing $tool: build it first" >&2; exit 1; }
done
mkdir -p "$scratch"
if [ ! -d "$scratch/node_modules/@kenjiuno/msgreader" ]; then
  npm install --prefix "$scratch" --no-audit --no-fund @kenjiuno/msgreader >/dev/null
fi
export MSGREADER_DIR=$scratch

# The folders.
folders=()
samples=$here/../../../shared/samples/msg
[ -d "$samples" ] && folders+=("$(cd "$samples" && pwd)")
make_folder() {  # name, kavio-make-msg options...
  local dir=$scratch/$1
  shift
  if [ ! -d "$dir" ]; then mkdir -p "$dir" && "$makeMsg" "$@" "$dir" >/dev/null; fi
  folders+=("$dir")
}
make_folder plain-2000 --count 2000 --seed 1 --body-kb 9 --rtf-kb 8
make_folder attachments-200 --count 200 --seed 2 --attachments 3 --attachment-kb 256 --embedded
make_folder ansi-1000 --count 1000 --seed 3 --ansi
if [ ! -f "$scratch/large-2gb/large.msg" ]; then
  mkdir -p "$scratch/large-2gb" && "$makeCrafted" large 2147483648 "$scratch/large-2gb/large.msg"
fi
folders+=("$scratch/large-2gb")

# One timed run: prints "seconds peak_kib".
measure() {
  local log
  log=$(mktemp)
  /usr/bin/time -v -o "$log" "$@" >/dev/null 2>&1 || true
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i] }
              /Maximum resident set size/ { kb = $2 }
              END { printf "%.3f %d\n", s, kb }' "$log"
  rm -f "$log"
}

printf '%-18s %6s | %9s %9s %8s | %9s %9s %8s | %7s\n' folder files kavio_s files/s peak_MB msgrd_s files/s peak_MB speedup
for dir in "${folders[@]}"; do
  files=$(find "$dir" -maxdepth 1 -iname '*.msg' | wc -l)
  measure "$cli" preview --kind msg --date --sender --format tsv "$dir" >/dev/null
  read -r ks kkb < <(measure "$cli" preview --kind msg --date --sender --format tsv "$dir")
  measure node "$here/read-msg.js" "$dir" >/dev/null
  read -r ns nkb < <(measure node "$here/read-msg.js" "$dir")
  awk -v name="$(basename "$dir")" -v f="$files" -v ks="$ks" -v kkb="$kkb" -v ns="$ns" -v nkb="$nkb" 'BEGIN {
    kr = (ks > 0) ? f / ks : 0; nr = (ns > 0) ? f / ns : 0; ratio = (ks > 0) ? ns / ks : 0
    printf "%-18s %6d | %9.3f %9.0f %8.1f | %9.3f %9.0f %8.1f | %6.1fx\n",
           name, f, ks, kr, kkb / 1024, ns, nr, nkb / 1024, ratio }'
done
