/*
 * Drives NovelCreator through its order of calls, createBook(), then the chapters, then finish(),
 * and compares the file it leaves with the expected layout. The target changes only when finish()
 * succeeds, so the tests read it after that call, or after a writer has been dropped or has failed
 * to see that the old content is still there. Expected texts are written out by hand for small
 * cases and rebuilt by a simple second implementation for the byte comparison. The disk-full cases
 * lower the file size limit to make writes fail at a chosen point.
 */
#include "book_files.h"
#include "module/book/import/novel_creator.h"
#include "testkit/file_size_limit.h"
#include "testkit/own_process.h"
#include "testkit/temp_home.h"
#include "util/app_exception.h"

#include <QDir>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>

class NovelCreatorTest : public TempHomeTest
{
protected:
    // A file that cannot be opened reads as "<missing>", so a comparison tells it apart from a
    // file that exists and is empty.
    QString read(const QString &at)
    {
        QFile file(at);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                              : QStringLiteral("<missing>");
    }
};

TEST_F(NovelCreatorTest, WritesTheLayoutTheParserReads)
{
    struct Chapter
    {
        // The volume is given with each chapter, but its line is written only when it differs from
        // the volume of the chapter before. Two chapters of 无名卷 followed by one of 第一卷 therefore
        // give two volume lines, not three.
        QString volume, title, content;
    };
    struct Case
    {
        const char *name;
        QList<Chapter> chapters;
        QString expected;
    } cases[] = {
        {"no chapters", {}, QStringLiteral("《书》\n作者：佚名\n\n")},
        {"one volume line for chapters of one volume",
            {{QStringLiteral("无名卷"), QStringLiteral("第一章 A"), QStringLiteral("　　x")},
                {QStringLiteral("无名卷"), QStringLiteral("第二章 B"), QStringLiteral("y")},
                {QStringLiteral("第一卷"), QStringLiteral("第三章 C"), QStringLiteral("z")}},
            QStringLiteral(
                "《书》\n作者：佚名\n\n无名卷\n第一章 A\n　　x\n\n第二章 B\ny\n\n第一卷\n第三章 C\nz\n\n")},
        {"trailing white space removed",
            {{QStringLiteral("卷"), QStringLiteral("章"), QStringLiteral("正文 \n\n　")}},
            QStringLiteral("《书》\n作者：佚名\n\n卷\n章\n正文\n\n")},
        {"empty chapter", {{QStringLiteral("卷"), QStringLiteral("章"), QString()}},
            QStringLiteral("《书》\n作者：佚名\n\n卷\n章\n\n\n")},
        {"only white space",
            {{QStringLiteral("卷"), QStringLiteral("章"), QStringLiteral(" \u3000\uFEFF\n")}},
            QStringLiteral("《书》\n作者：佚名\n\n卷\n章\n\n\n")},
        {"white space of every length at the end",
            {{QStringLiteral("卷"), QStringLiteral("章"), QStringLiteral("文\u00A0\u2029\u3000\uFEFF\t")}},
            QStringLiteral("《书》\n作者：佚名\n\n卷\n章\n文\n\n")},
        {"characters that are not white space end it",
            {{QStringLiteral("卷"), QStringLiteral("一"), QStringLiteral("文\u0085")},
                {QStringLiteral("卷"), QStringLiteral("二"), QStringLiteral("文\u200B ")},
                {QStringLiteral("卷"), QStringLiteral("三"), QStringLiteral("文\U00013000\u3000")}},
            QStringLiteral("《书》\n作者：佚名\n\n卷\n一\n文\u0085\n\n二\n文\u200B\n\n三\n文\U00013000\n\n")},
    };
    // Each case twice: from texts, and from their UTF-8 as stored.
    for (const bool fromUtf8 : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fromUtf8 ? " (UTF-8)" : ""));
            // The target is the same for all cases and both rounds, so from the second pass on the
            // file of the pass before is already there.
            NovelCreator creator(path(QStringLiteral("out/书.txt")));
            creator.createBook(QStringLiteral("书"), QStringLiteral("佚名"));
            for (const Chapter &chapter : c.chapters) {
                if (fromUtf8)
                    creator.writeChapterUtf8(
                        chapter.volume, chapter.title.toUtf8(), chapter.content.toUtf8());
                else
                    creator.writeChapter(chapter.volume, chapter.title, chapter.content);
            }
            // Has to come before the file is read: until then the target still holds the text of
            // the pass before.
            creator.finish();
            EXPECT_EQ(read(path(QStringLiteral("out/书.txt"))), c.expected) << "an existing file is replaced";
        }
    }
}

