#!/usr/bin/env bash
# Installs what is needed, builds Trovela and runs every test, with the MariaDB test server started
# on loopback for the run and stopped afterwards. Extra arguments go to ctest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
build=${TROVELA_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DTROVELA_BUILD_TESTS=ON -DTROVELA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
# The test servers keep their data in memory when the machine allows it: DDL-heavy tests run faster.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  servers=$(mktemp -d /dev/shm/trovela-servers.XXXXXX)
else
  servers=$(mktemp -d /tmp/trovela-servers.XXXXXX)
fi
trap 'bash "$here/scripts/test-servers.sh" stop "$servers"; rm -rf "$servers"' EXIT
# A server that does not start stops the run: its tests would otherwise be skipped unseen.
if ! server_env=$(bash "$here/scripts/test-servers.sh" start "$servers"); then
  echo "test.sh: the MariaDB test server did not start (see $servers/server.log)" >&2
  cat "$servers/server.log" >&2 2>/dev/null || true
  exit 1
fi
eval "$server_env"
if [ -z "${TROVELA_TEST_MYSQL_SOCKET:-}" ]; then
  echo "test.sh: no MariaDB test server" >&2
  exit 1
fi
mkdir -p "$servers/tmp"
export TMPDIR="$servers/tmp"
cd "$build"
status=0
# A test program that fails is run once more: a failure that comes back is a failure; one that
# does not is still listed at the end with its messages, for mending.
ctest --output-on-failure -j"$(nproc)" --repeat until-pass:2 "$@" || status=$?
# Each test program is one ctest entry: list the cases GoogleTest failed and skipped inside them.
log="$build/Testing/Temporary/LastTest.log"
if [ -f "$log" ]; then
  failures=$(grep -E -A8 ': Failure$' "$log" | cut -c1-300 || true)
  failed=$(grep -E '^\[  FAILED  \] [A-Za-z_]' "$log" | sed -E 's/ \([0-9]+ ms\)$//' | sort -u || true)
  skipped=$(grep -E '^\[  SKIPPED \] [A-Za-z_]' "$log" | sed -E 's/ \([0-9]+ ms\)$//' | sort -u || true)
  if [ -n "$skipped" ]; then
    echo "Skipped test cases ($(printf '%s\n' "$skipped" | wc -l)):"
    printf '%s\n' "$skipped"
  else
    echo "Skipped test cases: none"
  fi
  if [ -n "$failed" ]; then
    echo "Failed test cases, on any run ($(printf '%s\n' "$failed" | wc -l)):"
    printf '%s\n' "$failed"
    printf '%s\n' "$failures" | head -120
    # A case that lost its server connection is told apart from one the program failed by what
    # the server noted then: a crash, a connection ended or aborted, an error of its own.
    notes=$(grep -E 'got signal|Assertion|Aborted connection|Aborting|\[ERROR\]' \
              "$servers/server.log" 2>/dev/null | tail -40 || true)
    if [ -n "$notes" ]; then
      echo "The MariaDB test server's notes:"
      printf '%s\n' "$notes"
    fi
  fi
fi
exit "$status"
