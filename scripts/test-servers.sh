#!/usr/bin/env bash
# Starts a private MariaDB server for the tests (loopback only, in a temporary folder) and prints
# the environment the tests read. Usage: eval "$(scripts/test-servers.sh start DIR)";
# scripts/test-servers.sh stop DIR. Firebird needs no server: the tests open database files through
# its embedded engine.
set -euo pipefail
cmd=${1:?start|stop}; dir=${2:?folder}
case "$cmd" in
  start)
    mkdir -p "$dir"
    if ! command -v mariadbd >/dev/null && [ ! -x /usr/sbin/mariadbd ]; then
      echo "mariadbd not installed" >&2; exit 1
    fi
    MARIADBD=$(command -v mariadbd || echo /usr/sbin/mariadbd)
    # A server already running in the folder is the one to use: its port, not a new one.
    if [ -f "$dir/pid" ] && [ -f "$dir/port" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null &&
       mariadb --no-defaults --socket="$dir/sock" -uroot -e 'SELECT 1' >/dev/null 2>&1; then
      echo "export TROVELA_TEST_MYSQL_SOCKET='$dir/sock' TROVELA_TEST_MYSQL_PORT='$(cat "$dir/port")' TROVELA_TEST_MYSQL_USER=root"
      exit 0
    fi
    rm -rf "$dir/data"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
    mariadb-install-db --no-defaults --datadir="$dir/data" --auth-root-authentication-method=normal \
      --skip-test-db --user=root >"$dir/install.log" 2>&1
    "$MARIADBD" --no-defaults --datadir="$dir/data" --socket="$dir/sock" --port="$port" \
      --bind-address=127.0.0.1 --user=root --pid-file="$dir/pid" --skip-log-bin \
      --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=2 --max-connections=200 \
      --log-warnings=4 \
      --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
      >"$dir/server.log" 2>&1 &
    for _ in $(seq 1 120); do
      if mariadb --no-defaults --socket="$dir/sock" -uroot -e 'SELECT 1' >/dev/null 2>&1; then break; fi
      sleep 0.5
    done
    mariadb --no-defaults --socket="$dir/sock" -uroot -e 'SELECT 1' >/dev/null 2>&1 || {
      echo "MariaDB did not start; see $dir/server.log" >&2; exit 1; }
    echo "$port" >"$dir/port"
    echo "export TROVELA_TEST_MYSQL_SOCKET='$dir/sock' TROVELA_TEST_MYSQL_PORT='$port' TROVELA_TEST_MYSQL_USER=root"
    ;;
  stop)
    if [ -f "$dir/pid" ]; then
      pid=$(cat "$dir/pid"); kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/port"
    ;;
esac
