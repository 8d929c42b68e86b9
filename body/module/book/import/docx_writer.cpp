/*
 * Turns plain text into a minimal Word package of three parts: the content types, the root
 * relationship and the main document. DocxWriter::write supplies the two fixed parts and takes the
 * third from documentXml, which passes each line through xmlText before wrapping it in a
 * paragraph. No state is kept between calls.
 */
#include "module/book/import/docx_writer.h"

#include "module/book/import/zip_writer.h"

namespace {

// The line escaped for XML, without the characters XML 1.0 does not allow (control characters
// other than tab and line ends, halves of surrogate pairs standing alone, U+FFFE and U+FFFF).
QString xmlText(const QString &line)
{
    QString kept;
    kept.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // A valid pair is copied whole and its low half skipped by the extra ++i. A lone half
        // falls in the gap between 0xD7FF and 0xE000 below and is dropped, so "a", 0xD83D, "b"
        // gives "ab".
        if (c.isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += line.at(++i);
            continue;
        }
        const char16_t u = c.unicode();
        const bool allowed
            = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
        if (allowed)
            kept += c;
    }
    return kept.toHtmlEscaped();
}

} // namespace

QByteArray DocxWriter::documentXml(const QString &text)
{
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>");
    // Empty parts are kept: "a\n\nb" gives three paragraphs, and an empty text still gives one.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Without xml:space="preserve", Word would drop spaces at the ends of a line.
        xml += QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">");
        xml += xmlText(line);
        xml += QStringLiteral("</w:t></w:r></w:p>");
    }
    xml += QStringLiteral("</w:body></w:document>");
    return xml.toUtf8();
}

void DocxWriter::write(const QString &target, const QString &text)
{
    const QByteArray types
        = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" "
          "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/word/document.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
          "</Types>";
    // Readers find the main part through this relationship, so its Target must match the entry
    // name below and the PartName above.
    const QByteArray rels
        = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"word/document.xml\"/></Relationships>";
    ZipWriter::write(target,
        {{QStringLiteral("[Content_Types].xml"), types}, {QStringLiteral("_rels/.rels"), rels},
            {QStringLiteral("word/document.xml"), documentXml(text)}});
}
