#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <utility>
#include <variant>

namespace hetu {

// A host result that completes later; the interpreter only carries it, the host awaits it.
struct HostPending
{
    virtual ~HostPending() = default;
};

// Something a script can call; the interpreter makes these for script functions, external members
// and external functions.
class Callable
{
public:
    virtual ~Callable() = default;
    virtual QString name() const = 0;
};

// One script value. Copies share their storage; lists and maps behave as values (a change made
// through one variable is not seen through another), so no value can contain itself.
class Value
{
public:
    enum class Kind { Null, Bool, Int, Real, Str, List, Map, Pending, Function };
    using Entries = QList<std::pair<QString, Value>>;

    Value() = default; // null

    static Value boolean(bool value);
    static Value integer(qint64 value);
    static Value real(double value);
    static Value text(const QString &value);
    static Value list(QList<Value> items);
    // Insertion-ordered; a repeated key keeps its first place and takes the last value.
    static Value map(Entries entries);
    static Value pending(std::shared_ptr<HostPending> pending);
    static Value function(std::shared_ptr<const Callable> callable);

    Kind kind() const { return static_cast<Kind>(_data.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumber() const { return kind() == Kind::Int || kind() == Kind::Real; }

    // Each accessor answers the empty value of its type (false, 0, "", empty list) for another kind;
    // toInt() truncates a real, toReal() widens an integer.
    bool toBool() const;
    qint64 toInt() const;
    double toReal() const;
    QString toText() const;
    QList<Value> toList() const;
    Entries toMap() const;
    Value mapValue(const QString &key) const; // null when absent
    bool hasKey(const QString &key) const;
    std::shared_ptr<HostPending> toPending() const;
    std::shared_ptr<const Callable> toFunction() const;
    // How deeply lists and maps nest in this value: 0 for other kinds, 1 for a list of numbers.
    int nesting() const;

    // The script's name of a kind: "null", "bool", "int", "float", "str", "List", "Map", "pending",
    // "function".
    static QString kindName(Kind kind);
    // A readable form for messages and tests: null, true, 3, 3.0, "text", [1, "a"], {"k": 1},
    // <pending>, <function main>.
    QString debugText() const;

    // Deep equality (maps regardless of key order); an integer equals a real of the same value;
    // pending results and functions are equal only to themselves.
    friend bool operator==(const Value &a, const Value &b);

private:
    friend class Evaluator;

    struct ListData
    {
        QList<Value> items;
        int nesting = 1;
    };
    struct MapData
    {
        Entries entries;
        QHash<QString, qsizetype> index; // key -> place in entries
        int nesting = 1;
    };

    // For the evaluator's assignments, which change a value in place: the element a write goes to,
    // after this value has been given storage of its own (so no copy sees the change). A list index
    // must be in range; an absent map key is added as null.
    Value *itemForWrite(qsizetype index);
    Value *entryForWrite(const QString &key);
    // After a write: the nesting grows to hold an element of the given nesting.
    void holdNesting(int elementNesting);

    std::variant<std::monostate, bool, qint64, double, QString, std::shared_ptr<ListData>,
        std::shared_ptr<MapData>, std::shared_ptr<HostPending>, std::shared_ptr<const Callable>>
        _data;
};

} // namespace hetu
