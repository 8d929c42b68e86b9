#pragma once

#include <QString>

// The paragraphs of a .docx file as text.
class DocxText
{
public:
    // word/document.xml above this size (uncompressed) is refused.
    static constexpr qint64 documentLimit = 256LL * 1024 * 1024;

    // Writes every paragraph of the document's main part to the target as one UTF-8 line (its text
    // runs joined, "\r" turned into "\n"). A document without a main part gives an empty target.
    // Fails with a clear message for a file that is not a zip archive, a main part over the limit,
    // XML that is broken or carries a DTD.
    static void docxToTxtSync(const QString &docx, const QString &target);

    // The paragraphs of a document.xml text, one string each.
    static QStringList paragraphs(const QByteArray &documentXml);
};
