#!/usr/bin/env bash
# Where the test run stands against CI's limit. Usage:
#   scripts/ci-budget.sh             runs scripts/test.sh (which ends with the report)
#   scripts/ci-budget.sh --report    prints the report of the last run in build/test
#   scripts/ci-budget.sh --costs     also writes the last run's times to tests/test-costs.txt,
#                                    so that CTest starts the longest entries first
#   scripts/ci-budget.sh --failures  prints only why the last run's failed entries failed
# The report gives the build and test wall times, the compiler cache's statistics, the ten
# slowest test entries and the test time spent per label, and ends with the failed entries: each
# with ctest's reason (Failed, Timeout, a signal) and the lines of its output that say why (the
# failing checks, a sanitizer's report, the case that was running when it was stopped).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tree="$root/build/test"

if (($# == 0)); then
  exec "$root/scripts/test.sh"
fi

costs="$tree/Testing/Temporary/CTestCostData.txt"
log="$tree/Testing/Temporary/LastTest.log"
summary="$tree/ctest-output.txt"

# Every entry that failed in the last run, from ctest's log of each entry's output (an entry run
# again by --repeat is told once per failed run), with ctest's reason from its summary.
failures() {
  [[ -f "$log" ]] || return 0
  awk -v summary="$summary" '
    BEGIN {
      # "\t 12 - name (Timeout)" in the summary ctest ends a red run with.
      while ((getline line < summary) > 0) {
        if (match(line, /^[ \t]*[0-9]+ - [^ ]+ \(.*\)$/)) {
          sub(/^[ \t]*[0-9]+ - /, "", line)
          name = line; sub(/ .*$/, "", name)
          reason[name] = substr(line, length(name) + 2)
        }
      }
      limit = 30   # lines kept of one report, so that a long stack does not bury the others
    }
    /^[0-9]+\/[0-9]+ Testing: / { entry = $3; n = 0; inOutput = 0; next }
    /^Output:$/ { inOutput = 1; getline; next }
    /^<end of output>$/ { inOutput = 0; next }
    inOutput { out[++n] = $0; next }
    /^Test Failed\.$/ { report(entry) }
    function report(name,    i, line, taking, kept, told, running, named) {
      ++failed
      printf "\n-- %s %s\n", name, (name in reason ? reason[name] : "(Failed)")
      for (i = 1; i <= n; ++i) {
        line = out[i]
        if (line ~ /^\[ RUN      \] /) { running = substr(line, 14); named = 0; taking = 0; continue }
        if (line ~ /^\[       OK \] / || line ~ /^\[  FAILED  \] .*\([0-9]+ ms\)$/) {
          running = ""; taking = 0; continue
        }
        if (line ~ /: Failure$/ || line ~ /: error: / || line ~ /ERROR: [A-Za-z]*Sanitizer/ ||
            line ~ /runtime error: / || line ~ /^SUMMARY: /) {
          if (!named) { print "  " (running != "" ? running : "(outside any case)"); named = 1 }
          taking = 1; kept = 0; told = 1
        }
        if (taking && kept++ < limit) print "    " line
      }
      if (running != "") print "  stopped in " running
      if (!told) {
        # Nothing failed a check (a timeout, a crash): the last lines the entry wrote.
        for (i = (n > 15 ? n - 14 : 1); i <= n; ++i) print "    | " out[i]
      }
    }
    END { if (failed) printf "\n%d failed run(s) of test entries; the whole output is in %s\n", failed, FILENAME }
  ' "$log"
}

if [[ "${1:-}" == "--failures" ]]; then
  failures
  exit 0
fi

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
else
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
fi

if [[ -f "$log" ]] && grep -qx 'Test Failed\.' "$log"; then
  echo "== failed test entries (why, from their output) =="
  failures
fi
