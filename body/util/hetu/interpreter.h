#pragma once

#include "util/hetu/external_class.h"
#include "util/hetu/script_error.h"
#include "util/hetu/value.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace hetu {

class Evaluator;

struct InterpreterLimits
{
    // Statements and expressions evaluated over the interpreter's life; text made and host calls
    // count as work too (see Interpreter).
    int maxSteps = 1'000'000;
    int maxDepth = 200; // nested calls, nesting levels in the source, and host continuations
    // UTF-16 units of text the scripts may make over the interpreter's life.
    qint64 maxText = qint64(64) << 20;
};

// One script run: the external classes and functions it may call, the declarations and globals it
// has read, and the limits that stop a run that loops or nests without end. Interpreters share
// nothing; every failure is a ScriptError.
//
// The language: `external class X { static fun m(a: str, [b: num?]); }` declarations (a later
// declaration of a member is the one in force), `fun name { }` / `fun name(a, [b]) { }`, `var` and
// `final` variables, `return`, `if`/`else`, `while`, `break`, `continue`, assignment (`=`, `+=`,
// `-=`, `*=`, `/=`, also to list items and map keys), `+ - * / %` (`/` answers a real), `==`, `!=`,
// `< <= > >=`, `&& || !`, calls, `X.m(...)` members, list `[...]` and map `{"k": v}` literals,
// indexing; semicolons may be left out at line ends.
//
// The step budget counts work: one step per statement and expression, one more per 1024 units of
// text a concatenation makes, and hostCallSteps per call of a host function or member.
class Interpreter
{
public:
    using Limits = InterpreterLimits;
    static constexpr int hostCallSteps = 100;

    explicit Interpreter(Limits limits = {});
    ~Interpreter();
    Interpreter(Interpreter &&) noexcept;
    Interpreter &operator=(Interpreter &&) noexcept;

    void init(QList<std::shared_ptr<ExternalClass>> classes,
        QList<std::pair<QString, HostFunction>> externalFunctions);
    // Reads the declarations of the source, then runs its top-level statements in order; answers the
    // value of the last top-level expression statement (null when there is none).
    Value eval(const QString &source);
    // Calls a script function declared by an earlier eval.
    Value invoke(const QString &function, const QList<Value> &positional);
    const Limits &limits() const { return _limits; }

private:
    Limits _limits;
    std::unique_ptr<Evaluator> _evaluator;
};

} // namespace hetu
