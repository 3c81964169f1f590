#!/usr/bin/env bash
# Fresh Debian 12 machine, as root: installs what is missing, builds the
# library and the example host into build/ (build/libsorvane.so,
# build/edit_distance_host) and runs the host over examples/sample_rows.tsv,
# once counting bytes ("latin") and once counting the 16-bit units of the
# decoded UTF-8 ("utf-8"; an emoji counts 2). The host prints one distance
# a row; paste sets each beside its row. The operator's own log line (its
# chosen encoding) goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target sorvane edit_distance_host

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
