/*
 * Holds the fixed set of lock modes with their codes, names, units and target ranges. The three
 * constants are the only instances built here, and values() lists their addresses, so parse
 * returns a pointer that nobody has to free. A new mode needs both a constant and an entry in that
 * list, or parse will not find it.
 */
#include "entity/dto/lock_mode.h"

const LockMode LockMode::writeWord(1, QStringLiteral("码字字数"), QStringLiteral("字"), 500, 20000);
// The limits are counted in the unit beside them: 5 to 1440 minutes, the latter being a full day.
const LockMode LockMode::writeTime(2, QStringLiteral("码字时间"), QStringLiteral("分钟"), 5, 1440);
const LockMode LockMode::realTime(3, QStringLiteral("实际时间"), QStringLiteral("分钟"), 5, 1440);

LockMode::LockMode(int code, QString name, QString unit, int min, int max)
    : _code(code)
    , _name(std::move(name))
    , _unit(std::move(unit))
    , _min(min)
    , _max(max)
{ }

const std::vector<const LockMode *> &LockMode::values()
{
    static const std::vector<const LockMode *> all = {&writeWord, &writeTime, &realTime};
    return all;
}

// Compares in 64 bits, so a huge code is not cut down to a valid one: 4294967297 gives nullptr,
// not mode 1.
const LockMode *LockMode::parse(qint64 code)
{
    for (const LockMode *mode : values())
        if (mode->_code == code)
            return mode;
    return nullptr;
}

// Drops exactly two characters, so each name must start with a two-character prefix: "实际时间" gives
// "时间范围5~1440分钟".
QString LockMode::targetHint() const
{
    // The display name without its verb ("码字字数" → "字数").
    return _name.mid(2) + QStringLiteral("范围") + QString::number(_min) + QLatin1Char('~')
        + QString::number(_max) + _unit;
}
