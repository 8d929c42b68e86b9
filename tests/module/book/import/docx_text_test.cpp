/*
 * Writes docx packages into a temporary home, converts them to text and compares either the
 * resulting file or the message of the exception thrown. Ordinary packages come from book_files,
 * while rawEntry() and repeatedDocument() deflate the main part themselves and hand minizip the
 * finished stream, which lets a test claim a false size or produce a huge part cheaply. Each
 * conversion goes through convert(), which writes to one fixed output path; failure() wraps it and
 * turns the exception into a string. The last two tests also bound the memory a conversion takes.
 */
#include "book_files.h"
#include "module/book/import/docx_text.h"
#include "testkit/peak_memory.h"
#include "testkit/temp_home.h"
#include "util/app_exception.h"

#include <QFile>

#include <zlib.h>

#include <gtest/gtest.h>

namespace {

// The marker for a file that cannot be opened keeps a missing output distinct from an empty one.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// A zip entry whose header claims `claimed` uncompressed bytes while it holds `data` deflated.
void rawEntry(const QString &path, const QByteArray &name, const QByteArray &data, quint64 claimed)
{
    // compressBound() gives the worst-case size, so the single Z_FINISH call below can reach
    // Z_STREAM_END. With too little room deflate() would stop early with output still pending.
    QByteArray deflated(qsizetype(compressBound(uLong(data.size()))), Qt::Uninitialized);
    z_stream stream {};
    // Negative window bits produce bare deflate data without the zlib header and trailer, which is
    // the form a zip entry stores. It goes with the raw flag given to zipOpenNewFileInZip2_64(),
    // which makes minizip store the bytes as they come.
    ASSERT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(deflated.data());
    stream.avail_out = uInt(deflated.size());
    ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    deflated.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    zipFile archive = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    // A failed ASSERT returns from this helper only, and the calling test carries on. The macro
    // also requires the function to return void.
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(zipOpenNewFileInZip2_64(
                  archive, name.constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1, 1),
        ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(archive, deflated.constData(), unsigned(deflated.size())), ZIP_OK);
    // The checksum covers the uncompressed data and is true even when `claimed` is not, so the
    // size is the only false value in the entry.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
    ASSERT_EQ(zipCloseFileInZipRaw64(archive, claimed, crc), ZIP_OK);
    ASSERT_EQ(zipClose(archive, nullptr), ZIP_OK);
}

// A main part made of `head`, `body` repeated `times` and `tail`, deflated as it is made: a bomb of
// hundreds of megabytes never exists in the test's memory, only its few hundred KiB in the file.
void repeatedDocument(
    const QString &path, const QByteArray &head, const QByteArray &body, qint64 times, const QByteArray &tail)
{
    zipFile archive = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(zipOpenNewFileInZip2_64(archive, "word/document.xml", nullptr, nullptr, 0, nullptr, 0, nullptr,
                  Z_DEFLATED, 9, 1, 1),
        ZIP_OK);
    z_stream stream {};
    ASSERT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    uLong crc = crc32(0, nullptr, 0);
    quint64 total = 0;
    QByteArray out(1 << 20, Qt::Uninitialized);
    // Compresses one piece and passes the output straight to the archive. The checksum and total
    // count the bytes before compression, because a raw entry needs both from the caller when it
    // is closed.
    const auto put = [&](const QByteArray &bytes, int flush) {
        crc = crc32(crc, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()));
        total += quint64(bytes.size());
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
        stream.avail_in = uInt(bytes.size());
        int status = Z_OK;
        // A completely filled buffer may mean more output is waiting, so the loop runs again. With
        // Z_FINISH it must also go on until Z_STREAM_END, or the stream would lack its end.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            status = deflate(&stream, flush);
            const auto made = unsigned(out.size() - qsizetype(stream.avail_out));
            if (made > 0)
                zipWriteInFileInZip(archive, out.constData(), made);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    };
    put(head, Z_NO_FLUSH);
    // Batches the body into blocks of about 1 MiB: the 5 bytes of "<w:r>" give 1048576 / 5 =
    // 209715 copies. The inner max avoids dividing by zero for an empty body, the outer one keeps
    // at least one copy for a body above 1 MiB.
    const qint64 perBlock = std::max<qint64>(1, (1 << 20) / std::max<qsizetype>(1, body.size()));
    const QByteArray block = body.repeated(qsizetype(perBlock));
    // The last round writes just the remainder and takes `left` to zero or below. For 52428800
    // copies of "<w:r>" that is 250 full blocks and then 50 copies.
    for (qint64 left = times; left > 0; left -= perBlock)
        put(left >= perBlock ? block : body.repeated(qsizetype(left)), Z_NO_FLUSH);
    // This call is needed even when the tail is empty, since it is what ends the deflate stream.
    put(tail, Z_FINISH);
    deflateEnd(&stream);
    ASSERT_EQ(zipCloseFileInZipRaw64(archive, total, crc), ZIP_OK);
    ASSERT_EQ(zipClose(archive, nullptr), ZIP_OK);
}

