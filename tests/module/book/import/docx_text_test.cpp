#include "book_files.h"
#include "module/book/import/docx_text.h"
#include "testkit/temp_home.h"
#include "util/app_exception.h"

#include <QFile>

#include <zlib.h>

#include <gtest/gtest.h>

namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// A zip entry whose header claims `claimed` uncompressed bytes while it holds `data` deflated.
void rawEntry(const QString &path, const QByteArray &name, const QByteArray &data, quint64 claimed)
{
    QByteArray deflated(qsizetype(compressBound(uLong(data.size()))), Qt::Uninitialized);
    z_stream stream {};
    ASSERT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(deflated.data());
    stream.avail_out = uInt(deflated.size());
    ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    deflated.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    zipFile archive = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(zipOpenNewFileInZip2_64(
                  archive, name.constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1, 1),
        ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(archive, deflated.constData(), unsigned(deflated.size())), ZIP_OK);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
    ASSERT_EQ(zipCloseFileInZipRaw64(archive, claimed, crc), ZIP_OK);
    ASSERT_EQ(zipClose(archive, nullptr), ZIP_OK);
}

} // namespace

class DocxTextTest : public TempHomeTest
{
protected:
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
        return QStringLiteral("<no failure>");
    }
};

TEST_F(DocxTextTest, EveryParagraphBecomesOneLine)
{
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
    EXPECT_TRUE(
        failure(path(QStringLiteral("broken.docx"))).startsWith(QStringLiteral("docx文件内容无法解析：")));
}

TEST_F(DocxTextTest, AZipBombIsRefusedWhateverItsHeaderSays)
{
    // 257 MiB of one character, deflated to a few hundred KiB.
    const QByteArray start = "<w:document><w:p><w:r><w:t>";
    QByteArray bomb(DocxText::documentLimit + 1024 * 1024, 'a');
    bomb.replace(0, start.size(), start);
    rawEntry(path(QStringLiteral("bomb.docx")), "word/document.xml", bomb, quint64(bomb.size()));
    rawEntry(path(QStringLiteral("liar.docx")), "word/document.xml", bomb, 1024);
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
    EXPECT_EQ(convert(path(QStringLiteral("parts.docx"))), QString());
}
