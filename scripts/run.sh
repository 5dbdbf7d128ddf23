#!/usr/bin/env bash
# Sets the machine up, builds the program and runs it.
#
# With a display (DISPLAY set) the program opens there, with the arguments given.
# Without one, a window would open where nobody can see it, so the program runs its own self-test
# instead, on a virtual display of its own, in a temporary home (the folder is kept): each step is
# printed as it runs, then the saved project's path and a picture of the main window. The script
# exits with the program's status.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release
program="$root/build/release/dusk/solvanenox"
grab="$root/build/release/dusk/solvanenox-grab"
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$program" "$@"
fi

home="$(mktemp -d "${TMPDIR:-/tmp}/solvanenox-run.XXXXXX")"
mkdir -p "$home/Desktop/Nox-TEST" "$home/runtime" "$home/tmp"
chmod 700 "$home/runtime"
echo "run.sh: no display: Solvane Nox runs its self-test on a virtual display (about 70 s)."
echo "run.sh: its home is $home"

# The virtual display: Xvfb picks a free display number and writes it once it accepts clients.
mkfifo "$home/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$home/display" 2>"$home/xvfb.txt" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
if ! read -r -t 30 number <"$home/display" || [[ -z "$number" ]]; then
  echo "run.sh: the virtual display did not start; see $home/xvfb.txt" >&2
  exit 1
fi
export DISPLAY=":$number"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$home/runtime"
export TMPDIR="$home/tmp" QT_QPA_PLATFORM=xcb

# The picture is taken at the last named step, once the saved project has been open for a while:
# the main window when there is one (titled "<name> - Solvane Nox"), else the whole screen.
picture="$home/main-window.png"
pictured=""
take_picture() {
  local window
  window="$(xdotool search --name ' - Solvane Nox$' 2>/dev/null | head -n 1 || true)"
  if [[ -n "$window" ]] && "$grab" "$window" "$picture" 2>>"$home/grab.txt"; then
    pictured="main window"
  elif "$grab" root "$picture" 2>>"$home/grab.txt"; then
    pictured="whole screen (no main window was found)"
  fi
}

set +e
"$program" --home "$home" -g "$@" 2>"$home/program-errors.txt" | while IFS= read -r step; do
  echo "step: $step"
  if [[ "$step" == "Crash Time TEST" ]]; then
    take_picture
    [[ -n "$pictured" ]] && echo "picture ($pictured): $picture"
  fi
done
status=${PIPESTATUS[0]}
set -e

project="$home/Desktop/Nox-TEST/TEST.db"
if [[ -f "$project" ]]; then
  echo "saved project: $project"
else
  echo "no project was saved (expected $project)"
fi
echo "program diagnostics: $home/program-errors.txt; log files below $home/.local/share/Tessary/logs"
echo "Solvane Nox exited with status $status"
exit "$status"
