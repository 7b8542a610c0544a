#!/usr/bin/env bash
# The window during a job and at logout, end to end on a private Xvfb
# display: while eight large files are encrypted the status line names the
# file the run is at and the status window's title bar shows only Close;
# Alt+F4 asks "A job is running. Stop it and close?" and "Continue" lets the
# job go on; SIGTERM then ends the program within a second with exit status
# 0, without a question, the file in hand rolled back and no temporary file
# left beside the files. Screenshots in OUT.
#   tools/e2elifecycle.sh path/to/corvane OUT
set -u
# shellcheck source=e2elib.sh
. "$(cd "$(dirname "$0")" && pwd)/e2elib.sh"

e2esession "$1" "$2"

files=$work/files
# Eight files at the size limit keep the job going for seconds on a fast
# machine.
names="a b c d e f g h"
for f in $names; do head -c 50000000 /dev/urandom >"$files/$f.bin"; done
(cd "$files" && md5sum ./*.bin) >"$work/sums"

startprogram "h.bin"
waitfor 10 "the splash gone" nocontrol tbasicsplash
click "$(controlat tbasicedit)"
xdotool type --delay 30 "open sesame"
click "$(rowat a.bin)"
click "$(rowat h.bin)" shift
waitfor 5 "eight files selected" selectedis 8
waitfor 5 "the Encrypt link enabled" linkenabled encrypt

# ---- During the job ------------------------------------------------------------
click "$(linkat encrypt)"
# A password new to the panel is typed a second time first.
waitfor 10 "the question for the password again" shows "Type the password again to confirm it"
xdotool type --delay 30 "open sesame"
xdotool key Return
working() { grep -qE $'\tEncrypting [1-6] of 8$' "$layout"; }
waitfor 20 "the status line naming the file the job is at" working
waitfor 5 "the status window's Close button" buttonat x
# The program menu, minimise and maximise belong to the program window: the
# status window has only Close (the program window's four stay listed).
[ "$(grep -c $'^button\t' "$layout")" -eq 5 ] || fail "the status window shows buttons besides Close"

# ---- Alt+F4 asks; Continue lets it go on ---------------------------------------
xdotool keydown alt key F4 keyup alt
waitfor 5 "the question whether to stop the job" shows "A job is running. Stop it and close?"
shot "stop-question"
click "$(linkcaption Continue)"
waitfor 5 "the question gone" hides "A job is running"
kill -0 "$cpid" 2>/dev/null || fail "the program ended after Continue"
shot "working"

# ---- Logout: SIGTERM ends it at once ---------------------------------------------
start=$(date +%s%N)
kill -TERM "$cpid"
programended
ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "SIGTERM during the job: ended after $ms ms"
[ "$ms" -lt 1000 ] || fail "the program took $ms ms to end"

# Every file is either as it was or fully encrypted with its plain file gone;
# nothing else (a temporary) is left in the folder.
for f in $names; do
    if [ -e "$files/$f.bin.vrex" ]; then
        [ ! -e "$files/$f.bin" ] || fail "$f.bin and $f.bin.vrex both there"
    else
        (cd "$files" && grep " ./$f.bin\$" "$work/sums" | md5sum -c --quiet -) || fail "$f.bin changed"
    fi
done
others=$(cd "$files" && ls -A | grep -v -E '^[a-h]\.bin(\.vrex)?$')
[ -z "$others" ] || fail "left in the folder: $others"
echo "ok"
