#pragma once

#include "module/editor/write_words_unit.h"
#include "module/write/write_event.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The typing-record file of one device and day (all integers big-endian): version 2 (1 byte), the
// device id (32 ASCII bytes), the day key (unsigned 32-bit), then units back to back. A unit is its
// `second` (unsigned 32-bit; absolute when above 1000000000, else seconds since the run's latest
// absolute input) and its event byte, followed by the event's payload: `input` a signed 32-bit word
// change (9 bytes in all), `pause` one byte telling whether the window was in front (6), the others
// nothing (5). Absolute times and the day key are local wall-clock times read as UTC.
namespace WriteWordsFile {

inline constexpr int version = 2;
inline constexpr int headerSize = 37;
inline constexpr int deviceIdSize = 32;
inline constexpr qint64 absoluteFrom = 1000000000;

// The day key of a local date-time: 00:00:00 of its date read as UTC, in seconds.
qint64 dayKey(const QDateTime &local);
// A local date-time as an absolute unit time.
qint64 absoluteSecond(const QDateTime &local);

// The header; fails when the device id is not 32 bytes.
QByteArray header(const QString &deviceId, qint64 day);

WriteEvent eventOf(const WriteWordsUnit &unit);
// The size of a unit with this event byte (unknown events take 5 bytes).
int unitSize(quint8 event);
int bytesLength(const WriteWordsUnit &unit);
// Writes the unit at `offset` of `bytes` (which has room for it) and answers the offset after it.
int write(char *bytes, int offset, const WriteWordsUnit &unit);
// A leave unit at an absolute time.
QByteArray leave(qint64 second);
// For log lines: the unit's kind and fields.
QString toString(const WriteWordsUnit &unit);

// The length of the header and the whole units at the start of a file's bytes; shorter than the
// bytes when the last unit is cut off. Fails for a header that is cut off or of a newer version.
qsizetype wholeLength(const QByteArray &bytes, const QString &file);

} // namespace WriteWordsFile
