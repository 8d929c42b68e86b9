/*
 * Runs scripts by walking their syntax tree. Source text is parsed, its classes and functions are
 * registered, and its statements then run through two mutually recursive walkers, one for
 * statements and one for expressions; calls branch off to script functions or to functions the
 * host supplies, which have to be registered before a script calls them. Locals of the active
 * calls share one flat stack, and two base marks decide what a name can see in it. A returned
 * value waits in a member while a flow code unwinds the statements around it. Budgets for steps,
 * text and depth are charged along the way, and a breach or a script mistake ends the run as a
 * thrown ScriptError.
 */
#include "util/hetu/evaluator.h"

#include "util/hetu/lexer.h"
#include "util/hetu/parser.h"
#include "util/hetu/script_error.h"

#include <cmath>
#include <limits>

namespace hetu {

namespace {

// Evaluation may nest this many times deeper than calls may (expressions and blocks inside calls).
constexpr int nestingPerCall = 10;
// Lists and maps may nest this many times deeper than calls may.
constexpr int valueNestingPerCall = 5;
// The longest text a script may make, in UTF-16 units: far beyond any chapter, far below what would
// exhaust memory.
constexpr qsizetype maxTextLength = qsizetype(1) << 24;
// Making this many units of text costs one step.
constexpr qint64 textPerStep = 1024;

// A script function as a value. It shares ownership of the declaration, so a value taken before
// the name is declared again still runs the earlier body.
class ScriptFunction : public Callable
{
public:
    explicit ScriptFunction(std::shared_ptr<const FunDecl> decl)
        : decl(std::move(decl))
    { }
    QString name() const override { return decl->name; }

    std::shared_ptr<const FunDecl> decl;
};

// Resolved when called, so that the declaration in force and the binding of that moment apply.
class ExternalMember : public Callable
{
public:
    ExternalMember(QString classId, QString member)
        : classId(std::move(classId))
        , member(std::move(member))
    { }
    QString name() const override { return classId + QLatin1Char('.') + member; }

    QString classId;
    QString member;
};

// A host function as a value. It carries the name alone; call() looks the function up in
// _hostFunctions when the call happens.
class ExternalFunction : public Callable
{
public:
    explicit ExternalFunction(QString functionName)
        : functionName(std::move(functionName))
    { }
    QString name() const override { return functionName; }

