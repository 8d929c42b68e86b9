/*
 * Checks the file format that holds a single attribute value: a tag byte, then the value's bytes.
 * encodeValueToFile picks the tag from the type and size of the QVariant, and decodeValueFromFile
 * reads it back, putting the content of a file value into the folder it is given. The tests pin
 * the bytes on disk, the value read back, the refusal of damaged input and the survival of the old
 * file when a write fails.
 */
#include "entity/po/file_value.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/file/attr_value_file.h"
#include "testkit/file_size_limit.h"
#include "testkit/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString &file)
{
    // A file that cannot be opened answers a marker rather than an empty array, so a comparison
    // can tell a missing file from an empty one.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void putFile(const QString &file, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(data);
    }
}

struct ValueCase
{
    const char *name;
    QVariant value;
    // The whole file expected on disk, tag included, as hex digits.
    const char *hex;
};

class AttrValueFileCases
    : public TempHomeTest
    , public ::testing::WithParamInterface<ValueCase>
{
};

TEST_P(AttrValueFileCases, WritesTagAndReadsBack)
{
    const QString file = path("conflict/abc/2");
    AttrValueFile::encodeValueToFile(GetParam().value, file);
    EXPECT_EQ(fileBytes(file).toHex(), QByteArray(GetParam().hex));
    const QVariant back = AttrValueFile::decodeValueFromFile(file, path("out"));
    // Numbers are compared as qint64, so the integer type read back need not be the one that was
    // written.
    if (GetParam().value.typeId() == QMetaType::Bool || GetParam().value.typeId() == QMetaType::QString) {
        EXPECT_EQ(back, GetParam().value);
    } else {
        EXPECT_EQ(back.toLongLong(), GetParam().value.toLongLong());
    }
}

// An integer takes the smaller form that fits. 4294967295 fills four bytes under tag 02, one more
// needs eight under 03; -5 is 0c with fffffffb, its four-byte two's complement, and -2147483649,
// one below the four-byte range, takes 0d with eight. Text is prefixed with its length in UTF-8
// bytes, so the one character 章 counts 3, and a leading BOM adds 3 more and is kept.
INSTANTIATE_TEST_SUITE_P(Values, AttrValueFileCases,
    ::testing::Values(ValueCase {"true", QVariant(true), "0101"},
        ValueCase {"false", QVariant(false), "0100"}, ValueCase {"zero", QVariant(0), "0200000000"},
        ValueCase {"u32_max", QVariant(4294967295LL), "02ffffffff"},
        ValueCase {"above_u32", QVariant(4294967296LL), "030000000100000000"},
        ValueCase {"ten_digits", QVariant(9999999999LL), "0300000002540be3ff"},
        ValueCase {"minus_five", QVariant(-5), "0cfffffffb"},
        ValueCase {"below_s32", QVariant(-2147483649LL), "0dffffffff7fffffff"},
        ValueCase {"empty_text", QVariant(QString()), "0400000000"},
        ValueCase {"text_is_utf8", QVariant(QStringLiteral("章")), "0400000003e7aba0"},
        ValueCase {"text_keeps_leading_bom", QVariant(QStringLiteral("\uFEFF章")), "0400000006efbbbfe7aba0"}),
    [](const auto &info) { return std::string(info.param.name); });

class AttrValueFileTest : public TempHomeTest
{
};

TEST_F(AttrValueFileTest, EmptyFileValueRoundTrips)
{
    const QString file = path("conflict/v");
    AttrValueFile::encodeValueToFile(QVariant::fromValue(FileValue {}), file);
    EXPECT_EQ(fileBytes(file).toHex(), QByteArray("0500000000"));
    const QVariant back = AttrValueFile::decodeValueFromFile(file, path("out"));
    ASSERT_EQ(back.metaType(), QMetaType::fromType<FileValue>());
    EXPECT_TRUE(back.value<FileValue>().path.isEmpty());
}

