/*
 * Runs whole imports and exports of books through the BookImExport facade and checks what lands in
 * the database, in the cache folder and in the log. The fixture writes source files, waits for the
 * tasks and reads a book back as one line of text, so places, titles and contents are compared at
 * once. Round trips import a text, export the book and import the result again, and the two books
 * must read the same. Failures are provoked by a database trigger, by a file size limit and by a
 * handler that holds back a page, and the tests then check that nothing half-done stays behind.
 */
#include "book_files.h"
#include "module/book/import/decoder.h"
#include "module/book/import/executor/book_im_export_executor.h"
#include "module/book/import/facade/book_im_export.h"
#include "module/book/import/import_marks.h"
#include "module/book/import/novel_creator.h"
#include "module/processor/forwarding_service.h"
#include "module/processor/ui_calls/biz_calls.h"
#include "module/write/sync/doc_book_chapter.h"
#include "testkit/book/book_store_fixture.h"
#include "testkit/file_size_limit.h"
#include "testkit/own_process.h"
#include "testkit/wait.h"
#include "tool/app/completer.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QVariant>

#include <iterator>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace {

// How an export started by trackExport() ended. `done` is set last, after either the path or the
// failure's message, so the other two are settled once it is true.
struct ExportOutcome
{
    bool done = false;
    QString path;
    QString failure;
};

// Awaits the export and notes its end, so that a test can look at things while the export is still
// running. The outcome is shared because this coroutine may still be at work when a test has
// returned early. An exception other than AppException leaves `done` false.
QCoro::Task<> trackExport(QCoro::Task<QString> exporting, std::shared_ptr<ExportOutcome> outcome)
{
    try {
        outcome->path = co_await std::move(exporting);
    } catch (const AppException &error) {
        outcome->failure = error.message();
    }
    outcome->done = true;
}

} // namespace

// Gives the tests files to import and ways to read books back. The database is kept for the whole
// of a test, so books add up over its cases.
class BookImExportTest : public BookStoreFixture
{
protected:
    // Writes the file at once and answers its path, so a table of cases can create its files while
    // it is being built.
    QString file(const QString &name, const QByteArray &bytes)
    {
        return book_files::written(path(name), bytes);
    }

    // The id of a book with this name, or -1 when there is none. With two books of the same name
    // it may be either, so tests that import a book twice ask for MAX(`id`) instead.
    qint64 bookId(const QString &name)
    {
        auto statement = db().prepare(QStringLiteral("SELECT `id` FROM `book` WHERE `name` = ?1"));
        statement.bind(1, name);
        return statement.step() ? statement.columnInt64(0) : -1;
    }

    qint64 bookCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM `book`")); }

    // The book's contents in place order: chapters outside volumes as C<sort>(title:content) and
    // volumes as V<sort>(name)[their chapters].
    QString contents(std::int64_t book)
    {
        // Loose chapters and volumes share one run of places, so one map sorted by place puts them
        // in order. Two of them at the same place would overwrite each other and show as a missing
        // item.
        QMap<qint64, QString> top;
        // Volume id to its place and its text so far; the chapters are added once they have been
        // read.
        QMap<qint64, QPair<qint64, QStringList>> volumes;
        auto listVolumes = db().prepare(QStringLiteral(
            "SELECT `id`, `sort`, `name` FROM `book_volume` WHERE `bookId` = ?1 ORDER BY `sort`"));
        listVolumes.bind(1, book);
        while (listVolumes.step())
            volumes.insert(listVolumes.columnInt64(0),
                {listVolumes.columnInt64(1),
                    {QStringLiteral("V%1(%2)")
                            .arg(listVolumes.columnInt64(1))
                            .arg(listVolumes.columnText(2))}});
        auto listChapters
            = db().prepare(QStringLiteral("SELECT `volumeId`, `sort`, `title`, `content` FROM "
                                          "`book_chapter` WHERE `bookId` = ?1 ORDER BY `sort`"));
        listChapters.bind(1, book);
        QMap<qint64, QStringList> chaptersOf;
        while (listChapters.step()) {
            const QString chapter = QStringLiteral("C%1(%2:%3)")
                                        .arg(listChapters.columnInt64(1))
                                        .arg(listChapters.columnText(2), listChapters.columnText(3));
            // A volumeId of 0 marks a chapter outside any volume.
            if (listChapters.columnInt64(0) == 0)
                top.insert(listChapters.columnInt64(1), chapter);
            else
                chaptersOf[listChapters.columnInt64(0)] << chapter;
        }
        // A volume without chapters ends in empty brackets, as in V300(第二卷 空)[].
        for (auto it = volumes.cbegin(); it != volumes.cend(); ++it)
            top.insert(it->first,
                it->second.at(0) + QLatin1Char('[') + chaptersOf.value(it.key()).join(QLatin1Char(' '))
                    + QLatin1Char(']'));
        return top.values().join(QLatin1Char(' '));
    }

    // The book's chapters as (title, content), in place order within each parent.
    QList<QPair<QString, QString>> chapters(std::int64_t book)
    {
        auto statement = db().prepare(QStringLiteral(
            "SELECT `title`, `content` FROM `book_chapter` WHERE `bookId` = ?1 ORDER BY `volumeId`, `sort`"));
        statement.bind(1, book);
        QList<QPair<QString, QString>> rows;
        while (statement.step())
            rows.append({statement.columnText(0), statement.columnText(1)});
        return rows;
    }

    QString importFailure(const QStringList &files) { return failure(io().importBook(files)); }

