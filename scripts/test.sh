#!/usr/bin/env bash
# Sets the machine up, builds the test tree (AddressSanitizer + UBSan) and runs every test.
# Tests that need a display run under a virtual X server. Extra arguments go to ctest.
# Ends with the run's budget (build and test time, compiler-cache statistics, slowest tests) and,
# when a test failed, each failed entry with the lines of its output that say why.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
# The interface's includes point down its layers; a break is named before anything is built.
"$root/scripts/check-layers.sh"

started=$SECONDS
"$root/scripts/build.sh" test
built=$SECONDS

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Leaks at exit inside libraries of the system (D-Bus, X, OpenGL) are not the project's.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0}"
cd "$root/build/test"
status=0
# ctest's own lines also go to ctest-output.txt: its summary names each failed entry's reason,
# which the report at the end repeats beside the lines of output that say why.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --output-log "$root/build/test/ctest-output.txt" \
  -j "$(nproc)" "$@" || status=$?
tested=$SECONDS

printf 'build %d\ntests %d\n' $((built - started)) $((tested - built)) > "$root/build/test/ci-times.txt"
"$root/scripts/ci-budget.sh" --report || true
exit $status
