#!/usr/bin/env bash
# fuzz.sh [TARGET] [SECONDS]: builds the libFuzzer targets of fuzz/ (clang, ASan + UBSan) in
# their own build folder and runs one target, or all, for SECONDS each (default 30) on a copy
# of its seed corpus with its dictionary. Exits non-zero on a finding; the crashing input is
# left in the build folder's fuzz-out/<target>/ (crash-*, timeout-*, oom-*).
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-all}
seconds=${2:-30}
dir=${TALVEX_FUZZ_BUILD_DIR:-build-fuzz}

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
install() {
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$@"
}
command -v clang++ >/dev/null || install clang
# The fuzzer runtime and the sanitizers come with clang's runtime package of its version.
if ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  major=$(clang++ -dumpversion | cut -d. -f1)
  install "libclang-rt-$major-dev"
fi
bash scripts/deps.sh

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_FUZZ=ON -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null

targets=()
if [ "$target" = all ]; then
  for f in fuzz/*.cpp; do
    name=$(basename "$f" .cpp)
    [ -d "fuzz/corpus/$name" ] && targets+=("$name")
  done
else
  [ -f "fuzz/$target.cpp" ] || { echo "no fuzz target $target (fuzz/$target.cpp)" >&2; exit 2; }
  targets=("$target")
fi
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$dir" -j"${TALVEX_JOBS:-$(nproc)}" --target "${build_targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for t in "${targets[@]}"; do
  out="$dir/fuzz-out/$t"
  rm -rf "$out"
  mkdir -p "$out/corpus"
  cp -r "fuzz/corpus/$t/." "$out/corpus/"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/" -print_final_stats=1)
  [ -f "fuzz/$t.dict" ] && args+=(-dict="fuzz/$t.dict")
  echo "== $t: ${seconds}s"
  if ! "$dir/fuzz/$t" "${args[@]}" "$out/corpus" >"$out/log.txt" 2>&1; then
    failed+=("$t")
    tail -40 "$out/log.txt"
    echo "== $t: FINDING, inputs in $out/" >&2
  else
    grep -E '^stat::number_of_executed_units' "$out/log.txt" || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings: ${failed[*]}" >&2
  exit 1
fi
