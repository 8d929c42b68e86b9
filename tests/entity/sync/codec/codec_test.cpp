/*
 * Pins down the exact bytes that the integer and string codecs produce and accept. Integers pass
 * as 64-bit values through a QIODevice, in memory for the byte tables and in a real file for
 * consecutive values, while strings are turned into byte arrays and back directly. The small
 * helpers build the expected bytes and open a fresh buffer per call, so no read position carries
 * over between checks. Input that ends too early has to raise ShortReadException in the integer
 * codecs as well as in readExactly.
 */
#include "entity/sync/codec/fixed_int_codec.h"
#include "entity/sync/codec/short_read_exception.h"
#include "entity/sync/codec/string_codec.h"
#include "testkit/temp_home.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Takes ints so that values such as 0xff can be listed without a cast. The cast below keeps the
// low eight bits, so 0xff is stored as the byte of that pattern even where char is signed.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

template<typename Codec> QByteArray written(Codec &codec, std::int64_t value)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    codec.writeIntoSync(buffer, value);
    return buffer.data();
}

template<typename Codec> std::int64_t readBack(Codec &codec, const QByteArray &data)
{
    QBuffer buffer;
    // The data has to be set before opening, since QBuffer ignores setData while it is open.
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return codec.readIntoSync(buffer);
}

} // namespace

TEST(IntCodecTest, WritesLowBitsBigEndian)
{
    // Four bytes hold only the low 32 bits: 2^32 + 5 loses its top part without an error and is
    // written as 5.
    EXPECT_EQ(written(uint32(), (std::int64_t(1) << 32) + 5), bytes({0, 0, 0, 5}));
    EXPECT_EQ(written(int32(), -2), bytes({0xff, 0xff, 0xff, 0xfe}));
    EXPECT_EQ(written(uint32(), 0x01020304), bytes({1, 2, 3, 4}));
    EXPECT_EQ(written(int64(), 0x0102030405060708), bytes({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(written(uint64(), -1), bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}));
}

TEST(IntCodecTest, ReadsSignedAndUnsignedRanges)
{
    // The same four bytes give 4294967294 unsigned and -2 signed; only the sign extension differs
    // between this line and the next.
    EXPECT_EQ(readBack(uint32(), bytes({0xff, 0xff, 0xff, 0xfe})), 4294967294LL);
    EXPECT_EQ(readBack(int32(), bytes({0xff, 0xff, 0xff, 0xfe})), -2);
    EXPECT_EQ(readBack(int32(), bytes({0x80, 0, 0, 0})), -2147483648LL);
    // The result type is a signed 64-bit integer, so an unsigned value of 2^63 or more comes back
    // negative: all bits set reads as -1, the same as for int64.
    EXPECT_EQ(readBack(uint64(), bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})), -1);
    EXPECT_EQ(readBack(int64(), bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})), -1);
    EXPECT_EQ(readBack(uint64(), bytes({0, 0, 0, 1, 0, 0, 0, 2})), (std::int64_t(1) << 32) + 2);
}

// A short read must fail instead of returning the previous value's bytes.
TEST(IntCodecTest, ShortReadFailsInsteadOfReturningStaleBytes)
{
    // This good read comes first so that a codec reusing its buffer would have an old 9 to return
    // by mistake in the next check.
    EXPECT_EQ(readBack(uint32(), bytes({0, 0, 0, 9})), 9);
    EXPECT_THROW(readBack(uint32(), bytes({0, 0})), ShortReadException);
    EXPECT_THROW(readBack(int64(), bytes({1, 2, 3, 4, 5, 6, 7})), ShortReadException);
    EXPECT_THROW(readBack(int32(), QByteArray()), ShortReadException);
}

class IntCodecFileTest : public TempHomeTest
{
};

