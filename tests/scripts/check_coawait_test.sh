#!/usr/bin/env bash
# Runs the co_await check on one sample file per case and compares its verdict.
#   check_coawait_test.sh <check_coawait.sh> <work folder>
set -euo pipefail
check="$1"
work="$2"
label=check_coawait
source "$(dirname "${BASH_SOURCE[0]}")/check_cases.sh"

expect pass Statement 'QCoro::Task<> f() { co_await g(); }'
expect pass Declaration 'QCoro::Task<> f() { const QString device = co_await name(); }'
expect pass Assignment 'QCoro::Task<> f() { std::optional<bool> a; a = co_await ask(x, y); }'
expect pass CoReturn 'QCoro::Task<int> f() { co_return co_await api.call<int, Dto>(std::move(body), cancel); }'
expect pass AfterControl 'QCoro::Task<> f() { if (!done) co_await g(); else co_await h(); for (;;) co_await k(); }'
expect pass CaseBlock 'QCoro::Task<> f(int c) { switch (c) { case 1: { co_await g(); break; } default: co_await h(); } }'
expect pass LambdaInArguments 'void f() { connect(a, &A::b, this, [this]() -> QCoro::Task<> { co_await g(); }); }'
expect pass Constructor 'Foo::Foo() : _a(1), _b {2} { run([]() -> QCoro::Task<> { co_await g(); }); }'
expect pass CommentsAndTexts 'void f() { // x ? co_await y : z
  const char *t = "a ? co_await b : c"; /* f(co_await g) */ auto r = R"(g(co_await h))"; int n = 1'"'"'000; }'
expect pass OperatorOverload 'struct A { Awaiter operator co_await() const; };'
expect refuse Conditional 'QCoro::Task<> f() { const QString device = deviceName ? co_await deviceName() : QString(); }'
expect refuse Argument 'QCoro::Task<> f() { co_return answerBool(co_await std::move(pending)); }'
expect refuse Condition 'QCoro::Task<> f() { if (!co_await lock.lock()) co_return; }'
expect refuse CompoundAssignment 'QCoro::Task<> f() { total += co_await size(a); }'
expect refuse Operand 'QCoro::Task<> f() { const int n = co_await count() + 1; }'
expect refuse Twice 'QCoro::Task<> f() { co_await a(), co_await b(); }'
expect refuse BracedList 'QCoro::Task<> f() { Json body = {{"device", co_await name()}}; }'
expect refuse ArgumentOnItsOwnLine 'QCoro::Task<> f() { emplace(1,
    co_await g()); }'
expect refuse InsideLambda 'void f() { run([]() -> QCoro::Task<> { use(co_await g()); }); }'

finish
