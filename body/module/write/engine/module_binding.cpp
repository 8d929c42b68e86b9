/*
 * Lets scripts reach engine modules through tables of named host functions. A ModuleBinding maps
 * full member names to functions and is asked for one by name. The script_args readers then turn
 * the call's positional values into C++ values, sharing one check (at) and one failure (refuse). A
 * binding reads its arguments first and runs the module operation inside guarded second, so both
 * steps report failure as ScriptError.
 */
#include "module/write/engine/module_binding.h"

#include "util/app_exception.h"
#include "util/hetu/script_error.h"

#include <limits>

ModuleBinding::ModuleBinding(QString id, QMap<QString, hetu::HostFunction> members)
    : _id(std::move(id))
    , _members(std::move(members))
{ }

hetu::HostFunction ModuleBinding::member(const QString &fullName) const
{
    const auto it = _members.constFind(fullName);
    if (it == _members.constEnd())
        throw hetu::ScriptError(hetu::undefined(fullName));
    return it.value();
}

namespace script_args {

namespace {

using Kind = hetu::Value::Kind;

// Turns the zero-based index into the one-based position a script author counts. For example,
// text(args, 0) on an empty list reports "参数1应为str，实为nothing".
[[noreturn]] void refuse(int index, const QString &wanted, const QList<hetu::Value> &args)
{
    const QString found
        = index < args.size() ? hetu::Value::kindName(args[index].kind()) : QStringLiteral("nothing");
    throw hetu::ScriptError(QStringLiteral("参数%1应为%2，实为%3").arg(index + 1).arg(wanted, found));
}

// The size test must come first, because the kind test indexes the list. The returned reference
// points into args and lasts no longer than that list.
const hetu::Value &at(const QList<hetu::Value> &args, int index, Kind kind, const QString &wanted)
{
    if (index >= args.size() || args[index].kind() != kind)
        refuse(index, wanted, args);
    return args[index];
}

// A value left out and an explicit null count as the same, so a script can pass null to skip an
// optional position and still give a later one.
bool absent(const QList<hetu::Value> &args, int index)
{
    return index >= args.size() || args[index].isNull();
}

} // namespace

QString text(const QList<hetu::Value> &args, int index)
{
    return at(args, index, Kind::Str, QStringLiteral("str")).toText();
}

qint64 integer(const QList<hetu::Value> &args, int index)
{
    return at(args, index, Kind::Int, QStringLiteral("int")).toInt();
}

int offset(const QList<hetu::Value> &args, int index)
{
    const qint64 value = integer(args, index);
    // Compared as qint64 before narrowing: 3000000000 is refused here, where the cast alone would
    // yield a different offset.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        refuse(index, QStringLiteral("int"), args);
    return int(value);
}

std::optional<int> optionalOffset(const QList<hetu::Value> &args, int index)
{
    // Only absence gives nullopt. A present value of the wrong kind still raises through offset.
    if (absent(args, index))
        return std::nullopt;
    return offset(args, index);
}

std::optional<QString> optionalText(const QList<hetu::Value> &args, int index)
{
    if (absent(args, index))
        return std::nullopt;
    return text(args, index);
}

PanelName panel(const QList<hetu::Value> &args, int index)
{
    const QString name = at(args, index, Kind::Str, QStringLiteral("PanelName")).toText();
    if (const std::optional<PanelName> found = panelNameFromText(name))
        return *found;
    // Reached when the value is text but names no panel. refuse never returns, so no value is
    // needed after it.
    refuse(index, QStringLiteral("PanelName"), args);
}

hetu::Value guarded(const std::function<hetu::Value()> &operation)
{
    try {
        // Covers only what is thrown during this call. A coroutine's exception is stored in its
        // task and passes by these handlers.
        return operation();
    } catch (const hetu::ScriptError &) {
        // Must stand before the wider handlers, since the first match wins; the error goes on
        // unchanged.
        throw;
    } catch (const AppException &e) {
        throw hetu::ScriptError(e.message());
    } catch (const std::exception &e) {
        throw hetu::ScriptError(QString::fromUtf8(e.what()));
    }
}

} // namespace script_args