// The bytes are the layout's text in UTF-8 as one string would give them, whatever falls on the ends
// of the writer's buffer: a title ending in a high surrogate half and content starting with a low
// one, lone halves, and texts longer than the buffer.
TEST_F(NovelCreatorTest, BytesAreTheLayoutInUtf8)
{
    struct Chapter
    {
        QString volume, title, content;
    };
    const QString smile = QStringLiteral("\U0001F600");
    // The two halves of U+1F600, each a lone surrogate when it stands apart. Where a title ends in
    // the first and the content starts with the second, the layout puts a line break between them,
    // so they must not be joined into one character.
    const QString high = QString(QChar(0xD83D));
    const QString low = QString(QChar(0xDE00));
    QList<Chapter> longBook;
    // Nine contents of at least a ninth of bufferBytes characters, at three UTF-8 bytes a
    // character, come to about three times bufferBytes. The i * 7 gives each content another
    // length, which shifts where the buffer's ends fall. i / 4 puts four chapters in volume 0,
    // four in volume 1 and one in volume 2.
    for (int i = 0; i < 9; ++i)
        longBook.append({QStringLiteral("第%1卷").arg(i / 4), QStringLiteral("第%1章").arg(i) + high,
            low + QString(NovelCreator::bufferBytes / 9 + i * 7, QChar(0x5B57)) + smile
                + QStringLiteral("。 \n")});
    struct Case
    {
        const char *name;
        QList<Chapter> chapters;
    } cases[] = {
        {"a high half ends the title, a low half starts the content",
            {{QStringLiteral("卷"), QStringLiteral("章") + high, low + QStringLiteral("文")}}},
        {"lone halves",
            {{QStringLiteral("卷") + low, high + QStringLiteral("章"), QStringLiteral("文") + high},
                {QStringLiteral("卷"), low, high}}},
        {"pairs and trailing space", {{QStringLiteral("卷"), smile, smile + QStringLiteral("　\n")}}},
        {"longer than the buffer", longBook},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NovelCreator creator(path(QStringLiteral("out/字节.txt")));
        creator.createBook(QStringLiteral("书") + smile, QStringLiteral("佚名"));
        QString expected = QStringLiteral("《书") + smile + QStringLiteral("》\n作者：佚名\n\n");
        // Empty at first, which differs from any string, so the first chapter gets its volume line
        // whatever its volume is called.
        std::optional<QString> volume;
        for (const Chapter &chapter : c.chapters) {
            creator.writeChapter(chapter.volume, chapter.title, chapter.content);
            if (volume != chapter.volume)
                expected += chapter.volume + QLatin1Char('\n');
            volume = chapter.volume;
            QString content = chapter.content;
            // The same trimming the writer has to do, done here the slow way on the whole string:
            // "。 \n" at the end of a long content shrinks to "。".
            while (!content.isEmpty() && content.back().isSpace())
                content.chop(1);
            expected += chapter.title + QLatin1Char('\n') + content + QStringLiteral("\n\n");
        }
        creator.finish();
        const QByteArray bytes = book_files::read(path(QStringLiteral("out/字节.txt")));
        const QByteArray wanted = expected.toUtf8();
        // The sizes are compared first because they print as two numbers. The bytes are compared
        // as a bool, which keeps a mismatch from printing both arrays.
        EXPECT_EQ(bytes.size(), wanted.size());
        EXPECT_TRUE(bytes == wanted);
    }
}

