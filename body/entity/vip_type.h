/*
 * Wraps three ordered membership values in a small constexpr type whose allowances and texts are
 * chosen by comparing the value, with free as the last branch. Levels run from 1 to 3, and
 * fromLevel turns the result of level() back into the same type.
 */
#pragma once

#include <QString>

// A membership level with what it includes; levels compare by their number.
class VipType
{
public:
    // The order counts: level() is the position plus one and comparisons rank by it, so moving a
    // value breaks the match with the 2 and 3 in fromLevel.
    enum Value { free, advance, profession };

    constexpr VipType(Value value = free)
        : _value(value)
    { }

    // 3 is profession, 2 advance, any other number free.
    static constexpr VipType fromLevel(qint64 level)
    {
        // An unknown number is no error: 7 gives free, whose level() is 1.
        return level == 3 ? VipType(profession) : level == 2 ? VipType(advance) : VipType(free);
    }

    constexpr Value value() const { return _value; }
    constexpr int level() const { return int(_value) + 1; }
    constexpr qint64 cloudBaseMb() const
    {
        return _value == profession ? 10240 : _value == advance ? 1024 : 100;
    }
    constexpr qint64 deviceBase() const { return _value == profession ? 10 : _value == advance ? 5 : 2; }
    constexpr qint64 historyBase() const { return _value == profession ? 50 : _value == advance ? 20 : 5; }
    QString label() const
    {
        return _value == profession ? QStringLiteral("专业会员")
            : _value == advance     ? QStringLiteral("高级会员")
                                    : QStringLiteral("普通会员");
    }
    QString name() const
    {
        return _value == profession ? QStringLiteral("profession")
            : _value == advance     ? QStringLiteral("advance")
                                    : QStringLiteral("free");
    }

    constexpr auto operator<=>(const VipType &other) const { return level() <=> other.level(); }
    // Declared as well because a hand-written <=> does not supply ==.
    constexpr bool operator==(const VipType &other) const = default;

private:
    Value _value;
};
