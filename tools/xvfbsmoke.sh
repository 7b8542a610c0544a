#!/bin/sh
# Starts the desktop program on a private Xvfb display, waits for its first
# frame (the program writes it to a PNG when CORVANE_SNAPSHOT names a file),
# takes a screenshot of the X screen and checks that the window is not one
# flat colour, closes the program with Alt+F4 and sees it exit cleanly.
# Exit 77 means skipped: no Xvfb on this machine.
#   tools/xvfbsmoke.sh path/to/corvane
set -u
bin=$1
. "$(dirname "$0")/xvfb.sh"

xvfbsession
ownprogram

startxvfb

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

# A screenshot of the whole X screen, as a person would see it: the window
# must show more than one colour where it stands. It is kept beside the
# build as corvane-screenshot.png for a person to look at.
shot="${SCREENSHOT:-$work/screen.png}"
if command -v xwd >/dev/null 2>&1 && [ -x /usr/bin/convert ]; then
    DISPLAY=":$number" xwd -root -silent >"$work/screen.xwd" || { echo "screenshot failed"; exit 1; }
    /usr/bin/convert "$work/screen.xwd" "$shot" || { echo "screenshot conversion failed"; exit 1; }
    # The window is centred on the 1280x1024 screen; its middle band must
    # hold the frame and the background, not one flat colour.
    middle=$(/usr/bin/convert "$shot" -crop 1280x300+0+362 -unique-colors txt:- 2>/dev/null | tail -n +2 | wc -l)
    echo "screenshot $shot: $middle colours across the middle"
    [ "$middle" -gt 2 ] || { echo "the screen is flat where the window should be"; exit 1; }
else
    # Without the X tools, fall back to the frame the program wrote.
    size=$(wc -c <"$work/frame.png")
    echo "no xwd/convert: checking the program's own frame ($size bytes)"
    [ "$size" -ge 10000 ] || { echo "frame is flat ($size bytes)"; exit 1; }
fi

# Close it the way a user does: Alt+F4 on the focused window. Without a
# window manager the window is focused by hand first. The splash floats over
# the window for two seconds after the first frame and takes the keys while
# it shows, so the close comes after it has gone.
sleep 2.2
closedby="Alt+F4"
if command -v xdotool >/dev/null 2>&1; then
    win=$(DISPLAY=":$number" xdotool search --onlyvisible --name . 2>/dev/null | head -n 1)
    [ -n "$win" ] || { echo "no window to close"; exit 1; }
    export DISPLAY=":$number"
    closewindow || exit 1
else
    # SIGTERM ends the program cleanly, without a question.
    closedby="SIGTERM"
    kill -TERM "$cpid"
fi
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
echo "closed cleanly by $closedby"
exit 0