TEST_F(NovelCreatorTest, NothingIsWrittenBeforeTheBookOrWithoutFinishing)
{
    // The old content is what both the refused chapter and the abandoned book have to leave in
    // place.
    book_files::write(path(QStringLiteral("old.txt")), "旧内容");
    {
        NovelCreator creator(path(QStringLiteral("old.txt")));
        // The refused call must not spoil the writer: the same object goes on to take createBook()
        // and a chapter below.
        try {
            creator.writeChapter(QStringLiteral("卷"), QStringLiteral("章"), QStringLiteral("文"));
            ADD_FAILURE() << "a chapter before the book";
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("请先调用createBook方法"));
        }
        // This book is complete except for finish(). The writer then goes out of scope, so the
        // check after the braces sees what its destruction leaves.
        creator.createBook(QStringLiteral("新"), QStringLiteral("某"));
        creator.writeChapter(QStringLiteral("卷"), QStringLiteral("章"), QStringLiteral("文"));
    }
    EXPECT_EQ(read(path(QStringLiteral("old.txt"))), QStringLiteral("旧内容"))
        << "an unfinished export leaves the old file";
}

// A disk that fills while the book is written: the book fails whether the bytes that did not fit went
// out with a chapter or were still buffered at finish(), and the file at the target stays as it was.
TEST_F(NovelCreatorTest, AFullDiskFailsTheBookAndLeavesTheOldFile)
{
    struct Case
    {
        const char *name;
        // Counted in characters, and the one used takes three bytes in UTF-8. The 100 characters
        // are 300 bytes, far over the limit of 50, yet go out only at finish(). Half of
        // bufferBytes characters are one and a half times bufferBytes in bytes, so part of them
        // has to go out during writeChapter().
        qsizetype contentSize; // of the one chapter
        rlim_t sizeLimit;
        bool chapterFails; // the chapter's write fails, not finish()
    } cases[] = {
        {"the last bytes still buffered", 100, 50, false},
        {"a chapter longer than the buffer", NovelCreator::bufferBytes / 2, 20000, true},
    };
    const QString target = path(QStringLiteral("满/书.txt"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("满"))));
    const auto run = [&](const Case &c) {
        book_files::write(target, "旧内容");
        QString told = QStringLiteral("<no failure>");
        // Starts as true and is cleared once writeChapter() has returned. An exception before that
        // point skips the line and leaves it true, which tells a failing chapter from a failing
        // finish().
        bool chapterFailed = true;
        {
            const FileSizeLimit limit(c.sizeLimit);
            ASSERT_TRUE(limit.active());
            try {
                // Declared inside the try, so the writer is already destroyed when the handler
                // runs and when the folder is listed below.
                NovelCreator creator(target);
                creator.createBook(QStringLiteral("书"), QStringLiteral("佚名"));
                creator.writeChapter(
                    QStringLiteral("卷"), QStringLiteral("章"), QString(c.contentSize, QChar(0x5B57)));
                chapterFailed = false;
                creator.finish();
            } catch (const AppException &error) {
                told = error.message();
            }
        }
        EXPECT_TRUE(told.startsWith(QStringLiteral("无法写入文件："))) << told.toStdString();
        // The write went short: the file has no error of its own to tell.
        EXPECT_TRUE(told.contains(QStringLiteral("只写入了"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << told.toStdString();
        EXPECT_EQ(chapterFailed, c.chapterFails);
        EXPECT_EQ(read(target), QStringLiteral("旧内容"));
        // Hidden files are listed as well, so a temporary file with a leading dot would be noticed
        // too.
        EXPECT_EQ(QDir(path(QStringLiteral("满"))).entryList(QDir::Files | QDir::Hidden),
            QStringList {QStringLiteral("书.txt")})
            << "no temporary file is left";
    };
    // A file size limit holds for every thread of the process: each case runs in one of its own.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_IN_OWN_PROCESS(run(c), home().toStdString());
    }
}
