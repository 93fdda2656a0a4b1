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
# KAVIO_SAMPLES names the folder with the sample files (default: ../shared/samples beside the
# repository); their msg/ folder is compared too when it is there.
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
samples=${KAVIO_SAMPLES:-$here/../../../shared/samples}/msg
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

# Five timed runs after one to warm the page cache: prints the medians "wall_seconds
# cpu_seconds peak_kib". Wall time is read around each run from bash's microsecond clock; CPU
# time (user and system, which other load on the machine does not stretch as it stretches the
# wall time) and peak memory come from GNU time.
measure() {
  local log runs=5 i start end
  log=$(mktemp)
  "$@" >/dev/null 2>&1 || true
  for ((i = 0; i < runs; ++i)); do
    start=$EPOCHREALTIME
    /usr/bin/time -f '%U %S %M' -o "$log.run" "$@" >/dev/null 2>&1 || true
    end=$EPOCHREALTIME
    read -r user system peak <"$log.run"
    echo "$start $end $user $system $peak" >>"$log"
  done
  awk '{ wall[NR] = $2 - $1; cpu[NR] = $3 + $4; peak[NR] = $5 }
       function median(a, n,   i, j, t) {
         for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
         return a[int((n + 1) / 2)]
       }
       END { printf "%.4f %.3f %d\n", median(wall, NR), median(cpu, NR), median(peak, NR) }' "$log"
  rm -f "$log" "$log.run"
}

printf '%-16s %5s | %7s %7s %8s %7s | %7s %7s %8s %7s | %6s %6s\n' folder files \
  wall_s cpu_s files/s peak_MB wall_s cpu_s files/s peak_MB x_wall x_cpu
echo "                       | kavio-cli preview --kind msg            | node read-msg.js (@kenjiuno/msgreader)"
for dir in "${folders[@]}"; do
  files=$(find "$dir" -maxdepth 1 -iname '*.msg' | wc -l)
  read -r kw kc kkb < <(measure "$cli" preview --kind msg --date --sender --format tsv "$dir")
  read -r nw nc nkb < <(measure node "$here/read-msg.js" "$dir")
  awk -v name="$(basename "$dir")" -v f="$files" -v kw="$kw" -v kc="$kc" -v kkb="$kkb" \
      -v nw="$nw" -v nc="$nc" -v nkb="$nkb" 'BEGIN {
    # GNU time counts CPU time in hundredths: below 0.02 s a ratio says nothing.
    kr = (kc >= 0.02) ? sprintf("%8.0f", f / kc) : "       -"; nr = (nc >= 0.02) ? sprintf("%8.0f", f / nc) : "       -"
    xw = (kw > 0) ? sprintf("%5.1fx", nw / kw) : "     -"; xc = (kc >= 0.02) ? sprintf("%5.1fx", nc / kc) : "     -"
    printf "%-16s %5d | %7.3f %7.2f %s %7.1f | %7.3f %7.2f %s %7.1f | %s %s\n",
           name, f, kw, kc, kr, kkb / 1024, nw, nc, nr, nkb / 1024, xw, xc }'
done
echo "files/s: per CPU second; x_wall, x_cpu: msgreader's time divided by kavio-cli's (-: too short to count)"
