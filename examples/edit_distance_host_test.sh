#!/usr/bin/env bash
# Checks edit_distance_host from the outside, as its users run it:
#   edit_distance_host_test.sh HOST SAMPLE_ROWS
set -uo pipefail

host=$1
sample_rows=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/edit_distance_host_test.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs the host with the given arguments on standard input $work/stdin;
# leaves the exit status in $status and the output in $work/out, $work/err.
run_host() {
  "$host" "$@" <"$work/stdin" >"$work/out" 2>"$work/err"
  status=$?
}

config() { printf '{"feature_name":"test","encoding":"%s"}' "$1"; }

# Known rows: first text, second text, distance over bytes ("latin"),
# distance over UTF-16 units decoded from UTF-8. The last row ends in CRLF.
known_rows=(
  "kitten" "sitting" 3 3
  "" "abc" 3 3
  "café" "cafe" 2 1
  "日本" "日本語" 3 1
  "😀" "" 4 2
  "ab" $'ac\r' 1 1
)
: >"$work/rows"
: >"$work/latin"
: >"$work/utf8"
for ((i = 0; i < ${#known_rows[@]}; i += 4)); do
  printf '%s\t%s\n' "${known_rows[i]}" "${known_rows[i + 1]}" >>"$work/rows"
  echo "${known_rows[i + 2]}" >>"$work/latin"
  echo "${known_rows[i + 3]}" >>"$work/utf8"
done

# Distances: the default configuration reading a file, and UTF-8 reading
# standard input.
: >"$work/stdin"
run_host "$work/rows"
[[ $status == 0 ]] || fail "latin run exited $status: $(cat "$work/err")"
diff -u "$work/latin" "$work/out" >&2 || fail "latin distances differ"

cp "$work/rows" "$work/stdin"
run_host --config "$(config utf-8)"
[[ $status == 0 ]] || fail "utf-8 run exited $status: $(cat "$work/err")"
diff -u "$work/utf8" "$work/out" >&2 || fail "utf-8 distances differ"

# Lines that are not rows: the rows before them are printed, then the run
# stops with exit status 1 and the line's number.
bad_rows=(
  $'a\tb\nno tab here\nc\td\n' 2 "found no tab"
  $'a\tb\nc\td\n\n' 3 "found no tab"
  $'one\ttwo\tthree\n' 1 "found 2 tabs"
)
for ((i = 0; i < ${#bad_rows[@]}; i += 3)); do
  printf '%s' "${bad_rows[i]}" >"$work/stdin"
  line=${bad_rows[i + 1]}
  run_host -
  [[ $status == 1 ]] || fail "bad line $line: exit status $status, not 1"
  grep -qF "line $line: expected two texts separated by one tab, ${bad_rows[i + 2]}" \
    "$work/err" || fail "bad line $line: message is: $(cat "$work/err")"
  [[ $(wc -l <"$work/out") == $((line - 1)) ]] ||
    fail "bad line $line: printed $(wc -l <"$work/out") distances"
done

# The operator's own refusals reach standard error with exit status 1.
bad_configs=(
  '{"encoding":"utf-8"}' "key 'feature_name' not found"
  'not json' "parse EditDistance config failed"
)
printf 'a\tb\n' >"$work/stdin"
for ((i = 0; i < ${#bad_configs[@]}; i += 2)); do
  run_host --config "${bad_configs[i]}"
  [[ $status == 1 && ! -s $work/out ]] ||
    fail "config ${bad_configs[i]}: exit status $status, output $(cat "$work/out")"
  grep -qF "${bad_configs[i + 1]}" "$work/err" ||
    fail "config ${bad_configs[i]}: message is: $(cat "$work/err")"
done

# The operator list, and the sample in both encodings: one distance a row.
run_host --list
[[ $status == 0 && $(cat "$work/out") == EditDistance ]] ||
  fail "--list: exit status $status, output $(cat "$work/out")"
for encoding in latin utf-8; do
  run_host --config "$(config "$encoding")" "$sample_rows"
  [[ $status == 0 && $(wc -l <"$work/out") == $(wc -l <"$sample_rows") ]] ||
    fail "sample in $encoding: exit status $status, $(cat "$work/err")"
done

((failures == 0)) && echo "all checks passed"
exit $((failures > 0))
