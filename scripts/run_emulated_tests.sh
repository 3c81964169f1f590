#!/usr/bin/env bash
# The distance tests on emulated processors, so that the code the library
# picks at run time for processors without AVX2 or SSSE3 runs too: the
# machines CI runs on have both. qemu-user's processor models are what
# __builtin_cpu_supports sees:
#   Nehalem  SSE2 and SSSE3, no AVX2: wide decoding, SSE2 unit compares
#   qemu64   SSE2 only: scalar decoding, SSE2 unit compares
# Builds build/ as scripts/run_tests.sh does and runs, whole, each test
# program whose tests carry the CTest label "emulated" (tests/CMakeLists.txt
# gives it to the distance tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh qemu-user jq
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

# GoogleTest's discovery makes one CTest test per case, each running its
# program with a filter: the programs are the tests' executables, once each.
listing=$(ctest --test-dir build -L '^emulated$' --show-only=json-v1)
found=$(jq -r '[.tests[].command[0]] | unique | .[]' <<<"$listing")
if [[ -z $found ]]; then
  echo "no test carries the CTest label \"emulated\"" >&2
  exit 1
fi
mapfile -t programs <<<"$found"

# model, then the extensions it must show and must not show
check_model() {
  local model=$1 expected=$2 seen
  seen=$(qemu-x86_64 -cpu "$model" build/tests/cpu_features_probe)
  echo "processor model $model: $seen"
  if [[ "$seen" != "$expected" ]]; then
    echo "processor model $model: expected $expected" >&2
    exit 1
  fi
}

for model in Nehalem qemu64; do
  case $model in
    Nehalem) check_model "$model" "sse2=1 ssse3=1 avx2=0" ;;
    qemu64) check_model "$model" "sse2=1 ssse3=0 avx2=0" ;;
  esac
  for program in "${programs[@]}"; do
    echo "--- ${program##*/} on processor model $model"
    qemu-x86_64 -cpu "$model" "$program" --gtest_brief=1
  done
done
echo "emulated processor models run: Nehalem qemu64"