    QString functionName;
};

// The operator a compound assignment applies: += is +.
Op arithmeticOf(Op assignment)
{
    // Expects a compound assignment: whatever is not +=, -= or *= becomes a division. evalAssign
    // handles plain = before it asks.
    switch (assignment) {
    case Op::AddAssign:
        return Op::Add;
    case Op::SubAssign:
        return Op::Sub;
    case Op::MulAssign:
        return Op::Mul;
    default:
        return Op::Div;
    }
}

// Serves the error text of arithmetic(), which handles just these five operators, so the default
// stands for the remainder.
QString symbolOf(Op op)
{
    switch (op) {
    case Op::Add:
        return QStringLiteral("+");
    case Op::Sub:
        return QStringLiteral("-");
    case Op::Mul:
        return QStringLiteral("*");
    case Op::Div:
        return QStringLiteral("/");
    default:
        return QStringLiteral("%");
    }
}

QString kindOf(const Value &value)
{
    return Value::kindName(value.kind());
}

// Whether a value may be passed for a parameter of a declared type.
bool accepts(const Param &param, const Value &value)
{
    const QString &type = param.type;
    // Null is settled before the type names are compared. An optional parameter takes it whatever
    // its type, which is what lets bindArguments fill an omitted `int` with an empty value.
    if (value.isNull())
        return param.nullable || param.optional || type.isEmpty() || type == u"any" || type == u"dynamic"
            || type == u"null";
    // `num` takes either kind of number, while the checks below want one exact kind: the integer 3
    // is refused for a `float` parameter, since nothing is converted here.
    if (type == u"num")
        return value.isNumber();
    if (type == u"int")
        return value.kind() == Value::Kind::Int;
    if (type == u"float" || type == u"double")
        return value.kind() == Value::Kind::Real;
    if (type == u"str" || type == u"String")
        return value.kind() == Value::Kind::Str;
    if (type == u"bool")
        return value.kind() == Value::Kind::Bool;
    if (type == u"List")
        return value.kind() == Value::Kind::List;
    if (type == u"Map")
        return value.kind() == Value::Kind::Map;
    // Null has already been answered above, so a value that gets here cannot fit the type `null`.
    if (type == u"null")
        return false;
    return true; // untyped, any, or a type the language does not check
}

} // namespace

// Counts one level of evaluation for as long as it lives.
class Evaluator::Nesting
{
public:
    Nesting(Evaluator &evaluator, int line, int column)
        : _evaluator(evaluator)
    {
        // The limit itself is allowed: with a limit of 10 the tenth level runs and the eleventh
        // fails.
        if (++_evaluator._nesting > _evaluator._maxNesting) {
            // A constructor that throws gets no destructor call, so the level is given back by
            // hand; otherwise the count would stay one too high after the failure.
            --_evaluator._nesting;
            _evaluator.fail(QStringLiteral("depth exceeded (more than %1 nested evaluations)")
                                .arg(_evaluator._maxNesting),
                line, column);
        }
    }
    ~Nesting() { --_evaluator._nesting; }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;

private:
    Evaluator &_evaluator;
};

// A block or a function's scope: its locals are dropped when it ends, however it ends.
class Evaluator::Scope
{
public:
    // Saves the marks of the enclosing scope, then moves them to the top of the stack. A function
    // moves both, which hides the caller's locals; a block moves _blockBase alone and still sees
    // the locals around it. With 3 locals on the stack, a call sets both marks to 3; after two
    // parameters, a block inside it sets _blockBase to 5 and leaves _functionBase at 3.
    Scope(Evaluator &evaluator, bool function)
        : _evaluator(evaluator)
        , _functionBase(evaluator._functionBase)
        , _blockBase(evaluator._blockBase)
        , _scopeDepth(evaluator._scopeDepth)
        , _size(qsizetype(evaluator._locals.size()))
    {
        if (function) {
            _evaluator._functionBase = _size;
            // Set to 1 rather than raised, but in either case above 0, which is what makes execVar
            // put a declaration among the locals and not the globals.
            _evaluator._scopeDepth = 1;
        } else {
            ++_evaluator._scopeDepth;
        }
        _evaluator._blockBase = _size;
    }
    ~Scope()
    {
        // Runs during exception unwinding too, so a script that fails deep inside calls leaves the
        // stack and the marks as they were before the scope opened.
        _evaluator._locals.resize(size_t(_size));
        _evaluator._functionBase = _functionBase;
        _evaluator._blockBase = _blockBase;
        _evaluator._scopeDepth = _scopeDepth;
    }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    Evaluator &_evaluator;
    qsizetype _functionBase;
    qsizetype _blockBase;
    int _scopeDepth;
    qsizetype _size;
};

// Limits are clamped so that the evaluator can always take at least one step and one call. The two
// nesting limits derive from the clamped depth: a maxDepth of 100 gives 1000 nested evaluations
// and 500 levels of lists and maps, and a maxDepth of 0 counts as 1 and gives 10 and 5.
Evaluator::Evaluator(const InterpreterLimits &limits, int hostCallSteps)
    : _maxSteps(std::max(1, limits.maxSteps))
    , _maxText(std::max<qint64>(0, limits.maxText))
    , _hostCallSteps(std::max(0, hostCallSteps))
    , _maxDepth(std::max(1, limits.maxDepth))
    , _maxNesting(std::max(1, limits.maxDepth) * nestingPerCall)
    , _maxValueNesting(std::max(1, limits.maxDepth) * valueNestingPerCall)
{ }

// Both lists are taken by value so that their items can be moved out. A null binding is skipped,
// and of two entries with the same id or name the later one stays.
void Evaluator::init(
    QList<std::shared_ptr<ExternalClass>> classes, QList<std::pair<QString, HostFunction>> externalFunctions)
{
    for (auto &binding : classes) {
        if (binding)
            _bindings.insert(binding->id(), std::move(binding));
    }
    for (auto &[name, function] : externalFunctions)
        _hostFunctions.insert(name, std::move(function));
}

// Never returns. Functions such as evalName and readIndex end in a call to it with no return
// statement after it, so it has to go on throwing on every path.
void Evaluator::fail(const QString &message, int line, int column) const
{
    throw ScriptError(message + positionText(line, column));
}

// The cost is added before the test, and the budget itself may be used up: with 100 steps allowed,
// a total of 100 passes and 101 fails.
void Evaluator::spend(qint64 steps, int line, int column)
{
    _steps += steps;
    if (_steps > _maxSteps)
        fail(QStringLiteral("step budget exceeded (more than %1 steps)").arg(_maxSteps), line, column);
}

// Charges the text budget first, then the step budget. The division drops the remainder, so 3000
// units cost 2 steps and 1000 cost none; joins too short to cost a step are still bounded by the
// text budget. Call it before the text is built, so that a refused text takes no memory.
void Evaluator::makeText(qint64 length, int line, int column)
{
    _textMade += length;
    if (_textMade > _maxText)
        fail(QStringLiteral("text budget exceeded (more than %1 characters made)").arg(_maxText), line,
            column);
    spend(length / textPerStep, line, column);
}

// The result is the value of the last top-level expression statement, or of a top-level return.
// Other statements leave it alone: `1; var x = 2;` gives 1, and expressions inside a loop or block
// do not count.
Value Evaluator::eval(const QString &source)
{
    std::shared_ptr<const Program> program = Parser(source, _maxDepth).parse();
    _programs.push_back(program);
    // Declarations are registered before the first statement runs, so a statement may call a
    // function written further down. A parse that throws has changed none of them.
    declare(*program);
    Value last;
    for (const auto &stmt : program->statements) {
        // Expression statements bypass exec(), which would discard their value, so the step that
        // exec() charges is charged here.
        if (stmt->kind == Stmt::Kind::Expression) {
            step(stmt->line, stmt->column);
            last = evaluate(*stmt->expr);
            continue;
        }
        // The parser lets no break or continue stand outside a loop; a top-level return ends the run.
        if (exec(*stmt) == Flow::Return)
            return std::exchange(_returned, Value());
    }
    return last;
}

// Adds to what earlier programs declared: a class declared again keeps its old members beside the
// new ones, and a function declared again replaces the one of that name.
void Evaluator::declare(const Program &program)
{
    for (const ClassDecl &decl : program.classes) {
        ClassEntry &entry = _classes[decl.name];
        for (const auto &member : decl.members)
            entry.members.insert(member->name, member); // a later declaration replaces an earlier one
    }
    for (const auto &fun : program.functions)
        _functions.insert(fun->name, fun);
}

// Entry for the host, which has no place in a script to report: an unknown name fails without a
// position, and a wrong argument is reported at the function's declaration. Only script functions
// are found here, not host functions.
Value Evaluator::invoke(const QString &function, const QList<Value> &positional)
{
    const auto found = _functions.constFind(function);
    if (found == _functions.constEnd())
        throw ScriptError(undefined(function));
    return callScript(**found, positional, (*found)->line, (*found)->column);
}

// Runs one statement and tells the caller how it ended. Anything but Normal makes the enclosing
// blocks stop early, until a loop takes Break or Continue, or callScript or eval takes Return.
Evaluator::Flow Evaluator::exec(const Stmt &stmt)
{
    Nesting nesting(*this, stmt.line, stmt.column);
    step(stmt.line, stmt.column);
    switch (stmt.kind) {
    case Stmt::Kind::Expression:
        evaluate(*stmt.expr);
        return Flow::Normal;
    case Stmt::Kind::Var:
        execVar(stmt);
        return Flow::Normal;
    case Stmt::Kind::Return:
        // The value is computed while the function's locals still exist, and it waits in _returned
        // until callScript or eval takes it. A bare `return` stores an empty value, so nothing
        // from an earlier return can show through.
        _returned = stmt.expr ? evaluate(*stmt.expr) : Value();
        return Flow::Return;
    case Stmt::Kind::If:
        return execIf(stmt);
    case Stmt::Kind::While:
        return execWhile(stmt);
    case Stmt::Kind::Block: {
        // The scope is opened here and not in execBlock, because callScript runs a function body
        // through execBlock inside a scope of its own.
        Scope scope(*this, false);
        return execBlock(stmt.statements);
    }
    case Stmt::Kind::Break:
        return Flow::Break;
    case Stmt::Kind::Continue:
        return Flow::Continue;
    }
    return Flow::Normal;
}

// Opens no scope. A function's parameters and the outermost locals of its body therefore share one
// block, and a `var` there that repeats a parameter's name is refused.
Evaluator::Flow Evaluator::execBlock(const std::vector<std::unique_ptr<Stmt>> &statements)
{
    for (const auto &stmt : statements) {
        const Flow flow = exec(*stmt);
        if (flow != Flow::Normal)
            return flow;
    }
    return Flow::Normal;
}

Evaluator::Flow Evaluator::execIf(const Stmt &stmt)
{
    if (condition(*stmt.expr))
        return exec(*stmt.body);
    if (stmt.elseBody)
        return exec(*stmt.elseBody);
    return Flow::Normal;
}

// Continue needs no branch of its own: the body has already stopped at it, so the loop charges its
// step and tests the condition again. Break ends here as Normal, so that it does not also stop a
// loop further out.
Evaluator::Flow Evaluator::execWhile(const Stmt &stmt)
{
    while (condition(*stmt.expr)) {
        const Flow flow = exec(*stmt.body);
        if (flow == Flow::Break)
            break;
        if (flow == Flow::Return)
            return flow;
        step(stmt.line, stmt.column); // an empty body still spends the budget
    }
    return Flow::Normal;
}

// Accepts bool alone; no number, text or null stands for true or false.
bool Evaluator::condition(const Expr &expr)
{
    const Value value = evaluate(expr);
    if (value.kind() != Value::Kind::Bool)
        fail(QStringLiteral("a condition must be bool, not %1").arg(kindOf(value)), expr.line, expr.column);
    return value.toBool();
}

void Evaluator::execVar(const Stmt &stmt)
{
    // The initialiser runs before the name exists, so in an inner block `var x = x + 1` reads the
    // outer x.
    Value value = stmt.expr ? evaluate(*stmt.expr) : Value();
    if (_scopeDepth == 0) {
        if (_globals.contains(stmt.name))
            fail(QStringLiteral("%1 is already defined").arg(stmt.name), stmt.line, stmt.column);
        _globals.insert(stmt.name, Variable {stmt.name, std::move(value), stmt.isFinal});
        return;
    }
    // Looks no further than the current block, so an inner block may reuse a name from an outer
    // one and hide it until the block ends.
    if (findLocal(stmt.name, _blockBase))
        fail(QStringLiteral("%1 is already defined").arg(stmt.name), stmt.line, stmt.column);
    // May move the whole stack in memory. A Variable pointer from findLocal or findVariable must
    // not be kept across anything that can declare a variable.
    _locals.push_back(Variable {stmt.name, std::move(value), stmt.isFinal});
}

// Searches from the newest entry down to `from`, so the innermost of several variables with one
// name wins. Returns null when there is none; the pointer holds only until the stack changes.
Evaluator::Variable *Evaluator::findLocal(const QString &name, qsizetype from)
{
    for (auto i = qsizetype(_locals.size()) - 1; i >= from; --i) {
        if (_locals[size_t(i)].name == name)
            return &_locals[size_t(i)];
    }
    return nullptr;
}

// Stops at _functionBase, so a called function cannot see its caller's locals and goes straight on
// to the globals.
Evaluator::Variable *Evaluator::findVariable(const QString &name)
{
    if (Variable *local = findLocal(name, _functionBase))
        return local;
    const auto global = _globals.find(name);
    return global != _globals.end() ? &*global : nullptr;
}

// Every node entered takes a nesting level and charges a step, literals included: `1 + 2` goes
// through here three times, for the sum and for both operands.
Value Evaluator::evaluate(const Expr &expr)
{
    Nesting nesting(*this, expr.line, expr.column);
    step(expr.line, expr.column);
    switch (expr.kind) {
    case Expr::Kind::Literal:
        return expr.literal;
    case Expr::Kind::Name:
        return evalName(expr);
    case Expr::Kind::List:
        return evalList(expr);
    case Expr::Kind::Map:
        return evalMap(expr);
    case Expr::Kind::Unary:
        return evalUnary(expr);
    case Expr::Kind::Binary:
        return evalBinary(expr);
    case Expr::Kind::Assign:
        return evalAssign(expr);
    case Expr::Kind::Call:
        return evalCall(expr);
    case Expr::Kind::Index:
        return evalIndex(expr);
    case Expr::Kind::Member:
        return evalMember(expr);
    }
    return {};
}

// The order decides which meaning wins: a variable hides a script function of the same name, and
// that hides a host function. A class name alone is an error, as a class exists only as a prefix
// for its members.
Value Evaluator::evalName(const Expr &expr)
{
    if (const Variable *variable = findVariable(expr.name))
        return variable->value;
    if (const auto fun = _functions.constFind(expr.name); fun != _functions.constEnd())
        return Value::function(std::make_shared<ScriptFunction>(*fun));
    if (_hostFunctions.contains(expr.name))
        return Value::function(std::make_shared<ExternalFunction>(expr.name));
    if (_classes.contains(expr.name))
        fail(QStringLiteral("class %1 is no value; call its members as %1.member()").arg(expr.name),
            expr.line, expr.column);
    fail(undefined(expr.name), expr.line, expr.column);
}

Value Evaluator::evalMember(const Expr &expr)
{
    const Expr &object = *expr.left;
    // The name before the dot means a class only when no variable has that name; a variable called
    // like a class hides it, and the access then fails below as a member of a plain value.
    if (object.kind == Expr::Kind::Name && !findVariable(object.name)) {
        const auto entry = _classes.constFind(object.name);
        if (entry == _classes.constEnd())
            fail(undefined(object.name), object.line, object.column);
        if (!entry->members.contains(expr.name))
            fail(undefined(object.name + QLatin1Char('.') + expr.name), expr.line, expr.column);
        return Value::function(std::make_shared<ExternalMember>(object.name, expr.name));
    }
    // Values have no members, so this path always fails. The object is evaluated first to name its
    // kind in the message, and an error inside it is reported instead.
    const Value value = evaluate(object);
    fail(QStringLiteral("a value of type %1 has no member %2").arg(kindOf(value), expr.name), expr.line,
        expr.column);
}

Value Evaluator::evalCall(const Expr &expr)
{
    // The callee comes first, then the arguments from left to right. Whether the callee can be
    // called at all is tested after that, so the arguments' side effects happen even when the call
    // is refused.
    const Value callee = evaluate(*expr.left);
    QList<Value> args;
    args.reserve(qsizetype(expr.items.size()));
    for (const auto &item : expr.items)
        args.append(evaluate(*item));
    return call(callee, std::move(args), expr.line, expr.column);
}

Value Evaluator::call(const Value &callee, QList<Value> args, int line, int column)
{
    // Held for the whole call: it keeps the declaration alive if the running function's name is
    // declared again meanwhile.
    const auto callable = callee.toFunction();
    if (!callable)
        fail(QStringLiteral("a value of type %1 cannot be called").arg(kindOf(callee)), line, column);
    if (const auto *script = dynamic_cast<const ScriptFunction *>(callable.get()))
        return callScript(*script->decl, std::move(args), line, column);
    if (const auto *member = dynamic_cast<const ExternalMember *>(callable.get()))
        return callExternal(member->classId, member->member, std::move(args), line, column);
    const auto *external = dynamic_cast<const ExternalFunction *>(callable.get());
    // A callable of any other class, or a name with no host function behind it, ends at constEnd
    // and is reported as undefined.
    const auto host = external ? _hostFunctions.constFind(external->functionName) : _hostFunctions.constEnd();
    if (host == _hostFunctions.constEnd())
        fail(undefined(callable->name()), line, column);
    // Charged before the host function runs, so a script without enough budget left does not cause
    // its effects.
    spend(_hostCallSteps, line, column);
    return (*host)(args);
}

// Checks the arguments and pads them in place. On return args has exactly one entry per parameter,
// which callScript needs when it pairs them by index. With three parameters, one of them required,
// a call with two arguments passes and gets a third, empty one.
void Evaluator::bindArguments(
    const FunDecl &fun, const QString &fullName, QList<Value> &args, int line, int column) const
{
    const auto declared = fun.params.size();
    if (args.size() > declared)
        fail(QStringLiteral("wrong arity: %1 takes at most %2 argument(s), got %3")
                 .arg(fullName)
                 .arg(declared)
                 .arg(args.size()),
            line, column);
    // Required parameters are taken to come first, so the number of arguments given is also the
    // index of the first one missing.
    if (args.size() < fun.required)
        fail(QStringLiteral("wrong arity: %1 is missing argument %2")
                 .arg(fullName, fun.params.at(args.size()).name),
            line, column);
    while (args.size() < declared)
        args.append(Value()); // an omitted optional parameter
    for (qsizetype i = 0; i < declared; ++i) {
        const Param &param = fun.params.at(i);
        if (!accepts(param, args.at(i)))
            fail(QStringLiteral("argument %1 of %2 must be %3%4, not %5")
                     .arg(param.name, fullName, param.type, param.nullable ? QStringLiteral("?") : QString(),
                         kindOf(args.at(i))),
                line, column);
    }
}

// The arguments already hold values computed in the caller's scope, so the new scope can hide that
// scope before the body starts. A body that ends without a return gives an empty value.
Value Evaluator::callScript(const FunDecl &fun, QList<Value> args, int line, int column)
{
    bindArguments(fun, fun.name, args, line, column);
    // Tested before the count goes up, so a refused call leaves nothing to undo. With a limit of
    // 3, calls pass at counts 0, 1 and 2, and a fourth nested one fails.
    if (_calls >= _maxDepth)
        fail(QStringLiteral("depth exceeded (more than %1 nested calls)").arg(_maxDepth), line, column);
    ++_calls;
    // Lowers the count on every way out, a thrown error included; a plain decrement after the body
    // would be missed then.
    struct CallCount
    {
        int &calls;
        ~CallCount() { --calls; }
    } count {_calls};
    // Must be open before the parameters are pushed: they have to lie above the new base to be
    // visible in the body and to be dropped with it.
    Scope scope(*this, true);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const Param &param = fun.params.at(i);
        _locals.push_back(Variable {param.name, std::move(args[i]), false});
    }
    // Taking the value also empties _returned, so it does not keep a large list or map alive after
    // the call.
    if (execBlock(fun.body) == Flow::Return)
        return std::exchange(_returned, Value());
    return {};
}

