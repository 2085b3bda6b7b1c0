#!/usr/bin/env bash
# Configures and builds into build/ (or $TALVEX_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
# Packages are checked once per command, also when test.sh or demo.sh runs this script.
if [ -z "${TALVEX_DEPS_CHECKED:-}" ]; then
  bash scripts/deps.sh
  export TALVEX_DEPS_CHECKED=1
fi
dir=${TALVEX_BUILD_DIR:-build}

# Configuring is quiet (warnings aside) unless it fails; then all of cmake's output is shown.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >"$out" 2>"$err"; then
  cat "$out" "$err" >&2
  echo "build: configuring $dir failed." >&2
  exit 1
fi
cat "$err" >&2
cmake --build "$dir" -j"$(nproc)"
