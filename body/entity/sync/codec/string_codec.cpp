#include "entity/sync/codec/string_codec.h"

#include "entity/sync/codec/short_read_exception.h"

#include <QtEndian>

QByteArray AsciiStringCodec::encode(const QString &text) const
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = static_cast<char>(text.at(i).unicode() & 0xff);
    return bytes;
}

QString AsciiStringCodec::decode(const QByteArray &bytes) const
{
    return QString::fromLatin1(bytes);
}

QByteArray Utf8StringCodec::encode(const QString &text) const
{
    return text.toUtf8();
}

// Each maximal invalid or truncated subsequence becomes one U+FFFD, as browsers decode.
QString Utf8StringCodec::decode(const QByteArray &bytes) const
{
    QString text;
    text.reserve(bytes.size());
    char32_t codePoint = 0;
    int needed = 0;
    int seen = 0;
    unsigned lower = 0x80;
    unsigned upper = 0xBF;
    const auto put = [&text](char32_t c) {
        if (c > 0xFFFF) {
            text.append(QChar(QChar::highSurrogate(c)));
            text.append(QChar(QChar::lowSurrogate(c)));
        } else {
            text.append(QChar(static_cast<char16_t>(c)));
        }
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        if (needed == 0) {
            if (byte <= 0x7F) {
                put(byte);
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                needed = 1;
                codePoint = byte & 0x1F;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                if (byte == 0xE0)
                    lower = 0xA0;
                if (byte == 0xED)
                    upper = 0x9F;
                needed = 2;
                codePoint = byte & 0x0F;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                if (byte == 0xF0)
                    lower = 0x90;
                if (byte == 0xF4)
                    upper = 0x8F;
                needed = 3;
                codePoint = byte & 0x07;
            } else {
                put(0xFFFD);
            }
            continue;
        }
        if (byte < lower || byte > upper) {
            codePoint = 0;
            needed = 0;
            seen = 0;
            lower = 0x80;
            upper = 0xBF;
            put(0xFFFD);
            --i; // the byte starts over as the first of a new sequence
            continue;
        }
        lower = 0x80;
        upper = 0xBF;
        codePoint = (codePoint << 6) | (byte & 0x3F);
        if (++seen == needed) {
            put(codePoint);
            codePoint = 0;
            needed = 0;
            seen = 0;
        }
    }
    if (needed != 0)
        put(0xFFFD);
    return text;
}

QByteArray Utf16LeStringCodec::encode(const QString &text) const
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    // A plain copy on a little-endian machine. constData(), not utf16(): that one rewrites a string
    // whose data Qt does not own, behind the caller's const.
    qToLittleEndian<char16_t>(text.constData(), text.size(), bytes.data());
    return bytes;
}

QString Utf16LeStringCodec::decode(const QByteArray &bytes) const
{
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(bytes.constData(), units, text.data());
    return text;
}

const StringCodec &asciiCodec()
{
    static const AsciiStringCodec codec;
    return codec;
}

const StringCodec &utf8Codec()
{
    static const Utf8StringCodec codec;
    return codec;
}

const StringCodec &utf16LeCodec()
{
    static const Utf16LeStringCodec codec;
    return codec;
}

QByteArray readExactly(QIODevice &file, qint64 length)
{
    if (length < 0)
        throw ShortReadException(length, 0);
    // A length read from a damaged file must not allocate more than the file can still give. Asking
    // the size costs a system call, so short reads rely on the read below running dry instead.
    constexpr qint64 smallRead = 64 * 1024;
    if (length > smallRead && !file.isSequential() && length > file.size() - file.pos())
        throw ShortReadException(length, file.size() - file.pos());
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 got = 0;
    while (got < length) {
        const qint64 n = file.read(bytes.data() + got, length - got);
        if (n <= 0)
            throw ShortReadException(length, got);
        got += n;
    }
    return bytes;
}

void writeFully(QIODevice &file, const QByteArray &bytes)
{
    const qint64 written = file.write(bytes);
    if (written != bytes.size())
        throw ShortWriteException(bytes.size(), written, file.errorString());
}