// Needs two halves: the script's class declaration, which gives the parameters to check, and the
// host's binding, which gives the code to run. The arguments are checked first, so a bad one is
// reported even when the class has no binding.
Value Evaluator::callExternal(
    const QString &classId, const QString &member, QList<Value> args, int line, int column)
{
    const QString fullName = classId + QLatin1Char('.') + member;
    const auto entry = _classes.constFind(classId);
    if (entry == _classes.constEnd())
        fail(undefined(classId), line, column);
    const auto decl = entry->members.value(member);
    if (!decl)
        fail(undefined(fullName), line, column);
    bindArguments(*decl, fullName, args, line, column);
    const auto binding = _bindings.value(classId);
    if (!binding)
        fail(undefined(classId), line, column);
    // The binding's own failures (an unbound member, a refused argument) keep their text.
    const HostFunction function = binding->member(fullName);
    if (!function)
        throw ScriptError(undefined(fullName));
    spend(_hostCallSteps, line, column);
    return function(args);
}

Value Evaluator::evalList(const Expr &expr)
{
    QList<Value> items;
    items.reserve(qsizetype(expr.items.size()));
    for (const auto &item : expr.items)
        items.append(evaluate(*item));
    return checkedNesting(Value::list(std::move(items)), expr);
}

Value Evaluator::evalMap(const Expr &expr)
{
    Value::Entries entries;
    entries.reserve(qsizetype(expr.items.size()));
    // Keys are fixed in the syntax tree and never evaluated; keys and items run in parallel, with
    // key i belonging to item i.
    for (size_t i = 0; i < expr.items.size(); ++i)
        entries.append({expr.keys.at(qsizetype(i)), evaluate(*expr.items[i])});
    return checkedNesting(Value::map(std::move(entries)), expr);
}

