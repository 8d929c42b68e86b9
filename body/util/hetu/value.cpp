/*
 * Builds, reads, compares and prints script values held in one variant. The factories put lists
 * and maps into shared storage and record how deep they nest; the accessors test which alternative
 * is held and fall back to an empty result. Copying a value copies just the shared pointer, so the
 * write methods first detach storage that has other owners. An in-place assignment therefore runs
 * itemForWrite or entryForWrite, fills the element it points to, then calls holdNesting.
 */
#include "util/hetu/value.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace hetu {

namespace {

// Escapes the quote, the backslash, newline and tab; other characters, control characters
// included, pass through as they are.
QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            out += c;
        }
    }
    return out + QLatin1Char('"');
}

QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString out = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Keeps a real distinguishable from an integer: 3.0 formats as "3" and becomes "3.0", while
    // "1e+20" already shows it is a real.
    if (!out.contains(QLatin1Char('.')) && !out.contains(QLatin1Char('e')))
        out += QStringLiteral(".0");
    return out;
}

} // namespace

Value Value::boolean(bool value)
{
    Value v;
    v._data = value;
    return v;
}

Value Value::integer(qint64 value)
{
    Value v;
    v._data = value;
    return v;
}

Value Value::real(double value)
{
    Value v;
    v._data = value;
    return v;
}

Value Value::text(const QString &value)
{
    Value v;
    v._data = value;
    return v;
}

Value Value::list(QList<Value> items)
{
    auto data = std::make_shared<ListData>();
    // Must run before the items are moved away. For [[1], 2] the inner list has nesting 1, so this
    // one gets 2; an empty list stays at 1.
    for (const Value &item : std::as_const(items))
        data->nesting = std::max(data->nesting, item.nesting() + 1);
    data->items = std::move(items);
    Value v;
    v._data = std::move(data);
    return v;
}

Value Value::map(Entries entries)
{
    auto data = std::make_shared<MapData>();
    data->entries.reserve(entries.size());
    for (auto &[key, value] : entries) {
        data->nesting = std::max(data->nesting, value.nesting() + 1);
        const auto found = data->index.constFind(key);
        // With a: 1, b: 2, a: 3 the second a finds place 0 and overwrites it, giving a: 3, b: 2.
        if (found != data->index.constEnd()) {
            data->entries[*found].second = std::move(value);
        } else {
            // The size before the append is the place the new entry is about to take, so the index
            // has to be filled first.
            data->index.insert(key, data->entries.size());
            data->entries.append({key, std::move(value)});
        }
    }
    Value v;
    v._data = std::move(data);
    return v;
}

Value Value::pending(std::shared_ptr<HostPending> pending)
{
    Value v;
    // A null pointer yields the null value, so a value of kind Pending made here never holds an
    // empty pointer.
    if (pending)
        v._data = std::move(pending);
    return v;
}

Value Value::function(std::shared_ptr<const Callable> callable)
{
    Value v;
    // Same rule as for pending: debugText() relies on it when it calls name() on the function
    // without a check.
    if (callable)
        v._data = std::move(callable);
    return v;
}

bool Value::toBool() const
{
    const auto *b = std::get_if<bool>(&_data);
    return b && *b;
}

qint64 Value::toInt() const
{
    if (const auto *i = std::get_if<qint64>(&_data))
        return *i;
    if (const auto *r = std::get_if<double>(&_data)) {
        // Out of range (and NaN) would be undefined behaviour in the cast.
        if (!(std::fabs(*r) < 9.2e18))
            return 0;
        // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<qint64>(*r);
    }
    return 0;
}

double Value::toReal() const
{
    if (const auto *r = std::get_if<double>(&_data))
        return *r;
    if (const auto *i = std::get_if<qint64>(&_data))
        return static_cast<double>(*i);
    return 0;
}

QString Value::toText() const
{
    const auto *s = std::get_if<QString>(&_data);
    return s ? *s : QString();
}

QList<Value> Value::toList() const
{
    const auto *l = std::get_if<std::shared_ptr<ListData>>(&_data);
    return l ? (*l)->items : QList<Value>();
}

Value::Entries Value::toMap() const
{
    const auto *m = std::get_if<std::shared_ptr<MapData>>(&_data);
    return m ? (*m)->entries : Entries();
}

// An absent key and a key stored with null give the same answer; hasKey() tells them apart.
Value Value::mapValue(const QString &key) const
{
    if (const auto *m = std::get_if<std::shared_ptr<MapData>>(&_data)) {
        const auto found = (*m)->index.constFind(key);
        if (found != (*m)->index.constEnd())
            return (*m)->entries.at(*found).second;
    }
    return {};
}

bool Value::hasKey(const QString &key) const
{
    const auto *m = std::get_if<std::shared_ptr<MapData>>(&_data);
    return m && (*m)->index.contains(key);
}

std::shared_ptr<HostPending> Value::toPending() const
{
    const auto *p = std::get_if<std::shared_ptr<HostPending>>(&_data);
    return p ? *p : nullptr;
}

std::shared_ptr<const Callable> Value::toFunction() const
{
    const auto *f = std::get_if<std::shared_ptr<const Callable>>(&_data);
    return f ? *f : nullptr;
}

