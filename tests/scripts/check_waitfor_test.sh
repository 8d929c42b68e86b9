#!/usr/bin/env bash
# Runs the waitFor check on one sample file per case and compares its verdict.
#   check_waitfor_test.sh <check_waitfor.sh> <work folder>
set -euo pipefail
check="$1"
work="$2"
rm -rf "$work" && mkdir -p "$work"
passed=0
failed=0

expect() { # expect <pass|refuse> <name> <code>
  local verdict=$1 name=$2 file="$work/$2.cpp"
  printf '%s\n' "$3" >"$file"
  if "$check" "$file" >"$work/$name.out" 2>&1; then got=pass; else got=refuse; fi
  if [ "$got" = "$verdict" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "check_waitfor: case $name: expected $verdict, got $got: $(cat "$work/$name.out")" >&2
  fi
}

expect pass TestkitWait 'TEST(A, B) { EXPECT_TRUE(waitFor(page->vm()->openChapter(0, id))); }'
expect pass BenchWait 'int main() { benchWait(store.preInit(dir), "the settings store"); }'
expect pass OtherQCoro 'QCoro::Task<> f() { co_await QCoro::sleepFor(1s); }'
expect pass OwnMember 'QCoro::Task<> Client::waitFor(std::chrono::milliseconds delay) { co_return; }'
expect pass InComments 'void f() { // QCoro::waitFor hangs on a failure
  /* QCoro::waitFor(
     task) */ }'
expect refuse Call 'int main() { QCoro::waitFor(store.preInit(dir)); }'
expect refuse Value 'int main() { const int n = QCoro::waitFor(count()); }'
expect refuse Spaced 'int main() { QCoro :: waitFor(g()); }'
expect refuse UsingDeclaration 'using QCoro::waitFor;'
expect refuse UsingNamespace 'using namespace QCoro;
int main() { waitFor(g()); }'
expect refuse AfterComment '/* a comment */ int main() { QCoro::waitFor(g()); }'

# The line reported is the line of the call, past a comment of several lines.
printf '/*\n one\n two\n*/\nint main()\n{\n    QCoro::waitFor(g());\n}\n' >"$work/Line.cpp"
said=$("$check" "$work/Line.cpp" 2>&1 || true)
if [[ "$said" == *"Line.cpp:7: "* ]]; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "check_waitfor: case Line: expected line 7: $said" >&2
fi

echo "check_waitfor: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