// Passes the value through unless it is too deep. A value exactly at the limit is accepted.
Value Evaluator::checkedNesting(Value value, const Expr &at) const
{
    if (value.nesting() > _maxValueNesting)
        fail(QStringLiteral("value nested too deep (more than %1 levels)").arg(_maxValueNesting), at.line,
            at.column);
    return value;
}

Value Evaluator::evalIndex(const Expr &expr)
{
    const Value container = evaluate(*expr.left);
    const Value key = evaluate(*expr.right);
    return readIndex(container, key, expr.line, expr.column);
}

Value Evaluator::readIndex(const Value &container, const Value &key, int line, int column) const
{
    if (container.kind() == Value::Kind::List) {
        if (key.kind() != Value::Kind::Int)
            fail(QStringLiteral("a list index must be int, not %1").arg(kindOf(key)), line, column);
        const QList<Value> items = container.toList();
        // Compared as 64-bit integers before the cast to qsizetype. Negative indexes are refused
        // rather than counted from the end, and in a list of length 3 the last valid index is 2.
        if (key.toInt() < 0 || key.toInt() >= items.size())
            fail(QStringLiteral("index %1 out of range (length %2)").arg(key.toInt()).arg(items.size()), line,
                column);
        return items.at(qsizetype(key.toInt()));
    }
    if (container.kind() == Value::Kind::Map) {
        if (key.kind() != Value::Kind::Str)
            fail(QStringLiteral("a map key must be str, not %1").arg(kindOf(key)), line, column);
        return container.mapValue(key.toText());
    }
    fail(QStringLiteral("a value of type %1 cannot be indexed").arg(kindOf(container)), line, column);
}

