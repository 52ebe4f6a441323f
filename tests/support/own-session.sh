#!/usr/bin/env bash
# A display, a session bus and user folders of their own.
#
#   own-session.sh <program> [arguments...]
#       runs the program with its own Xvfb display, its own session bus and its own XDG folders,
#       and ends the display and the bus when the program ends (CTest runs the suites that read
#       pixels, the input focus or the clipboard off the display, and the whole-program suites,
#       this way, so that they run side by side with every other test);
#   source own-session.sh
#       gives start_display_and_bus and start_user_folders to ./run; what they start is ended by
#       end_session, which the caller runs when it exits.

SESSION_PIDS=()
SESSION_DIRS=()

end_session() {
    local pid dir
    for pid in "${SESSION_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${SESSION_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    for dir in "${SESSION_DIRS[@]}"; do rm -rf "$dir"; done
    SESSION_PIDS=()
    SESSION_DIRS=()
}

# Settings, logs and other user files stay inside a temporary folder.
start_user_folders() {
    local home
    home=$(mktemp -d)
    SESSION_DIRS+=("$home")
    export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
}

start_display_and_bus() {
    local tmp num="" address="" dfd bfd
    tmp=$(mktemp -d)
    SESSION_DIRS+=("$tmp")
    # Xvfb picks a free display number and writes it to the pipe.
    mkfifo "$tmp/displayfd" "$tmp/busfd"
    exec {dfd}<>"$tmp/displayfd"
    Xvfb -displayfd "$dfd" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
    SESSION_PIDS+=($!)
    read -r -t 20 num <&"$dfd" || true
    exec {dfd}<&-
    [[ -n $num ]] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=:$num
    export XDG_RUNTIME_DIR=$tmp/runtime
    mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
    # A private session bus that knows the display, for services started by activation. It stays
    # a child of this shell (no --fork), so that whoever ends this shell's process tree ends it too.
    exec {bfd}<>"$tmp/busfd"
    dbus-daemon --session --nofork --nopidfile --print-address="$bfd" </dev/null >/dev/null 2>&1 &
    SESSION_PIDS+=($!)
    read -r -t 20 address <&"$bfd" || true
    exec {bfd}<&-
    [[ -n $address ]] || { echo "dbus-daemon did not start" >&2; return 1; }
    export DBUS_SESSION_BUS_ADDRESS=$address
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    set -uo pipefail
    trap end_session EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    (($# > 0)) || { echo "usage: own-session.sh <program> [arguments...]" >&2; exit 2; }
    start_user_folders
    start_display_and_bus || exit 1
    # In the background, so that a signal to this shell ends the session at once.
    "$@" &
    program=$!
    SESSION_PIDS+=("$program")
    wait "$program"
    status=$?
    # Not killed again by end_session: its status is in.
    unset 'SESSION_PIDS[-1]'
    exit "$status"
fi
