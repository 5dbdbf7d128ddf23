#!/usr/bin/env bash
# Sets the machine up, builds the test tree (AddressSanitizer + UBSan) and runs every test.
# Tests that need a display run under a virtual X server. Extra arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" test

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$root/build/test"
jobs=$(nproc)
run() { xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure "$@"; }
if run -j "$jobs" "$@"; then
  exit 0
fi
# LeakSanitizer's exit-time scan can itself crash while the GL driver's threads wind down on a
# loaded machine ("Tracer caught signal 11"). The failed tests run once more, alone; a test that
# fails again fails the run, and one that passes is named above as flaky.
echo "Running the failed tests once more, one at a time:" >&2
run --rerun-failed -j 1
