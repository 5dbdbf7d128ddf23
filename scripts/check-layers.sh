#!/usr/bin/env bash
# Keeps the interface's includes pointing down its layers. Reads the `#include "dusk/..."` lines of
# every file under dusk/ and tests/ and fails, naming the file and the line, when a file includes
# a layer above its own, when one panel includes another, or when the core includes a widget
# header (Qt's widget module or the widget toolkit noon). The layers, bottom to top:
#   1 core      models, controllers, settings, MIME payloads; Qt Core, Gui and Network only
#   2 widgets   widgets shared by several panels
#   3 panels    browsers, inspectors, store, viewport (side by side, never including each other)
#   4 windows   the windows, sidebars, tool bar and dialogs that compose the panels
#   5 shell     the application controller, the menus, the command palette, the self-test, main
# A test folder sits at the layer of the folder of the same name; the self-test and end-to-end
# tests drive the whole program from the shell. A test may also include the shell, the
# composition root, to assemble the program around what it tests, but no other layer above its
# own and no other panel. Usage: scripts/check-layers.sh [root]
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

# The header names of Qt's widget module, from the installed headers.
widget_dir=""
for candidate in "$(qmake -query QT_INSTALL_HEADERS 2>/dev/null || true)" /usr/include/*/qt5 /usr/include/qt5; do
  if [[ -n "$candidate" && -d "$candidate/QtWidgets" ]]; then
    widget_dir="$candidate/QtWidgets"
    break
  fi
done
if [[ -z "$widget_dir" ]]; then
  echo "check-layers: Qt's widget headers (QtWidgets) are not installed; run scripts/setup.sh" >&2
  exit 2
fi
widget_headers="$(ls "$widget_dir" | tr '\n' ' ')"

mapfile -t files < <(find dusk tests -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) | sort)
status=0
awk -v widgets="$widget_headers" '
  function layer_of(folder) {
    if (folder == "core") return 1
    if (folder == "widgets") return 2
    if (folder == "browsers" || folder == "inspectors" || folder == "store" || folder == "viewport") return 3
    if (folder == "windows") return 4
    if (folder == "shell" || folder == "selftest" || folder == "e2e") return 5
    return 0
  }
  BEGIN {
    n = split(widgets, list, " ")
    for (i = 1; i <= n; ++i) widget[list[i]] = 1
    failures = 0
  }
  FNR == 1 {
    split(FILENAME, part, "/")
    own_folder = part[2]
    own = layer_of(own_folder)
    # A file outside the five layers (a test of another subsystem) includes nothing of dusk.
    in_dusk = part[1] == "dusk"
  }
  /^[ \t]*#[ \t]*include[ \t]*["<]/ {
    line = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", line)
    sub(/[">].*$/, "", line)
    if (line ~ /^dusk\//) {
      split(line, target, "/")
      folder = target[2]
      theirs = layer_of(folder)
      if (theirs == 0) next
      if (!in_dusk && folder == "shell") next
      if (own == 0) {
        printf "%s:%d: includes %s, but this folder is not one of the interface layers\n", FILENAME, FNR, line
        ++failures
      } else if (theirs > own) {
        printf "%s:%d: includes %s, a layer above its own (%s)\n", FILENAME, FNR, line, own_folder
        ++failures
      } else if (own == 3 && theirs == 3 && folder != own_folder) {
        printf "%s:%d: the %s panel includes the %s panel (%s); move the shared piece down or the composition up\n", FILENAME, FNR, own_folder, folder, line
        ++failures
      }
    } else if (in_dusk && own == 1) {
      base = line
      sub(/^.*\//, "", base)
      if (line ~ /^noon\// || line ~ /^QtWidgets\// || (line !~ /\// && (base in widget))) {
        printf "%s:%d: the core includes the widget header %s\n", FILENAME, FNR, line
        ++failures
      }
    }
  }
  END {
    if (failures > 0) {
      printf "check-layers: %d include(s) break the layers (see CONTRIBUTING.md, \"Where a class goes\")\n", failures
      exit 1
    }
  }
' "${files[@]}" || status=$?
if ((status == 0)); then
  echo "check-layers: ${#files[@]} files, every include points down"
fi
exit $status
