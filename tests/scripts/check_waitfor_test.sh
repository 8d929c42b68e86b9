#!/usr/bin/env bash
# Runs the waitFor check on one sample file per case and compares its verdict.
#   check_waitfor_test.sh <check_waitfor.sh> <work folder>
set -euo pipefail
check="$1"
work="$2"
label=check_waitfor
source "$(dirname "${BASH_SOURCE[0]}")/check_cases.sh"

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
expect refuse NamespaceAlias 'namespace qc = QCoro;
int main() { qc::waitFor(g()); }'
expect refuse GlobalNamespaceAlias 'namespace qc = ::QCoro;'
expect pass OtherNamespaceAlias 'namespace qc = QCoro::detail;'
expect refuse AfterComment '/* a comment */ int main() { QCoro::waitFor(g()); }'
# A string or a character is not a comment, and what it holds is not code.
expect pass InString 'const char *hint = "QCoro::waitFor(task) hangs on a failure";'
expect refuse AfterSlashesInString 'int main() { QUrl url("http://host"); QCoro::waitFor(g(url)); }'
expect refuse AfterSlashesInRawString 'int main() { auto s = R"x(// )x"; QCoro::waitFor(g(s)); }'
expect refuse AfterSlashCharacters "int main() { if (c == '/' || d == '/') QCoro::waitFor(g()); }"
expect refuse InMacro '#define WAIT(task) QCoro::waitFor(task)'

# Run on the files git knows, the check reads the testkit and the benchmarks' wait (a tree of its own
# with a call in each) and leaves out only third_party/.
tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/tests/testkit" "$tree/bench" "$tree/third_party"
cp "$check" "$(dirname "$check")/cpp_text.pm" "$(dirname "$check")/cpp_sources.sh" "$tree/scripts/"
call='inline void f() { QCoro::waitFor(g()); }'
printf '%s\n' "$call" >"$tree/tests/testkit/wait.h"
printf '%s\n' "$call" >"$tree/bench/bench_wait.h"
printf '%s\n' "$call" >"$tree/third_party/vendored.h"
git -C "$tree" init -q && git -C "$tree" add -A
said=$("$tree/scripts/$(basename "$check")" 2>&1 || true)
for file in tests/testkit/wait.h bench/bench_wait.h; do
  if [[ "$said" == *"$file:1: "* ]]; then record "Tree ${file}" true; else record "Tree ${file}" false "not refused: $said"; fi
done
if [[ "$said" != *third_party* ]]; then record "Tree third_party" true; else record "Tree third_party" false "read: $said"; fi

# The line reported is the line of the call, past a comment of several lines.
printf '/*\n one\n two\n*/\nint main()\n{\n    QCoro::waitFor(g());\n}\n' >"$work/Line.cpp"
said=$("$check" "$work/Line.cpp" 2>&1 || true)
if [[ "$said" == *"Line.cpp:7: "* ]]; then record Line true; else record Line false "expected line 7: $said"; fi

finish
