/*
 * Exports chapters from a book store to text, Word and zip files, then reads the results back from
 * disk. SetUp stores one book with three chapters, and make() runs the two export steps in their
 * order: readChapters turns ids into a job, and writeFiles turns the job into a file and answers
 * its path. Failure has two forms, an AppException with a message or no path at all, and the tests
 * tell them apart. They also check what is left in the export folder afterwards.
 */
#include "model/export/chapter_export_model.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/book/import/docx_text.h"
#include "testkit/book/book_store_fixture.h"
#include "testkit/zip_entries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The entries of a zip archive as "name=text", in archive order.
QStringList entries(const QString &zip)
{
    QStringList result;
    for (const auto &[name, bytes] : testkit::zipEntries(zip))
        result << name + QLatin1Char('=') + QString::fromUtf8(bytes);
    return result;
}

// A file that cannot be opened reads as "<missing>", so it cannot pass for an empty one.
QString read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

} // namespace

class ChapterExportModelTest : public BookStoreFixture
{
protected:
    void SetUp() override
    {
        BookStoreFixture::SetUp();
        const std::int64_t book = waitFor(books.create(QStringLiteral("书"), FileValue {}, QString())).id;
        // Answers the new chapter's id. content.size() counts UTF-16 units, so the first chapter's
        // text goes in with a count of 5.
        const auto add = [&](const QString &title, const QString &content) {
            return waitFor(chapters.createNewChapter(book, 0, title, content, false, content.size())).id;
        };
        first = add(QStringLiteral("第一章"), QStringLiteral("　　甲文‼"));
        // The same title as the first chapter, so their file names collide in a per-chapter
        // export.
        second = add(QStringLiteral("第一章"), QStringLiteral("乙"));
        untitled = add(QStringLiteral(" "), QStringLiteral("丙")); // a title that makes no file name
        folder = path(QStringLiteral("cache"));
    }

    QString make(QList<std::int64_t> ids, int mode, int format, const QString &name)
    {
        // The fixed number 1700000000 ends up in the name of the working folder, zip1700000000,
        // which two tests spell out. Change them together.
        const ChapterExportModel::Job job
            = ChapterExportModel::readChapters(folder, ids, mode, format, name, 1700000000);
        return ChapterExportModel::writeFiles(job).value_or(QStringLiteral("<none>"));
    }

    BookManager books {&clock};
    ChapterManager chapters {&clock};
    std::int64_t first = 0, second = 0, untitled = 0;
    QString folder;
};

TEST_F(ChapterExportModelTest, SingleAndMergedFiles)
{
    // The ids go in as second, first, so "乙" shows that the order of choice counts and not the
    // order of creation.
    EXPECT_EQ(read(make({second, first}, ChapterExportModel::single, ChapterExportModel::text,
                  QStringLiteral("a/b"))),
        QStringLiteral("乙"))
        << "only the first chosen chapter, without its title";
    // The slash in "a/b" becomes an underscore, which keeps the file directly in the folder
    // instead of in a subfolder "a".
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/a_b.txt")));
    // Merged text has each title on its own line, an empty line between chapters and no newline at
    // the end. The blank title stays as it is here, whereas the zip below needs a substitute name
    // for it.
    EXPECT_EQ(read(make({untitled, first}, ChapterExportModel::merged, ChapterExportModel::text,
                  QStringLiteral("合"))),
        QStringLiteral(" \n丙\n\n第一章\n　　甲文"));
    const QString docx
        = make({first, second}, ChapterExportModel::merged, ChapterExportModel::word, QStringLiteral("合"));
    // The Word file is turned back into text to compare its content. On this way the last
    // paragraph also ends in a newline.
    DocxText::docxToTxtSync(docx, path(QStringLiteral("back.txt")));
    EXPECT_EQ(read(path(QStringLiteral("back.txt"))), QStringLiteral("第一章\n　　甲文\n\n第一章\n乙\n"));
    // An unknown format gives no path and throws nothing.
    EXPECT_EQ(make({first}, ChapterExportModel::merged, 7, QStringLiteral("无")), QStringLiteral("<none>"));
}

