/*
 * Encodes single values into a growing byte array and reads them back from a moving position. Each
 * public value method writes or checks a kind byte and leaves the rest to a body helper, so the
 * reader can also skip a value it does not know the meaning of. All reads go through take, which
 * makes it the one place where running past the end is caught. Values carry no names, so the
 * reader must ask for them in the order they were written.
 */
#include "data/database/box/box_codec.h"

#include "util/app_exception.h"
#include "util/utf8_text.h"

#include <QtEndian>

void BoxWriter::raw64(qint64 value)
{
    char buffer[8];
    qToBigEndian(value, buffer);
    _bytes.append(buffer, 8);
}

void BoxWriter::integer(qint64 value)
{
    byte(quint8(BoxValueKind::Integer));
    raw64(value);
}

void BoxWriter::text(const QString &value)
{
    byte(quint8(BoxValueKind::Text));
    // The length counts UTF-8 bytes, not characters: "é" is stored as kind 2, length 2, then C3
    // A9.
    const QByteArray utf8 = value.toUtf8();
    char buffer[4];
    qToBigEndian(quint32(utf8.size()), buffer);
    _bytes.append(buffer, 4);
    _bytes.append(utf8);
}

void BoxWriter::dateTime(const QDateTime &value)
{
    byte(quint8(BoxValueKind::DateTime));
    raw64(value.toMSecsSinceEpoch());
    // Only UTC or not is kept. A time with another zone or offset comes back as local time, at the
    // same instant.
    byte(value.timeSpec() == Qt::UTC ? 1 : 0);
}

void BoxWriter::dateTime(const std::optional<QDateTime> &value)
{
    if (value)
        dateTime(*value);
    else
        none();
}

void BoxWriter::intMap(const OrderedIntMap &value)
{
    byte(quint8(BoxValueKind::IntMap));
    char buffer[4];
    qToBigEndian(quint32(value.size()), buffer);
    _bytes.append(buffer, 4);
    // Pairs are stored without kind bytes, 16 bytes each, so a map of two entries takes 1 + 4 + 32
    // = 37 bytes.
    for (const auto &e : value.entries()) {
        raw64(e.first);
        raw64(e.second);
    }
}

void BoxReader::corrupt()
{
    throw AppException(QStringLiteral("记录数据已损坏"));
}

QByteArray BoxReader::take(qsizetype size)
{
    // The check comes before the position moves. A negative size must be stopped as well, since
    // mid() takes -1 to mean all the rest.
    if (size < 0 || _pos + size > _bytes.size())
        corrupt();
    QByteArray part = _bytes.mid(_pos, size);
    _pos += size;
    return part;
}

quint8 BoxReader::byte()
{
    return quint8(take(1).at(0));
}

qint64 BoxReader::raw64()
{
    return qFromBigEndian<qint64>(take(8).constData());
}

BoxValueKind BoxReader::kind()
{
    const quint8 k = byte();
    // Checked before the cast, so the switch in skip() meets named kinds only; a byte of 5 is
    // corrupt.
    if (k > quint8(BoxValueKind::IntMap))
        corrupt();
    return BoxValueKind(k);
}

void BoxReader::expect(BoxValueKind expected)
{
    if (kind() != expected)
        corrupt();
}

qint64 BoxReader::integerBody()
{
    return raw64();
}

QString BoxReader::textBody()
{
    const quint32 size = qFromBigEndian<quint32>(take(4).constData());
    return utf8_text::decode(take(qsizetype(size)));
}

QDateTime BoxReader::dateTimeBody()
{
    const qint64 ms = raw64();
    const bool utc = byte() == 1;
    return utc ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC) : QDateTime::fromMSecsSinceEpoch(ms);
}

OrderedIntMap BoxReader::intMapBody()
{
    const quint32 count = qFromBigEndian<quint32>(take(4).constData());
    // Rejects an impossible count before any pair is read: a count of 3 needs 48 bytes still to
    // come.
    if (qsizetype(count) * 16 > _bytes.size() - _pos)
        corrupt();
    OrderedIntMap map;
    for (quint32 i = 0; i < count; ++i) {
        // The key is read in its own statement because C++ does not fix the order in which
        // arguments are evaluated; two reads inside one call could swap key and value.
        const qint64 key = raw64();
        map.set(key, raw64());
    }
    return map;
}

qint64 BoxReader::integer()
{
    expect(BoxValueKind::Integer);
    return integerBody();
}

QString BoxReader::text()
{
    expect(BoxValueKind::Text);
    return textBody();
}

std::optional<QDateTime> BoxReader::optionalDateTime()
{
    // Two kinds are valid here, so the kind is tested by hand instead of through expect().
    const BoxValueKind k = kind();
    if (k == BoxValueKind::None)
        return std::nullopt;
    if (k != BoxValueKind::DateTime)
        corrupt();
    return dateTimeBody();
}

QDateTime BoxReader::dateTime()
{
    expect(BoxValueKind::DateTime);
    return dateTimeBody();
}

OrderedIntMap BoxReader::intMap()
{
    expect(BoxValueKind::IntMap);
    return intMapBody();
}

void BoxReader::skip()
{
    // The bodies are read only to move the position on; damaged ones still fail.
    switch (kind()) {
    case BoxValueKind::None:
        break;
    case BoxValueKind::Integer:
        integerBody();
        break;
    case BoxValueKind::Text:
        textBody();
        break;
    case BoxValueKind::DateTime:
        dateTimeBody();
        break;
    case BoxValueKind::IntMap:
        intMapBody();
        break;
    }
}