int Value::nesting() const
{
    if (const auto *l = std::get_if<std::shared_ptr<ListData>>(&_data))
        return (*l)->nesting;
    if (const auto *m = std::get_if<std::shared_ptr<MapData>>(&_data))
        return (*m)->nesting;
    return 0;
}

// Requires a list: std::get throws for another kind. The pointer leads into this value's storage,
// so use it before the list is changed again or replaced.
Value *Value::itemForWrite(qsizetype index)
{
    auto &data = std::get<std::shared_ptr<ListData>>(_data);
    // The copy is one level deep. After b = a with [[1]], writing b[0][0] copies the outer list;
    // the inner list then has two owners, so the next itemForWrite call copies that one too.
    if (data.use_count() > 1)
        data = std::make_shared<ListData>(*data);
    return &data->items[index];
}

// Like itemForWrite, but for a map. Adding a key may move the entries, so pointers from earlier
// calls must not be kept.
Value *Value::entryForWrite(const QString &key)
{
    auto &data = std::get<std::shared_ptr<MapData>>(_data);
    if (data.use_count() > 1)
        data = std::make_shared<MapData>(*data);
    auto found = data->index.constFind(key);
    if (found == data->index.constEnd()) {
        // Insert into the index before appending, while the size still equals the new entry's
        // place; otherwise lookups would point one past it.
        found = data->index.insert(key, data->entries.size());
        data->entries.append({key, Value()});
    }
    return &data->entries[*found].second;
}

// Writes into the storage without detaching it, so it belongs after itemForWrite or entryForWrite.
// The number never shrinks: replacing a deep element by a shallow one leaves it as an upper bound.
// Other kinds are left alone.
void Value::holdNesting(int elementNesting)
{
    if (auto *l = std::get_if<std::shared_ptr<ListData>>(&_data))
        (*l)->nesting = std::max((*l)->nesting, elementNesting + 1);
    else if (auto *m = std::get_if<std::shared_ptr<MapData>>(&_data))
        (*m)->nesting = std::max((*m)->nesting, elementNesting + 1);
}

QString Value::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Bool:
        return QStringLiteral("bool");
    case Kind::Int:
        return QStringLiteral("int");
    case Kind::Real:
        return QStringLiteral("float");
    case Kind::Str:
        return QStringLiteral("str");
    case Kind::List:
        return QStringLiteral("List");
    case Kind::Map:
        return QStringLiteral("Map");
    case Kind::Pending:
        return QStringLiteral("pending");
    case Kind::Function:
        return QStringLiteral("function");
    }
    return {};
}

// Recurses into lists and maps, so the stack it uses grows with the value's nesting. Map entries
// print in insertion order.
QString Value::debugText() const
{
    switch (kind()) {
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Bool:
        return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Int:
        return QString::number(toInt());
    case Kind::Real:
        return realText(toReal());
    case Kind::Str:
        return quoted(toText());
    case Kind::List: {
        QStringList parts;
        for (const Value &item : std::get<std::shared_ptr<ListData>>(_data)->items)
            parts << item.debugText();
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Kind::Map: {
        QStringList parts;
        for (const auto &[key, value] : std::get<std::shared_ptr<MapData>>(_data)->entries)
            parts << quoted(key) + QStringLiteral(": ") + value.debugText();
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Kind::Pending:
        return QStringLiteral("<pending>");
    case Kind::Function:
        return QStringLiteral("<function ") + toFunction()->name() + QLatin1Char('>');
    }
    return {};
}

bool operator==(const Value &a, const Value &b)
{
    using Kind = Value::Kind;
    // Numbers come before the kind check because an integer and a real differ in kind yet may be
    // equal: 1 equals 1.0.
    if (a.isNumber() && b.isNumber()) {
        // Two integers are compared exactly; as doubles, 9007199254740993 and 9007199254740992
        // would count as equal.
        if (a.kind() == Kind::Int && b.kind() == Kind::Int)
            return a.toInt() == b.toInt();
        return a.toReal() == b.toReal();
    }
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case Kind::Null:
        return true;
    case Kind::Bool:
        return a.toBool() == b.toBool();
    case Kind::Str:
        return a.toText() == b.toText();
    case Kind::List: {
        const auto &x = std::get<std::shared_ptr<Value::ListData>>(a._data);
        const auto &y = std::get<std::shared_ptr<Value::ListData>>(b._data);
        // Shared storage answers at once, without walking the elements.
        return x == y || x->items == y->items;
    }
    case Kind::Map: {
        const auto &x = std::get<std::shared_ptr<Value::MapData>>(a._data);
        const auto &y = std::get<std::shared_ptr<Value::MapData>>(b._data);
        if (x == y)
            return true;
        // Keys are unique within a map, so with equal sizes it is enough to look up each key of x
        // in y.
        if (x->entries.size() != y->entries.size())
            return false;
        for (const auto &[key, value] : x->entries) {
            // The hasKey test matters for null values: mapValue alone would treat a missing key as
            // equal to a stored null.
            if (!b.hasKey(key) || !(b.mapValue(key) == value))
                return false;
        }
        return true;
    }
    case Kind::Pending:
        return a.toPending() == b.toPending();
    case Kind::Function:
        return a.toFunction() == b.toFunction();
    default:
        return false;
    }
}

} // namespace hetu
