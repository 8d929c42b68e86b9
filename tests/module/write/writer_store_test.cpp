/*
 * Checks the store that keeps drafts of chapters and outlines as text files in a folder the user
 * can switch on and off. The location is saved as a setting, and a store unit needs a valid one
 * when it is created. From book, volume and title the unit derives its file path, and store writes
 * the text there, making folders as needed and setting the earlier text aside as a dated copy when
 * the file has rested long enough. The tests use a fixed clock and set file times by hand, so ages
 * and copy names are exact.
 */
#include "module/write/store_unit.h"
#include "module/write/write_setting.h"
#include "module/write/writer_store.h"
#include "util/app_exception.h"
#include "write_fixture.h"

#include <gtest/gtest.h>

namespace {

class WriterStoreTest : public WriteFixture
{
protected:
    void SetUp() override
    {
        WriteFixture::SetUp();
        // This moment appears in the names of the copies as 2024-03-05_14-07-09.
        clock.setLocal(QDate(2024, 3, 5), QTime(14, 7, 9));
    }

    QString folder() const { return path(QStringLiteral("drafts")); }
    void enable() { waitFor(WriterStore::enableStore(DirLocation {folder(), QStringLiteral("存稿")})); }
    // Sets the file's last-modified time to `secondsAgo` before the test clock.
    void age(const QString &file, qint64 secondsAgo)
    {
        QFile f(file);
        // Qt sets a file time only on an open file, and ReadWrite opens it without clearing its
        // text. A failed assertion leaves just this helper, not the calling test.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(
            QDateTime::fromMSecsSinceEpoch(clock.ms - secondsAgo * 1000), QFileDevice::FileModificationTime));
    }
    QStringList filesIn(const QString &dir) const { return QDir(dir).entryList(QDir::Files, QDir::Name); }

    TestClock clock;
};

} // namespace

TEST_F(WriterStoreTest, SwitchingTheStore)
{
    EXPECT_FALSE(isEnableStore());
    // With the store off, creating the unit already throws, before anything is stored.
    EXPECT_THROW(
        ChapterStore(QStringLiteral("书"), QStringLiteral("卷"), QStringLiteral("章")), AppException);
    enable();
    EXPECT_TRUE(QDir(folder()).exists());
    EXPECT_TRUE(isEnableStore());
    EXPECT_EQ(getStoreLocation(), (DirLocation {folder(), QStringLiteral("存稿")}));

    const ChapterStore unit(QStringLiteral("书"), QStringLiteral("卷"), QStringLiteral("章"), &clock);
    waitFor(unit.store(QStringLiteral("正文")));
    // Turning the store off forgets the location but leaves the drafts on disk.
    waitFor(WriterStore::disableStore());
    EXPECT_FALSE(isEnableStore());
    EXPECT_TRUE(QFileInfo::exists(unit.file()));
}

TEST_F(WriterStoreTest, AnUnreadableLocationLeavesTheStoreOff)
{
    // In turn: text that is no JSON, an object without dirPath, one with an empty dirPath, and an
    // array instead of an object. Each reads as no location, without an error.
    for (const char *value :
        {"not json", "{\"display\":\"x\"}", "{\"dirPath\":\"\",\"display\":\"x\"}", "[1]"}) {
        waitFor(kv().setString(WriteSettingKey::StoreLocation, QString::fromUtf8(value)));
        EXPECT_FALSE(isEnableStore()) << value;
        EXPECT_FALSE(getStoreLocation().has_value()) << value;
    }
    // A value of another type under the key is treated the same way as an unreadable text.
    waitFor(kv().setInt(WriteSettingKey::StoreLocation, 3));
    EXPECT_FALSE(isEnableStore());
    EXPECT_THROW(OutlineStore(QStringLiteral("书"), QStringLiteral("大纲一")), AppException);
}

TEST_F(WriterStoreTest, FirstStartUsesTheDocumentsFolderOnlyWhenItExists)
{
    // The parent folder is missing, so the call answers false and creates nothing, not even the
    // parent.
    EXPECT_FALSE(waitFor(WriterStore::enableDefaultStore(path(QStringLiteral("missing/存稿")))));
    EXPECT_FALSE(isEnableStore());
    EXPECT_FALSE(QDir(path(QStringLiteral("missing"))).exists());

    const QString drafts = QDir(path(QStringLiteral("documents"))).filePath(QStringLiteral("存稿"));
    EXPECT_TRUE(waitFor(WriterStore::enableDefaultStore(drafts)));
    // The default has no display name of its own, so the path serves for both.
    EXPECT_EQ(getStoreLocation(), (DirLocation {drafts, drafts}));
    EXPECT_TRUE(QDir(drafts).exists());
}