    // Makes a facade for a single call. It is a temporary that dies with the statement, while the
    // task of trackExport() runs on beyond it, so a returned task must not need the facade any
    // more.
    BookImExport io() { return BookImExport(*process); }
};

TEST_F(BookImExportTest, BooksTakeTheirVolumesAndChaptersInPlaceOrder)
{
    struct Case
    {
        const char *name;
        QString text;
        QString book;
        // Places go up in steps of 100. Loose chapters and volumes are numbered together from 0,
        // while chapters within a volume begin at 100. Three loose chapters thus take 0, 100 and
        // 200 and the volume after them 300.
        QString contents;
    } cases[] = {
        {"preface and two volumes",
            QStringLiteral(
                "《长夜》\n作者：某人\n楔子\n第一卷 甲\n第一章 A\nx\n第二章 B\ny\n第二卷 乙\n第三章 C\nz\n"),
            QStringLiteral("长夜"),
            QStringLiteral("C0(前言:楔子) V100(第一卷 甲)[C100(第一章 A:x) C200(第二章 B:y)] "
                           "V200(第二卷 乙)[C100(第三章 C:z)]")},
        {"chapters before the first volume",
            QStringLiteral("第一章 a\n1\n第二章 b\n2\n第三章 c\n3\n第一卷 A\n第四章 d\n4\n"),
            QStringLiteral("散章"),
            QStringLiteral(
                "C0(第一章 a:1) C100(第二章 b:2) C200(第三章 c:3) V300(第一卷 A)[C100(第四章 d:4)]")},
        {"empty chapter before a volume heading",
            QStringLiteral("第一卷 甲\n第一章 A\nx\n第二章 空\n第二卷 乙\n第三章 C\nz\n"),
            QStringLiteral("空章"),
            QStringLiteral(
                "V0(第一卷 甲)[C100(第一章 A:x) C200(第二章 空:)] V100(第二卷 乙)[C100(第三章 C:z)]")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The name comes from the 《》 line where the text has one and otherwise from the file name;
        // the first case has both, and they agree.
        const QStringList names
            = waitFor(io().importBook({file(c.book + QStringLiteral(".txt"), c.text.toUtf8())}));
        EXPECT_EQ(names, QStringList {c.book});
        EXPECT_EQ(contents(bookId(c.book)), c.contents);
    }
}

// The chapters are read and stored a batch at a time: a book of several batches keeps every chapter,
// in place order, within and outside volumes.
TEST_F(BookImExportTest, ABookOfSeveralBatchesKeepsEveryChapterInOrder)
{
    // More than one batch outside volumes and more than two inside the volume, so a border between
    // batches falls within both.
    const int loose = int(BookImExportExecutor::importBatchSize) + 50;
    const int inVolume = int(BookImExportExecutor::importBatchSize) * 2 + 50;
    QString text;
    QStringList expected;
    for (int i = 1; i <= loose; ++i) {
        text += QStringLiteral("第%1章 散\n正文%1\n").arg(i);
        // Loose chapters start at place 0, hence i - 1; those of the volume below start at 100,
        // hence i. The volume itself follows the loose ones at loose * 100.
        expected << QStringLiteral("C%1(第%2章 散:正文%2)").arg((i - 1) * 100).arg(i);
    }
    text += QStringLiteral("第一卷 甲\n");
    QStringList volume;
    for (int i = 1; i <= inVolume; ++i) {
        text += QStringLiteral("第%1章 卷\n卷文%1\n").arg(loose + i);
        volume << QStringLiteral("C%1(第%2章 卷:卷文%2)").arg(i * 100).arg(loose + i);
    }
    expected << QStringLiteral("V%1(第一卷 甲)[").arg(loose * 100) + volume.join(QLatin1Char(' '))
            + QLatin1Char(']');
    waitFor(io().importBook({file(QStringLiteral("长书.txt"), text.toUtf8())}));
    EXPECT_EQ(contents(bookId(QStringLiteral("长书"))), expected.join(QLatin1Char(' ')));
}

// A store that fails part-way (after batches were stored, while the next one is being read) leaves
// nothing of the book, tells the store's failure, waits for the read in flight (no reader of the file
// is left open), and the same file imports whole afterwards.
TEST_F(BookImExportTest, AStoreFailingPartWayLeavesNothingOfTheBook)
{
    const int loose = int(BookImExportExecutor::importBatchSize) + 50;
    const int inVolume = int(BookImExportExecutor::importBatchSize) * 2 + 50;
    QString text;
    for (int i = 1; i <= loose; ++i)
        text += QStringLiteral("第%1章 散\n正文%1\n").arg(i);
    text += QStringLiteral("第一卷 甲\n");
    for (int i = 1; i <= inVolume; ++i)
        text += QStringLiteral("第%1章 卷\n卷文%1\n").arg(loose + i);
    const QString book = file(QStringLiteral("断书.txt"), text.toUtf8());
    struct Case
    {
        const char *name;
        const char *table; // where the store fails
        // With 0 the first insert into the table fails. With loose + 7 the loose chapters and
        // seven of the volume's are stored and the eighth fails. The volume's own row is inserted
        // after the loose chapters, so failing there leaves chapters already stored.
        int rowsBefore; // rows of the table stored before the failing one
    } cases[] = {
        {"first chapter", "book_chapter", 0},
        {"a chapter of the volume's first batch", "book_chapter", loose + 7},
        {"the volume after two batches", "book_volume", 0},
    };
    const auto count = [this](const char *table) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A temporary trigger belongs to this connection and goes into no database file. It counts
        // the rows before each insert, so the insert that finds rowsBefore rows is the one
        // refused. ABORT undoes that one statement only; removing the rows stored earlier is up to
        // the import.
        db().exec(QStringLiteral(
            "CREATE TEMP TRIGGER `import_fault` BEFORE INSERT ON main.`%1` WHEN "
            "(SELECT COUNT(*) FROM main.`%1`) >= %2 BEGIN SELECT RAISE(ABORT, '磁盘已满'); END")
                      .arg(c.table)
                      .arg(c.rowsBefore));
        const qint64 books = bookCount();
        // Stays as it is when no exception comes, so an import that wrongly succeeds is told apart
        // from one with another message.
        QString told = QStringLiteral("<no failure>");
        try {
            (void)waitFor(io().importBook({book}));
        } catch (const std::exception &error) {
            told = QString::fromUtf8(error.what());
        }
        EXPECT_TRUE(told.contains(QStringLiteral("磁盘已满"))) << told.toStdString();
        EXPECT_EQ(bookCount(), books);
        EXPECT_EQ(bookId(QStringLiteral("断书")), -1);
        // The next case depends on this too: its trigger counts the rows of the table and needs
        // them to start from none.
        EXPECT_EQ(count("book_volume"), 0);
        EXPECT_EQ(count("book_chapter"), 0);
        EXPECT_TRUE(QDir(ImportMarks::folder(dataDir)).isEmpty()) << "the import left no mark: it is over";
        for (const QFileInfo &open : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System))
            EXPECT_FALSE(open.symLinkTarget().endsWith(QStringLiteral("断书.txt")))
                << open.fileName().toStdString();
        // The next case creates a trigger of the same name, and the last import has to run without
        // one.
        db().exec(QStringLiteral("DROP TRIGGER temp.`import_fault`"));
    }
    waitFor(io().importBook({book}));
    EXPECT_EQ(count("book_volume"), 1);
    EXPECT_EQ(count("book_chapter"), loose + inVolume);
    EXPECT_TRUE(QDir(ImportMarks::folder(dataDir)).isEmpty()) << "a whole book leaves no mark";
}