// Works in a fixed order: the index expressions, the old value for a compound assignment, the
// right side, then the write. The result is the assigned value, so assignments can be chained.
Value Evaluator::evalAssign(const Expr &expr)
{
    // The target is a variable, or a chain of indexes into one: a[i][j].
    std::vector<const Expr *> chain;
    const Expr *target = expr.left.get();
    while (target->kind == Expr::Kind::Index) {
        // Index nodes nest from the outside in, so each goes to the front: for a[i][j] the walk
        // meets [j] before [i], and the chain ends up as i, j, the order in which the containers
        // are entered.
        chain.insert(chain.begin(), target);
        target = target->left.get();
    }
    if (target->kind != Expr::Kind::Name)
        fail(QStringLiteral("this expression cannot be assigned"), target->line, target->column);
    QList<Value> keys;
    // Evaluated once and used for both the read and the write, so `a[f()] += 1` calls f a single
    // time.
    for (const Expr *index : chain)
        keys.append(evaluate(*index->right));

    // Looks the variable up afresh at each use. The right side may call functions and declare
    // variables, which can move the storage, so a reference taken before it could dangle.
    const auto variable = [this, target]() -> Variable & {
        Variable *found = findVariable(target->name);
        if (!found) {
            if (_functions.contains(target->name) || _hostFunctions.contains(target->name))
                fail(QStringLiteral("function %1 cannot be assigned").arg(target->name), target->line,
                    target->column);
            fail(undefined(target->name), target->line, target->column);
        }
        return *found;
    };
    const auto current = [&]() {
        Value value = variable().value;
        for (qsizetype i = 0; i < keys.size(); ++i)
            value = readIndex(value, keys.at(i), chain[size_t(i)]->line, chain[size_t(i)]->column);
        return value;
    };

    // Final protects the variable, not its contents: with a final list `a`, `a = []` fails but
    // `a[0] = 1` goes through. The test comes before the right side, which then has no effects on
    // failure.
    if (chain.empty() && variable().isFinal)
        fail(
            QStringLiteral("final variable %1 cannot be assigned").arg(target->name), expr.line, expr.column);
    Value value;
    if (expr.op == Op::Assign) {
        value = evaluate(*expr.right);
    } else {
        // Read before the right side runs. If a global x is 1 and f() sets it to 10 and returns 2,
        // `x += f()` stores 3.
        const Value before = current();
        const Value operand = evaluate(*expr.right);
        value = arithmetic(arithmeticOf(expr.op), before, operand, expr);
    }

    // Write in place; every container on the way becomes the variable's own, so no copy of it changes.
    if (value.nesting() + keys.size() > _maxValueNesting)
        fail(QStringLiteral("value nested too deep (more than %1 levels)").arg(_maxValueNesting), expr.line,
            expr.column);
    // No script code runs from here on, so pointers into the variable stay good while the path is
    // built. The depth test above counts the containers around the target as well: a value of
    // nesting 3 written through two indexes counts as 5.
    std::vector<Value *> path {&variable().value};
    for (qsizetype i = 0; i < keys.size(); ++i)
        path.push_back(elementForWrite(*path.back(), keys.at(i), *chain[size_t(i)]));
    *path.back() = value;
    // Goes from the innermost container out to the variable, since each one's nesting depends on
    // the one just updated inside it. Later depth checks rely on these figures. A plain variable
    // has a path of one and skips the loop.
    for (auto i = qsizetype(path.size()) - 2; i >= 0; --i)
        path[size_t(i)]->holdNesting(path[size_t(i) + 1]->nesting());
    return value;
}

