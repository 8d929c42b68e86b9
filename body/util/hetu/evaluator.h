/*
 * Declares the tree-walking evaluator behind Interpreter: host classes and functions come in
 * through init, source text through eval, and calls from the host through invoke. The exec methods
 * take statements, most of them answering a Flow, while the private eval methods take expressions
 * and answer a Value. Declarations, globals, the stack of locals and the step and text counters
 * are members, so they belong to the object and not to one call of eval or invoke.
 */
#pragma once

#include "util/hetu/external_class.h"
#include "util/hetu/interpreter.h"
#include "util/hetu/syntax_tree.h"
#include "util/hetu/value.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace hetu {

// Walks the syntax tree of the scripts given to one Interpreter and keeps their state.
class Evaluator
{
public:
    Evaluator(const InterpreterLimits &limits, int hostCallSteps);

    void init(QList<std::shared_ptr<ExternalClass>> classes,
        QList<std::pair<QString, HostFunction>> externalFunctions);
    Value eval(const QString &source);
    Value invoke(const QString &function, const QList<Value> &positional);

private:
    // Tells the enclosing statement how the inner one ended, so a return or break can unwind
    // nested blocks by plain C++ returns. The enum carries no value, so a returned one has to
    // travel beside it.
    enum class Flow { Normal, Return, Break, Continue };

    struct Variable
    {
        QString name;
        Value value;
        bool isFinal = false;
    };

    struct ClassEntry
    {
        QHash<QString, std::shared_ptr<const FunDecl>> members; // the declaration in force of each
    };

    class Nesting;
    class Scope;

    [[noreturn]] void fail(const QString &message, int line, int column) const;
    void step(int line, int column) { spend(1, line, column); }
    // Takes a 64-bit count so that a cost worked out from a text length needs no narrowing; step
    // is the one-unit case.
    void spend(qint64 steps, int line, int column);
    // Counts text about to be made against the text limit and the step budget.
    void makeText(qint64 length, int line, int column);
    void declare(const Program &program);

    Flow exec(const Stmt &stmt);
    Flow execBlock(const std::vector<std::unique_ptr<Stmt>> &statements);
    Flow execIf(const Stmt &stmt);
    Flow execWhile(const Stmt &stmt);
    void execVar(const Stmt &stmt);
    bool condition(const Expr &expr);

    Value evaluate(const Expr &expr);
    Value evalName(const Expr &expr);
    Value evalMember(const Expr &expr);
    Value evalCall(const Expr &expr);
    Value evalIndex(const Expr &expr);
    Value evalAssign(const Expr &expr);
    Value evalUnary(const Expr &expr);
    Value evalBinary(const Expr &expr);
    Value evalList(const Expr &expr);
    Value evalMap(const Expr &expr);
    Value arithmetic(Op op, const Value &a, const Value &b, const Expr &at);
    Value compare(Op op, const Value &a, const Value &b, const Expr &at) const;

    Value call(const Value &callee, QList<Value> args, int line, int column);
    Value callScript(const FunDecl &fun, QList<Value> args, int line, int column);
    Value callExternal(
        const QString &classId, const QString &member, QList<Value> args, int line, int column);
    void bindArguments(
        const FunDecl &fun, const QString &fullName, QList<Value> &args, int line, int column) const;

    // A pointer into a vector or a QHash is good only until the next insertion, so look a variable
    // up again after running code that may declare one.
    Variable *findLocal(const QString &name, qsizetype from);
    Variable *findVariable(const QString &name);
    Value readIndex(const Value &container, const Value &key, int line, int column) const;
    Value *elementForWrite(Value &container, const Value &key, const Expr &at) const;
    Value checkedNesting(Value value, const Expr &at) const;

    // These const members rule out assigning an Evaluator; moving an Interpreter hands over the
    // pointer to it instead.
    const qint64 _maxSteps;
    const qint64 _maxText;
    const int _hostCallSteps;
    const int _maxDepth;
    const int _maxNesting;
    const int _maxValueNesting; // lists and maps inside one another

    QHash<QString, std::shared_ptr<ExternalClass>> _bindings;
    QHash<QString, HostFunction> _hostFunctions;
    QHash<QString, ClassEntry> _classes;
    QHash<QString, std::shared_ptr<const FunDecl>> _functions;
    QHash<QString, Variable> _globals;
    std::vector<std::shared_ptr<const Program>> _programs; // keeps every tree read alive

    std::vector<Variable> _locals;
    qsizetype _functionBase = 0; // first local of the running function
    qsizetype _blockBase = 0; // first local of the innermost block
    int _scopeDepth = 0; // 0: top level, where `var` makes a global
    int _calls = 0;
    int _nesting = 0;
    qint64 _steps = 0;
    qint64 _textMade = 0;
    Value _returned;
};

} // namespace hetu
