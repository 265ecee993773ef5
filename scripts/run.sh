#!/usr/bin/env bash
# Installs what is needed, builds Trovela and starts it on the embedded database (created with the
# default firm on first start).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
build=${TROVELA_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DTROVELA_BUILD_TESTS=OFF -DTROVELA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target trovela
exec "$build/app/trovela" "$@"