// The writing twin of readIndex, with the same checks and messages; a change to one belongs in the
// other. The pointer leads into the container and is good only until that container changes again.
Value *Evaluator::elementForWrite(Value &container, const Value &key, const Expr &at) const
{
    if (container.kind() == Value::Kind::List) {
        const qsizetype length = container.toList().size();
        if (key.kind() != Value::Kind::Int)
            fail(QStringLiteral("a list index must be int, not %1").arg(kindOf(key)), at.line, at.column);
        if (key.toInt() < 0 || key.toInt() >= length)
            fail(QStringLiteral("index %1 out of range (length %2)").arg(key.toInt()).arg(length), at.line,
                at.column);
        return container.itemForWrite(qsizetype(key.toInt()));
    }
    if (container.kind() == Value::Kind::Map) {
        if (key.kind() != Value::Kind::Str)
            fail(QStringLiteral("a map key must be str, not %1").arg(kindOf(key)), at.line, at.column);
        return container.entryForWrite(key.toText());
    }
    fail(QStringLiteral("a value of type %1 cannot be indexed").arg(kindOf(container)), at.line, at.column);
}

Value Evaluator::evalUnary(const Expr &expr)
{
    const Value operand = evaluate(*expr.left);
    if (expr.op == Op::Not) {
        if (operand.kind() != Value::Kind::Bool)
            fail(
                QStringLiteral("operator ! needs bool, not %1").arg(kindOf(operand)), expr.line, expr.column);
        return Value::boolean(!operand.toBool());
    }
    if (operand.kind() == Value::Kind::Int) {
        // The lowest 64-bit integer has no positive counterpart: the range ends one short of it,
        // so negating it would overflow.
        if (operand.toInt() == std::numeric_limits<qint64>::min())
            fail(QStringLiteral("integer overflow"), expr.line, expr.column);
        return Value::integer(-operand.toInt());
    }
    if (operand.kind() == Value::Kind::Real)
        return Value::real(-operand.toReal());
    fail(QStringLiteral("operator - needs a number, not %1").arg(kindOf(operand)), expr.line, expr.column);
}

