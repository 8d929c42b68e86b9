/*
 * Defines the bytes of a typing-record file: a fixed header with version, device id and day, then
 * units of a big-endian 4-byte second, an event byte and, for some events, a payload. Writers
 * reserve bytesLength and fill it with write; readers find the whole part with wholeLength and
 * step by unitSize. Units carry no length of their own, so the size table and the writing code
 * must change together.
 */
#include "module/write/write_words_file.h"

#include "util/app_exception.h"

#include <QtEndian>

namespace WriteWordsFile {

// Midnight of the local date is taken as UTC, so the key names a calendar date in any time zone:
// every local time on 2 January 1970 gives 86400.
qint64 dayKey(const QDateTime &local)
{
    return QDateTime(local.date(), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
}

qint64 absoluteSecond(const QDateTime &local)
{
    return QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch();
}

QByteArray header(const QString &deviceId, qint64 day)
{
    const QByteArray id = deviceId.toUtf8();
    // The size is checked in UTF-8 bytes, not characters, because the day is stored at a fixed
    // place right after the id.
    if (id.size() != deviceIdSize)
        throw AppException(QStringLiteral("设备标识长度错误：") + deviceId);
    QByteArray bytes(headerSize, '\0');
    bytes[0] = char(version);
    std::copy(id.begin(), id.end(), bytes.begin() + 1);
    qToBigEndian<quint32>(quint32(day), bytes.data() + 1 + deviceIdSize);
    return bytes;
}

WriteEvent eventOf(const WriteWordsUnit &unit)
{
    switch (unit.kind) {
    case WriteWordsUnit::Input:
        return WriteEvent::input;
    case WriteWordsUnit::Enter:
        return WriteEvent::enter;
    case WriteWordsUnit::Pause:
        return WriteEvent::pause;
    case WriteWordsUnit::Resume:
        return WriteEvent::resume;
    case WriteWordsUnit::Lazy:
        return WriteEvent::lazy;
    }
    // Reached only for a kind outside the enumeration.
    return WriteEvent::resume;
}

// Second and event take 4 + 1 = 5 bytes; an input adds a 4-byte alter and a pause a 1-byte flag.
// An event not listed counts as 5, and readers step over it on that basis.
int unitSize(quint8 event)
{
    switch (WriteEvent(event)) {
    case WriteEvent::input:
        return 9;
    case WriteEvent::pause:
        return 6;
    default:
        return 5;
    }
}

int bytesLength(const WriteWordsUnit &unit)
{
    return unitSize(quint8(eventOf(unit)));
}

// The buffer must have bytesLength(unit) bytes free at `offset`. The result is where the next unit
// goes: an input at 0 returns 9, and a pause written there returns 15.
int write(char *bytes, int offset, const WriteWordsUnit &unit)
{
    const WriteEvent event = eventOf(unit);
    qToBigEndian<quint32>(quint32(unit.time), bytes + offset);
    bytes[offset + 4] = char(event);
    if (event == WriteEvent::input)
        qToBigEndian<qint32>(qint32(unit.alter), bytes + offset + 5);
    else if (event == WriteEvent::pause)
        bytes[offset + 5] = unit.appIsFront ? 1 : 0;
    return offset + unitSize(quint8(event));
}

// Built apart from write because WriteWordsUnit has no kind for leaving.
QByteArray leave(qint64 second)
{
    QByteArray bytes(5, '\0');
    qToBigEndian<quint32>(quint32(second), bytes.data());
    bytes[4] = char(WriteEvent::leave);
    return bytes;
}

QString toString(const WriteWordsUnit &unit)
{
    switch (unit.kind) {
    case WriteWordsUnit::Input:
        return QStringLiteral("WriteWordsUnitInput{second: %1, alter: %2}").arg(unit.time).arg(unit.alter);
    case WriteWordsUnit::Enter:
        return QStringLiteral("WriteWordsUnitEnter{second: %1}").arg(unit.time);
    case WriteWordsUnit::Pause:
        return QStringLiteral("WriteWordsUnitPause{second: %1, appIsFront: %2}")
            .arg(unit.time)
            .arg(unit.appIsFront ? QStringLiteral("true") : QStringLiteral("false"));
    case WriteWordsUnit::Resume:
        return QStringLiteral("WriteWordsUnitResume{second: %1}").arg(unit.time);
    case WriteWordsUnit::Lazy:
        return QStringLiteral("WriteWordsUnitLazy{second: %1}").arg(unit.time);
    }
    return {};
}

qsizetype wholeLength(const QByteArray &bytes, const QString &file)
{
    if (bytes.size() < headerSize || quint8(bytes[0]) > version)
        throw AppException(QStringLiteral("码字字数文件已损坏 ") + file);
    qsizetype offset = headerSize;
    // The + 5 makes sure the event byte can be read before the size is looked up. With one input
    // and 3 stray bytes after the header, the result is headerSize + 9.
    while (offset + 5 <= bytes.size()) {
        const int size = unitSize(quint8(bytes[offset + 4]));
        if (offset + size > bytes.size())
            break;
        offset += size;
    }
    return offset;
}

} // namespace WriteWordsFile