const QByteArray documentHead
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
const QByteArray documentTail = "</w:body></w:document>";
// Stays under the 256 MB limit on the main part, so documents of this size have to be refused for
// their structure and not for their size.
constexpr qint64 megabytes250 = 250LL * 1024 * 1024;

} // namespace

class DocxTextTest : public TempHomeTest
{
protected:
    // Lets exceptions through, so a test that expects text fails if the document is refused.
    QString convert(const QString &docx)
    {
        DocxText::docxToTxtSync(docx, path(QStringLiteral("out.docx2txt")));
        return readAll(path(QStringLiteral("out.docx2txt")));
    }

    QString failure(const QString &docx)
    {
        try {
            convert(docx);
        } catch (const AppException &error) {
            return error.message();
        }
        // Returned when the conversion succeeds, so a document accepted by mistake shows up as a
        // plain mismatch of messages.
        return QStringLiteral("<no failure>");
    }
};

TEST_F(DocxTextTest, EveryParagraphBecomesOneLine)
{
    // Covers one rule per paragraph: runs join without a separator, an empty paragraph leaves an
    // empty line, the break and the field instruction add nothing, a table cell's paragraph is a
    // line like the others, and a carriage return inside a text splits it into two lines.
    const QByteArray document
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
          "<w:p><w:r><w:t>第一章</w:t></w:r><w:r><w:t xml:space=\"preserve\"> 风起</w:t></w:r></w:p>"
          "<w:p/>"
          "<w:p><w:r><w:t>　　山雨&amp;欲来</w:t><w:br/><w:instrText>忽略</w:instrText></w:r></w:p>"
          "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>表格</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
          "<w:p><w:r><w:t>行一\r行二</w:t></w:r></w:p>"
          "</w:body></w:document>";
    book_files::docx(path(QStringLiteral("a.docx")), document);
    EXPECT_EQ(convert(path(QStringLiteral("a.docx"))),
        QStringLiteral("第一章 风起\n\n　　山雨&欲来\n表格\n行一\n行二\n"));
}

TEST_F(DocxTextTest, RefusesWhatIsNotASafeDocument)
{
    book_files::write(path(QStringLiteral("empty.docx")), QByteArray());
    book_files::write(path(QStringLiteral("text.docx")), QByteArray("第一章 只是文本"));
    book_files::docx(path(QStringLiteral("dtd.docx")),
        "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
        "\"&a;&a;&a;&a;&a;&a;\">]><w:document><w:p><w:r><w:t>&b;</w:t></w:r></w:p></w:document>");
    book_files::docx(path(QStringLiteral("broken.docx")), "<w:document><w:p><w:t>未闭合");
    // The part really holds one short paragraph, so only the size claimed in the header, one byte
    // above the limit, can cause the refusal.
    rawEntry(path(QStringLiteral("huge.docx")), "word/document.xml",
        book_files::documentXml({QStringLiteral("小")}), quint64(DocxText::documentLimit) + 1);
    struct Case
    {
        const char *name;
        QString file;
        QString message;
    } cases[] = {
        {"missing file", QStringLiteral("none.docx"), QStringLiteral("文件不存在")},
        {"zero bytes", QStringLiteral("empty.docx"), QStringLiteral("不是有效的docx文件：empty.docx")},
        {"text named .docx", QStringLiteral("text.docx"), QStringLiteral("不是有效的docx文件：text.docx")},
        {"entity expansion through a DTD", QStringLiteral("dtd.docx"),
            QStringLiteral("docx文件格式不支持：文档含有DTD声明")},
        {"main part larger than the limit", QStringLiteral("huge.docx"),
            QStringLiteral("docx文件内容超过256MB，无法导入：huge.docx")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(path(c.file)), c.message);
    }
    // Checked apart from the table because only the beginning of this message is compared.
    EXPECT_TRUE(
        failure(path(QStringLiteral("broken.docx"))).startsWith(QStringLiteral("docx文件内容无法解析：")));
}