TEST_F(BookImExportTest, GbkAndDocxFilesGiveTheSameBook)
{
    const QStringList lines {QStringLiteral("第一卷 风起"), QStringLiteral("第一章 山雨"),
        QStringLiteral("　　欲来。"), QStringLiteral("第二章 云涌"), QStringLiteral("风满楼")};
    // Neither file has a 《》 line, so the books are named after the files. The two ideographic
    // spaces that indent a paragraph belong to the content and must survive both formats.
    const QString expected
        = QStringLiteral("V0(第一卷 风起)[C100(第一章 山雨:　　欲来。) C200(第二章 云涌:风满楼)]");
    file(QStringLiteral("国标.txt"), Decoder::encodeGbk(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')));
    // The suffix is in capitals to show that the format is recognised in any case.
    book_files::docx(path(QStringLiteral("文档.DOCX")), book_files::documentXml(lines));
    const QStringList names
        = waitFor(io().importBook({path(QStringLiteral("国标.txt")), path(QStringLiteral("文档.DOCX"))}));
    EXPECT_EQ(names, (QStringList {QStringLiteral("国标"), QStringLiteral("文档")}));
    EXPECT_EQ(contents(bookId(QStringLiteral("国标"))), expected);
    EXPECT_EQ(contents(bookId(QStringLiteral("文档"))), expected);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("cache/文档.docx2txt"))))
        << "the converted copy is removed";
}

TEST_F(BookImExportTest, ValuesAreCutToTheirLimits)
{
    const QString longName = QString(25, QChar(0x4E66));
    const QString volume = QStringLiteral("第一卷") + QString(27, QChar(0x7532)); // 30, the volume limit
    // Ten characters over the chapter limit of 20,000: the first chapter must hold 20,000 and the
    // follow-on one 10.
    const QString content = QString(20010, QLatin1Char('a'));
    const QString text = QStringLiteral("《") + longName + QStringLiteral("》\n") + volume
        + QStringLiteral("\n第一章 A\n") + content + QStringLiteral("\n");
    const QStringList names = waitFor(io().importBook({file(QStringLiteral("长.txt"), text.toUtf8())}));
    // The title line wins over the file name 长, and its 25 characters are cut to 20. The rest of
    // the name is dropped, while content beyond its limit is not.
    ASSERT_EQ(names, QStringList {longName.left(20)});
    const qint64 id = bookId(longName.left(20));
    EXPECT_EQ(scalar(QStringLiteral("SELECT `sort` FROM `book` WHERE `id` = %1").arg(id)), 100)
        << "the first book on an empty shelf";
    // The content beyond the limit goes on in a follow-on chapter.
    EXPECT_EQ(scalar(QStringLiteral("SELECT length(`content`) FROM `book_chapter` WHERE `bookId` = %1 AND "
                                    "`title` = '第一章 A'")
                         .arg(id)),
        20000);
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT `wordCount` FROM `book_chapter` WHERE `bookId` = %1 AND `title` = '第一章 A'")
                         .arg(id)),
        20000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT length(`content`) FROM `book_chapter` WHERE `bookId` = %1 AND "
                                    "`title` = '第一章 A（二）'")
                         .arg(id)),
        10);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT length(`name`) FROM `book_volume` WHERE `bookId` = %1").arg(id)), 30);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT `inputCursor` FROM `book_chapter` WHERE `bookId` = %1").arg(id)), -1);
}

