#pragma once

#include <QString>

// Why a login stopped being valid; its name is kept in the account's token field afterwards.
class InvalidType
{
public:
    enum Value { none, expired, userLoginLimit, countReduceLimit, deviceDeleted };

    constexpr InvalidType(Value value = none)
        : _value(value)
    { }

    constexpr Value value() const { return _value; }
    QString name() const
    {
        switch (_value) {
        case expired:
            return QStringLiteral("expired");
        case userLoginLimit:
            return QStringLiteral("userLoginLimit");
        case countReduceLimit:
            return QStringLiteral("countReduceLimit");
        case deviceDeleted:
            return QStringLiteral("deviceDeleted");
        case none:
            break;
        }
        return QStringLiteral("none");
    }
    // "InvalidType.expired"
    QString toString() const { return QStringLiteral("InvalidType.") + name(); }

    // The member whose name equals the text, else none.
    static InvalidType parse(const QString &text)
    {
        for (Value v : {expired, userLoginLimit, countReduceLimit, deviceDeleted}) {
            if (InvalidType(v).name() == text)
                return v;
        }
        return none;
    }

    constexpr bool operator==(const InvalidType &other) const = default;

private:
    Value _value;
};