TEST_F(DocxTextTest, AZipBombIsRefusedWhateverItsHeaderSays)
{
    // 257 MiB of one character, deflated to a few hundred KiB.
    const QByteArray start = "<w:document><w:p><w:r><w:t>";
    QByteArray bomb(DocxText::documentLimit + 1024 * 1024, 'a');
    // Overwrites as many bytes as it inserts, so the size stays at the limit plus 1 MiB.
    bomb.replace(0, start.size(), start);
    rawEntry(path(QStringLiteral("bomb.docx")), "word/document.xml", bomb, quint64(bomb.size()));
    // The same data behind a header that passes a check of the claimed size. The conversion has to
    // notice while reading that more than 1024 bytes come out, and it reports damage instead of
    // excess size.
    rawEntry(path(QStringLiteral("liar.docx")), "word/document.xml", bomb, 1024);
    // Gives back the 257 MiB before the conversions run.
    bomb = QByteArray();
    struct Case
    {
        const char *name;
        QString file;
        QString message;
    } cases[] = {
        {"true size in the header", QStringLiteral("bomb.docx"),
            QStringLiteral("docx文件内容超过256MB，无法导入：bomb.docx")},
        {"header claiming 1 KiB", QStringLiteral("liar.docx"), QStringLiteral("docx文件已损坏：liar.docx")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(path(c.file)), c.message);
    }
}

TEST_F(DocxTextTest, OnlyTheFirstMainPartIsRead)
{
    // A second entry of the same name must neither add its text nor slip past the size limit.
    book_files::zip(path(QStringLiteral("twice.docx")),
        {{"word/document.xml", book_files::documentXml({QStringLiteral("第一份")})},
            {"word/document.xml", book_files::documentXml({QStringLiteral("第二份")})}});
    EXPECT_EQ(convert(path(QStringLiteral("twice.docx"))), QStringLiteral("第一份\n"));
}

TEST_F(DocxTextTest, ADocumentWithoutAMainPartGivesAnEmptyFile)
{
    book_files::zip(path(QStringLiteral("parts.docx")), {{"word/styles.xml", "<w:styles/>"}});
    // An output file must exist and be empty; if none were written, readAll() would return its
    // marker and the comparison would fail.
    EXPECT_EQ(convert(path(QStringLiteral("parts.docx"))), QString());
}

// One row for repeatedDocument(): the part is `head`, then `body` `times` over, then `tail`. The
// repeated piece need not be balanced; in the first row the head opens 20000 paragraphs and the
// body only closes them.
struct HostileDocument
{
    const char *name;
    QByteArray head;
    QByteArray body; // repeated
    qint64 times;
    QByteArray tail;
    QString message; // the refusal, or a beginning of it
};

