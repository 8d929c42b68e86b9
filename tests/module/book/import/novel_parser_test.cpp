/*
 * Feeds NovelParser books in UTF-8 and GBK, well formed and broken, tiny and many megabytes long,
 * and checks how they are split into preface, volumes and chapters. parseBook() gives names and
 * ranges in the file, and the text is fetched afterwards through a reader with getContent() or
 * getPieces(), so the parser and its file are still needed once parsing is done. summary()
 * flattens name, structure and text into one line, which lets a table case state its whole result
 * as a string. The later tests look at offsets, charset choice, read sizes and memory.
 */
#include "book_files.h"
#include "module/book/import/decoder.h"
#include "module/book/import/novel_parser.h"
#include "testkit/peak_memory.h"
#include "testkit/temp_home.h"
#include "util/app_exception.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The book as one line: name, intro, preface, then each volume with its opening text (when there is
// one) and its chapters and their text.
QString summary(NovelParser &parser, const ParseBook &book)
{
    // Chapter texts are read from the file by their ranges, so a wrong offset shows in the summary
    // as wrong text. One reader serves all of them.
    std::unique_ptr<QFile> reader = parser.openReader();
    const auto chapter = [&](const ParseChapter &c) {
        return c._name + QLatin1Char(':') + parser.getContent(*reader, c._start, c._end);
    };
    QString text = QStringLiteral("name=") + book._name;
    if (!book._intro.isEmpty())
        text += QStringLiteral(" intro=") + book._intro;
    // A preface with a negative end was never closed by a heading. It has no range to read and is
    // shown as P(open).
    if (book._preface)
        text += QStringLiteral(" P(")
            + (book._preface->_end < 0 ? QStringLiteral("open") : chapter(*book._preface)) + QLatin1Char(')');
    for (const ParseVolume &volume : book._volumes) {
        QStringList chapters;
        for (const ParseChapter &c : volume._chapters)
            chapters << chapter(c);
        // A missing opening and one with nothing but white space both come out empty here, so the
        // summary does not tell them apart.
        const QString opening = volume._opening
            ? parser.getContent(*reader, volume._opening->_start, volume._opening->_end)
            : QString();
        // A volume 第一卷 甲 with the opening 卷首语 and one chapter reads V(第一卷 甲){卷首语}[第一章 A:x]. The
        // braces are left out when there is no opening text.
        text += QStringLiteral(" V(") + volume._name + QLatin1Char(')')
            + (opening.isEmpty() ? QString() : QLatin1Char('{') + opening + QLatin1Char('}'))
            + QLatin1Char('[') + chapters.join(QLatin1Char('|')) + QLatin1Char(']');
    }
    return text;
}

} // namespace

class NovelParserTest : public TempHomeTest
{
protected:
    QString file(const QString &name, const QByteArray &bytes)
    {
        return book_files::written(path(name), bytes);
    }

    // The default file name matters: a book without a book-name line is called after its file,
    // hence the name=书 in most expected strings.
    QString parse(const QByteArray &bytes, const QString &name = QStringLiteral("书.txt"))
    {
        NovelParser parser(file(name, bytes));
        const ParseBook book = parser.parseBook();
        return summary(parser, book);
    }
};

