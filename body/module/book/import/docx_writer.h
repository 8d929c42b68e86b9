#pragma once

#include <QByteArray>
#include <QString>

// A Word document holding a text, one paragraph per line.
class DocxWriter
{
public:
    static QByteArray documentXml(const QString &text);
    // Writes the document to the target (replaced only when complete).
    static void write(const QString &target, const QString &text);
};
