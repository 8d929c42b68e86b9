/*
 * Runs DatFolder on real files in a temporary home and judges it by what is left on disk. The
 * tests lay out packages with `write`, call `clean` or `tryDecodeGzip`, then compare the folder's
 * names through `entries` and, after inflating, the bytes through `read`. The fixture adds no
 * state of its own, so file names are what link these steps.
 */
#include "entity/sync/file/dat_folder.h"
#include "testkit/temp_home.h"
#include "util/app_exception.h"
#include "util/bsdiff/gzip_block.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

class DatFolderTest : public TempHomeTest
{
protected:
    // Makes the parent folders first, so a name like `dat/3` needs no setup. Opening for write
    // only truncates, which lets the bad gzip cases reuse `dat/5`.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }

    static QByteArray read(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    // Folders count too, so one that survives cleaning is seen. Names sort as text, which puts
    // `10.intact` before `9.intact`.
    QStringList entries(const QString &folder) const
    {
        QStringList names = QDir(path(folder)).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    static QByteArray gzip(const QByteArray &bytes)
    {
        return GzipBlock::compress(bytes.constData(), bytes.size());
    }
};

TEST_F(DatFolderTest, CleaningKeepsOnlyTheNewestWholePackage)
{
    struct Case
    {
        const char *name;
        QStringList files;
        QStringList kept;
    };
    const Case cases[] = {
        {"plain and whole packages", {"3", "5.intact", "9.intact", "12.intact", "12.gz"}, {"12.intact"}},
        {"numbers compared as numbers", {"9.intact", "10.intact"}, {"10.intact"}},
        {"only plain packages", {"3", "3.gz", "4.temp"}, {}},
        {"a whole package whose name is no number", {"x.intact", "2.intact"}, {"2.intact"}},
        {"empty folder", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer difference is the case's index, so the cases get separate folders, `dat-0`
        // to `dat-4`.
        const QString folder = QStringLiteral("dat-%1").arg(&c - cases);
        QDir().mkpath(path(folder));
        for (const QString &file : c.files)
            write(folder + QLatin1Char('/') + file, "x");
        DatFolder::clean(path(folder));
        EXPECT_EQ(entries(folder), c.kept);
    }
    // A folder left inside goes too.
    write(QStringLiteral("dat-dir/sub/1"), "x");
    DatFolder::clean(path(QStringLiteral("dat-dir")));
    EXPECT_EQ(entries(QStringLiteral("dat-dir")), QStringList());
}

TEST_F(DatFolderTest, GzipPackagesAreInflatedInPlaceAndOthersAnsweredAsTheyAre)
{
    // One MiB whose pattern repeats after 251 bytes, so lost or shifted bytes show. It starts with
    // 0 and 7, not with gzip's 1f 8b, so it also serves as the plain package.
    QByteArray package(1 << 20, '\0');
    for (int i = 0; i < package.size(); ++i)
        package[i] = char((i * 7) % 251);
    const QString plain = write(QStringLiteral("dat/3"), package);
    EXPECT_EQ(DatFolder::tryDecodeGzip(plain), plain);
    EXPECT_EQ(read(plain), package);
    EXPECT_EQ(entries(QStringLiteral("dat")), QStringList {"3"});

    const QString packed = write(QStringLiteral("dat/4"), gzip(package));
    EXPECT_EQ(DatFolder::tryDecodeGzip(packed), packed);
    EXPECT_EQ(read(packed), package);
    EXPECT_EQ(read(packed + QStringLiteral(".gz")), gzip(package));
    EXPECT_EQ(entries(QStringLiteral("dat")), (QStringList {"3", "4", "4.gz"}));
}

TEST_F(DatFolderTest, BadGzipFailsClearlyAndLeavesTheDownloadAsItWas)
{
    const QByteArray packed = gzip(QByteArray(4 << 20, '\0'));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        qint64 limit;
    };
    // The first case inflates to 4 MiB against a limit of 1 MiB. The others get 1 GiB, so their
    // data and not the limit must cause the failure.
    const Case cases[] = {
        {"inflates past the limit", packed, 1 << 20},
        {"ends early", packed.left(packed.size() / 2), qint64(1) << 30},
        {"damaged after its header", packed.left(10) + QByteArray(64, '\x55'), qint64(1) << 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(QStringLiteral("dat/5"), c.bytes);
        // Stays empty when nothing is thrown, and then the prefix check fails.
        QString failure;
        try {
            DatFolder::tryDecodeGzip(file, c.limit);
        } catch (const AppException &error) {
            failure = error.message();
        }
        EXPECT_TRUE(failure.startsWith(QStringLiteral("同步包解压失败"))) << failure.toStdString();
        EXPECT_EQ(read(file), c.bytes);
        EXPECT_EQ(entries(QStringLiteral("dat")), QStringList {"5"});
    }
}
