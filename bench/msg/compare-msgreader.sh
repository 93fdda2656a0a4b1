#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Side by side, whole process against whole process: `kavio-cli preview --kind msg` and the npm
# package @kenjiuno/msgreader (read-msg.js, which reads name, sender and date the same way) over
# the same folders of ".msg" files: the sample files, kavio-make-msg folders, and one sparse
# message of 2 GB. The two run in turn, eleven times each; the medians count.
#
# msgreader is installed with npm into a scratch folder outside the repository, only for this
# comparison: it is no dependency of the build or the tests. Needs node, npm, python3 and a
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

# One folder: the two commands run in turn, A B A B ..., eleven times each after one warm-up
# run each (the page cache holds the files), so that a drift of the machine's speed touches both
# alike. Each run is started and reaped directly (no timing program in between, whose own start
# would count): wall time from a monotonic clock, CPU time (user and system, which other load on
# the machine does not stretch as it stretches the wall time) and peak memory from the kernel's
# accounting of the child. Prints the medians, and the median of the pairs' ratios.
compare() {  # name files -- kavio-cli command -- msgreader command
  python3 - "$@" <<'PY'
import os, statistics, sys, time
name, files = sys.argv[1], int(sys.argv[2])
rest = sys.argv[4:]
split = rest.index("--")
commands = [rest[:split], rest[split + 1:]]
def run(command):
    start = time.monotonic()
    pid = os.posix_spawnp(command[0], command, os.environ,
                          file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                        (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    _, _, usage = os.wait4(pid, 0)
    return time.monotonic() - start, usage.ru_utime + usage.ru_stime, usage.ru_maxrss
for command in commands:
    run(command)
pairs = [(run(commands[0]), run(commands[1])) for _ in range(11)]
med = lambda values: statistics.median(values)
k = [med(p[0][i] for p in pairs) for i in range(3)]
n = [med(p[1][i] for p in pairs) for i in range(3)]
xw = med(p[1][0] / p[0][0] for p in pairs)
xc = med(p[1][1] / p[0][1] for p in pairs if p[0][1] > 0)
rate = lambda cpu: "%8.0f" % (files / cpu) if cpu >= 0.02 else "       -"
print("%-16s %5d | %7.3f %7.3f %s %7.1f | %7.3f %7.3f %s %7.1f | %5.1fx %5.1fx" %
      (name, files, k[0], k[1], rate(k[1]), k[2] / 1024, n[0], n[1], rate(n[1]), n[2] / 1024, xw, xc))
PY
}

printf '%-16s %5s | %7s %7s %8s %7s | %7s %7s %8s %7s | %6s %6s\n' folder files \
  wall_s cpu_s files/s peak_MB wall_s cpu_s files/s peak_MB x_wall x_cpu
echo "                       | kavio-cli preview --kind msg            | node read-msg.js (@kenjiuno/msgreader)"
for dir in "${folders[@]}"; do
  files=$(find "$dir" -maxdepth 1 -iname '*.msg' | wc -l)
  compare "$(basename "$dir")" "$files" -- "$cli" preview --kind msg --date --sender --format tsv "$dir" \
    -- node "$here/read-msg.js" "$dir"
done
echo "medians of 11 runs each; files/s: per CPU second; x_wall, x_cpu: the median of msgreader's time"
echo "divided by kavio-cli's, run by run"
