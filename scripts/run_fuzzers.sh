#!/usr/bin/env bash
# Fresh Debian 12 machine, as root: installs what is missing (clang and its
# sanitizer runtimes included), builds the libFuzzer targets into build-fuzz/
# and runs them all at once, each for a bounded time, seeded from a copy of
# its corpus in tests/fuzz/corpus/ (new inputs stay in build-fuzz/, never in
# the repo).
# Exits non-zero when a target crashes, leaks, times out or breaks one of its
# checks; its log and the input that failed are kept under build-fuzz/.
#
#   bash scripts/run_fuzzers.sh [SECONDS_PER_TARGET]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"

bash scripts/install_deps.sh clang libclang-rt-14-dev
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_BUILD_TESTS=OFF \
  -DSORVANE_BUILD_FUZZERS=ON >/dev/null
targets=(initialize distance fs_map search_work)
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

# Longest input per target: configuration texts; two texts of up to ~1000
# bytes (16 blocks of 64 for a bit-parallel kernel, yet a fast oracle); maps
# of up to 63 entries with their values and probes; a base text and up to
# 200 edits of it.
declare -A max_len=([initialize]=4096 [distance]=1024 [fs_map]=2048 [search_work]=1024)

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

# The targets run side by side, each for the full time on its own core, and
# are reported in the order above once all have finished.
run_target() {
  local name=$1
  local corpus="build-fuzz/corpus/$name"
  local artifacts="build-fuzz/artifacts/$name"
  local log="build-fuzz/fuzz_$name.log"
  rm -rf "$corpus" "$artifacts" "build-fuzz/fuzz_$name.status"
  mkdir -p "$corpus" "$artifacts"
  cp tests/fuzz/corpus/"$name"/* "$corpus"/
  local options=(-max_total_time="$seconds" -max_len="${max_len[$name]}"
                 -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/")
  if [[ -f "tests/fuzz/$name.dict" ]]; then
    options+=(-dict="tests/fuzz/$name.dict")
  fi
  local status=0
  "build-fuzz/fuzz_$name" "${options[@]}" "$corpus" >"$log" 2>&1 || status=$?
  echo "$status" >"build-fuzz/fuzz_$name.status"
}

# Targets still running when the script stops early are stopped with it.
trap 'kill $(jobs -pr) 2>/dev/null || true' EXIT
for name in "${targets[@]}"; do
  run_target "$name" &
done
wait

failed=0
for name in "${targets[@]}"; do
  artifacts="build-fuzz/artifacts/$name"
  log="build-fuzz/fuzz_$name.log"
  status=$(cat "build-fuzz/fuzz_$name.status" 2>/dev/null || echo "none")
  if [[ $status == 0 ]]; then
    runs="$(awk '/stat::number_of_executed_units/ {print $2}' "$log")"
    inputs="$(find "build-fuzz/corpus/$name" -type f | wc -l)"
    echo "fuzz_$name: ok, ${runs:-?} runs in ${seconds}s, corpus of $inputs inputs"
  else
    echo "fuzz_$name: FAILED, log $log, input in $artifacts/"
    grep -E -m5 'FUZZ CHECK FAILED|ERROR: |runtime error|SUMMARY' "$log" || tail -n 20 "$log"
    failed=1
  fi
done
exit "$failed"
