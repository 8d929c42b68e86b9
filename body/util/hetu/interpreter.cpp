/*
 * Forwards init, eval and invoke to the Evaluator the Interpreter owns, which keeps the
 * evaluator's header out of the public interface.
 */
#include "util/hetu/interpreter.h"

#include "util/hetu/evaluator.h"

namespace hetu {

Interpreter::Interpreter(Limits limits)
    : _limits(limits)
    , _evaluator(std::make_unique<Evaluator>(limits, hostCallSteps))
{ }

// Defined here, where Evaluator is complete: unique_ptr needs the full type to delete it, and the
// header only forward declares it.
Interpreter::~Interpreter() = default;
Interpreter::Interpreter(Interpreter &&) noexcept = default;
Interpreter &Interpreter::operator=(Interpreter &&) noexcept = default;

void Interpreter::init(
    QList<std::shared_ptr<ExternalClass>> classes, QList<std::pair<QString, HostFunction>> externalFunctions)
{
    _evaluator->init(std::move(classes), std::move(externalFunctions));
}

Value Interpreter::eval(const QString &source)
{
    return _evaluator->eval(source);
}

Value Interpreter::invoke(const QString &function, const QList<Value> &positional)
{
    return _evaluator->invoke(function, positional);
}

} // namespace hetu
