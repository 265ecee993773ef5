#!/usr/bin/env bash
# Installs every Debian package Trovela needs to build, run and test. Safe to run again.
set -euo pipefail
PKGS=(
  cmake ninja-build g++ ccache lld pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-serialport-dev
  libqt6opengl6-dev tango-icon-theme
  libqt6sql6-sqlite libqt6sql6-mysql libqt6sql6-ibase libqt6sql6-odbc libsqlite3-dev
  mariadb-server mariadb-client firebird3.0-server-core firebird3.0-utils libfbclient2 firebird-dev
  unixodbc unixodbc-dev tdsodbc
  libcurl4-openssl-dev libssl-dev
  libxlsxwriter-dev libfreexl-dev libzip-dev libgcab-dev libzint-dev
  # The older program generation's Jet files (FAKT.MDB), read by the migration.
  mdbtools-dev mdbtools
  # The dBase files and Jet databases of other programs read by the imports (and written by
  # their tests as fixtures); the Jet files' ODBC driver.
  libshp-dev odbc-mdbtools
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth poppler-utils python3
  # The printouts' own fonts (DejaVu, loaded explicitly by the report engine) and the fonts a
  # desktop with LibreOffice brings, so the printout tests also run where "Arial" has other
  # stand-ins than DejaVu.
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fonts-urw-base35
  qt6-translations-l10n
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
