#!/usr/bin/env bash
# Runs a test program once more when all its tests passed but LeakSanitizer's own tracer crashed
# while it stopped the program's threads for the leak check at exit ("Tracer caught signal 11",
# inside the checker's scan, now and then on a loaded machine with the OpenGL driver's threads).
# That crash is a fault of the checker, not of the program; the second run checks for leaks again.
#
#   leak-check-retry.sh <program> [arguments...]
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
rc=$?
cat "$out"
if ((rc != 0)) && grep -q '^Tracer caught signal' "$out" && grep -q '^\[  PASSED  \]' "$out" &&
        ! grep -q '^\[  FAILED  \]' "$out"; then
    echo "LeakSanitizer's tracer crashed during the leak check; the program runs once more."
    "$@"
    rc=$?
fi
exit $rc
