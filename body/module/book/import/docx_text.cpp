#include "module/book/import/docx_text.h"

#include "util/app_exception.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <memory>
#include <unzip.h>

namespace {

struct ZipCloser
{
    void operator()(void *zip) const { unzClose(zip); }
};

QString name(const QString &docx)
{
    return QFileInfo(docx).fileName();
}

// The uncompressed bytes of the current entry, refused past the limit whatever its header says.
QByteArray readEntry(unzFile zip, const QString &docx)
{
    unz_file_info64 info {};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        throw AppException(QStringLiteral("docx文件已损坏：") + name(docx));
    if (info.uncompressed_size > quint64(DocxText::documentLimit))
        throw AppException(QStringLiteral("docx文件内容超过256MB，无法导入：") + name(docx));
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        throw AppException(QStringLiteral("docx文件已损坏：") + name(docx));
    QByteArray bytes;
    bytes.reserve(qsizetype(info.uncompressed_size));
    char buffer[64 * 1024];
    for (;;) {
        const int read = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (read < 0) {
            unzCloseCurrentFile(zip);
            throw AppException(QStringLiteral("docx文件已损坏：") + name(docx));
        }
        if (read == 0)
            break;
        if (bytes.size() + read > DocxText::documentLimit) {
            unzCloseCurrentFile(zip);
            throw AppException(QStringLiteral("docx文件内容超过256MB，无法导入：") + name(docx));
        }
        bytes.append(buffer, read);
    }
    if (unzCloseCurrentFile(zip) != UNZ_OK)
        throw AppException(QStringLiteral("docx文件已损坏：") + name(docx));
    return bytes;
}

} // namespace

QStringList DocxText::paragraphs(const QByteArray &documentXml)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(documentXml);
    if (utf8.hasError())
        text = QString::fromLatin1(documentXml);
    QXmlStreamReader xml(text);
    // Paragraphs in the order they start; a paragraph inside another (a text box) is a line of its
    // own and is part of the outer one's text too.
    QStringList lines;
    QList<qsizetype> open;
    int inText = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            throw AppException(QStringLiteral("docx文件格式不支持：文档含有DTD声明"));
        case QXmlStreamReader::EntityReference:
            throw AppException(QStringLiteral("docx文件格式不支持：文档含有未定义的实体"));
        case QXmlStreamReader::StartElement:
            if (xml.qualifiedName() == QLatin1String("w:p")) {
                open.append(lines.size());
                lines.append(QString());
            } else if (xml.qualifiedName() == QLatin1String("w:t")) {
                ++inText;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (xml.qualifiedName() == QLatin1String("w:p") && !open.isEmpty())
                open.removeLast();
            else if (xml.qualifiedName() == QLatin1String("w:t") && inText > 0)
                --inText;
            break;
        case QXmlStreamReader::Characters:
            if (inText > 0) {
                for (const qsizetype index : std::as_const(open))
                    lines[index] += xml.text();
            }
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        throw AppException(QStringLiteral("docx文件内容无法解析：") + xml.errorString());
    for (QString &line : lines)
        line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

void DocxText::docxToTxtSync(const QString &docx, const QString &target)
{
    if (!QFileInfo(docx).isFile())
        throw AppException(QStringLiteral("文件不存在"));
    std::unique_ptr<void, ZipCloser> zip(unzOpen64(QFile::encodeName(docx).constData()));
    if (!zip)
        throw AppException(QStringLiteral("不是有效的docx文件：") + name(docx));
    QStringList lines;
    int status = unzGoToFirstFile(zip.get());
    while (status == UNZ_OK) {
        char entry[512];
        unz_file_info64 info {};
        if (unzGetCurrentFileInfo64(zip.get(), &info, entry, sizeof entry, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw AppException(QStringLiteral("docx文件已损坏：") + name(docx));
        // Only the first main part counts: the size limit holds for the document, not per entry.
        if (qstrcmp(entry, "word/document.xml") == 0) {
            lines = paragraphs(readEntry(zip.get(), docx));
            status = UNZ_END_OF_LIST_OF_FILE;
            break;
        }
        status = unzGoToNextFile(zip.get());
    }
    if (status != UNZ_END_OF_LIST_OF_FILE)
        throw AppException(QStringLiteral("docx文件已损坏：") + name(docx));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw AppException(QStringLiteral("无法写入文件：") + out.errorString());
    for (const QString &line : std::as_const(lines)) {
        out.write(line.toUtf8());
        out.write("\n", 1);
    }
    if (!out.commit())
        throw AppException(QStringLiteral("无法写入文件：") + out.errorString());
}
