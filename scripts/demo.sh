#!/usr/bin/env bash
# Builds and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
dir=${TALVEX_BUILD_DIR:-build}
# Split the fixed serial identification query into its fields.
"$dir/bin/talvex-frame" split 7E030178563412FF0100800102FF040300001B2200000000000000000000000000000000000000000000000000070101000000000402010048807E
