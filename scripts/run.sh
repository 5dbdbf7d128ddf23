#!/usr/bin/env bash
# Sets the machine up, builds the program and runs it. Without a display (DISPLAY empty) the
# program runs under a virtual X server, so that it starts the same way on a headless machine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release
program="$root/build/release/dusk/solvanenox"
if [[ -z "${DISPLAY:-}" ]]; then
  echo "run.sh: no display; the program runs under xvfb-run" >&2
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$program" "$@"
fi
exec "$program" "$@"
