#pragma once

#include "entity/record/ordered_int_map.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The value encoding of the box store: one kind byte, then the value (integers big-endian).
enum class BoxValueKind : quint8 { None = 0, Integer = 1, Text = 2, DateTime = 3, IntMap = 4 };

class BoxWriter
{
public:
    void byte(quint8 value) { _bytes.append(char(value)); }
    void none() { byte(quint8(BoxValueKind::None)); }
    void integer(qint64 value);
    void text(const QString &value);
    void dateTime(const QDateTime &value);
    void dateTime(const std::optional<QDateTime> &value);
    void intMap(const OrderedIntMap &value);

    const QByteArray &bytes() const { return _bytes; }

private:
    void raw64(qint64 value);
    QByteArray _bytes;
};

// Reads what BoxWriter wrote; any shortfall or wrong kind fails with "记录数据已损坏".
class BoxReader
{
public:
    explicit BoxReader(const QByteArray &bytes)
        : _bytes(bytes)
    { }

    quint8 byte();
    BoxValueKind kind();
    qint64 integer();
    QString text();
    std::optional<QDateTime> optionalDateTime();
    QDateTime dateTime();
    OrderedIntMap intMap();
    // Reads and drops a value of any kind (an unknown field).
    void skip();
    bool atEnd() const { return _pos >= _bytes.size(); }

    [[noreturn]] static void corrupt();

private:
    qint64 raw64();
    QByteArray take(qsizetype size);
    void expect(BoxValueKind kind);
    qint64 integerBody();
    QString textBody();
    QDateTime dateTimeBody();
    OrderedIntMap intMapBody();

    QByteArray _bytes;
    qsizetype _pos = 0;
};
