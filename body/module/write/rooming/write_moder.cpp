/*
 * Keeps the counter, its display texts and the end of the stay. Subclasses move the counter and
 * call advance(), which signals a redraw or the completion.
 */
#include "module/write/rooming/write_moder.h"

#include "tool/storage/local_value_storage.h"

const QString WriteModer::valueKey = QStringLiteral("WriteModer");

WriteModer::WriteModer(WriteRoomInfo info, qint64 counter, qint64 target)
    : _counter(counter)
    , _info(std::move(info))
    , _target(target)
{ }

WriteModer::~WriteModer() = default;

qint64 WriteModer::loadValue()
{
    return kv().readInt(valueKey, 0);
}

void WriteModer::saveValue() const
{
    kv().setInt(valueKey, _counter);
}

double WriteModer::progressValue() const
{
    return _target > 0 ? double(_counter) / double(_target) : 0.0;
}

int WriteModer::percent() const
{
    // Multiplies first: 1 of 3 gives 33, where dividing first would give 0.
    return _target > 0 ? int(_counter * 100 / _target) : 0;
}

QString WriteModer::progressInfo() const
{
    return QStringLiteral("进度：") + QString::number(_counter / scale()) + QLatin1Char('/')
        + QString::number(_target / scale()) + _info.lockMode->unit();
}

QString WriteModer::surplusInfo() const
{
    // Done and left each round down: with counter 90, target 1800 and scale 60 they read 1 and 28.
    return QStringLiteral("剩") + QString::number((_target - _counter) / scale()) + _info.lockMode->unit();
}

QString WriteModer::targetText() const
{
    return _info.lockMode->name() + QLatin1Char(' ') + QString::number(_info.lockTarget)
        + _info.lockMode->unit();
}

void WriteModer::updateInfo(const WriteRoomInfo &info)
{
    const QString roomNo = _info.roomNo;
    _info = info;
    _info.roomNo = roomNo;
    emit changed();
}

void WriteModer::advance()
{
    if (_counter < _target) {
        emit changed();
        return;
    }
    // Overshoot is cut, so 3020 of 3000 is kept as 3000.
    _counter = _target;
    if (!_active)
        return;
    // Cleared before the signals, so a handler that calls back in can't complete twice.
    _active = false;
    emit targetReached();
    emit changed();
}

void WriteModer::completeIfReached()
{
    if (_counter >= _target)
        advance();
}

void WriteModer::leave(const QString &message)
{
    _active = false;
    _message = message;
    emit changed();
    // Removed so that the next stay doesn't start from this counter.
    kv().remove(valueKey);
}
