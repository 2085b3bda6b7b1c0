#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need, when missing.
set -euo pipefail
pkgs=(g++ cmake make pkg-config qt6-base-dev qt6-serialport-dev qt6-charts-dev qt6-svg-dev
      libsqlite3-dev sqlite3 libbenchmark-dev xvfb xauth qt6-webengine-dev poppler-utils openssl
      help2man desktop-file-utils appstream lintian tshark dpkg-dev file)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
