#!/usr/bin/env bash
# Builds the fuzz drivers of the file readers (.xls, .xlsx, delimited text, the bank's rate
# tables, report templates, the invoice exchange file, the Symfonia text file, dBase tables,
# another invoicing program's price list, client list and invoice files, the spreadsheet imports
# of prices and invoices) with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build of
# their own, and runs each for a short while with a fixed seed. Any crash, broken invariant or
# sanitizer report fails the run. Longer by hand, with another seed:
#   FUZZ_RUNS=200000 FUZZ_SEED=7 bash scripts/fuzz.sh
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh xls
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TROVELA_FUZZ_BUILD_DIR:-$here/build-fuzz}
cmake -S "$here/core/tests/fuzz" -B "$build" -G Ninja -DTROVELA_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=2048:handle_abort=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
seed=${FUZZ_SEED:-1}
drivers=("$@")
[ ${#drivers[@]} -gt 0 ] || drivers=(xls xlsx csv rates template exchangexml symfonia dbf rafsoft sheetimports)
status=0
for d in "${drivers[@]}"; do
  # About half a minute each here: the .xls reader starts a process for every file and the .xlsx
  # driver packs a zip for every run, so they get fewer runs.
  case $d in
    xls) runs=${FUZZ_RUNS:-1000} ;;
    xlsx) runs=${FUZZ_RUNS:-500} ;;
    *) runs=${FUZZ_RUNS:-3000} ;;
  esac
  args=(--seed="$seed" --runs="$runs")
  [ -z "${FUZZ_SECONDS:-}" ] || args=(--seed="$seed" --runs=0 --seconds="$FUZZ_SECONDS")
  log=$(mktemp)
  if ! "$build/fuzz_$d" "${args[@]}" >"$log" 2>&1; then
    echo "fuzz_$d FAILED:"; cat "$log"; status=1
  elif grep -qE "Sanitizer|runtime error:" "$log"; then
    echo "fuzz_$d: sanitizer report:"; cat "$log"; status=1
  else
    tail -n 1 "$log"
  fi
  rm -f "$log"
done
exit $status