TEST_F(BookImExportTest, LongChaptersGoOnInFollowOnChapters)
{
    QStringList paragraphs;
    qsizetype length = 0;
    // Adds paragraphs of 95 to 97 characters until just beyond 39,390, counting a line break for
    // each. That leaves room below 40,000: the first chapter ends at a line end and so falls short
    // of 20,000, and the remainder must still fit into the second.
    for (int i = 0; length < 39391; ++i) {
        paragraphs << QStringLiteral("　　第%1段").arg(i) + QString(90, QChar(0x5B57));
        length += paragraphs.last().size() + 1;
    }
    // Behind 19,999 letters its two units would be the 20,000th and the 20,001st. The cut must not
    // part them, so the first chapter ends one unit early and the pair opens the next.
    const QString smile = QStringLiteral("\U0001F600");
    struct Case
    {
        const char *name;
        QString content;
        // Follow-on chapters repeat the title with a number that starts at two. 45,000 characters
        // without a line end make 20,000, 20,000 and 5,000.
        QStringList titles;
    } cases[] = {
        {"paragraphs cut at a line end", paragraphs.join(QLatin1Char('\n')),
            {QStringLiteral("第一章 长"), QStringLiteral("第一章 长（二）")}},
        {"one line with a surrogate pair at the limit",
            QString(19999, QLatin1Char('a')) + smile + QString(10000, QLatin1Char('b')),
            {QStringLiteral("第一章 长"), QStringLiteral("第一章 长（二）")}},
        {"three pieces", QString(45000, QChar(0x5B57)),
            {QStringLiteral("第一章 长"), QStringLiteral("第一章 长（二）"),
                QStringLiteral("第一章 长（三）")}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("长章%1").arg(++n);
        waitFor(io().importBook({file(
            name + QStringLiteral(".txt"), (QStringLiteral("第一章 长\n") + c.content + '\n').toUtf8())}));
        QStringList titles;
        QString stored;
        for (const auto &[title, content] : chapters(bookId(name))) {
            titles << title;
            stored += content;
            EXPECT_LE(content.size(), BookImExportExecutor::contentLimit) << title.toStdString();
            EXPECT_FALSE(!content.isEmpty() && content.back().isHighSurrogate()) << title.toStdString();
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(stored.size(), c.content.size());
        // The pieces joined without anything between them must give the text back, so the line
        // break at a cut has to be kept in one of the two chapters.
        EXPECT_EQ(stored, c.content);
    }
}

TEST_F(BookImExportTest, TextOfVolumesOutsideChaptersIsKept)
{
    struct Case
    {
        const char *name;
        QString text;
        // Text between a volume's heading and its first chapter becomes a chapter with the
        // volume's title at place 100, which moves the first real chapter to 200. Without such
        // text the first chapter takes 100 itself.
        QString contents;
    } cases[] = {
        {"volumes only", QStringLiteral("第一卷 甲\n正文一\n第二卷 乙\n正文二\n"),
            QStringLiteral("V0(第一卷 甲)[C100(第一卷 甲:正文一)] V100(第二卷 乙)[C100(第二卷 乙:正文二)]")},
        {"volume intro", QStringLiteral("第一卷 甲\n卷首语\n第二行\n\n第一章 A\nx\n第二卷 乙\n第二章 B\ny\n"),
            QStringLiteral("V0(第一卷 甲)[C100(第一卷 甲:卷首语\n第二行) C200(第一章 A:x)] "
                           "V100(第二卷 乙)[C100(第二章 B:y)]")},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("卷书%1").arg(++n);
        waitFor(io().importBook({file(name + QStringLiteral(".txt"), c.text.toUtf8())}));
        const QString stored = contents(bookId(name));
        EXPECT_EQ(stored, c.contents);
        // Apart from the exact form, no line of the source may be lost. Blank lines are skipped,
        // since the one that ends the intro is not stored.
        for (const QString &line : c.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            EXPECT_TRUE(stored.contains(line)) << line.toStdString();
    }
}

TEST_F(BookImExportTest, AFileWithoutStructureGivesTheExplainingChapter)
{
    waitFor(io().importBook(
        {file(QStringLiteral("散文.txt"), QStringLiteral("只是一段文字\n没有标题\n").toUtf8())}));
    const qint64 id = bookId(QStringLiteral("散文"));
    // A text without any heading is not refused: the book is made, with one chapter that holds a
    // fixed title and explanation in place of the file's text.
    EXPECT_EQ(contents(id),
        QStringLiteral("C0(") + BookImExportExecutor::failureTitle + QLatin1Char(':')
            + BookImExportExecutor::failureContent + QLatin1Char(')'));
    EXPECT_EQ(scalar(QStringLiteral("SELECT `wordCount` FROM `book_chapter` WHERE `bookId` = %1").arg(id)),
        BookImExportExecutor::failureContent.size());
}

TEST_F(BookImExportTest, AFailedFileLeavesNoBookBehind)
{
    book_files::write(path(QStringLiteral("零.docx")), QByteArray());
    // A proper archive without word/document.xml. It opens, unlike the zero-byte file, but yields
    // no text, so it fails with the message of an empty text file and not with that of an invalid
    // docx.
    book_files::zip(path(QStringLiteral("无正文.docx")), {{"word/styles.xml", "<w:styles/>"}});
    struct Case
    {
        const char *name;
        QStringList files;
        QString message;
        qint64 books; // on the shelf afterwards
    } cases[] = {
        {"empty text file", {file(QStringLiteral("空.txt"), QByteArray())}, QStringLiteral("文件大小为0"), 0},
        {"missing file", {path(QStringLiteral("无.txt"))}, QStringLiteral("文件不存在"), 0},
        {"zero-byte docx", {path(QStringLiteral("零.docx"))}, QStringLiteral("不是有效的docx文件：零.docx"),
            0},
        {"docx without a main part", {path(QStringLiteral("无正文.docx"))}, QStringLiteral("文件大小为0"), 0},
        {"unsupported file in the middle",
            {file(QStringLiteral("前.txt"), "第一章 A\nx\n"), file(QStringLiteral("中.md"), "第一章 A\nx\n"),
                file(QStringLiteral("后.txt"), "第一章 A\nx\n")},
            QStringLiteral("不支持的文件格式：中.md"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = bookCount();
        EXPECT_EQ(importFailure(c.files), c.message);
        // Counted as a difference because the shelf is not cleared between cases. Files are
        // imported in turn: the last case keeps 前, stops at 中 and does not reach 后.
        EXPECT_EQ(bookCount() - before, c.books);
    }
    EXPECT_EQ(bookId(QStringLiteral("前")) > 0, true) << "files before the unsupported one are imported";
    EXPECT_EQ(bookId(QStringLiteral("后")), -1);
    EXPECT_TRUE(
        logText().contains(QStringLiteral("BookImExportExecutor.importBook:不支持的文件格式：中.md\n\n")))
        << "the message, its line break (where a stack would follow) and the end of the entry";
}

TEST_F(BookImExportTest, ExportedBooksImportAsTheSameBook)
{
    // Holds what an export could lose: a preface, a blank line inside a chapter, text directly
    // under a volume, trailing spaces and a volume without chapters.
    const QString text
        = QStringLiteral("楔子\n第一章 起\n　　开篇。\n\n　　第二段。\n第一卷 甲\n卷首\n第二章 承\n正文  \n"
                         "第二卷 空\n第三卷 乙\n第三章 转\n结\n");
    waitFor(io().importBook({file(QStringLiteral("原书.txt"), text.toUtf8())}));
    const qint64 id = bookId(QStringLiteral("原书"));
    const QString original = contents(id);
    // Pins down the first import before it serves as the reference; otherwise two equally wrong
    // imports would pass. The spaces after 正文 are gone already, while the blank line and the
    // indents are still there.
    ASSERT_EQ(original.toStdString(),
        std::string(QStringLiteral("C0(前言:楔子) C100(第一章 起:　　开篇。\n\n　　第二段。) "
                                   "V200(第一卷 甲)[C100(第一卷 甲:卷首) C200(第二章 承:正文)] "
                                   "V300(第二卷 空)[] V400(第三卷 乙)[C100(第三章 转:结)]")
                        .toStdString()));

    // The file name differs from the book's name, so the second import below shows that the name
    // is taken from the title line.
    const QString exported = waitFor(io().exportBookToTxt(id, QStringLiteral("再版")));
    EXPECT_EQ(exported, path(QStringLiteral("cache/再版.txt")));
    QFile written(exported);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.at(0), QStringLiteral("《原书》"));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("作者：")));
    // Chapters outside volumes are written under this heading. The import has to know it again and
    // must not make a volume of it, or the contents compared below would differ.
    EXPECT_EQ(lines.at(3), QStringLiteral("无名卷"));

    const QStringList names = waitFor(io().importBook({exported}));
    EXPECT_EQ(names, QStringList {QStringLiteral("原书")});
    // Both books have the same name now, and the newer one has the greater id.
    auto second = db().prepare(QStringLiteral("SELECT MAX(`id`) FROM `book` WHERE `name` = '原书'"));
    ASSERT_TRUE(second.step());
    EXPECT_NE(second.columnInt64(0), id);
    EXPECT_EQ(contents(second.columnInt64(0)), original);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT `sort` FROM `book` WHERE `id` = %1").arg(second.columnInt64(0))), 200)
        << "after the first book on the shelf";
}

// The stored texts go out cleaned of their markup and trailing white space; bytes that are not UTF-8
// go out as decoding reads them, each broken sequence as U+FFFD, in the title as in the content.
TEST_F(BookImExportTest, StoredTextsExportCleanAndBrokenBytesAsDecoded)
{
    // The expected bytes come from Qt's own decoder, so the test does not settle by itself how
    // many U+FFFD a broken sequence gives.
    const auto decoded = [](const QByteArray &bytes) { return QString::fromUtf8(bytes).toUtf8(); };
    struct Case
    {
        const char *name;
        QByteArray title;
        QByteArray content;
        QByteArray exported; // the chapter's lines
    };
    const Case cases[] = {
        {"markup and trailing white space", "第一章 起", "«粗 绿»正文‼。«角»张三‼\n\n\xE3\x80\x80 \n",
            "第一章 起\n正文。张三\n\n"},
        {"leading and trailing marks", "第二章", "\xEF\xBB\xBF正文\xEF\xBB\xBF",
            "第二章\n\xEF\xBB\xBF正文\n\n"},
        {"broken content", "第三章", "正\xFF文«粗»字‼\xE5\xAD",
            "第三章\n" + decoded("正\xFF文字\xE5\xAD") + "\n\n"},
        {"encoded surrogate", "第四章",
            "a\xED\xA0\x80"
            "b",
            "第四章\n"
                + decoded("a\xED\xA0\x80"
                          "b")
                + "\n\n"},
        {"broken title", "第五章\xC0\xAF", "«斜»文‼", decoded("第五章\xC0\xAF") + "\n文\n\n"},
        {"long characters", "第六章 \xF0\x9F\x98\x80", "\xF0\x9F\x98\x80«粗»\xF0\xA0\x80\x80‼\t",
            "第六章 \xF0\x9F\x98\x80\n\xF0\x9F\x98\x80\xF0\xA0\x80\x80\n\n"},
    };
    QByteArray text;
    // Plain chapters are imported first to get valid rows. Their texts are replaced below, because
    // the import would decode the broken bytes before storing them.
    for (int i = 1; i <= int(std::size(cases)); ++i)
        text += QStringLiteral("第%1章 章\n正文\n").arg(i).toUtf8();
    waitFor(io().importBook({file(QStringLiteral("存文.txt"), text)}));
    const qint64 id = bookId(QStringLiteral("存文"));
    auto listIds
        = db().prepare(QStringLiteral("SELECT `id` FROM `book_chapter` WHERE `bookId` = ?1 ORDER BY `sort`"));
    listIds.bind(1, static_cast<std::int64_t>(id));
    // The chapters stand outside volumes, so the export puts the heading for those before the
    // first one.
    QByteArray expected("无名卷\n");
    for (const Case &c : cases) {
        ASSERT_TRUE(listIds.step()) << c.name;
        // Stored as the bytes they are, not through a text.
        auto store = db().prepare(QStringLiteral("UPDATE `book_chapter` SET `title` = CAST(?1 AS TEXT), "
                                                 "`content` = CAST(?2 AS TEXT) WHERE `id` = ?3"));
        store.bind(1, c.title);
        store.bind(2, c.content);
        store.bind(3, listIds.columnInt64(0));
        store.step();
        expected += c.exported;
    }
    ASSERT_FALSE(listIds.step());

    const QByteArray bytes = book_files::read(waitFor(io().exportBookToTxt(id, QStringLiteral("存文"))));
    // The lines with the book's title and author come first and are not part of this comparison.
    const qsizetype chapters = bytes.indexOf("无名卷\n");
    ASSERT_GE(chapters, 0);
    const QByteArray got = bytes.mid(chapters);
    for (qsizetype at = 0, i = 0; i < qsizetype(std::size(cases)); ++i) {
        // Case by case, so that a failure names its case.
        const QByteArray want = i == 0 ? QByteArray("无名卷\n") + cases[i].exported : cases[i].exported;
        // Compared as hex, since broken bytes would not print legibly. A piece of the wrong length
        // shifts those after it, so the first failing case is the one to look at.
        EXPECT_EQ(got.mid(at, want.size()).toHex(' ').toStdString(), want.toHex(' ').toStdString())
            << cases[i].name;
        at += want.size();
    }
    // Also catches bytes after the last case, which the loop does not look at.
    EXPECT_EQ(got, expected);
}

TEST_F(BookImExportTest, BooksLongerThanAPageExportWhole)
{
    // More chapters than one read of the export takes, with a page border inside each volume.
    QString text;
    int number = 0;
    for (int volume = 1; volume <= 3; ++volume) {
        text += QStringLiteral("第%1卷 卷%1\n").arg(volume);
        // For a page of P chapters a volume gets 2P/3, rounded down. No volume fills a page alone,
        // but the three together make about 2P and need more than one read.
        for (int i = 0; i < 2 * BookImExportExecutor::exportPageSize / 3; ++i) {
            ++number;
            text += QStringLiteral("第%1章 章%1\n正文%1\n").arg(number);
        }
    }
    waitFor(io().importBook({file(QStringLiteral("长书.txt"), text.toUtf8())}));
    const qint64 id = bookId(QStringLiteral("长书"));
    const QString original = contents(id);
    const QString exported = waitFor(io().exportBookToTxt(id, QStringLiteral("长书导出")));
    waitFor(io().importBook({exported}));
    auto second = db().prepare(QStringLiteral("SELECT MAX(`id`) FROM `book` WHERE `name` = '长书'"));
    ASSERT_TRUE(second.step());
    ASSERT_NE(second.columnInt64(0), id);
    EXPECT_EQ(contents(second.columnInt64(0)), original);
    // Equal contents alone would also result if both imports had lost the same chapters; the count
    // is held against the number written into the text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM `book_chapter` WHERE `bookId` = %1")
                         .arg(second.columnInt64(0))),
        number);
}

