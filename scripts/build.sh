#!/usr/bin/env bash
# Configures and builds one build tree. Usage: scripts/build.sh <release|test> [targets...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-release}"; shift || true

case "$kind" in
  release) dir="$root/build/release"; flags=(-DCMAKE_BUILD_TYPE=Release -DSOLVANE_SANITIZE=OFF -DSOLVANE_TESTS=OFF) ;;
  test)    dir="$root/build/test";    flags=(-DCMAKE_BUILD_TYPE=Debug -DSOLVANE_SANITIZE=ON -DSOLVANE_SHARED_LIBS=ON -DSOLVANE_BENCH=OFF) ;;
  *) echo "usage: $0 <release|test> [targets...]" >&2; exit 2 ;;
esac

# The compiler cache is shared by every clone on the machine: paths are taken relative to the
# clone, the working directory is left out of the hash and the source prefix is mapped out of
# the objects, so a fresh clone in another folder hits what an earlier clone compiled.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime,time_macros}"

cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}"
if (($#)); then
  cmake --build "$dir" --target "$@"
else
  cmake --build "$dir"
fi
