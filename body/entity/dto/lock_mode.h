#pragma once

#include <QString>

#include <optional>
#include <vector>

// The lock modes of the write room: by words typed, by active writing time, by elapsed real time.
class LockMode
{
public:
    static const LockMode writeWord;
    static const LockMode writeTime;
    static const LockMode realTime;

    // In declaration order.
    static const std::vector<const LockMode *> &values();
    // The mode with the code, or none.
    static const LockMode *parse(qint64 code);

    int lockMode() const { return _code; }
    const QString &name() const { return _name; }
    const QString &unit() const { return _unit; }
    int min() const { return _min; }
    int max() const { return _max; }
    // e.g. "字数范围500~20000字".
    QString targetHint() const;

    bool operator==(const LockMode &other) const { return _code == other._code; }

private:
    LockMode(int code, QString name, QString unit, int min, int max);

    int _code;
    QString _name;
    QString _unit;
    int _min;
    int _max;
};
