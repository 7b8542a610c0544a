#!/usr/bin/env bash
# The options window end to end on a private Xvfb display, driven as a person
# would: the program starts with a scratch home, the toolbar's Options link
# opens the window, the colour scheme is changed with the pointer (a row of
# the scheme list) and with the keyboard (Down and Enter), the zoom with the
# pointer (an item of the Zoom choice) and with the keyboard (Right), the
# window is closed with OK and the program with its close button. Started
# again, the program shows the zoom and the scheme that were chosen. A
# screenshot of each step stays in OUT (NN-step.png).
#   tools/e2eoptions.sh path/to/corvane OUT
set -u
# shellcheck source=e2elib.sh
. "$(cd "$(dirname "$0")" && pwd)/e2elib.sh"

e2esession "$1" "$2"
printf 'A file to list.\n' >"$work/files/alpha.txt"
system="$work/prog/Tarnwell Works/settings/sys-corvane.ini"

# start: the program on the scratch folder, once its splash has gone.
start() {
    startprogram "alpha.txt"
    waitfor 10 "the splash gone" nocontrol tbasicsplash
}

# quit: the close button, and the prompt's Close Program when it asks.
quit() {
    click "$(buttonat x)"
    # The question may take a while to show on a slow build (the sanitizer
    # one); wait for it, or for the program to end without asking.
    local i=0
    while kill -0 "$cpid" 2>/dev/null && ! shows "Close program?" && [ $i -lt 50 ]; do
        i=$((i + 1))
        sleep 0.1
    done
    if shows "Close program?"; then click "$(linkcaption "Close Program")"; fi
    programended
}

# listcursor CAPTION: the cursor row of the list that holds a row so named.
listcursor() {
    awk -F'\t' -v c="$1" '$1 == "row" && $8 == c { slot = $2 } $1 == "list" { cursor[$2] = $3 }
        END { if (slot == "") exit 1; print cursor[slot] }' "$layout"
}
cursoron() { [ "$(listcursor "$1")" = "$(rowindex "$1")" ]; }
setting() { grep -qx "$1: $2"$'\r' "$system" 2>/dev/null || grep -qx "$1: $2" "$system" 2>/dev/null; }
windowwidth() { awk -F'\t' '$1 == "window" { print $4; exit }' "$layout"; }

# ---- First run: the options window from the toolbar --------------------------
start
width1=$(windowwidth)
shot "started"
click "$(linkat sys:options)"
waitfor 10 "the options window on its colour page" linkat "page:color"
waitfor 10 "the scheme list" rowat "Army"
shot "options"

# The scheme with the pointer: a row of the list.
click "$(rowat "Army")"
waitfor 5 "Army chosen" cursoron "Army"
shot "scheme-pointer"
# The scheme with the keyboard: the next row, taken with Enter.
xdotool key Down
sleep 0.3
xdotool key Return
waitfor 5 "Army 2 chosen" cursoron "Army 2"
shot "scheme-keyboard"

# The zoom with the pointer, then with the keyboard.
click "$(linkat page:font)"
waitfor 5 "the font page" shows $'\ttbasicsel\t'
read -r zx zy zw zh < <(awk -F'\t' '$1 == "control" && $3 == "tbasicsel" && $8 == "Zoom" { print $4, $5, $6, $7; exit }' "$layout")
[ -n "${zx:-}" ] || fail "no Zoom choice on the font page"
# Five items in one row under the caption: "100%" is the second.
click "$((zx + zw * 3 / 10)) $((zy + zh * 3 / 4))"
shot "zoom-pointer"
xdotool key Right
sleep 1
shot "zoom-keyboard"
click "$(linkcaption "OK")"
waitfor 10 "the options window closed" hides $'\tpage:color\t'
waitfor 10 "the scheme saved" setting colorname "?Army 2"
waitfor 10 "the zoom saved" setting zoom 2
shot "closed"
quit

# ---- Second run: the choice was kept ----------------------------------------
start
width2=$(windowwidth)
shot "restarted"
[ "$width2" -gt "$width1" ] || fail "the window did not open larger at 200 % ($width1 then $width2)"
click "$(linkat sys:options)"
waitfor 10 "the options window again" rowat "Army 2"
waitfor 5 "Army 2 still chosen" cursoron "Army 2"
shot "options-again"
click "$(linkcaption "OK")"
waitfor 10 "the options window closed" hides $'\tpage:color\t'
quit
setting colorname "?Army 2" || fail "the scheme was not kept: $(grep colorname "$system")"
setting zoom 2 || fail "the zoom was not kept: $(grep -a '^zoom' "$system")"
echo "e2e options passed: $(ls "$shots" | grep -c png) screenshots in $shots"
exit 0
