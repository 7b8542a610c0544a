#!/usr/bin/env bash
# The desktop program end to end on a private Xvfb display, driven as a person
# would: it types a password, selects three files with a click and a
# shift-click, encrypts them with the toolbar link (typing the new password
# a second time, first wrongly, then alike), selects the encrypted
# files with the list menu's "Select All" and decrypts them back, drops a
# file of another folder on the window, and closes the window through its
# prompt (no, then yes). After
# each step it checks the files on disk and what the window shows, and keeps
# a screenshot of the screen in OUT (NN-step.png).
#
# The program runs as a copy in a scratch folder, since it keeps its
# settings beside its own file: the build tree's settings are never touched,
# and HOME and the XDG folders point into the scratch folder too.
#   tools/e2e.sh path/to/corvane path/to/xdnddrop OUT
set -u
dropper=$2
# shellcheck source=e2elib.sh
. "$(cd "$(dirname "$0")" && pwd)/e2elib.sh"

e2esession "$1" "$3"

# ---- The files it works on ---------------------------------------------------
mkdir -p "$work/drop" "$work/orig"
files=$work/files
printf 'The first file.\n' >"$files/alpha.txt"
head -c 70000 /dev/urandom >"$files/beta.bin"
printf 'Notes with a blank in the name,\nand a second line.\n' >"$files/gamma notes.txt"
cp -p "$files"/* "$work/orig/"
printf 'Dropped on the window.\n' >"$work/drop/dropped.txt"
password='open sesame 7'

# ---- The window opens on the folder ----------------------------------------
startprogram "gamma notes.txt"
# The task bar and the switcher show the program's own icon.
if command -v xprop >/dev/null 2>&1; then
    xprop -id "$win" _NET_WM_ICON 2>/dev/null | grep -q "Icon (64 x 64)" || fail "the window has no 64 px icon"
fi
waitfor 5 "the Encrypt link disabled without a password" linkdisabled encrypt
shot "opened"
# The splash holds the keyboard for its two seconds at start; it goes by
# itself.
waitfor 10 "the splash gone" nocontrol tbasicsplash

# ---- Password and selection --------------------------------------------------
click "$(controlat tbasicedit)"
xdotool type --delay 30 "$password"
waitfor 5 "the password caption counting ${#password} characters" shows "Password ${#password}c"
click "$(rowat alpha.txt)"
click "$(rowat "gamma notes.txt")" shift
waitfor 5 "three files selected" selectedis 3
waitfor 5 "the Encrypt link enabled" linkenabled encrypt
shot "selected"

# ---- Encrypt: a new password is typed twice --------------------------------
# A second entry that differs encrypts nothing and says so.
click "$(linkat encrypt)"
waitfor 10 "the question for the password again" shows "Type the password again to confirm it"
shot "confirm-password"
xdotool type --delay 30 "open sesame 8"
xdotool key Return
waitfor 10 "the error for a different second entry" shows "The passwords do not match"
shot "passwords-differ"
xdotool key Return
waitfor 10 "the error closed" hides "The passwords do not match"
for f in alpha.txt beta.bin "gamma notes.txt"; do
    [ -e "$files/$f" ] && [ ! -e "$files/$f.vrex" ] || fail "$f was encrypted after a different second entry"
done
click "$(linkat encrypt)"
waitfor 10 "the question for the password again" shows "Type the password again to confirm it"
xdotool type --delay 30 "$password"
xdotool key Return
allencrypted() {
    for f in alpha.txt beta.bin "gamma notes.txt"; do
        [ -s "$files/$f.vrex" ] && [ ! -e "$files/$f" ] || return 1
    done
}
waitfor 30 "three .vrex files in place of the plain ones" allencrypted
waitfor 10 "the log naming the encrypted files" shows "Encrypted: gamma notes.txt"
waitfor 10 "the navigator listing the encrypted files" rowat "alpha.txt.vrex"
for f in alpha.txt beta.bin "gamma notes.txt"; do
    cmp -s "$files/$f.vrex" "$work/orig/$f" && fail "$f.vrex holds the plain bytes"
done
shot "encrypted"

# ---- Decrypt: every file of the folder, through the list's own menu --------
# One click leaves one file selected; "Select All" of the Menu link's popup
# takes the whole folder: its three files, not the navigation rows above them.
click "$(rowat alpha.txt.vrex)"
waitfor 5 "one file selected" selectedis 1
click "$(linkat edit)"
waitfor 5 "the navigator's menu" rowat "Select All"
shot "menu"
click "$(rowat "Select All")"
waitfor 5 "the menu closed" hides $'\tSelect All'
allfiles() { navlist | awk '{ exit !($2 == 3 && $1 + $2 == $3) }'; }
waitfor 5 "every file of the folder selected" allfiles
waitfor 5 "the Decrypt link enabled" linkenabled decrypt
shot "selected-encrypted"
click "$(linkat decrypt)"
alldecrypted() {
    for f in alpha.txt beta.bin "gamma notes.txt"; do
        [ -e "$files/$f" ] && [ ! -e "$files/$f.vrex" ] || return 1
    done
}
waitfor 30 "the plain files back in place of the .vrex files" alldecrypted
for f in alpha.txt beta.bin "gamma notes.txt"; do
    cmp -s "$files/$f" "$work/orig/$f" || fail "$f differs from the original after the round trip"
done
waitfor 10 "the log naming the decrypted files" shows "Decrypted: alpha.txt.vrex"
shot "decrypted"

# ---- A file dropped on the window opens its folder with it selected --------
read -r wx wy ww wh < <(awk -F'\t' '$1 == "window" { print $2, $3, $4, $5; exit }' "$layout")
"$dropper" "$win" $((wx + ww / 2)) $((wy + wh / 2)) "$work/drop/dropped.txt" || fail "the window did not take the drop"
waitfor 10 "the dropped file's folder listed" rowat dropped.txt
waitfor 5 "the dropped file under the cursor" cursoris "$(rowindex dropped.txt)"
waitfor 5 "the title naming the dropped file's folder" sh -c "xdotool getwindowname $win | grep -q -- '- drop'"
shot "dropped"

# ---- Close through the prompt: no keeps the window, yes closes it ----------
click "$(buttonat x)"
waitfor 5 "the close prompt" shows "Close program?"
shot "close-prompt"
no=$(linkcaption "Cancel" || linkcaption "No") || fail "no Cancel or No button on the close prompt"
click "$no"
waitfor 5 "the close prompt gone" hides "Close program?"
kill -0 "$cpid" 2>/dev/null || fail "answering no closed the program"
shot "close-refused"
click "$(buttonat x)"
waitfor 5 "the close prompt again" shows "Close program?"
click "$(linkcaption "Close Program")"
programended

# The settings went beside the program's copy, with the last folder.
settings="$work/prog/Tarnwell Works/settings/prg-corvane.ini"
[ -s "$settings" ] || fail "no program settings written beside the program"
grep -q "drop" "$settings" || fail "the settings do not keep the last folder: $(cat "$settings")"
echo "e2e passed: $(ls "$shots" | grep -c png) screenshots in $shots"
exit 0