Value Evaluator::evalBinary(const Expr &expr)
{
    const Value left = evaluate(*expr.left);
    if (expr.op == Op::And || expr.op == Op::Or) {
        const QString symbol = expr.op == Op::And ? QStringLiteral("&&") : QStringLiteral("||");
        if (left.kind() != Value::Kind::Bool)
            fail(QStringLiteral("operator %1 needs bool, not %2").arg(symbol, kindOf(left)), expr.line,
                expr.column);
        // One test for both operators: a left side of true settles ||, and false settles &&. The
        // right side is then neither run nor checked for being bool.
        if (left.toBool() == (expr.op == Op::Or))
            return left; // short circuit
        const Value right = evaluate(*expr.right);
        if (right.kind() != Value::Kind::Bool)
            fail(QStringLiteral("operator %1 needs bool, not %2").arg(symbol, kindOf(right)), expr.line,
                expr.column);
        return right;
    }
    const Value right = evaluate(*expr.right);
    switch (expr.op) {
    case Op::Eq:
        // Equality takes operands of any kind and does not fail on a mix, unlike the ordering
        // operators below, which need numbers.
        return Value::boolean(left == right);
    case Op::Ne:
        return Value::boolean(!(left == right));
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
        return compare(expr.op, left, right, expr);
    default:
        return arithmetic(expr.op, left, right, expr);
    }
}

