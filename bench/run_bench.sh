#!/bin/sh
# Runs every benchmark case and prints one table. A case is one line of
# CASES: a program built by bench_all and its arguments. A program prints
# one line per case it runs, fields separated by tabs: the case's name, the
# library's speed, the reference's speed (both MiB/s) and their ratio
# (library / reference; the goal is at least 0.8).
BENCH_DIR='@CMAKE_CURRENT_BINARY_DIR@'

CASES='
block_bench
'

results=$(mktemp) || exit 1
trap 'rm -f "$results"' EXIT
status=0
while read -r program args; do
    [ -n "$program" ] || continue
    # $args is split into words on purpose.
    "$BENCH_DIR/$program" $args >>"$results" || { echo "$program $args: failed" >&2; status=1; }
done <<END_OF_CASES
$CASES
END_OF_CASES

awk -F '\t' '
    BEGIN { printf "%-48s %15s %15s %7s\n", "case", "library MiB/s", "reference MiB/s", "ratio" }
    { printf "%-48s %15s %15s %7s\n", $1, $2, $3, $4 }
' "$results"
exit $status
