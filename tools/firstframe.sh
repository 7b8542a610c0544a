#!/bin/sh
# Measures how long the desktop program takes from main to its first frame
# on the screen. It starts the program N times (default 20) on a private
# Xvfb display with CORVANE_FIRSTFRAME=1, which makes it report the time at
# which the first frame was flushed and close again, and prints the median
# and the worst of those figures. Exit 77 means skipped: no Xvfb here.
#   tools/firstframe.sh path/to/corvane [runs]
# CORVANE_STARTUP_TRACE=1 in the environment adds the program's own per-step
# times to each run's output.
set -u
bin=$1
runs=${2:-20}
. "$(dirname "$0")/xvfb.sh"

xvfbsession

startxvfb

# The first start after Xvfb comes up pays for cold disk caches; it is run
# once unmeasured so every counted run sees the same warm machine.
DISPLAY=":$number" CORVANE_FIRSTFRAME=1 timeout 20 "$bin" >/dev/null 2>&1

n=0
while [ $n -lt "$runs" ]; do
    n=$((n + 1))
    DISPLAY=":$number" CORVANE_FIRSTFRAME=1 timeout 20 "$bin" >/dev/null 2>"$work/err.log"
    status=$?
    [ -n "${CORVANE_STARTUP_TRACE:-}" ] && cat "$work/err.log"
    ms=$(sed -n 's/^corvane: first frame .* after \([0-9]*\) ms$/\1/p' "$work/err.log")
    if [ "$status" -ne 0 ] || [ -z "$ms" ]; then
        echo "run $n: no first frame (exit status $status)"; cat "$work/err.log"; exit 1
    fi
    echo "$ms" >>"$work/times"
done

sort -n "$work/times" >"$work/sorted"
median=$(awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }' "$work/sorted")
worst=$(tail -n 1 "$work/sorted")
best=$(head -n 1 "$work/sorted")
echo "first frame over $runs runs: median $median ms, worst $worst ms, best $best ms"