TEST_F(ChapterExportModelTest, PerChapterZipKeepsChaptersOfTheSameTitle)
{
    const QString zip = make({first, second, untitled}, ChapterExportModel::perChapter,
        ChapterExportModel::text, QStringLiteral("分章"));
    EXPECT_EQ(zip, folder + QStringLiteral("/分章.zip"));
    // Entries keep the order of the ids. The second "第一章" gets " (2)" before its extension, and
    // the blank title becomes "未命名".
    EXPECT_EQ(entries(zip),
        (QStringList {QStringLiteral("第一章.txt=　　甲文"), QStringLiteral("第一章 (2).txt=乙"),
            QStringLiteral("未命名.txt=丙")}));
    const QString docs = make(
        {first, second}, ChapterExportModel::perChapter, ChapterExportModel::word, QStringLiteral("文档"));
    const QStringList words = entries(docs);
    // Stops the test here on a wrong count, because words.at(1) needs two entries.
    ASSERT_EQ(words.size(), 2);
    // A .docx is itself a zip archive, so its bytes start with "PK".
    EXPECT_TRUE(words.at(1).startsWith(QStringLiteral("第一章 (2).docx=PK")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/zip1700000000")))
        << "the chapter files are removed once packed";
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        (QStringList {QStringLiteral("分章.zip"), QStringLiteral("文档.zip")}));
}

TEST_F(ChapterExportModelTest, AWordFileThatCannotBeMadeFailsWithTheDocumentMessage)
{
    struct Case
    {
        const char *name;
        int mode;
        QString blocked; // a folder standing where the Word file goes
    };
    // The blocked path must match the name each mode writes: the export's own name for single and
    // merged, the chapter's title inside the working folder for per chapter.
    const Case cases[] = {
        {"single", ChapterExportModel::single, QStringLiteral("单.docx")},
        {"merged", ChapterExportModel::merged, QStringLiteral("单.docx")},
        {"per chapter", ChapterExportModel::perChapter, QStringLiteral("zip1700000000/第一章.docx")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the blocking folder of the case before, so each mode fails on its own obstacle.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder + QLatin1Char('/') + c.blocked));
        QString failure;
        try {
            // If nothing is thrown, failure stays empty and the message check below reports it.
            make({first}, c.mode, ChapterExportModel::word, QStringLiteral("单"));
        } catch (const AppException &error) {
            failure = error.message();
        }
        EXPECT_EQ(failure, QStringLiteral("文档处理错误"));
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/单.zip")));
    }
}

TEST_F(ChapterExportModelTest, UnreadableChaptersFail)
{
    for (const int mode : {int(ChapterExportModel::single), int(ChapterExportModel::merged)}) {
        SCOPED_TRACE(mode);
        try {
            // An id with no chapter behind it. It must end in an exception, not in an empty file.
            make({987654}, mode, ChapterExportModel::text, QStringLiteral("x"));
            ADD_FAILURE() << "no failure";
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("加载章节内容失败"));
        }
    }
}

TEST_F(ChapterExportModelTest, AChapterGoneMeanwhileFailsTheWholeExport)
{
    // The id is still passed to the export below, as if the chapter had been deleted after it was
    // chosen. The first chapter can still be read, so the failure comes from the second alone.
    waitFor(chapters.deleteChapter(0, second, 0));
    for (const int mode : {int(ChapterExportModel::perChapter), int(ChapterExportModel::merged)}) {
        SCOPED_TRACE(mode);
        QString failure;
        try {
            make({first, second}, mode, ChapterExportModel::text, QStringLiteral("部分"));
        } catch (const AppException &error) {
            failure = error.message();
        }
        EXPECT_EQ(failure, QStringLiteral("加载章节内容失败")) << "no file without the missing chapter";
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/部分.zip")));
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/部分.txt")));
    }
}
