#!/usr/bin/env bash
# Configures and builds one build tree. Usage: scripts/build.sh <release|test> [targets...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-release}"; shift || true

case "$kind" in
  release) dir="$root/build/release"; flags=(-DCMAKE_BUILD_TYPE=Release -DSOLVANE_SANITIZE=OFF -DSOLVANE_TESTS=OFF) ;;
  test)    dir="$root/build/test";    flags=(-DCMAKE_BUILD_TYPE=Debug -DSOLVANE_SANITIZE=ON -DSOLVANE_SHARED_LIBS=ON) ;;
  *) echo "usage: $0 <release|test> [targets...]" >&2; exit 2 ;;
esac

cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}"
if (($#)); then
  cmake --build "$dir" --target "$@"
else
  cmake --build "$dir"
fi
