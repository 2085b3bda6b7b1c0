#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
dir=${TALVEX_BUILD_DIR:-build}
cd "$dir"
ctest --output-on-failure -j"$(nproc)" --timeout 600
