#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstdint>

// The tagged integers shared by the change file and the attribute value file: tag 2 (u32) for 0 to
// 4294967295, 3 (u64) above, 12 (s32) for -2147483648 to -1, 13 (s64) below.
class TaggedValue
{
public:
    static void writeInt(QIODevice &file, std::int64_t value);
    // Reads the payload of an integer tag (1 reads a boolean byte as 0 or 1).
    static std::int64_t readInt(QIODevice &file, char tag);
    // Bytes of payload an integer or boolean tag takes, or -1 for another tag.
    static int payloadSize(char tag);

    // Writes a u32 length and the bytes.
    static void writeBytes(QIODevice &file, const QByteArray &bytes);
    // Reads `length` bytes, first checking that the file still holds them, so a hostile length
    // fails before anything is allocated.
    static QByteArray readChecked(QIODevice &file, qint64 length);
    // Reads a u32 length and that many bytes.
    static QByteArray readBytes(QIODevice &file);
    static void checkRemaining(QIODevice &file, qint64 length);
};
