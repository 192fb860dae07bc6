# Helpers for end-to-end tests on the private X server of xvfb-run.sh.
# Source it: . "$E2E_LIB"

# e2e_private_settings: gives the programs started from here a settings
# folder and a runtime folder of their own under the test's work folder
# (XDG_CONFIG_HOME, XDG_RUNTIME_DIR, exported).
e2e_private_settings() {
    export XDG_CONFIG_HOME="$E2E_WORK/config"
    export XDG_RUNTIME_DIR="$E2E_WORK/run"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# e2e_launch PROGRAM [ARGS...]: starts the program in the background; its
# output goes to $E2E_WORK/program.log. Sets E2E_PID.
e2e_launch() {
    "$@" >"$E2E_WORK/program.log" 2>&1 &
    E2E_PID=$!
}

# e2e_stop: ends the launched program (if it still runs) and waits for it.
e2e_stop() {
    if [ -n "${E2E_PID:-}" ]; then
        kill "$E2E_PID" 2>/dev/null || true
        wait "$E2E_PID" 2>/dev/null || true
        E2E_PID=
    fi
}

# e2e_wait_window NAME [SECONDS]: waits until a visible window whose title
# matches NAME (a regular expression) exists; prints its X window id.
e2e_wait_window() {
    tries=$(( ${2:-10} * 10 ))
    while [ "$tries" -gt 0 ]; do
        for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            # Mapped and viewable, not just created.
            if xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable"; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
        tries=$((tries - 1))
    done
    echo "no window named '$1'" >&2
    return 1
}

# e2e_title WINDOW: the window's title.
e2e_title() {
    xdotool getwindowname "$1"
}

# e2e_wait_title WINDOW TEXT [SECONDS]: waits until the title is TEXT.
e2e_wait_title() {
    tries=$(( ${3:-10} * 10 ))
    while [ "$tries" -gt 0 ]; do
        [ "$(xdotool getwindowname "$1" 2>/dev/null)" = "$2" ] && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    echo "title is '$(xdotool getwindowname "$1" 2>/dev/null)', not '$2'" >&2
    return 1
}

# e2e_key WINDOW KEY...: sends keys (xdotool names: a, Right, ctrl+o, F5 …)
# to the window after giving it the focus.
e2e_key() {
    e2e_key_window=$1
    shift
    # Without a window manager there is nothing to activate windows: give
    # the focus directly, trying for up to 10 s while the window is mapped
    # (slow under a loaded machine).
    tries=100
    until xdotool windowfocus --sync "$e2e_key_window" 2>/dev/null; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || { echo "cannot focus window $e2e_key_window" >&2; return 1; }
        sleep 0.1
    done
    xdotool key --clearmodifiers "$@"
}

# e2e_wait_gone NAME [SECONDS]: waits until no visible window's title matches
# NAME.
e2e_wait_gone() {
    tries=$(( ${2:-10} * 10 ))
    while xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || { echo "a window named '$1' is still there" >&2; return 1; }
        sleep 0.1
    done
}

# e2e_wait_managed WINDOW [SECONDS]: waits until a window manager has taken
# the window in (it then tells the window its frame's extents).
e2e_wait_managed() {
    tries=$(( ${2:-10} * 10 ))
    until xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q "="; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || { echo "no window manager took window $1 in" >&2; return 1; }
        sleep 0.1
    done
}

# e2e_wait_position WINDOW X Y [SECONDS]: waits until the window lies at X, Y
# (as xdotool getwindowgeometry reports it).
e2e_wait_position() {
    tries=$(( ${4:-10} * 10 ))
    while :; do
        eval "$(xdotool getwindowgeometry --shell "$1")"
        [ "$X" = "$2" ] && [ "$Y" = "$3" ] && return 0
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || { echo "window at $X,$Y, not at $2,$3" >&2; return 1; }
        sleep 0.1
    done
}

# e2e_wait_pixels FILE X Y R,G,B [X Y R,G,B ...]: takes screenshots into FILE
# until every pixel given has its colour, for at most 10 s; the last
# screenshot stays in FILE for the checks that follow.
e2e_wait_pixels() {
    e2e_wait_shots_of e2e_screenshot "$@"
}

# e2e_wayland_wait_pixels FILE X Y R,G,B [X Y R,G,B ...]: as e2e_wait_pixels,
# on the Wayland compositor's output (e2e_wayland_screenshot). When it fails,
# the first pixel of the last screenshot that is not as given is told on
# stderr.
e2e_wayland_wait_pixels() {
    e2e_wait_shots_of e2e_wayland_screenshot "$@" && return 0
    shift
    while [ "$#" -ge 3 ]; do
        e2e_wait_got=$(e2e_pixel "$e2e_wait_file" "$1" "$2")
        [ "$e2e_wait_got" = "$3" ] ||
            { echo "pixel ($1, $2): $e2e_wait_got, expected $3" >&2; break; }
        shift 3
    done
    return 1
}

# e2e_wait_shots_of SCREENSHOT FILE X Y R,G,B ...: the loop of the two above,
# SCREENSHOT being the command that takes one into FILE.
e2e_wait_shots_of() {
    e2e_wait_shoot=$1
    e2e_wait_file=$2
    shift 2
    tries=100
    while :; do
        "$e2e_wait_shoot" "$e2e_wait_file"
        e2e_wait_all=1
        e2e_wait_set=$*
        while [ "$#" -ge 3 ]; do
            [ "$(e2e_pixel "$e2e_wait_file" "$1" "$2")" = "$3" ] || { e2e_wait_all=0; break; }
            shift 3
        done
        # shellcheck disable=SC2086
        set -- $e2e_wait_set
        [ "$e2e_wait_all" -eq 1 ] && return 0
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# e2e_wait_output PATTERN [SECONDS]: waits until the launched program has
# written a line matching PATTERN (grep) to its output, for at most SECONDS
# (10) after it has started; fails at once when the program has ended
# without it. The program's start-up then counts in no wait that follows.
e2e_wait_output() {
    tries=$(( ${2:-10} * 10 ))
    until grep -q "$1" "$E2E_WORK/program.log" 2>/dev/null; do
        if ! kill -0 "$E2E_PID" 2>/dev/null; then
            grep -q "$1" "$E2E_WORK/program.log" 2>/dev/null && return 0
            echo "the program ended without writing '$1'" >&2
            return 1
        fi
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || { echo "the program did not write '$1'" >&2; return 1; }
        sleep 0.1
    done
}

# e2e_screenshot FILE: the whole screen as a PNG.
e2e_screenshot() {
    # Reading the screen fails (BadMatch, BadWindow) when a window of another
    # visual goes away while it is read: read it again.
    e2e_shot_tries=20
    until xwd -root -silent >"$1.xwd" 2>/dev/null && convert "xwd:$1.xwd" "png:$1" 2>/dev/null; do
        e2e_shot_tries=$((e2e_shot_tries - 1))
        [ "$e2e_shot_tries" -gt 0 ] || { echo "the screen could not be read" >&2; rm -f "$1.xwd"; return 1; }
        sleep 0.05
    done
    rm -f "$1.xwd"
}

# e2e_pixel FILE X Y: the colour of a screenshot's pixel as "R,G,B".
e2e_pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# e2e_wayland_launch PROGRAM [ARGS...]: as e2e_launch, as a client of the
# Wayland compositor of weston-run.sh only.
e2e_wayland_launch() {
    env -u DISPLAY SDL_VIDEODRIVER=wayland "$@" >"$E2E_WORK/program.log" 2>&1 &
    E2E_PID=$!
}

# e2e_wayland_screenshot FILE: the compositor's output as a PNG.
e2e_wayland_screenshot() {
    rm -rf "$E2E_WORK/shots"
    mkdir -p "$E2E_WORK/shots"
    (cd "$E2E_WORK/shots" && env -u DISPLAY weston-screenshooter >/dev/null 2>&1)
    mv "$E2E_WORK"/shots/*.png "$1"
}

# e2e_find_colour FILE R,G,B: prints "X Y" of the first pixel of that colour
# (rows from the top, each from the left); fails when there is none.
e2e_find_colour() {
    convert "$1" -depth 8 txt:- | awk -F'[ ,:()]+' -v want="$2" '
        NR > 1 && ($3 "," $4 "," $5) == want { print $1, $2; found = 1; exit }
        END { exit found ? 0 : 1 }'
}

# e2e_window_manager: starts openbox on the private X server (stopped with
# the server) and waits until it manages windows.
e2e_window_manager() {
    openbox --sm-disable >"$E2E_WORK/openbox.log" 2>&1 &
    tries=100
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || { echo "openbox did not start" >&2; cat "$E2E_WORK/openbox.log" >&2; return 1; }
        sleep 0.1
    done
}

# e2e_client_frame WINDOW: "X Y WIDTH HEIGHT" of the window's inside on the
# screen, whatever frame a window manager puts around it.
e2e_client_frame() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}

# e2e_wait_client_frame WINDOW FRAME [SECONDS]: waits until the window's
# inside is FRAME ("X Y WIDTH HEIGHT").
e2e_wait_client_frame() {
    tries=$(( ${3:-10} * 10 ))
    while [ "$tries" -gt 0 ]; do
        [ "$(e2e_client_frame "$1")" = "$2" ] && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    echo "the window's inside is at $(e2e_client_frame "$1"), not $2" >&2
    return 1
}

# e2e_above WINDOW OTHER: true when WINDOW lies above OTHER, in the stacking
# order a window manager tells (_NET_CLIENT_LIST_STACKING, bottom first) or,
# without one, in the order of the root's children (xwininfo lists them top
# first).
e2e_above() {
    e2e_above_a=$(printf '0x%x' "$1")
    e2e_above_b=$(printf '0x%x' "$2")
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
        e2e_above_order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g' |
            tr ' ' '\n' | tac)
    else
        e2e_above_order=$(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }')
    fi
    e2e_above_first=$(echo "$e2e_above_order" | grep -x -m1 -e "$e2e_above_a" -e "$e2e_above_b")
    [ "$e2e_above_first" = "$e2e_above_a" ]
}

# e2e_wait_active WINDOW [SECONDS]: waits until the window manager tells that
# the window is the active one (it has taken it in and given it the focus).
e2e_wait_active() {
    tries=$(( ${2:-10} * 10 ))
    until [ "$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*window id # //p')" = \
        "$(printf '0x%x' "$1")" ]; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || { echo "window $1 did not become the active one" >&2; return 1; }
        sleep 0.1
    done
}

# e2e_wm_sync: returns once the window manager has handled every request
# made to it before (it handles them in order): it is asked for one desktop
# more and then for as many as before, and each change is waited for.
e2e_wm_sync() {
    e2e_sync_n=$(xprop -root _NET_NUMBER_OF_DESKTOPS | sed 's/.*= //')
    for e2e_sync_want in $((e2e_sync_n + 1)) "$e2e_sync_n"; do
        xdotool set_num_desktops "$e2e_sync_want"
        tries=100
        until [ "$(xprop -root _NET_NUMBER_OF_DESKTOPS | sed 's/.*= //')" = "$e2e_sync_want" ]; do
            tries=$((tries - 1))
            [ "$tries" -gt 0 ] || { echo "the window manager did not answer" >&2; return 1; }
            sleep 0.1
        done
    done
}
