#!/usr/bin/env bash
# Builds libsorvane.so as it was at COMMIT (required: any name of a commit
# that git rev-parse takes) into build-baseline/, for the row benchmark's
# --baseline:
#   bash scripts/build_baseline.sh COMMIT
#   build/bench/edit_distance_row_bench \
#     --baseline build-baseline/libsorvane.so
# The commit's files are exported with `git archive` into a cache outside
# the checkout, one directory per commit, so neither the work tree nor the
# repository changes. The last line printed is the library's path.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
if [[ $# -ne 1 || -z $1 ]]; then
  echo "usage: bash scripts/build_baseline.sh COMMIT" >&2
  exit 2
fi
commit="$1"

bash scripts/install_deps.sh >&2

sha="$(git rev-parse --verify --quiet "$commit^{commit}")" || {
  echo "build_baseline: no commit '$commit' in this repository" \
    "(a shallow clone needs 'git fetch --unshallow')" >&2
  exit 1
}

sources="${SORVANE_CACHE:-$HOME/.cache/sorvane}/baseline-sources/$sha"
if [[ ! -f "$sources/.complete" ]]; then
  rm -rf "$sources"
  mkdir -p "$sources"
  git archive --format=tar "$sha" | tar -x -C "$sources"
  touch "$sources/.complete"
fi

# A build tree made from another commit's sources is started afresh: CMake
# refuses to switch sources, and archived files carry their commit's time,
# which may be older than the objects already built.
build="$root/build-baseline"
home="CMAKE_HOME_DIRECTORY:INTERNAL=$sources"
if [[ -f "$build/CMakeCache.txt" ]] &&
  ! grep -qxF "$home" "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi

# -fno-gnu-unique: g++ gives statics of inline functions and templates (a
# thread's table, variant dispatch tables) STB_GNU_UNIQUE binding, and the
# loader keeps one object per such name for the whole process, RTLD_LOCAL
# or not. Loaded beside the current build, the baseline would then use the
# objects of whichever copy came first. The flag changes symbol binding
# only, not the code.
cmake -S "$sources" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-fno-gnu-unique -DSORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target sorvane >&2
echo "$sha" > "$build/baseline-commit"

echo "build_baseline: libsorvane.so of $sha" >&2
echo "$build/libsorvane.so"
