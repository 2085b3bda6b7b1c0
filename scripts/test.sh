#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# test.sh --sanitize: the same suite built with ASan + UBSan in build-asan/ (or
# $TALVEX_ASAN_BUILD_DIR); any sanitizer report fails the test that made it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --sanitize ]; then
  bash scripts/deps.sh
  dir=${TALVEX_ASAN_BUILD_DIR:-build-asan}
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_SANITIZE=ON -DTALVEX_BUILD_BENCH=OFF \
    "${launcher[@]}" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
  cd "$dir"
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    ctest --output-on-failure -j"$(nproc)" --timeout 900
  exit 0
fi
bash scripts/build.sh
dir=${TALVEX_BUILD_DIR:-build}
cd "$dir"
ctest --output-on-failure -j"$(nproc)" --timeout 600
