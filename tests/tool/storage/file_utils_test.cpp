/*
 * Tests the file helpers in two groups. Size texts, name cleaning and path splitting work on
 * values alone and run as tables of input and expected text. Folder sizes and clearing a folder
 * need real files, so those tests build small trees in a temporary home and wait for the
 * asynchronous result.
 */
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/storage/file_utils.h"
#include "util/app_exception.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A failed ASSERT leaves only this helper, not the test that called it.
void writeBytes(const QString &path, qint64 size)
{
    // QFile does not create missing parent folders when it opens a file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

} // namespace

TEST(FileUtilsTest, ParseFileSize)
{
    // The unit changes at each factor of 1024 and a whole number shows no decimals: 1536 / 1024
    // gives "1.5 K", 2048 gives "2 K". P is the last unit, so 2048 P stays as it is. The LL
    // factors come first to keep the products in 64 bits.
    const std::pair<qint64, const char *> cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 K"},
        {1536, "1.5 K"},
        {2048, "2 K"},
        {1048576, "1 M"},
        {1572864, "1.5 M"},
        {5LL * 1024 * 1024 * 1024, "5 G"},
        {1024LL * 1024 * 1024 * 1024, "1 T"},
        {1024LL * 1024 * 1024 * 1024 * 1024 * 3, "3 P"},
        {1024LL * 1024 * 1024 * 1024 * 1024 * 2048, "2048 P"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(FileUtils::parseFileSize(bytes), QString::fromUtf8(text)) << bytes;
}

TEST(FileUtilsTest, FilenameSafety)
{
    // The outer spaces go, then ":" , "?" and "." become one underscore each, hence the two before
    // "txt".
    EXPECT_EQ(
        FileUtils::filenameSafety(QStringLiteral("  第1章:开始?.txt ")), QStringLiteral("第1章_开始__txt"));
    EXPECT_EQ(FileUtils::filenameSafety(QStringLiteral(".#%&*|\\:\"<>?/")), QStringLiteral("_____________"));
    EXPECT_EQ(FileUtils::filenameSafety(QStringLiteral("a-b_c 《书》")), QStringLiteral("a-b_c 《书》"));
    EXPECT_EQ(FileUtils::filenameSafety(std::optional<QString>()), std::nullopt);
}

TEST(FileUtilsTest, NameParts)
{
    struct Case
    {
        const char *path, *filename, *basename, *extension;
    };
    // Both slashes separate folders, and the extension starts at the last dot of the name. A
    // leading dot starts no extension, nor does a dot in a folder's name.
    const Case cases[] = {
        {"/a/book.tar.gz", "book.tar.gz", "book.tar", ".gz"},
        {"/home/u/.profile", ".profile", ".profile", ""},
        {"C:\\书\\第一章.txt", "第一章.txt", "第一章", ".txt"},
        {"noext", "noext", "noext", ""},
        {"dir.d/file", "file", "file", ""},
    };
    for (const Case &c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(FileUtils::filename(path), QString::fromUtf8(c.filename)) << c.path;
        EXPECT_EQ(FileUtils::basename(path), QString::fromUtf8(c.basename)) << c.path;
        EXPECT_EQ(FileUtils::extension(path), QString::fromUtf8(c.extension)) << c.path;
    }
}

class FileUtilsFolderTest : public TempHomeTest
{
};

TEST_F(FileUtilsFolderTest, CalDirSizeAddsNestedFiles)
{
    EXPECT_EQ(waitFor(FileUtils::calDirSize(path("missing"))), 0);
    QDir().mkpath(path("empty"));
    EXPECT_EQ(waitFor(FileUtils::calDirSize(path("empty"))), 0);
    writeBytes(path("tree/a"), 10);
    writeBytes(path("tree/sub/b"), 20);
    // Hidden files count too: 10 + 20 + 5 = 35.
    writeBytes(path("tree/sub/deeper/.hidden"), 5);
    EXPECT_EQ(waitFor(FileUtils::calDirSize(path("tree"))), 35);
    EXPECT_EQ(waitFor(FileUtils::calDirSize(path("tree/sub/b"))), 20);
}

TEST_F(FileUtilsFolderTest, DeleteDirectoryChildKeepsTheFolder)
{
    writeBytes(path("box/a"), 1);
    writeBytes(path("box/sub/b"), 1);
    writeBytes(path("box/.c"), 1);
    waitFor(FileUtils::deleteDirectoryChild(path("box")));
    EXPECT_TRUE(QDir(path("box")).exists());
    // Without the Hidden flag a leftover .c would go unnoticed.
    EXPECT_TRUE(QDir(path("box")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // A missing folder is an error here, though calDirSize answers 0 for one.
    EXPECT_THROW(waitFor(FileUtils::deleteDirectoryChild(path("missing"))), AppException);
}
