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
eval "$(bash "$here/scripts/test-servers.sh" start "$servers")"
mkdir -p "$servers/tmp"
export TMPDIR="$servers/tmp"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
