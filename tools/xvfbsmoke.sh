#!/bin/sh
# Starts the desktop program on a private Xvfb display, waits for its first
# frame (the program writes it to a PNG when CORVANE_SNAPSHOT names a file),
# checks that the frame is not one flat colour, asks the program to close
# and sees it exit cleanly. Exit 77 means skipped: no Xvfb on this machine.
#   tools/xvfbsmoke.sh path/to/corvane
set -u
bin=$1
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb missing: skipped"; exit 77; }

work=$(mktemp -d)
number=$(( 100 + $$ % 500 ))
xpid=""
cpid=""
cleanup() {
    [ -n "$cpid" ] && kill -KILL "$cpid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
i=0
while [ ! -S "/tmp/.X11-unix/X$number" ]; do
    i=$((i + 1))
    [ $i -gt 50 ] && { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    sleep 0.1
done

DISPLAY=":$number" CORVANE_SNAPSHOT="$work/frame.png" "$bin" >"$work/out.log" 2>"$work/err.log" &
cpid=$!
i=0
while [ ! -s "$work/frame.png" ]; do
    i=$((i + 1))
    if [ $i -gt 150 ] || ! kill -0 "$cpid" 2>/dev/null; then
        echo "no first frame"; cat "$work/err.log"; exit 1
    fi
    sleep 0.1
done
sleep 0.3
cat "$work/err.log"

# A flat frame has one colour: its pixel bytes take at most three values.
# The PNG is turned into plain pixels (ppm) by ImageMagick's convert when it
# is there; without it, a flat frame compresses to a few kilobytes while the
# frame band and its sparkle do not.
if convert "$work/frame.png" ppm:- >"$work/frame.ppm" 2>/dev/null && [ -s "$work/frame.ppm" ]; then
    values=$(tail -c 30000 "$work/frame.ppm" | od -An -tu1 -v | tr -s ' ' '\n' | sort -u | wc -l)
    echo "distinct byte values near the bottom of the frame: $values"
    [ "$values" -gt 4 ] || { echo "frame is flat"; exit 1; }
else
    size=$(wc -c <"$work/frame.png")
    [ "$size" -ge 10000 ] || { echo "frame is flat ($size bytes)"; exit 1; }
fi

# SIGTERM reaches the program as a close request, like the window manager's.
kill -TERM "$cpid"
i=0
while kill -0 "$cpid" 2>/dev/null; do
    i=$((i + 1))
    [ $i -gt 100 ] && { echo "program did not close"; exit 1; }
    sleep 0.1
done
wait "$cpid"
status=$?
cpid=""
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
echo "closed cleanly"
exit 0