Value Evaluator::compare(Op op, const Value &a, const Value &b, const Expr &at) const
{
    if (!a.isNumber() || !b.isNumber())
        fail(QStringLiteral("cannot compare %1 with %2").arg(kindOf(a), kindOf(b)), at.line, at.column);
    int order = 0;
    // Two integers are compared as integers, because a double cannot tell large neighbours apart:
    // 9007199254740993 and 9007199254740992 would come out equal.
    if (a.kind() == Value::Kind::Int && b.kind() == Value::Kind::Int) {
        order = a.toInt() < b.toInt() ? -1 : a.toInt() > b.toInt() ? 1 : 0;
    } else {
        const double x = a.toReal();
        const double y = b.toReal();
        // NaN is neither less than, equal to nor greater than anything. Without this exit, order
        // would stay 0 and both <= and >= would answer true.
        if (std::isnan(x) || std::isnan(y))
            return Value::boolean(false);
        order = x < y ? -1 : x > y ? 1 : 0;
    }
    switch (op) {
    case Op::Lt:
        return Value::boolean(order < 0);
    case Op::Le:
        return Value::boolean(order <= 0);
    case Op::Gt:
        return Value::boolean(order > 0);
    default:
        return Value::boolean(order >= 0);
    }
}

// Handles the binary operators and the compound assignments alike. Nothing is converted to text:
// "a" + 1 is an error.
Value Evaluator::arithmetic(Op op, const Value &a, const Value &b, const Expr &at)
{
    if (op == Op::Add && a.kind() == Value::Kind::Str && b.kind() == Value::Kind::Str) {
        // The length is worked out and charged before the join, so a text over either limit is
        // never built.
        const qsizetype length = a.toText().size() + b.toText().size();
        if (length > maxTextLength)
            fail(QStringLiteral("text too long (more than %1 characters)").arg(maxTextLength), at.line,
                at.column);
        makeText(length, at.line, at.column);
        return Value::text(a.toText() + b.toText());
    }
    if (!a.isNumber() || !b.isNumber())
        fail(QStringLiteral("operator %1 cannot combine %2 and %3").arg(symbolOf(op), kindOf(a), kindOf(b)),
            at.line, at.column);
    // Division is left out on purpose, so it gives a real even for two integers: 7 / 2 is 3.5 and
    // 6 / 2 is the real 3.
    if (a.kind() == Value::Kind::Int && b.kind() == Value::Kind::Int && op != Op::Div) {
        const qint64 x = a.toInt();
        const qint64 y = b.toInt();
        qint64 result = 0;
        bool overflow = false;
        switch (op) {
        case Op::Add:
            // The builtin reports overflow instead of running into it; a plain signed addition
            // past the range would be undefined behaviour.
            overflow = __builtin_add_overflow(x, y, &result);
            break;
        case Op::Sub:
            overflow = __builtin_sub_overflow(x, y, &result);
            break;
        case Op::Mul:
            overflow = __builtin_mul_overflow(x, y, &result);
            break;
        default: // Mod: never negative, as in the languages scripts come from
            if (y == 0)
                fail(QStringLiteral("integer division by zero"), at.line, at.column);
            // Any integer leaves remainder 0 here, and answering early avoids the lowest integer %
            // -1, which is undefined in C++.
            if (y == -1)
                return Value::integer(0);
            // C++ gives the remainder the sign of x, so the size of y is added to a negative one:
            // -7 % 3 is first -1, then 2.
            result = x % y;
            if (result < 0)
                result += y < 0 ? -y : y;
            break;
        }
        if (overflow)
            fail(QStringLiteral("integer overflow"), at.line, at.column);
        return Value::integer(result);
    }
    // Reached when either operand is real, or for a division. Dividing by zero raises no script
    // error here: 1 / 0 gives infinity and 0 / 0 gives NaN.
    const double x = a.toReal();
    const double y = b.toReal();
    switch (op) {
    case Op::Add:
        return Value::real(x + y);
    case Op::Sub:
        return Value::real(x - y);
    case Op::Mul:
        return Value::real(x * y);
    case Op::Div:
        return Value::real(x / y);
    default: {
        // Shifted like the integer case: for -7.5 and 2, fmod gives -1.5 and the result is 0.5. A
        // zero y gives NaN, which fails the test below and is returned as it is.
        double result = std::fmod(x, y);
        if (result < 0)
            result += std::fabs(y);
        return Value::real(result);
    }
    }
}

} // namespace hetu
