# Sourced by the scripts that start the program on a private X display.
# startxvfb starts Xvfb on a display number of its own (in $number, its
# process in $xpid) and waits until it accepts connections; the caller has
# made $work and kills $xpid when it is done. Exit 77 means skipped.
startxvfb() {
    command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb missing: skipped"; exit 77; }
    number=$(( 100 + $$ % 500 ))
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xpid=$!
    i=0
    while [ ! -S "/tmp/.X11-unix/X$number" ]; do
        i=$((i + 1))
        [ $i -gt 50 ] && { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
        sleep 0.1
    done
}