// Documents made to exhaust the reader: each is refused with a clear message, and the memory it
// takes stays small whatever the part inflates to (the reader keeps a few steps of it, not the part,
// nor one copy of a text per paragraph around it).
TEST_F(DocxTextTest, AHostileDocumentIsRefusedWithinLittleMemory)
{
    const QByteArray run = "<w:r><w:t>" + QStringLiteral("字").repeated(50000).toUtf8() + "</w:t></w:r>";
    const HostileDocument cases[] = {
        {"20000 nested paragraphs around one run of 50000 characters",
            documentHead + QByteArray("<w:p>").repeated(20000) + run, "</w:p>", 20000, documentTail,
            QStringLiteral("docx文件格式不支持：段落嵌套超过16层")},
        {"250 MB of elements opened inside one another", documentHead, "<w:r>", megabytes250 / 5,
            documentTail, QStringLiteral("docx文件格式不支持：元素嵌套超过512层")},
        {"250 MB of markup without text", documentHead, "<w:bookmarkStart w:id=\"0\"/>", megabytes250 / 29,
            documentTail, QStringLiteral("docx文件内容异常：格式标记远多于文字，无法导入：bomb.docx")},
        {"an attribute 250 MB long", documentHead + "<w:p w:rsidR=\"", "0", megabytes250,
            "\"/>" + documentTail, QStringLiteral("docx文件格式不支持：单个文字段或标记超过100万字")},
        {"a comment 250 MB long", documentHead + "<!--", "<p>", megabytes250 / 3, "-->" + documentTail,
            QStringLiteral("docx文件格式不支持：单个文字段或标记超过100万字")},
        {"250 MB of text in a run never closed", documentHead + "<w:p><w:r><w:t>", "a", megabytes250,
            QByteArray(), QStringLiteral("docx文件格式不支持：单个文字段或标记超过100万字")},
        {"250 MB of paragraphs left open after their text", documentHead, "<w:p><w:r><w:t>字</w:t></w:r>",
            megabytes250 / 30, documentTail, QStringLiteral("docx文件格式不支持：段落嵌套超过16层")},
    };
    for (const HostileDocument &c : cases) {
        SCOPED_TRACE(c.name);
        // The name matters: the message about markup outweighing text ends with it.
        const QString docx = path(QStringLiteral("bomb.docx"));
        QFile::remove(docx);
        repeatedDocument(docx, c.head, c.body, c.times, c.tail);
        // Starts after the document is written, to keep the compressor and its blocks out of the
        // measurement.
        const PeakMemory peak;
        const QString message = failure(docx);
        EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
        // The bound is tested only where measuring is active. 64 MiB is about a quarter of a 250
        // MiB part, so holding the whole part at once would exceed it.
        if (peak.active()) {
            EXPECT_LT(peak.growth(), 64LL * 1024 * 1024);
        }
        // A refusal must not leave a partial output behind, even when text was read before the
        // document was turned down.
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.docx2txt"))));
    }
}

// Paragraphs inside paragraphs as deep as allowed: each is a line with the text of those inside it,
// written as it ends rather than gathered per paragraph.
TEST_F(DocxTextTest, NestedParagraphsAreReadWithinTheirOutput)
{
    const QString text = QStringLiteral("字").repeated(50000);
    // Exactly the permitted depth, 16, must still convert; the hostile rows above go beyond it.
    const int depth = DocxText::paragraphDepthLimit;
    repeatedDocument(path(QStringLiteral("nested.docx")),
        documentHead + QByteArray("<w:p><w:r><w:t>前</w:t></w:r>").repeated(depth) + "<w:r><w:t>"
            + text.toUtf8() + "</w:t></w:r>",
        "</w:p>", depth, documentTail);
    // Reading the output back and building `expected` both happen after this point. They are small
    // beside the bound: 16 lines of 50,000 three-byte characters are about 2.4 MB on disk.
    const PeakMemory peak;
    const QString lines = convert(path(QStringLiteral("nested.docx")));
    QString expected;
    // The first line carries sixteen 前, the next fifteen and the last one, each followed by the
    // whole long text.
    for (int level = 0; level < depth; ++level)
        expected += QStringLiteral("前").repeated(depth - level) + text + QLatin1Char('\n');
    EXPECT_EQ(lines, expected);
    // The output is 16 lines of 50,000 characters; held at once is about one of them.
    if (peak.active()) {
        EXPECT_LT(peak.growth(), 32LL * 1024 * 1024);
    }
}
