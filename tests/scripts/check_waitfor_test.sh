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
expect refuse AfterComment '/* a comment */ int main() { QCoro::waitFor(g()); }'

# The line reported is the line of the call, past a comment of several lines.
printf '/*\n one\n two\n*/\nint main()\n{\n    QCoro::waitFor(g());\n}\n' >"$work/Line.cpp"
said=$("$check" "$work/Line.cpp" 2>&1 || true)
if [[ "$said" == *"Line.cpp:7: "* ]]; then record Line true; else record Line false "expected line 7: $said"; fi

finish
