#!/usr/bin/env bash
# Makes docs/screenshot.png for the README: builds the program when no binary
# is given, runs it on a private Xvfb display on a small folder of made-up
# documents, types a password, encrypts two of the files as a person would
# (so the list and the log have something to show), and cuts the window out
# of a screenshot of the screen.
#   tools/screenshot.sh [path/to/corvane]
set -eu
cd "$(dirname "$0")/.."
root=$PWD
bin=${1:-}
if [ -z "$bin" ]; then
    cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF >/dev/null
    cmake --build build-release -j "$(nproc)" --target corvane
    bin=build-release/corvane/corvane
fi
set +e
. tools/xvfb.sh
. tools/e2elib.sh

xvfbsession
shots=$work/shots
layout=$work/layout.txt
programlog=$work/program.log
mkdir -p "$shots" "$work/prog" "$work/home"
cp "$bin" "$work/prog/corvane"

# The folder the window shows. Its place is fixed, so the path entries of the
# navigator read the same on every machine.
docs=/tmp/Corvane/Documents
rm -rf /tmp/Corvane
mkdir -p "$docs"
trap 'xvfbcleanup; rm -rf /tmp/Corvane' EXIT
head -c 18400 /dev/urandom >"$docs/Budget 2026.ods"
head -c 9300 /dev/urandom >"$docs/Letter to the landlord.odt"
head -c 2400 /dev/urandom >"$docs/Passport scan.pdf"
head -c 51200 /dev/urandom >"$docs/Tax return 2025.pdf"
printf 'Wi-Fi: corvane-home\n' >"$docs/Notes.txt"
head -c 3100 /dev/urandom >"$docs/Recovery codes.txt"

startxvfb
export DISPLAY=":$number" HOME=$work/home
CORVANE_LAYOUT=$layout "$work/prog/corvane" "$docs" >"$programlog" 2>&1 &
cpid=$!

waitfor 40 "the window with the folder listed" rowat "Tax return 2025.pdf"
win=$(xdotool search --pid "$cpid" 2>/dev/null | head -n 1)
xdotool windowfocus "$win" 2>/dev/null
click "$(controlat tbasicedit)"
xdotool type --delay 20 "correct horse battery"
click "$(rowat "Passport scan.pdf")"
click "$(rowat "Recovery codes.txt")" shift
waitfor 5 "the Encrypt link enabled" linkenabled encrypt
click "$(linkat encrypt)"
# A password new to the panel is typed a second time first.
waitfor 10 "the question for the password again" shows "Type the password again to confirm it"
xdotool type --delay 20 "correct horse battery"
xdotool key Return
waitfor 20 "the log of the job" shows "Encrypted: Recovery codes.txt"
waitfor 5 "the encrypted file listed" rowat "Passport scan.pdf.vrex"
click "$(rowat "Tax return 2025.pdf")"
# The pointer goes out of the way, and the hover fades, before the picture.
xdotool mousemove 1270 1010
sleep 1.5

read -r wx wy ww wh < <(awk -F'\t' '$1 == "window" { print $2, $3, $4, $5; exit }' "$layout")
mkdir -p docs
xwd -root -silent >"$work/screen.xwd"
/usr/bin/convert "$work/screen.xwd" -crop "${ww}x${wh}+${wx}+${wy}" +repage -strip "$root/docs/screenshot.png" ||
    fail "the screenshot could not be written"
echo "docs/screenshot.png: ${ww}x${wh}"
