/*
 * Writes and reads tagged integers and length-prefixed byte strings on a QIODevice. writeInt()
 * puts the tag itself, whereas readInt() expects the caller to have consumed it and to pass it in.
 * Byte strings carry no tag here, only their length.
 */
#include "entity/sync/file/tagged_value.h"

#include "entity/sync/codec/fixed_int_codec.h"
#include "entity/sync/codec/short_read_exception.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/file/dat_format.h"

void TaggedValue::writeInt(QIODevice &file, std::int64_t value)
{
    char tag;
    // The tag follows from sign and size: 300 takes tag 2 and 4 bytes, 4294967296 takes tag 3 and
    // 8 bytes, -1 takes tag 12 and 4 bytes.
    if (value < 0) {
        tag = value < -2147483648LL ? DatFormat::tagInt64 : DatFormat::tagInt32;
    } else {
        tag = value > 4294967295LL ? DatFormat::tagUint64 : DatFormat::tagUint32;
    }
    writeFully(file, QByteArray(1, tag));
    switch (tag) {
    case DatFormat::tagUint32:
        uint32().writeIntoSync(file, value);
        break;
    case DatFormat::tagUint64:
        uint64().writeIntoSync(file, value);
        break;
    case DatFormat::tagInt32:
        int32().writeIntoSync(file, value);
        break;
    default:
        int64().writeIntoSync(file, value);
    }
}

// An unknown tag gives 0 and consumes nothing; payloadSize() tells such a tag apart with -1. A
// boolean byte other than 1 reads as 0.
std::int64_t TaggedValue::readInt(QIODevice &file, char tag)
{
    switch (tag) {
    case DatFormat::tagBool:
        return readChecked(file, 1).at(0) == 1 ? 1 : 0;
    case DatFormat::tagUint32:
        return uint32().readIntoSync(file);
    case DatFormat::tagUint64:
        return uint64().readIntoSync(file);
    case DatFormat::tagInt32:
        return int32().readIntoSync(file);
    case DatFormat::tagInt64:
        return int64().readIntoSync(file);
    default:
        return 0;
    }
}

int TaggedValue::payloadSize(char tag)
{
    switch (tag) {
    case DatFormat::tagBool:
        return 1;
    case DatFormat::tagUint32:
    case DatFormat::tagInt32:
        return 4;
    case DatFormat::tagUint64:
    case DatFormat::tagInt64:
        return 8;
    default:
        return -1;
    }
}

void TaggedValue::writeBytes(QIODevice &file, const QByteArray &bytes)
{
    uint32().writeIntoSync(file, bytes.size());
    writeFully(file, bytes);
}

void TaggedValue::checkRemaining(QIODevice &file, qint64 length)
{
    // For a sequential device Qt reports pos() as 0 and size() as the bytes available now. With
    // size 200 and position 140, a length of 100 throws, as only 60 are left.
    const qint64 left = file.size() - file.pos();
    if (length < 0 || length > left) {
        throw ShortReadException(length, left);
    }
}

QByteArray TaggedValue::readChecked(QIODevice &file, qint64 length)
{
    // readExactly() refuses what a file cannot give; a stream has only what it holds now.
    if (file.isSequential())
        checkRemaining(file, length);
    return readExactly(file, length);
}

QByteArray TaggedValue::readBytes(QIODevice &file)
{
    return readChecked(file, uint32().readIntoSync(file));
}
