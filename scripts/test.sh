#!/usr/bin/env bash
# Installs what is needed, builds Trovela and runs every test, with the MariaDB test server started
# on loopback for the run and stopped afterwards. Extra arguments go to ctest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
build=${TROVELA_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j"$(nproc)"
servers=$(mktemp -d /tmp/trovela-servers.XXXXXX)
trap 'bash "$here/scripts/test-servers.sh" stop "$servers"; rm -rf "$servers"' EXIT
eval "$(bash "$here/scripts/test-servers.sh" start "$servers")"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
