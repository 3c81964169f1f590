#!/usr/bin/env bash
# Runs the example host's main job under valgrind memcheck, in both
# encodings and over a bad line: any memory error or any leaked block
# (definitely or indirectly lost) fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh valgrind
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target edit_distance_host

memcheck=(valgrind --quiet --error-exitcode=99 --leak-check=full
          --errors-for-leak-kinds=definite,indirect
          --show-leak-kinds=definite,indirect)
host=build/edit_distance_host
rows=examples/sample_rows.tsv

for encoding in latin utf-8; do
  "${memcheck[@]}" "$host" \
    --config "{\"feature_name\":\"demo\",\"encoding\":\"$encoding\"}" \
    "$rows" >/dev/null
  echo "valgrind: main job ($encoding) clean"
done

# A failing run must release everything as well.
status=0
printf 'a\tb\nno tab here\n' | "${memcheck[@]}" "$host" - >/dev/null 2>&1 ||
  status=$?
if [[ $status -eq 99 || $status -eq 0 ]]; then
  echo "valgrind: run with a bad line gave status $status" >&2
  exit 1
fi
echo "valgrind: run with a bad line clean (status $status)"
