#!/usr/bin/env bash
# Installs what building and testing need from Debian's archive, once.
# Idempotent and non-interactive: packages already present are left alone.
set -euo pipefail
packages=(
  cmake ninja-build g++ ccache pkg-config
  clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev libcurl4-openssl-dev
  qt6-base-dev
  libsqlite3-dev libcpp-httplib-dev openssl ca-certificates
  lirc lirc-compat-remotes desktop-file-utils libxml2-utils
  lintian appstream help2man bash-completion man-db file
  tzdata
  faketime systemd
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
