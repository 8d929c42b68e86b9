#pragma once

#include "util/hetu/value.h"

#include <QList>
#include <QString>

#include <functional>

namespace hetu {

// A host operation callable from a script; it gets the call's positional values and may throw
// ScriptError.
using HostFunction = std::function<Value(const QList<Value> &positional)>;

// The host side of an `external class` declared in a script: resolves its static members by full name.
class ExternalClass
{
public:
    virtual ~ExternalClass() = default;
    // The class name the script declares, e.g. "_Editor".
    virtual QString id() const = 0;
    // "<id>.<member>" -> its host function; an unknown member throws ScriptError(undefined(fullName)).
    virtual HostFunction member(const QString &fullName) const = 0;
};

} // namespace hetu
