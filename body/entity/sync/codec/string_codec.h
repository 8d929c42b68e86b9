#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// Turns a text (UTF-16 code units) into bytes and back. Implementations are stateless.
class StringCodec
{
public:
    virtual ~StringCodec() = default;
    virtual QByteArray encode(const QString &text) const = 0;
    virtual QString decode(const QByteArray &bytes) const = 0;
    virtual QString name() const = 0;
};

// One byte per code unit: the low 8 bits on encode, code 0..255 on decode.
class AsciiStringCodec : public StringCodec
{
public:
    QByteArray encode(const QString &text) const override;
    QString decode(const QByteArray &bytes) const override;
    QString name() const override { return QStringLiteral("ascii"); }
};

// Standard UTF-8; malformed input decodes to U+FFFD and decoding goes on.
class Utf8StringCodec : public StringCodec
{
public:
    QByteArray encode(const QString &text) const override;
    QString decode(const QByteArray &bytes) const override;
    QString name() const override { return QStringLiteral("utf8"); }
};

// Two bytes per code unit, low byte first, no byte-order mark; an odd last byte is ignored.
class Utf16LeStringCodec : public StringCodec
{
public:
    QByteArray encode(const QString &text) const override;
    QString decode(const QByteArray &bytes) const override;
    QString name() const override { return QStringLiteral("utf16le"); }
};

const StringCodec &asciiCodec();
const StringCodec &utf8Codec();
const StringCodec &utf16LeCodec();

// Reads exactly `length` bytes at the file's position; fewer fail with ShortReadException.
QByteArray readExactly(QIODevice &file, qint64 length);
// Writes all bytes or fails with ShortWriteException.
void writeFully(QIODevice &file, const QByteArray &bytes);