TEST_F(IntCodecFileTest, ValuesFollowEachOtherThroughARealFile)
{
    QFile file(path(QStringLiteral("ints.bin")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    uint32().writeIntoSync(file, 7);
    int64().writeIntoSync(file, -3);
    int32().writeIntoSync(file, 65536);
    // The values take 4 + 8 + 4 bytes with nothing between them, so they must be read back with
    // the same codecs in the same order.
    EXPECT_EQ(file.size(), 16);
    // Reading and writing share one position in the file, which stands at the end after the
    // writes.
    file.seek(0);
    EXPECT_EQ(uint32().readIntoSync(file), 7);
    EXPECT_EQ(int64().readIntoSync(file), -3);
    EXPECT_EQ(int32().readIntoSync(file), 65536);
    // All 16 bytes are used up, so this read starts at the end of the file and gets nothing.
    EXPECT_THROW(uint32().readIntoSync(file), ShortReadException);
}

struct StringCase
{
    const char *name;
    // Held by reference, so the codec must outlive the case. The codec addresses compared
    // elsewhere rely on such shared objects too.
    const StringCodec &codec;
    QString text;
    QByteArray encoded;
};

TEST(StringCodecTest, EncodesTheTableOfTexts)
{
    const QString aZhong = QStringLiteral("A") + QChar(0x4E2D);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The single-byte codec keeps the low byte of a character without complaint, so U+4E2D becomes
    // 0x2d and cannot be recovered. UTF-16 is written low byte first with no byte order mark: the
    // emoji's pair D83D DE00 gives 3d d8 00 de.
    const StringCase cases[] = {
        {"utf16 ascii+cjk", utf16LeCodec(), aZhong, bytes({0x41, 0, 0x2d, 0x4e})},
        {"ascii low byte", asciiCodec(), aZhong, bytes({0x41, 0x2d})},
        {"ascii latin1", asciiCodec(), QString(QChar(0xE9)), bytes({0xe9})},
        {"utf16 surrogate pair", utf16LeCodec(), emoji, bytes({0x3d, 0xd8, 0x00, 0xde})},
        {"utf8 cjk", utf8Codec(), QString(QChar(0x4E2D)), bytes({0xe4, 0xb8, 0xad})},
        {"empty", utf16LeCodec(), QString(), QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.codec.encode(c.text), c.encoded);
    }
}

// A string over data Qt does not own is the caller's const object: encoding reads it where it lies.
TEST(StringCodecTest, EncodingLeavesAStringOverBorrowedDataWhereItLies)
{
    // Borrowed without the terminating zero, as a slice of a larger text would be.
    static const char16_t borrowed[] = {u'A', 0x4E2D, u'B', u'!'};
    struct BorrowedCase
    {
        const char *name;
        QString text;
        QByteArray encoded;
    };
    // The slice covers three of the four units, so an encoder that ran past the given length would
    // add the '!' to its output.
    const BorrowedCase cases[] = {
        {"raw data slice", QString::fromRawData(reinterpret_cast<const QChar *>(borrowed), 3),
            bytes({0x41, 0, 0x2d, 0x4e, 0x42, 0})},
        {"literal", QStringLiteral("AB"), bytes({0x41, 0, 0x42, 0})},
    };
    for (const BorrowedCase &c : cases) {
        SCOPED_TRACE(c.name);
        // constData does not detach, so taking the address leaves the string as it is. If encoding
        // made the string copy its text, the address compared below would change.
        const QChar *before = c.text.constData();
        EXPECT_EQ(utf16LeCodec().encode(c.text), c.encoded);
        EXPECT_EQ(c.text.constData(), before);
    }
}

TEST(StringCodecTest, DecodesTheTableOfBytes)
{
    // Damaged input never fails here but is replaced or cut. After c3 the byte 28 is no
    // continuation, so c3 becomes U+FFFD and the '(' survives. The cut-off pair e4 b8 gives one
    // U+FFFD for two bytes, but the encoded surrogate ed a0 80 gives three, one per byte.
    const StringCase cases[] = {
        {"utf16 odd byte dropped", utf16LeCodec(), QStringLiteral("A"), bytes({0x41, 0x00, 0x42})},
        {"utf16 round", utf16LeCodec(), QStringLiteral("AB"), bytes({0x41, 0, 0x42, 0})},
        {"ascii high byte", asciiCodec(), QString(QChar(0xE9)), bytes({0xe9})},
        {"utf8 malformed", utf8Codec(), QString(QChar(0xFFFD)) + QLatin1Char('('), bytes({0xc3, 0x28})},
        {"utf8 truncated tail", utf8Codec(), QStringLiteral("a") + QChar(0xFFFD), bytes({0x61, 0xe4, 0xb8})},
        {"utf8 truncated then ascii", utf8Codec(), QString(QChar(0xFFFD)) + QLatin1Char('b'),
            bytes({0xe4, 0xb8, 0x62})},
        {"utf8 lone continuation", utf8Codec(), QString(QChar(0xFFFD)), bytes({0x80})},
        {"utf8 four bytes", utf8Codec(), QString::fromUtf8("\xF0\x9F\x98\x80"),
            bytes({0xf0, 0x9f, 0x98, 0x80})},
        {"utf8 surrogate encoded", utf8Codec(), QString(3, QChar(0xFFFD)), bytes({0xed, 0xa0, 0x80})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.codec.decode(c.encoded), c.text);
    }
}

TEST(StringCodecTest, ReadExactlyRefusesShortInput)
{
    QBuffer buffer;
    buffer.setData(bytes({1, 2, 3}));
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(readExactly(buffer, 2), bytes({1, 2}));
    // Only one of the three bytes is left after the read above, so asking for two is refused.
    EXPECT_THROW(readExactly(buffer, 2), ShortReadException);
    EXPECT_EQ(readExactly(buffer, 0), QByteArray());
    // A length this large, as a damaged length field might give, must end in the same exception
    // and not in a failed allocation. A negative length is treated alike.
    EXPECT_THROW(readExactly(buffer, qint64(1) << 40), ShortReadException);
    EXPECT_THROW(readExactly(buffer, -1), ShortReadException);
}
