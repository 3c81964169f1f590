#!/usr/bin/env bash
# Keeps the README's complete host true as written. Runs the README's own
# commands that build and run examples/minimal_host.cc, and checks, stopping
# at the first that fails:
#   - every line of the README's excerpt stands in the program, in order;
#   - the program prints the README's output;
#   - GLOG_minloglevel=1 silences the INFO lines, as the README says;
#   - a path that is no loadable library ends the host with status 1 and
#     the loader's message.
# Needs build/libsorvane.so, as scripts/run_tests.sh or
# scripts/run_example.sh leave it.
set -euo pipefail
cd "$(dirname "$0")/.."

readme=README.md
program=examples/minimal_host.cc
host=build/minimal_host
work=$(mktemp -d "${TMPDIR:-/tmp}/check_readme_host.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Writes to $work/$1 the lines of the fenced block right after the line
# "<!-- scripts/check_readme_host.sh: $1 -->" of the README.
extract_block() {
  awk -v marker="<!-- scripts/check_readme_host.sh: $1 -->" '
    $0 == marker { state = 1; next }
    state == 1 && /^```/ { state = 2; next }
    state == 2 && /^```/ { exit }
    state == 2 { print }
  ' "$readme" >"$work/$1"
  [[ -s $work/$1 ]] || fail "$readme has no \"$1\" block"
}

extract_block excerpt
extract_block "build and run"
extract_block output
[[ -f build/libsorvane.so ]] ||
  fail "build/libsorvane.so is missing: run scripts/run_tests.sh first"

# A line "// ..." of the excerpt stands for lines left out.
missing=$(awk '
  FNR == NR { lines[++count] = $0; next }
  /^[ ]*\/\/ \.\.\.$/ { next }
  {
    found = 0
    while (!found && at < count) found = lines[++at] == $0
    if (!found) { print FNR ": " $0; exit }
  }
' "$program" "$work/excerpt")
[[ -z $missing ]] ||
  fail "excerpt line not in $program (in its order): $missing"

# The README's commands as they stand, from the checkout.
rm -f "$host"
bash -euo pipefail "$work/build and run" >"$work/out" 2>"$work/err" ||
  fail "the README's commands failed: $(cat "$work/err")"
diff -u "$work/output" "$work/out" >&2 ||
  fail "the output differs from the README's"
grep -q "with text encoding: UTF-8" "$work/err" ||
  fail "no INFO line on standard error: $(cat "$work/err")"

GLOG_minloglevel=1 "$host" >"$work/quiet_out" 2>"$work/quiet_err" ||
  fail "GLOG_minloglevel=1: exit status $?"
cmp -s "$work/output" "$work/quiet_out" ||
  fail "GLOG_minloglevel=1: the output differs"
if grep -q '^I[0-9]' "$work/quiet_err"; then
  fail "GLOG_minloglevel=1 left INFO lines: $(cat "$work/quiet_err")"
fi

status=0
"$host" "$work/no_such_library.so" >/dev/null 2>"$work/load_err" || status=$?
[[ $status == 1 ]] || fail "a missing library: exit status $status, not 1"
grep -qF "minimal_host: $work/no_such_library.so: cannot open shared object file" \
  "$work/load_err" || fail "a missing library: the message is: $(cat "$work/load_err")"

echo "README host: all checks passed"
