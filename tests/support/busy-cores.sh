#!/usr/bin/env bash
# Keeps N workers busy (one shell loop each, nothing to install) while a command runs, so that the
# tests meet the machine that CI shares with other work: wake-ups come late, a peer answers
# slowly, a sanitizer's thread gets a share of a core. The workers end with the command (or with
# Ctrl-C when no command is given) and the command's exit status is the script's.
#
#   tests/support/busy-cores.sh N [command...]
#
# N defaults to the cores this process may use (nproc). The workers run on the same cores as the
# command: under `taskset -c 0,1 tests/support/busy-cores.sh 2 ./run test` both stay on cores 0
# and 1. Examples:
#   tests/support/busy-cores.sh "$(nproc)" ./run test
#   tests/support/busy-cores.sh 8 ctest --test-dir build/test -R 'SomePeer' --repeat until-fail:20
set -uo pipefail
count=${1:-$(nproc)}
shift || true
if ! [[ $count =~ ^[0-9]+$ ]]; then
    echo "usage: $0 N [command...]" >&2
    exit 2
fi
workers=()
stop_workers() {
    local pid
    for pid in "${workers[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${workers[@]}"; do wait "$pid" 2>/dev/null; done
    workers=()
}
trap stop_workers EXIT
trap 'exit 130' INT TERM
for ((i = 0; i < count; i++)); do
    (trap - INT TERM; while :; do :; done) &
    workers+=($!)
done
echo "busy-cores: $count busy workers (pids ${workers[*]})" >&2
if (($# == 0)); then
    wait
    exit 0
fi
"$@"
