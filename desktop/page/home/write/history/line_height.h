#pragma once

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

// Sets every paragraph of the document to the line height (percent of the font's).
inline void setLineHeight(QTextDocument *document, int percent)
{
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
}