TEST_F(WriterStoreTest, FileNamesAndFolders)
{
    enable();
    const ChapterStore chapter(
        QStringLiteral(" 书/名 "), QStringLiteral("第一卷"), QStringLiteral("第1章:开端?"), &clock);
    // Outer spaces are trimmed, and the slash, the ASCII colon and the question mark each become
    // an underscore. The book folder is set in book title marks, the volume folder is not.
    EXPECT_EQ(chapter.file(), folder() + QStringLiteral("/《书_名》/第一卷/第1章_开端_.txt"));
    // A full-width colon is a character like any other.
    EXPECT_TRUE(ChapterStore(QStringLiteral("书"), QStringLiteral("卷"), QStringLiteral("第1章：开端"))
                    .file()
                    .endsWith(QStringLiteral("/第1章：开端.txt")));
    // The first write makes the book and volume folders.
    waitFor(chapter.store(QStringLiteral("«粗»开篇‼")));
    EXPECT_EQ(readFile(chapter.file()), QStringLiteral("«粗»开篇‼").toUtf8());

    const OutlineStore outline(QStringLiteral("书"), QStringLiteral("人物"), &clock);
    // Outlines have no volume; the fixed folder 大纲 takes its place.
    EXPECT_EQ(outline.file(), folder() + QStringLiteral("/《书》/大纲/人物.txt"));
    // A title that cleans to nothing is named as the editor names an untitled article.
    EXPECT_TRUE(OutlineStore(QStringLiteral("书"), QStringLiteral("  "))
                    .file()
                    .endsWith(QStringLiteral("/未命名大纲.txt")));
}

TEST_F(WriterStoreTest, EmptyContentIsNeverWritten)
{
    enable();
    const ChapterStore unit(QStringLiteral("书"), QStringLiteral("卷"), QStringLiteral("章"), &clock);
    waitFor(unit.store(QString()));
    EXPECT_FALSE(QFileInfo::exists(unit.file()));
    waitFor(unit.store(QStringLiteral("第一稿")));
    // An empty text after a real one must not wipe the draft, so the first text is still there.
    waitFor(unit.store(QString()));
    EXPECT_EQ(readFile(unit.file()), QStringLiteral("第一稿").toUtf8());
}

TEST_F(WriterStoreTest, ACopyIsKeptWhenTheFileRestedFiveMinutes)
{
    enable();
    const ChapterStore unit(QStringLiteral("书"), QStringLiteral("卷"), QStringLiteral("第一章"), &clock);
    const QString volume = QFileInfo(unit.file()).absolutePath();
    waitFor(unit.store(QStringLiteral("一稿")));

    // At 299 seconds the file is one second short of the limit, so the second draft overwrites the
    // first and no copy is made.
    age(unit.file(), 4 * 60 + 59);
    waitFor(unit.store(QStringLiteral("二稿")));
    EXPECT_EQ(filesIn(volume), QStringList {QStringLiteral("第一章.txt")});

    // The write above gave the file a new time, so it is aged again, now to exactly 300 seconds,
    // which is enough for a copy.
    age(unit.file(), 5 * 60);
    waitFor(unit.store(QStringLiteral("三稿")));
    EXPECT_EQ(filesIn(volume),
        (QStringList {QStringLiteral("第一章(2024-03-05_14-07-09).txt"), QStringLiteral("第一章.txt")}));
    // The copy holds the text from before the write, and the main file the new one.
    EXPECT_EQ(readFile(volume + QStringLiteral("/第一章(2024-03-05_14-07-09).txt")),
        QStringLiteral("二稿").toUtf8());
    EXPECT_EQ(readFile(unit.file()), QStringLiteral("三稿").toUtf8());

    // A copy of the same second is replaced.
    age(unit.file(), 3600);
    waitFor(unit.store(QStringLiteral("四稿")));
    // The clock has not moved, so the copy gets the same name, and the third draft replaces the
    // second in it.
    EXPECT_EQ(readFile(volume + QStringLiteral("/第一章(2024-03-05_14-07-09).txt")),
        QStringLiteral("三稿").toUtf8());
}

TEST_F(WriterStoreTest, RenamingWritesANewFileAndKeepsTheOld)
{
    enable();
    const ChapterStore first(QStringLiteral("书"), QStringLiteral("卷"), QStringLiteral("旧题"), &clock);
    waitFor(first.store(QStringLiteral("正文")));
    // Gives a second unit with a new title in the same volume. Nothing is moved on disk, so the
    // file of the old title stays with its last text.
    const ChapterStore renamed = first.copyWith(QStringLiteral("新题"));
    EXPECT_EQ(renamed.title(), QStringLiteral("新题"));
    EXPECT_EQ(renamed.volumeName(), QStringLiteral("卷"));
    waitFor(renamed.store(QStringLiteral("正文，续")));
    EXPECT_EQ(readFile(first.file()), QStringLiteral("正文").toUtf8());
    EXPECT_EQ(readFile(renamed.file()), QStringLiteral("正文，续").toUtf8());
}

TEST_F(WriterStoreTest, AFailingWriteIsRaised)
{
    enable();
    // A file stands where the volume folder should be made.
    writeFile(folder() + QStringLiteral("/《书》/卷"), "not a folder");
    const ChapterStore unit(QStringLiteral("书"), QStringLiteral("卷"), QStringLiteral("章"), &clock);
    // The folder cannot be made where a file has its name. The failure must reach the caller, and
    // the file in the way is left untouched.
    EXPECT_THROW(waitFor(unit.store(QStringLiteral("正文"))), AppException);
    EXPECT_EQ(readFile(folder() + QStringLiteral("/《书》/卷")), QByteArray("not a folder"));
}
