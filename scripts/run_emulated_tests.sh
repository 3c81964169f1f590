#!/usr/bin/env bash
# The distance tests on emulated processors, so that the code the library
# picks at run time for processors without AVX2 or SSSE3 runs too: the
# machines CI runs on have both. qemu-user's processor models are what
# __builtin_cpu_supports sees, and so what the library reads
# (processor_features.h), as tests/cpu_features_probe prints it:
#   Nehalem  SSSE3, no AVX2 or AVX-512: wide decoding, SSE2 unit compares
#   qemu64   none beyond SSE2: scalar decoding, SSE2 unit compares
# Builds build/ as scripts/run_tests.sh does and runs, whole, each test
# program whose tests carry the CTest label "emulated" (tests/CMakeLists.txt
# gives it to the distance tests) on each model. Each qemu-user process runs
# one program on one thread, so the (model, program) pairs run side by side,
# up to nproc at once; each pair's output is kept apart and all are printed
# afterwards in a fixed order (model, then program) with the seconds each
# took. The run fails if any pair fails.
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
models=(Nehalem qemu64)

# model, then what the library must read there: each feature it asks
# for, shown (1) or not (0)
check_model() {
  local model=$1 expected=$2 seen
  seen=$(qemu-x86_64 -cpu "$model" build/tests/cpu_features_probe)
  echo "processor model $model: $seen"
  if [[ "$seen" != "$expected" ]]; then
    echo "processor model $model: expected $expected" >&2
    exit 1
  fi
}

for model in "${models[@]}"; do
  case $model in
    Nehalem) check_model "$model" "ssse3=1 avx2=0 avx512bw_and_bmi=0" ;;
    qemu64) check_model "$model" "ssse3=0 avx2=0 avx512bw_and_bmi=0" ;;
  esac
done

work=$(mktemp -d "${TMPDIR:-/tmp}/run_emulated_tests.XXXXXX")
# Pairs still running when the script stops early are stopped with it.
trap 'kill $(jobs -pr) 2>/dev/null || true; rm -rf "$work"' EXIT

# Runs one program on one model; its output goes to $3.out, and its exit
# status and the seconds it took to $3.status (written last, so a pair with
# no status file did not finish).
run_pair() {
  local model=$1 program=$2 out=$3 started=$SECONDS status=0
  qemu-x86_64 -cpu "$model" "$program" --gtest_brief=1 >"$out.out" 2>&1 ||
    status=$?
  echo "$status $((SECONDS - started))" >"$out.status"
}

# Both models of a program start together, so that the longest programs
# do not wait behind the short ones of the other model.
slots=$(nproc)
running=0
for index in "${!programs[@]}"; do
  for model in "${models[@]}"; do
    if ((running >= slots)); then
      wait -n || true
      running=$((running - 1))
    fi
    run_pair "$model" "${programs[$index]}" "$work/$model.$index" &
    running=$((running + 1))
  done
done
wait

failed=()
for model in "${models[@]}"; do
  for index in "${!programs[@]}"; do
    program=${programs[$index]}
    out="$work/$model.$index"
    status=1 seconds=?
    if [[ -f $out.status ]]; then
      read -r status seconds <"$out.status"
    fi
    echo "--- ${program##*/} on processor model $model ($seconds s)"
    cat "$out.out" 2>/dev/null || true
    if [[ $status != 0 ]]; then
      echo "--- ${program##*/} on processor model $model: FAILED (status $status)"
      failed+=("${program##*/} on $model")
    fi
  done
done
if ((${#failed[@]})); then
  printf 'emulated run failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "emulated processor models run: ${models[*]}"
