#!/bin/sh
# Keys held on the X server while a program starts are in modifiers() at
# once. Run by xvfb-run.sh.
set -eu
program=$1
fail=0
check() {
    # $1: xdotool keys to hold; $2: the expected bits of mask 0x47
    [ -n "$1" ] && xdotool keydown $1
    got=$(( $("$program") & 0x47 ))
    [ -n "$1" ] && xdotool keyup $1
    if [ "$got" -ne "$2" ]; then
        echo "holding '$1': modifiers & 0x47 = $got, expected $2" >&2
        fail=1
    fi
}
check "" 0
check "shift" 1
check "ctrl" 2
check "alt" 4
check "super" 64
check "shift ctrl alt super" 71
[ "$fail" -eq 0 ] && echo ok
exit "$fail"
