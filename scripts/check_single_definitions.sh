#!/usr/bin/env bash
# Fails when a function of the library is defined in two of its objects.
# Template code and inline functions are emitted as weak definitions in
# every source that compiles them, and the linker keeps the first copy it
# meets: the order of sources would choose the code that runs, and copies
# compiled among different code need not be the same code. So every global
# or weak function (nm's types T, W and i) of the objects libsorvane.so is
# linked from, those of the target sorvane_core, must be defined in one
# object only. No name is exempt. Local functions (type t) are each
# object's own and never merged, so they are not compared.
#
#   bash scripts/check_single_definitions.sh [BUILD_DIR]   (default build)
#
# BUILD_DIR must have been configured, as scripts/run_tests.sh does; the
# objects are brought up to date first. Prints each function defined more
# than once with its objects, and exits with status 1 if there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
list="$build/sorvane_core_objects.txt"

fail() {
  echo "check_single_definitions: $*" >&2
  exit 1
}

[[ -f $list ]] || fail "no $list: run scripts/run_tests.sh first"
cmake --build "$build" --target sorvane_core >/dev/null
mapfile -t objects <"$list"

# One line per definition: the symbol, a tab, the object.
definitions=$(
  for object in "${objects[@]}"; do
    [[ -f $object ]] || fail "no object $object"
    nm --defined-only "$object" |
      awk -v object="${object#"$PWD/"}" '$2 ~ /^[TWi]$/ { print $3 "\t" object }'
  done | sort
)
functions=$(cut -f1 <<<"$definitions" | sort -u | wc -l)

# Each symbol defined more than once, demangled, with its objects.
repeated=$(awk -F'\t' '
  $1 == symbol { objects = objects ", " $2; ++count; next }
  { if (count > 1) print symbol "\n    in " objects
    symbol = $1; objects = $2; count = 1 }
  END { if (count > 1) print symbol "\n    in " objects }
' <<<"$definitions" | c++filt)

if [[ -n $repeated ]]; then
  echo "check_single_definitions: functions defined in more than one object:" >&2
  echo "$repeated" | sed 's/^\([^ ]\)/  \1/' >&2
  fail "$(grep -c '^    in ' <<<"$repeated") of $functions functions defined more than once"
fi
echo "check_single_definitions: ${#objects[@]} objects, $functions global and weak functions, each defined once"
