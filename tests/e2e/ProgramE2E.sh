#!/usr/bin/env bash
# The real program as a new user meets it, on an X server of its own (1920 x 1080, no window
# manager), driven with xdotool: start shows the welcome window, Ctrl+N the main window, F3 the
# About dialog that Escape closes, Ctrl+Alt+T switches to the dark theme and the command
# palette back to the light one; a run
# whose video driver cannot open a render window shows the engine's reason and ends with 1,
# without a main window. Every wait is an xdotool search --sync under a deadline.
# Usage: ProgramE2E.sh <program> <work folder>
set -uo pipefail
program="$1"
work="$2"
rm -rf "$work" && mkdir -p "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The X server picks a free display and writes its number to the descriptor given.
exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 30 display <&5 || fail "the X server did not start"
export DISPLAY=":$display"
program_pid=""
cleanup() {
  [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# The first visible window of the program whose title matches; empty after the deadline.
wait_window() {
  local pattern="$1"
  timeout 30 xdotool search --sync --onlyvisible --name "$pattern" 2>/dev/null | head -1
}
# The first visible window of the program whatever its title.
wait_any_window() {
  timeout 30 xdotool search --sync --onlyvisible --classname solvanenox 2>/dev/null | head -1
}

start_program() {
  local home="$1"
  shift
  "$program" --home "$home" >"$home.log" 2>&1 &
  program_pid=$!
}

# 1. Start: the welcome window, the program's only visible window.
start_program "$work/home" || fail "the program did not start"
welcome=$(wait_any_window)
[[ -n "$welcome" ]] || fail "no welcome window"
[[ "$(xdotool getwindowname "$welcome")" == "Solvane Nox" ]] || fail "the first window is not the welcome window"

# 2. Ctrl+N: a new project in the main window, titled with the project's name.
xdotool windowfocus --sync "$welcome" || fail "the welcome window takes no focus"
xdotool key --clearmodifiers ctrl+n
main=$(wait_window " - Solvane Nox$")
[[ -n "$main" ]] || fail "Ctrl+N shows no main window"
echo "main window: $(xdotool getwindowname "$main")"
# The welcome window steps aside.
timeout 30 bash -c "while xdotool search --onlyvisible --classname solvanenox | grep -qx '$welcome'; do :; done" ||
  fail "the welcome window stays"

# 3. F3: the About dialog; Escape closes it.
xdotool windowfocus --sync "$main" || fail "the main window takes no focus"
xdotool key --clearmodifiers F3
about=$(wait_window "^About Solvane Nox$")
[[ -n "$about" ]] || fail "F3 shows no About dialog"
xdotool windowfocus --sync "$about" || fail "the About dialog takes no focus"
xdotool key --clearmodifiers Escape
timeout 30 bash -c "while xdotool search --onlyvisible --name '^About Solvane Nox$' | grep -q .; do :; done" ||
  fail "Escape does not close the About dialog"

# 4. Ctrl+Alt+T switches to the dark theme, which the settings keep; the command palette
# (Ctrl+Shift+P, "light theme", Enter; "light" alone finds "Create light" first) brings the light theme back. Ctrl+Q ends the program with 0.
settings="$work/home/.config/Tessary/Solvane Nox.conf"
wait_setting() {
  timeout 30 bash -c "until grep -qx '$1' '$settings' 2>/dev/null; do :; done"
}
xdotool windowfocus --sync "$main" || fail "the main window takes no focus"
xdotool key --clearmodifiers ctrl+alt+t
wait_setting "theme=Dark" || fail "Ctrl+Alt+T did not switch to the dark theme"
# The viewport's render window is a native child window of its own: the new window is found by
# its name, which the viewport's does not share.
xdotool windowfocus --sync "$main" || fail "the main window takes no focus"
xdotool key --clearmodifiers ctrl+shift+p
palette=$(wait_window "^Command palette$")
[[ -n "$palette" ]] || fail "Ctrl+Shift+P shows no command palette"
xdotool type --delay 20 "light theme"
xdotool key Return
wait_setting "theme=Light" || fail "the palette's Light Theme did not switch back"
timeout 30 bash -c "while xdotool search --onlyvisible --name '^Command palette' | grep -q .; do :; done" ||
  fail "the palette stays open after Enter"
xdotool windowfocus --sync "$main" || fail "the main window takes no focus"
xdotool key --clearmodifiers ctrl+q
timeout 60 tail --pid="$program_pid" -f /dev/null || fail "Ctrl+Q does not end the program"
wait "$program_pid"
code=$?
program_pid=""
[[ $code -eq 0 ]] || fail "the program ended with $code after Ctrl+Q"

# 5. A video driver without windows: Ctrl+N tells the engine's reason and the program ends with 1,
# no main window built.
SDL_VIDEODRIVER=dummy start_program "$work/dummy" || fail "the program did not start"
welcome=$(wait_any_window)
[[ -n "$welcome" ]] || fail "no welcome window with the dummy driver"
xdotool windowfocus --sync "$welcome" || fail "the welcome window takes no focus"
xdotool key --clearmodifiers ctrl+n
timeout 60 bash -c "until grep -q 'RenderEngine initialization failed' '$work/dummy.log'; do :; done" ||
  fail "no reason reported"
# The reason's box, once shown, is answered with Return.
box=$(timeout 30 xdotool search --sync --onlyvisible --classname solvanenox 2>/dev/null | grep -vx "$welcome" | head -1)
[[ -n "$box" ]] && xdotool windowfocus --sync "$box" && xdotool key Return
timeout 60 tail --pid="$program_pid" -f /dev/null || fail "the program does not end"
wait "$program_pid"
code=$?
program_pid=""
[[ $code -eq 1 ]] || fail "the dummy driver run ended with $code"
grep -q "Failed to initialize the render engine" "$work/dummy.log" || fail "the engine's reason is not logged"
echo "PASS"
