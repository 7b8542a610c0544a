#!/usr/bin/env bash
# Measures what the desktop program costs while it sits idle with its window
# open on a private Xvfb display: after SETTLE seconds (default 20) it counts
# the processor time the process uses over SPAN seconds (default 30), as a
# share of one core, from /proc/PID/stat, and reads its resident memory
# (VmRSS) from /proc/PID/status. Targets: under 1 % of a core and under
# 60 MB; the exit status is 1 when a figure is over its target.
#   tools/idle.sh path/to/corvane [SETTLE] [SPAN]
set -u
bin=$1
settle=${2:-20}
span=${3:-30}
tools=$(cd "$(dirname "$0")" && pwd)
. "$tools/xvfb.sh"

xvfbsession

# A copy of the program in a scratch folder keeps its settings out of the
# build tree; a small folder gives the navigator something to show.
mkdir -p "$work/prog" "$work/files" "$work/home"
cp "$bin" "$work/prog/corvane"
for i in 1 2 3 4 5; do printf 'file %d\n' "$i" >"$work/files/file$i.txt"; done

startxvfb
HOME=$work/home DISPLAY=":$number" "$work/prog/corvane" "$work/files" >"$work/out.log" 2>&1 &
cpid=$!
# Ended by the clean-up, not waited for: no job report when it is killed.
disown "$cpid"

# utime + stime in clock ticks: fields 14 and 15, counted after the closing
# parenthesis of the process name, which may itself hold blanks.
cputicks() { sed 's/^.*) //' "/proc/$cpid/stat" | awk '{ print $12 + $13 }'; }
rsskb() { awk '/^VmRSS:/ { print $2 }' "/proc/$cpid/status"; }

sleep "$settle"
kill -0 "$cpid" 2>/dev/null || { echo "the program ended early"; cat "$work/out.log"; exit 1; }
hz=$(getconf CLK_TCK)
start=$(cputicks)
begin=$(date +%s.%N)
sleep "$span"
kill -0 "$cpid" 2>/dev/null || { echo "the program ended early"; cat "$work/out.log"; exit 1; }
end=$(cputicks)
finish=$(date +%s.%N)
rss=$(rsskb)

awk -v t0="$start" -v t1="$end" -v hz="$hz" -v b="$begin" -v f="$finish" -v rss="$rss" -v settle="$settle" '
BEGIN {
    cpu = (t1 - t0) / hz / (f - b) * 100
    mb = rss / 1024
    printf "idle after %ds, over %.1fs: cpu %.2f%% of a core (%d ticks), resident %.1f MB\n", settle, f - b, cpu, t1 - t0, mb
    over = 0
    if (cpu >= 1) { print "cpu over the 1% target"; over = 1 }
    if (mb >= 60) { print "memory over the 60 MB target"; over = 1 }
    exit over
}'