// An export that cannot write its file tells the failure, leaves what was at the target (and no
// temporary file), waits for the page of texts it asked for before the failure, and a later export of
// the same book succeeds.
TEST_F(BookImExportTest, AnExportThatCannotWriteLeavesTheTargetAndWaitsForItsRead)
{
    // Three pages, each longer than the file is written at once.
    const int chapterCount = int(BookImExportExecutor::exportPageSize) * 5 / 2;
    // The character 字 repeated below takes three bytes in UTF-8, so the chapters of a full page
    // come to about 1.5 times bufferBytes. Two and a half pages make about 3.75 times, which is
    // why the reference must be longer than three.
    const qsizetype chapterSize = NovelCreator::bufferBytes / BookImExportExecutor::exportPageSize / 2;
    QString text = QStringLiteral("第一卷 甲\n");
    for (int i = 1; i <= chapterCount; ++i)
        text += QStringLiteral("第%1章 章\n第%1段").arg(i) + QString(chapterSize, QChar(0x5B57))
            + QLatin1Char('\n');
    waitFor(io().importBook({file(QStringLiteral("满盘.txt"), text.toUtf8())}));
    const qint64 id = bookId(QStringLiteral("满盘"));
    const QString referencePath = waitFor(io().exportBookToTxt(id, QStringLiteral("参照")));
    // A successful export of the same book, kept as bytes. It sets the size limit of the last case
    // and is what the later exports are compared with.
    const QByteArray reference = book_files::read(referencePath);
    ASSERT_GT(reference.size(), 3 * NovelCreator::bufferBytes);

    // The pages of texts the export asks for pass through the real handler; the answer of the page
    // numbered `held` waits until the test lets it go.
    const QString bodies = task_call::functionOf<BizCalls::ListChapterBodies>();
    // Taken before the forwarding handler is registered under the same name, so that calls are
    // passed on to the real service and not back to the handler.
    const TaskServicePtr biz = process->endpoint().service(QStringLiteral("Biz"));
    ASSERT_TRUE(biz);
    // This and the next three are shared with the handler, which stays registered with the
    // fixture's process after the locals of this test are gone.
    auto pagesAsked = std::make_shared<int>(0);
    auto heldPage = std::make_shared<int>(0);
    auto holding = std::make_shared<Completer<bool>>();
    auto letGo = std::make_shared<Completer<bool>>();
    process->registerHandler(std::make_shared<ForwardingHandler>(QStringLiteral("Biz"),
        [biz, bodies, pagesAsked, heldPage, holding, letGo](
            QString function, TaskValue params) -> QCoro::Task<TaskValue> {
            // Other functions pass without being counted. The count is at least 1 when compared,
            // so a heldPage of 0 holds nothing.
            if (function == bodies && ++*pagesAsked == *heldPage) {
                holding->complete(true);
                // A copy, because each run puts a new completer in place: this wait stays with the
                // one it began on, and completing letGo still ends it.
                Completer<bool> released = *letGo;
                co_await released;
            }
            auto answering = biz->execute(std::move(function), std::move(params));
            TaskValue answer = co_await std::move(answering);
            co_return answer;
        }));

    const QString folderTarget = QStringLiteral("目录");
    struct Case
    {
        const char *name;
        QString target; // the export's file name
        rlim_t sizeLimit; // 0: none
        int heldPage; // the page whose answer waits until the write has failed; 0: none
        // How many pages the failing export may ask for. A folder at the target is noticed before
        // any text is read, so 0. At 40,000 bytes the writing of the first page fails while the
        // second is on its way, and the third is not asked for. A limit 100 bytes below the full
        // size is met at the very end, after all three.
        int pagesAsked;
    } cases[] = {
        {"the target is a folder", folderTarget, 0, 0, 0},
        {"a write fails while the next page is asked for", QStringLiteral("中断"), 40000, 2, 2},
        {"the last page cannot be written", QStringLiteral("末页"), rlim_t(reference.size() - 100), 0, 3},
    };
    const QDir cache(path(QStringLiteral("cache")));
    // One case from start to finish. The ASSERT checks return from this lambda alone, which works
    // because it returns nothing.
    const auto run = [&](const Case &c) {
        const QString target = cache.filePath(c.target + QStringLiteral(".txt"));
        if (c.target == folderTarget)
            ASSERT_TRUE(QDir().mkpath(target));
        else
            book_files::write(target, "上一次的导出");
        // The names that begin with the target's, hidden ones included. A temporary file made
        // beside the target under such a name would show up when the list is taken again.
        const QStringList namesBefore = cache.entryList({c.target + QLatin1Char('*')},
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        *pagesAsked = 0;
        *heldPage = c.heldPage;
        *holding = Completer<bool>();
        *letGo = Completer<bool>();
        auto outcome = std::make_shared<ExportOutcome>();
        {
            // A page still held when a check gives up is let go, so the export ends.
            const auto release = qScopeGuard([&letGo] {
                if (!letGo->isCompleted())
                    letGo->complete(true);
            });
            // The limit is set once the worker has done all it was asked: a write of the import's
            // leftover work would fail with it.
            EXPECT_EQ(
                failure(io().importText({path(QStringLiteral("无.txt"))})), QStringLiteral("文件不存在"));
            // Declared in the inner block so that the limit ends with it; the later export at the
            // end of this run has to write the file whole.
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit > 0) {
                limit.emplace(c.sizeLimit);
                ASSERT_TRUE(limit->active());
            }
            // Kept running beside the test instead of being waited for, since the checks for a
            // held page need the export halfway.
            const QCoro::Task<> tracking = trackExport(io().exportBookToTxt(id, c.target), outcome);
            if (c.heldPage > 0) {
                // Also stops when the export has ended, so an export that fails too early is
                // reported at once by the next check and not after a wait in vain.
                ASSERT_TRUE(waitUntil([&] { return holding->isCompleted() || outcome->done; }));
                ASSERT_TRUE(holding->isCompleted()) << "the export ended before it asked for the page";
                // Sent after the page was asked for, so the worker answers it once the export has gone
                // as far as it can without the page: had it stopped waiting, its answer came first.
                EXPECT_EQ(
                    failure(io().importText({path(QStringLiteral("无.txt"))})), QStringLiteral("文件不存在"));
                EXPECT_FALSE(outcome->done) << "the export ended with its page still asked for";
                EXPECT_EQ(cache.entryList({c.target + QLatin1Char('*')},
                              QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                    namesBefore)
                    << "the write failed while the page was asked for, and its temporary file is gone";
                letGo->complete(true);
            }
            ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
        }
        EXPECT_TRUE(outcome->failure.startsWith(QStringLiteral("无法写入文件：")))
            << outcome->failure.toStdString();
        EXPECT_GT(outcome->failure.size(), QStringLiteral("无法写入文件：").size()) << "it says why";
        // Qt's text for a device that has recorded no error; with it the message would not give
        // the real reason.
        EXPECT_FALSE(outcome->failure.contains(QStringLiteral("Unknown error")))
            << outcome->failure.toStdString();
        EXPECT_TRUE(outcome->path.isEmpty()) << outcome->path.toStdString();
        EXPECT_EQ(*pagesAsked, c.pagesAsked);
        EXPECT_EQ(cache.entryList({c.target + QLatin1Char('*')},
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            namesBefore)
            << "no temporary file is left";
        if (c.target == folderTarget) {
            EXPECT_TRUE(QFileInfo(target).isDir());
            // The folder has to go before the later export can put a file at this path.
            ASSERT_TRUE(QDir(target).removeRecursively());
        } else {
            EXPECT_EQ(book_files::read(target), QByteArray("上一次的导出")) << "the earlier file stays";
        }

        *heldPage = 0;
        EXPECT_EQ(waitFor(io().exportBookToTxt(id, c.target)), target);
        // Nothing of the failed run, neither its handler state nor its partial file, may show in
        // the bytes of the next export.
        EXPECT_EQ(book_files::read(target), reference) << "a later export of the book succeeds";
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A file size limit holds for every thread of the process: such a case runs in one of its own.
        if (c.sizeLimit > 0)
            EXPECT_IN_OWN_PROCESS(run(c), home().toStdString());
        else
            run(c);
    }
}

TEST_F(BookImExportTest, ExportNamesAndMissingBooks)
{
    waitFor(io().importBook({file(QStringLiteral("书.txt"), "第一章 A\nx\n")}));
    const qint64 id = bookId(QStringLiteral("书"));
    struct Case
    {
        const char *name;
        QString fileName;
        // White space at both ends is dropped, and slashes, colons and dots become one underscore
        // each. The six characters of ../../ turn into six underscores, so the file stays inside
        // the cache folder.
        QString written;
    } cases[] = {
        {"empty name", QString(), QStringLiteral("cache/未命名.txt")},
        {"slashes and colons", QStringLiteral(" a/b:c "), QStringLiteral("cache/a_b_c.txt")},
        {"a path going up", QStringLiteral("../../外面"), QStringLiteral("cache/______外面.txt")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(waitFor(io().exportBookToTxt(id, c.fileName)), path(c.written));
        EXPECT_TRUE(QFile::exists(path(c.written)));
    }
    EXPECT_EQ(failure(io().exportBookToTxt(999999, QStringLiteral("无"))), QStringLiteral("书籍不存在"));
}

TEST_F(BookImExportTest, ChaptersAndTextFromFiles)
{
    // Gives one list of attributes for each file, in the order of the files. Nothing stands before
    // the first dot of .utf8.txt, and that chapter gets the title 0.
    const QList<QList<DocumentAttrPtr>> chapters
        = waitFor(io().importChapter({file(QStringLiteral(".utf8.txt"), QByteArray(30000, 'a')),
            file(QStringLiteral("短章.txt"), "　　正文 \r\n")}));
    ASSERT_EQ(chapters.size(), 2);
    // Finds an attribute by the text of its mark, since the marks compared are separate objects
    // behind pointers. A missing one gives an invalid QVariant, which reads as an empty text or 0
    // and so fails the checks below.
    const auto value = [](const QList<DocumentAttrPtr> &attrs, const AttrMarkPtr &mark) {
        for (const DocumentAttrPtr &attr : attrs) {
            if (attr->mark()->toString() == mark->toString())
                return attr->value();
        }
        return QVariant();
    };
    EXPECT_EQ(value(chapters.at(0), DocBookChapter::markTitle()).toString(), QStringLiteral("0"));
    // Of the 30,000 characters 20,000 remain. Here the rest is cut off and not carried on in a
    // second chapter, unlike in the import of a whole book.
    EXPECT_EQ(value(chapters.at(0), DocBookChapter::markContent()).toString().size(), 20000);
    EXPECT_EQ(value(chapters.at(0), DocBookChapter::markWordCount()).toLongLong(), 20000);
    EXPECT_EQ(value(chapters.at(1), DocBookChapter::markTitle()).toString(), QStringLiteral("短章"));
    // The indent at the start is kept; the space and the line break at the end are removed.
    EXPECT_EQ(value(chapters.at(1), DocBookChapter::markContent()).toString(), QStringLiteral("　　正文"));
    EXPECT_EQ(value(chapters.at(1), DocBookChapter::markInputCursor()).toLongLong(), -1);

    // Reading stops once 20,000 units are collected: the third, missing file is never opened.
    const QString text = waitFor(io().importText({file(QStringLiteral("一.txt"), QByteArray(15000, 'a')),
        file(QStringLiteral("二.txt"), QByteArray(15000, 'b')), path(QStringLiteral("三.txt"))}));
    // After the first file 15,000 units are collected, below the 20,000, so the second is read
    // too. It is added whole: the result has 30,000 and is not cut at the limit.
    EXPECT_EQ(text, QString(15000, QLatin1Char('a')) + QString(15000, QLatin1Char('b')));
    // The same missing file given alone does fail, which shows that the import above succeeded
    // because it stopped before this file.
    EXPECT_EQ(failure(io().importText({path(QStringLiteral("三.txt"))})), QStringLiteral("文件不存在"));
}
