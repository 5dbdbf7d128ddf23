#!/usr/bin/env bash
# Where the test run stands against CI's limit. Usage:
#   scripts/ci-budget.sh             runs scripts/test.sh (which ends with the report)
#   scripts/ci-budget.sh --report    prints the report of the last run in build/test
#   scripts/ci-budget.sh --costs     also writes the last run's times to tests/test-costs.txt,
#                                    so that CTest starts the longest entries first
# The report gives the build and test wall times, the compiler cache's statistics, the ten
# slowest test entries and the test time spent per label.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tree="$root/build/test"

if (($# == 0)); then
  exec "$root/scripts/test.sh"
fi

costs="$tree/Testing/Temporary/CTestCostData.txt"
echo "== CI budget (limit 5400 s for setup, build and tests) =="
if [[ -f "$tree/ci-times.txt" ]]; then
  while read -r what seconds; do
    printf '%-6s %5d s (%d min %02d s)\n' "$what" "$seconds" $((seconds / 60)) $((seconds % 60))
  done < "$tree/ci-times.txt"
fi
echo "== compiler cache =="
CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}" CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}" ccache --show-stats 2>/dev/null \
  | grep -E 'Cacheable|Hits|Misses|Cache size' || echo "no compiler cache"
if [[ ! -f "$costs" ]]; then
  echo "no test times yet"
  exit 0
fi
echo "== ten slowest test entries (seconds, last run) =="
timings="$(sed '/^---/,$d' "$costs" | sort -k3 -g -r)"
awk 'NR <= 10 { printf "%8.1f  %s\n", $3, $1 }' <<< "$timings"
echo "== test seconds per label (summed over entries) =="
labels="$(cd "$tree" && ctest --print-labels 2>/dev/null | sed -n 's/^  //p')"
for label in $labels; do
  names="$(cd "$tree" && ctest -N -L "^${label}\$" | sed -n 's/^ *Test *#[0-9]*: //p')"
  awk -v names="$names" -v label="$label" '
    BEGIN { n = split(names, list, "\n"); for (i = 1; i <= n; ++i) wanted[list[i]] = 1 }
    ($1 in wanted) { total += $3 }
    END { printf "%8.1f  %s\n", total, label }' <<< "$timings"
done

if [[ "${1:-}" == "--costs" ]]; then
  awk '{ printf "%s %.1f\n", $1, $3 }' <<< "$timings" | sort > "$root/tests/test-costs.txt"
  echo "wrote tests/test-costs.txt"
fi