// The first chapter heading settles the form for the rest of the book, and lines in another form
// become text. After "1 开始" the line "第一章 不认" belongs to that chapter, and after an indented first
// heading a flush "第三章 不认" does too. A heading also needs its line break: "第二章 B" at the very end
// of a file stays part of the chapter before.
TEST_F(NovelParserTest, SplitsBooksByTheirHeadingLines)
{
    struct Case
    {
        const char *name;
        const char *text;
        const char *expected;
    } cases[] = {
        {"chapters outside volumes", "第一章 风起\n　　内容\n第二章 云涌\n云\n",
            "name=书 V()[第一章 风起:　　内容|第二章 云涌:云]"},
        {"chinese and arabic numerals", "第十二章 甲\n一\n第123章 乙\n二\n第两百零一回 丙\n三\n",
            "name=书 V()[第十二章 甲:一|第123章 乙:二|第两百零一回 丙:三]"},
        {"volume headings", "第一卷 甲\n第一章 A\nx\n第二章 B\ny\n第二卷 乙\n第三章 C\nz\n",
            "name=书 V(第一卷 甲)[第一章 A:x|第二章 B:y] V(第二卷 乙)[第三章 C:z]"},
        {"volume and chapter on one line decide the form",
            "第一卷 甲 第一章 乙\nx\n第二章 丙\ny\n第二卷 丁 第三章 戊\nz\n",
            "name=书 V(第一卷 甲)[第一章 乙:x\n第二章 丙\ny] V(第二卷 丁)[第三章 戊:z]"},
        {"prologue before the first heading", "楔子\n很久以前\n第一章 开始\n正文\n",
            "name=书 P(前言:楔子\n很久以前) V()[第一章 开始:正文]"},
        {"ending chapters", "第1章 开始\n正文\n第99章 大结局\n完\n第100章 番外\n后记\n",
            "name=书 V()[第1章 开始:正文|第99章 大结局:完|第100章 番外:后记]"},
        {"header lines", "《我的书》\n作者：某人\n无名卷\n第一章 A\nx\n",
            "name=我的书 intro=某人 V()[第一章 A:x]"},
        {"empty book-name line starts the preface", "《》\n第一章 A\nx\n",
            "name=书 P(前言:《》) V()[第一章 A:x]"},
        {"bare author line starts the preface", "作者：\n第一章 A\nx\n",
            "name=书 P(前言:作者：) V()[第一章 A:x]"},
        {"unnamed heading", "未命名章节\nx\n第一章 A\ny\n", "name=书 V()[未命名章节:x|第一章 A:y]"},
        {"indented headings stay indented", "　　第一章 风起\nx\n　　第二章 云涌\ny\n第三章 不认\nz\n",
            "name=书 V()[第一章 风起:x|第二章 云涌:y\n第三章 不认\nz]"},
        {"digits and a chapter word", "1章 开始\nx\n2章 继续\ny\n", "name=书 V()[1章 开始:x|2章 继续:y]"},
        {"digits and a space", "1 开始\nx\n2 继续\ny\n", "name=书 V()[1 开始:x|2 继续:y]"},
        {"the same volume twice in a row", "第一卷 甲\n第一章 A\nx\n第一卷 甲\n第二章 B\ny\n",
            "name=书 V(第一卷 甲)[第一章 A:x|第二章 B:y]"},
        // Read as written, the empty chapter and every chapter after it would fall out of all volumes.
        {"empty chapter right before a volume heading",
            "第一卷 甲\n第一章 A\nx\n第二章 空\n第二卷 乙\n第三章 C\nz\n第三卷 丙\n第四章 D\nw\n",
            "name=书 V(第一卷 甲)[第一章 A:x|第二章 空:] V(第二卷 乙)[第三章 C:z] V(第三卷 丙)[第四章 D:w]"},
        {"volume heading on the last line", "第一章 A\nx\n第一卷 甲\n",
            "name=书 V()[第一章 A:x] V(第一卷 甲)[]"},
        {"volumes without chapters", "第一卷 甲\n正文一\n第二卷 乙\n正文二\n",
            "name=书 V(第一卷 甲){正文一}[] V(第二卷 乙){正文二}[]"},
        {"volume without chapters between two others",
            "第一卷 甲\n第一章 A\nx\n第二卷 空\n第三卷 乙\n第二章 B\ny\n",
            "name=书 V(第一卷 甲)[第一章 A:x] V(第二卷 空)[] V(第三卷 乙)[第二章 B:y]"},
        {"volume opening before its first chapter", "第一卷 甲\n卷首语\n\n第一章 A\nx\n",
            "name=书 V(第一卷 甲){卷首语}[第一章 A:x]"},
        {"volume heading repeated right after itself", "第一卷 甲\n第一卷 甲\n卷首\n第一章 A\nx\n",
            "name=书 V(第一卷 甲){卷首}[第一章 A:x]"},
        {"no structure", "只是一段文字\n没有标题\n", "name=书 P(open)"},
        {"heading on a last line without a break", "第一章 A\nx\n第二章 B",
            "name=书 V()[第一章 A:x\n第二章 B]"},
        {"windows line ends", "第一章 A\r\nx\r\n\r\n第二章 B\r\ny\r\n", "name=书 V()[第一章 A:x|第二章 B:y]"},
        {"old mac line ends", "第一章 A\rx\r第二章 B\ry\r", "name=书 V()[第一章 A:x|第二章 B:y]"},
        // After the first heading a line is decoded only when its first character can start one.
        {"unnamed heading after chapters", "第一章 A\nx\n未命名章节\ny\n",
            "name=书 V()[第一章 A:x|未命名章节:y]"},
        {"volume heading after indented text", "第一章 A\n　　x\n　第一卷 不认\n第一卷 甲\n第二章 B\ny\n",
            "name=书 V()[第一章 A:　　x\n　第一卷 不认] V(第一卷 甲)[第二章 B:y]"},
        {"indented form after text lines", "　　第一章 A\n正文\n　　楔子\n　　第二章 B\ny\n",
            "name=书 V()[第一章 A:正文\n　　楔子|第二章 B:y]"},
        {"digit form after text lines", "1 开始\n第一章 不认\n甲\n22 继续\ny\n",
            "name=书 V()[1 开始:第一章 不认\n甲|22 继续:y]"},
        {"byte-order mark before a later heading", "第一章 A\nx\n\xEF\xBB\xBF第二章 B\ny\n",
            "name=书 V()[第一章 A:x|第二章 B:y]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as std::string so that a mismatch prints readable text.
        EXPECT_EQ(parse(QByteArray(c.text)).toStdString(), std::string(c.expected));
        // The same book in GBK (a mark is not GBK's).
        if (!QByteArray(c.text).contains("\xEF\xBB\xBF")) {
            // A Chinese character takes two bytes here instead of three, so the offsets differ
            // from the UTF-8 run while names and texts must be the same.
            EXPECT_EQ(
                parse(Decoder::encodeGbk(QString::fromUtf8(c.text))).toStdString(), std::string(c.expected))
                << "GBK";
        }
    }
}

TEST_F(NovelParserTest, ChapterRangesStartAfterTheirHeadingLines)
{
    // The heading line is 17 bytes: five characters of three bytes, a space and the line break.
    // The body is 7, so the first chapter runs from 17 to 23, the offset of the line break before
    // the second heading. The last chapter runs to the end of the file, its final line break
    // included, which getContent() leaves out.
    const QByteArray first = QStringLiteral("第一章 风起\n").toUtf8();
    const QByteArray body = QStringLiteral("内容\n").toUtf8();
    NovelParser parser(
        file(QStringLiteral("a.txt"), first + body + QStringLiteral("第二章 云涌\n尾\n").toUtf8()));
    const ParseBook book = parser.parseBook();
    ASSERT_EQ(book._volumes.size(), 1);
    const QList<ParseChapter> &chapters = book._volumes.at(0)._chapters;
    ASSERT_EQ(chapters.size(), 2);
    EXPECT_EQ(chapters.at(0)._start, first.size());
    EXPECT_EQ(chapters.at(0)._end, first.size() + body.size() - 1);
    EXPECT_EQ(chapters.at(1)._end, parser.size());
}

TEST_F(NovelParserTest, NamesComeFromTheFileOrABookNameLine)
{
    struct Case
    {
        const char *name;
        // Both endings have to go, .txt and then .utf8, before the file name serves as the book's
        // name. In the other two cases the 《》 line wins over the name x, and a byte-order mark in
        // front of it must not hide it.
        QString file;
        QByteArray bytes;
        QString bookName;
    } cases[] = {
        {"file name without extension and .utf8", QStringLiteral("长夜.utf8.txt"), "第一章 A\nx\n",
            QStringLiteral("长夜")},
        {"book-name line", QStringLiteral("x.txt"), QStringLiteral("《我的书》\n第一章 A\nx\n").toUtf8(),
            QStringLiteral("我的书")},
        {"book-name line after a byte-order mark", QStringLiteral("x.txt"),
            "\xEF\xBB\xBF" + QStringLiteral("《我的书》\n第一章 A\nx\n").toUtf8(), QStringLiteral("我的书")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NovelParser parser(file(c.file, c.bytes));
        EXPECT_EQ(parser.parseBook()._name, c.bookName);
    }
}

TEST_F(NovelParserTest, GbkFilesAreReadAsGbkEvenWhenTheyStartWithAscii)
{
    // 200 bytes of ASCII before the first Chinese character: a look at the first bytes alone would
    // take the file for UTF-8.
    const QString text = QString(200, QLatin1Char('-'))
        + QStringLiteral("\n第一章 风起\n　　山雨欲来。\n第二章 云涌\n风满楼\n");
    NovelParser parser(file(QStringLiteral("gbk.txt"), Decoder::encodeGbk(text)));
    const ParseBook book = parser.parseBook();
    // The charset is asked for after parseBook(), once the parser has settled on one.
    EXPECT_EQ(parser.decoder().charset(), Decoder::Charset::gbk);
    // The dashes stand before the first heading, so they become the preface under its fixed name
    // 前言.
    EXPECT_EQ(summary(parser, book),
        QStringLiteral("name=gbk P(前言:") + QString(200, QLatin1Char('-'))
            + QStringLiteral(") V()[第一章 风起:　　山雨欲来。|第二章 云涌:风满楼]"));
}

TEST_F(NovelParserTest, AStrayByteDoesNotTurnAUtf8BookIntoGbk)
{
    const QByteArray bom = "\xEF\xBB\xBF";
    // A byte that occurs nowhere in valid UTF-8.
    const QByteArray stray = "\xFF";
    // The head breaks off in the middle of chapter one's text and the tail goes on from there. The
    // stray byte between them damages that text alone, so the titles and the last chapter can
    // still be compared exactly.
    const QByteArray head = QStringLiteral("《长夜》\n第一章 风起\n　　山雨").toUtf8();
    const QByteArray tail = QStringLiteral("欲来。\n第二章 云涌\n风满楼\n").toUtf8();
    QByteArray filler;
    // Whole lines of 100 bytes until 4 MiB is reached: 41,944 lines or 4,194,400 bytes. This puts
    // the stray byte far behind anything a look at the start of the file would see.
    while (filler.size() < 4 * 1024 * 1024)
        filler += QByteArray(99, 'x') + '\n';
    struct Case
    {
        const char *name;
        QByteArray bytes;
        Decoder::Charset charset;
        QString titles; // book name, then the chapter titles
        QString last; // text of the last chapter
    } cases[] = {
        {"byte-order mark and a stray byte", bom + head + stray + tail, Decoder::Charset::utf8,
            QStringLiteral("长夜|第一章 风起|第二章 云涌"), QStringLiteral("风满楼")},
        {"no byte-order mark, stray byte at 4 MiB", head + '\n' + filler + stray + tail,
            Decoder::Charset::utf8, QStringLiteral("长夜|第一章 风起|第二章 云涌"), QStringLiteral("风满楼")},
        {"gbk after 200 ascii bytes",
            QByteArray(200, '-') + Decoder::encodeGbk(QStringLiteral("\n第一章 风起\n第二章 云涌\n风满楼\n")),
            Decoder::Charset::gbk, QStringLiteral("书|第一章 风起|第二章 云涌"), QStringLiteral("风满楼")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NovelParser parser(file(QStringLiteral("书.txt"), c.bytes));
        const ParseBook book = parser.parseBook();
        EXPECT_EQ(parser.decoder().charset(), c.charset);
        QStringList titles {book._name};
        for (const ParseVolume &volume : book._volumes) {
            for (const ParseChapter &chapter : volume._chapters)
                titles << chapter._name;
        }
        EXPECT_EQ(titles.join(QLatin1Char('|')), c.titles);
        // last() must not be called on an empty list, so these two checks end the test first.
        ASSERT_FALSE(book._volumes.isEmpty());
        ASSERT_FALSE(book._volumes.last()._chapters.isEmpty());
        const ParseChapter &last = book._volumes.last()._chapters.last();
        std::unique_ptr<QFile> reader = parser.openReader();
        EXPECT_EQ(parser.getContent(*reader, last._start, last._end), c.last);
    }
}

TEST_F(NovelParserTest, BrokenAndBinaryBytesDoNotStopTheParse)
{
    QByteArray broken = Decoder::encodeGbk(QStringLiteral("第一章 甲\n"));
    // The length is passed because the bytes include a zero, where a plain C string would end.
    // 0x81 can open a two-byte GBK character but a line break cannot be its second byte, so the
    // pair is broken. The second heading must still be found after it.
    broken += QByteArray("\x81\x0A\xFF\xFE\x00\x01", 6)
        + Decoder::encodeGbk(QStringLiteral("\n第二章 乙\n尾\n"));
    NovelParser parser(file(QStringLiteral("broken.txt"), broken));
    const ParseBook book = parser.parseBook();
    ASSERT_EQ(book._volumes.size(), 1);
    ASSERT_EQ(book._volumes.at(0)._chapters.size(), 2);
    EXPECT_EQ(book._volumes.at(0)._chapters.at(1)._name, QStringLiteral("第二章 乙"));

    QByteArray binary;
    // 131 is odd, so any 256 steps in a row run through all byte values once, and the 4096 bytes
    // hold each value 16 times. Line breaks are among them, yet no line may pass for a heading.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 131 + 7) % 256));
    NovelParser noise(file(QStringLiteral("noise.txt"), binary));
    EXPECT_TRUE(noise.parseBook()._volumes.isEmpty());
}

TEST_F(NovelParserTest, LinesAcrossTheBlockBorderAreReadWhole)
{
    // The parser works through the file in blocks of this size, so a line lying across the border
    // arrives in two parts.
    const qint64 border = NovelParser::blockSize;
    struct Case
    {
        const char *name;
        Decoder::Charset charset;
        QString terminator;
        // With 4, the UTF-8 heading leaves its first character and one byte of the second in the
        // first block. With 3, the GBK heading leaves one character of two bytes and half of the
        // next. A negative value marks the third case, where the heading starts at border -
        // heading.size() + 1, which puts '\r' in the last byte of the block and '\n' in the first
        // byte of the next.
        qint64 headingBefore; // bytes of the second heading before the border
    } cases[] = {
        {"utf-8 heading cut by the border", Decoder::Charset::utf8, QStringLiteral("\n"), 4},
        {"gbk heading cut inside a character", Decoder::Charset::gbk, QStringLiteral("\n"), 3},
        {"carriage return as the block's last byte", Decoder::Charset::utf8, QStringLiteral("\r\n"), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto encode = [&](const QString &text) {
            return c.charset == Decoder::Charset::gbk ? Decoder::encodeGbk(text) : text.toUtf8();
        };
        const QString eol = c.terminator;
        const QByteArray head = encode(QStringLiteral("第一章 开始") + eol);
        const QByteArray heading = encode(QStringLiteral("第二章 跨界") + eol);
        // Filler lines up to where the second heading has to start.
        const qint64 headingStart
            = c.headingBefore >= 0 ? border - c.headingBefore : border - heading.size() + 1;
        QByteArray bytes = head;
        const QByteArray line = QByteArray(99, 'x') + eol.toLatin1();
        // Stops while there is still room for one full line, so the filler line of 'y' below has
        // at least 99 characters and its length cannot turn negative.
        while (bytes.size() + line.size() * 2 <= headingStart)
            bytes += line;
        bytes += QByteArray(headingStart - bytes.size() - eol.size(), 'y') + eol.toLatin1();
        // The cases mean nothing unless the heading starts exactly where it was planned.
        ASSERT_EQ(bytes.size(), headingStart);
        bytes += heading
            + encode(QStringLiteral("正文") + eol + QStringLiteral("第三章 尾声") + eol + QStringLiteral("尾")
                + eol);
        if (c.headingBefore < 0) {
            ASSERT_EQ(bytes.at(border - 1), '\r');
        }
        NovelParser parser(file(QStringLiteral("big.txt"), bytes));
        const ParseBook book = parser.parseBook();
        ASSERT_EQ(book._volumes.size(), 1);
        const QList<ParseChapter> &chapters = book._volumes.at(0)._chapters;
        ASSERT_EQ(chapters.size(), 3);
        EXPECT_EQ(chapters.at(1)._name, QStringLiteral("第二章 跨界"));
        std::unique_ptr<QFile> reader = parser.openReader();
        EXPECT_EQ(
            parser.getContent(*reader, chapters.at(1)._start, chapters.at(1)._end), QStringLiteral("正文"));
        // A third heading, wholly past the border, shows that offsets and line splitting go on
        // correctly in the next block.
        EXPECT_EQ(chapters.at(2)._name, QStringLiteral("第三章 尾声"));
    }
}

TEST_F(NovelParserTest, LongHeadingsAreCutAtWholeCharacters)
{
    // The combined form allows a heading longer than the 150 bytes examined.
    const QString volume = QStringLiteral("第一卷") + QString(25, QChar(0x7532));
    // The volume takes 84 bytes and the space one, which leaves 65 of the 150 for this title of
    // 120 bytes. That is 21 whole characters and two bytes of the 22nd, so a cut by bytes alone
    // would split a character.
    const QString title = QStringLiteral("第一章") + QString(37, QChar(0x4E59));
    const QString text = volume + QLatin1Char(' ') + title + QStringLiteral("\n正文\n");
    NovelParser parser(file(QStringLiteral("long.txt"), text.toUtf8()));
    const ParseBook book = parser.parseBook();
    ASSERT_EQ(book._volumes.size(), 1);
    ASSERT_EQ(book._volumes.at(0)._chapters.size(), 1);
    const QString name = book._volumes.at(0)._chapters.at(0)._name;
    // U+FFFD is what a split character would decode to. Together with the prefix check below, this
    // shows the name to be an undamaged beginning of the title.
    EXPECT_FALSE(name.contains(QChar(0xFFFD))) << name.toStdString();
    EXPECT_TRUE(title.startsWith(name)) << name.toStdString();
    EXPECT_LT(name.size(), title.size()) << "the heading was cut";
}

TEST_F(NovelParserTest, AHundredThousandOneLineChapters)
{
    QByteArray bytes;
    // Headings follow each other directly, so each chapter is empty and must still be kept. The
    // last one ends in a line break too, without which it would not count as a heading.
    for (int i = 1; i <= 100000; ++i)
        bytes += "第" + QByteArray::number(i) + "章\n";
    NovelParser parser(file(QStringLiteral("many.txt"), bytes));
    const ParseBook book = parser.parseBook();
    ASSERT_EQ(book._volumes.size(), 1);
    ASSERT_EQ(book._volumes.at(0)._chapters.size(), 100000);
    EXPECT_EQ(book._volumes.at(0)._chapters.last()._name, QStringLiteral("第100000章"));
}

namespace {

// A reader that notes the largest read asked of the file.
class ReadProbe : public QFile
{
public:
    using QFile::QFile;
    qint64 largest = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Notes the size asked for, not the size returned, so an oversized request shows even when
        // the file has less to give.
        largest = std::max(largest, maxSize);
        return QFile::readData(data, maxSize);
    }
};

} // namespace

TEST_F(NovelParserTest, ALargeRangeIsReadInSteps)
{
    // One chapter of 12 MiB without a heading inside.
    const QByteArray line = QStringLiteral("　　").toUtf8() + QByteArray(99, 'x') + '\n';
    QByteArray bytes = QStringLiteral("第一章 长\n").toUtf8();
    // The offset right after the heading line, where the text of the chapter begins. The expected
    // text is cut from the same bytes.
    const qint64 start = bytes.size();
    while (bytes.size() < 12 * 1024 * 1024)
        bytes += line;
    NovelParser parser(file(QStringLiteral("大.txt"), bytes));
    const ParseBook book = parser.parseBook();
    ASSERT_EQ(book._volumes.size(), 1);
    ASSERT_EQ(book._volumes.at(0)._chapters.size(), 1);
    const ParseChapter chapter = book._volumes.at(0)._chapters.at(0);
    QString whole = QString::fromUtf8(bytes.mid(start));
    whole.chop(1); // the last line break

    ReadProbe pieces(path(QStringLiteral("大.txt")));
    ASSERT_TRUE(pieces.open(QIODevice::ReadOnly));
    // The last argument bounds the characters in a piece, not the bytes read. The pieces joined
    // without a separator have to give the text back unchanged.
    const QStringList parts = parser.getPieces(pieces, chapter._start, chapter._end, 20000);
    EXPECT_LE(pieces.largest, NovelParser::readStep);
    EXPECT_EQ(parts.join(QString()), whole);
    for (const QString &part : parts)
        ASSERT_LE(part.size(), 20000);

    // With a limit, reading stops once the limit is passed.
    ReadProbe limited(path(QStringLiteral("大.txt")));
    ASSERT_TRUE(limited.open(QIODevice::ReadOnly));
    const QString head = parser.getContent(limited, chapter._start, chapter._end, 20000);
    EXPECT_LE(limited.largest, NovelParser::readStep);
    // The range is about 12 MiB, so a reader that has moved on by no more than one step shows that
    // the rest was never read.
    EXPECT_LE(limited.pos() - chapter._start, NovelParser::readStep);
    // The text may run past the limit, as reading goes on until it is passed, so only the first
    // 20000 characters are compared.
    EXPECT_EQ(head.left(20000), whole.left(20000));
}

// White space at the end of a range is left out without being gathered first: a chapter followed by
// 100 MB of blank lines takes as little memory as its text. A run as long with text after it is kept.
TEST_F(NovelParserTest, WhiteSpaceAtTheEndIsNeverGathered)
{
    const QByteArray start = QStringLiteral("第一章 甲\n　　正文\n").toUtf8();
    // One unit is 70 bytes: 60 spaces, a tab, a Windows line end, two wide spaces of three bytes
    // each and a line break. 100 MiB holds 1,497,965 of them.
    const QByteArray blank = QByteArray(60, ' ') + "\t\r\n" + QStringLiteral("　　").toUtf8() + "\n";
    const qint64 blanks = 100LL * 1024 * 1024 / blank.size();
    // "\r\n" comes back as "\n", so the expected text has no carriage returns.
    const QString blankText = QString::fromUtf8(blank).remove(QLatin1Char('\r'));
    const struct
    {
        const char *name;
        QByteArray after; // after the blank lines
        // The second case also ends in a blank unit. The long run before 尾声 is inside the text and
        // stays, while the unit after it is at the end and goes.
        QString expected; // the text after the heading line, joined
    } cases[] = {
        {"nothing after the blank lines", QByteArray(), QStringLiteral("　　正文")},
        {"text after the blank lines", QStringLiteral("尾声\n").toUtf8() + blank,
            QStringLiteral("　　正文\n") + blankText.repeated(blanks) + QStringLiteral("尾声")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The braces close the file, and so flush it, before the parser opens it.
            QFile out(path(QStringLiteral("空.txt")));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(start);
            // Written 1024 units at a time, which makes 1462 full blocks and a last one of 877
            // units.
            const QByteArray block = blank.repeated(1024);
            for (qint64 i = 0; i < blanks; i += 1024)
                out.write(i + 1024 <= blanks ? block : blank.repeated(qsizetype(blanks - i)));
            out.write(c.after);
        }
        NovelParser parser(path(QStringLiteral("空.txt")));
        parser.parseChapter(); // chooses the charset
        // The range is set by hand to begin after the heading line, at byte 14, because
        // parseChapter() does not split by headings.
        const qint64 from = QStringLiteral("第一章 甲\n").toUtf8().size();
        ReadProbe reader(path(QStringLiteral("空.txt")));
        ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
        // Created after the file is written and opened, so the growth covers the reading below and
        // not the preparation.
        const PeakMemory peak;
        const QStringList pieces = parser.getPieces(reader, from, parser.size(), 20000);
        // Only the first case can be held to a limit: in the second the blank run is part of the
        // result and has to be in memory.
        if (peak.active() && c.after.isEmpty()) {
            EXPECT_LT(peak.growth(), 32LL * 1024 * 1024) << "held besides the pieces";
        }
        EXPECT_LE(reader.largest, NovelParser::readStep);
        for (const QString &piece : pieces)
            ASSERT_LE(piece.size(), 20000);
        // Compared as a bool, so that a mismatch prints the number of pieces and not 100 MB of
        // text.
        EXPECT_TRUE(pieces.join(QString()) == c.expected) << pieces.size() << " pieces";
    }
}

TEST_F(NovelParserTest, OneChapterFilesAndRefusedFiles)
{
    NovelParser chapter(file(QStringLiteral("章节.utf8.txt"), QByteArray(100000, 'a')));
    const ParseChapter whole = chapter.parseChapter();
    EXPECT_EQ(whole._name, QStringLiteral("章节"));
    EXPECT_EQ(whole._start, 0);
    // The file holds 100,000 bytes, but a file taken as one chapter is cut at 60,000.
    EXPECT_EQ(whole._end, 60000);

    const auto failure = [](const QString &at) {
        try {
            // The constructor itself refuses the file, so no parse call is needed to see the
            // error.
            NovelParser parser(at);
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    };
    EXPECT_EQ(failure(path(QStringLiteral("missing.txt"))), QStringLiteral("文件不存在"));
    EXPECT_EQ(failure(file(QStringLiteral("empty.txt"), QByteArray())), QStringLiteral("文件大小为0"));
}
