#pragma once

#include <QString>
#include <QStringList>

// The paragraphs of a .docx file as text. The main part is inflated, decoded and parsed in steps, and
// each paragraph is written as it ends, so that what is held at once stays small whatever the file:
// a hostile document is refused before its markup outgrows the text it yields.
class DocxText
{
public:
    // word/document.xml above this size (uncompressed) is refused.
    static constexpr qint64 documentLimit = 256LL * 1024 * 1024;
    // Markup allowed for the text it yields: the main part may inflate to this much plus
    // markupPerCharacter bytes for each character written. Word spends a few hundred bytes on a
    // paragraph or a run; a part that is nearly all markup is a bomb, not a book.
    static constexpr qint64 markupAllowance = 16LL * 1024 * 1024;
    static constexpr qint64 markupPerCharacter = 256;
    // Word puts a paragraph inside another only through a text box (a table in a text box adds no
    // paragraph level); deeper nesting is refused.
    static constexpr int paragraphDepthLimit = 16;
    // Elements inside one another (tables in tables in text boxes stay far below).
    static constexpr int elementDepthLimit = 512;
    // Text of the paragraphs inside another, held until the outer one ends.
    static constexpr qsizetype innerTextLimit = 4000000;
    // One token (a tag with its attributes, a comment, a run of text between two tags), in
    // characters: the XML reader holds each whole until it ends.
    static constexpr qsizetype tokenLimit = 1000000;

    // Writes every paragraph of the document's main part to the target as one UTF-8 line (its text
    // runs joined, "\r" turned into "\n"); a paragraph inside another (a text box) is a line of its
    // own after the outer one, whose text it is part of too. A document without a main part gives
    // an empty target. Fails with a clear message for a file that is not a zip archive, a main part
    // over the limits, XML that is broken, nested too deep or carries a DTD.
    static void docxToTxtSync(const QString &docx, const QString &target);

    // The paragraphs of a document.xml text, one string each.
    static QStringList paragraphs(const QByteArray &documentXml);
};
