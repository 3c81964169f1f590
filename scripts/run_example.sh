#!/usr/bin/env bash
# Fresh Debian 12 machine, as root: installs what is missing, builds into
# build/ and runs the example host over examples/sample_rows.tsv, once
# counting bytes ("latin") and once counting UTF-8-decoded characters
# ("utf-8"). Each distance is printed beside its row; the operator's own
# log line (its chosen encoding) goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

host=build/edit_distance_host
rows=examples/sample_rows.tsv

echo
echo "== operators registered by build/libsorvane.so"
"$host" --list
for encoding in latin utf-8; do
  config="{\"feature_name\":\"demo\",\"encoding\":\"$encoding\"}"
  echo
  echo "== $host --config '$config' $rows"
  "$host" --config "$config" "$rows" | paste - "$rows"
done
