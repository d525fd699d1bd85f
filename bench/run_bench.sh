#!/bin/sh
# Runs every benchmark case and prints one table. A case is one line of
# CASES: a program built by bench_all and its arguments. A program prints
# one line per case it runs, fields separated by tabs: the case's name, the
# library's and the peer's median time in seconds, their ratio (peer time /
# library time), the goal for that ratio, and how the two sides' results
# differ. The peer is plain POSIX calls for the block case, the C library's
# malloc and free for the heap cases, and an equivalent compiled Fortran
# program for the ALLOCATE, formatted and unformatted cases; the Fortran
# cases run one compiled program with the compiler's own run-time library
# (the peer) and through the adapter onto this library.
BENCH_DIR='@CMAKE_CURRENT_BINARY_DIR@'

CASES='
block_bench
heap_bench
allocate_bench
format_bench
unformatted_bench
fortran_bench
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

echo "Median seconds per case; ratio = peer time / library time (5.0: the library is 5 times faster)."
echo "Goals: formatted WRITE >= 5, list-directed READ and NAMELIST >= 4, formatted READ and list-directed WRITE >= 3,"
echo "block transfers >= 0.8, heap and ALLOCATE >= 0.5, unformatted and direct records >= 2, the large unformatted record against plain write/read >= 0.9."
awk -F '\t' '
    BEGIN { printf "%-46s %13s %9s %7s %5s  %s\n", "case", "library s", "peer s", "ratio", "goal",
            "differences" }
    { printf "%-46s %13s %9s %7s %5s  %s\n", $1, $2, $3, $4, $5, $6 }
' "$results"
exit $status