TEST_F(AttrValueFileTest, FileValueIsCopiedIntoTheFolderReplacingAnOldOne)
{
    const QByteArray content(25000, 'k');
    putFile(path("pics/cover.png"), content);
    const QString file = path("conflict/v");
    AttrValueFile::encodeValueToFile(QVariant::fromValue(FileValue {path("pics/cover.png")}), file);
    // Tag 05, the name's length 9 and the name alone: the folder pics is not stored, so the reader
    // decides where the file goes.
    EXPECT_EQ(fileBytes(file).left(14), QByteArray::fromHex("0500000009") + "cover.png");
    // A shorter file of the same name is in the way and must be replaced whole.
    putFile(path("out/deep/cover.png"), "older");
    const QVariant back = AttrValueFile::decodeValueFromFile(file, path("out/deep"));
    EXPECT_EQ(back.value<FileValue>().path, QDir(path("out/deep")).filePath("cover.png"));
    EXPECT_EQ(fileBytes(path("out/deep/cover.png")), content);
}

TEST_F(AttrValueFileTest, FileNameKeepsItsLeadingBom)
{
    const QString name = QStringLiteral("\uFEFF封面.png");
    putFile(path("pics/" + name), "cover");
    const QString file = path("conflict/v");
    AttrValueFile::encodeValueToFile(QVariant::fromValue(FileValue {path("pics/" + name)}), file);
    const QVariant back = AttrValueFile::decodeValueFromFile(file, path("out"));
    EXPECT_EQ(back.value<FileValue>().path, QDir(path("out")).filePath(name));
    EXPECT_EQ(fileBytes(QDir(path("out")).filePath(name)), "cover");
}

TEST_F(AttrValueFileTest, RefusesBadValuesAndFiles)
{
    try {
        AttrValueFile::encodeValueToFile(QVariant(2.5), path("v"));
        FAIL();
    } catch (const AppException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("未支持的类型"));
    }
    EXPECT_FALSE(QFileInfo::exists(path("v")));

    struct Bad
    {
        const char *name;
        QByteArray bytes;
        const char *message;
    };
    // In turn: an unknown tag; a c3 that needs a continuation byte but is followed by 28; two
    // bytes where a number needs four; a length of 255 with one byte left; a file whose name is
    // two dots; and nothing at all. A null message accepts any AppException.
    const Bad cases[] = {{"unknown_tag", QByteArray::fromHex("0900"), "未识别的类型:9"},
        {"invalid_utf8", QByteArray::fromHex("0400000002c328"), nullptr},
        {"truncated_int", QByteArray::fromHex("020000"), nullptr},
        {"text_longer_than_file", QByteArray::fromHex("04000000ff41"), nullptr},
        {"name_dot_dot", QByteArray::fromHex("05000000022e2e0000000178"), nullptr},
        {"empty", QByteArray(), nullptr}};
    for (const Bad &c : cases) {
        putFile(path("v"), c.bytes);
        try {
            AttrValueFile::decodeValueFromFile(path("v"), path("out/x"));
            ADD_FAILURE() << c.name;
        } catch (const AppException &e) {
            if (c.message) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.name;
            }
        }
    }
    EXPECT_FALSE(QFileInfo::exists(path("out")));
}

} // namespace

class AttrValueFileDiskTest : public TempHomeTest
{
};

TEST_F(AttrValueFileDiskTest, FullDiskKeepsThePreviousValueFile)
{
    const QString file = path(QStringLiteral("attr/title.dat"));
    AttrValueFile::encodeValueToFile(QStringLiteral("第一章"), file);
    const QByteArray before = fileBytes(file);
    {
        FileSizeLimit full(8);
        ASSERT_TRUE(full.active());
        // 200 characters of three UTF-8 bytes each make 600 bytes, far above the 8 given to
        // FileSizeLimit, so the write cannot succeed.
        EXPECT_THROW(AttrValueFile::encodeValueToFile(QString(200, QChar(u'长')), file), DocSyncException);
    }
    EXPECT_EQ(fileBytes(file), before);
    // A failed write may leave no second file beside the old one.
    EXPECT_EQ(
        QDir(path(QStringLiteral("attr"))).entryList(QDir::Files), QStringList {QStringLiteral("title.dat")});
}
