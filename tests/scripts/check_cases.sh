# Sourced by the tests of the source checks: runs the check on one sample file per named case and
# counts the verdicts. The test sets `check` (the script), `work` (a scratch folder) and `label`.
#   expect <pass|refuse> <name> <code>    one case
#   record <name> <true|false> <why>      a case the test judges itself
#   finish                                prints the counts; fails if a case did not hold
rm -rf "$work" && mkdir -p "$work"
passed=0
failed=0

record() {
  if [ "$2" = true ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "$label: case $1: $3" >&2
  fi
}

expect() {
  local verdict=$1 name=$2 file="$work/$2.cpp" got
  printf '%s\n' "$3" >"$file"
  if "$check" "$file" >"$work/$name.out" 2>&1; then got=pass; else got=refuse; fi
  if [ "$got" = "$verdict" ]; then
    record "$name" true
  else
    record "$name" false "expected $verdict, got $got: $(cat "$work/$name.out")"
  fi
}

finish() {
  echo "$label: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
