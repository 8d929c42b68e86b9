#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <zip.h>

#include <gtest/gtest.h>

// Files of the kinds authors bring, made by the tests themselves.
namespace book_files {

inline void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Writes the bytes and answers the path.
inline QString written(const QString &path, const QByteArray &bytes)
{
    write(path, bytes);
    return path;
}

// The file's bytes; none when it cannot be read.
inline QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A zip archive with the entries (name, bytes), deflated.
inline void zip(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    zipFile archive = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(archive, nullptr);
    for (const auto &[name, bytes] : entries) {
        ASSERT_EQ(zipOpenNewFileInZip64(archive, name.constData(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                      Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1),
            ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(archive, bytes.constData(), unsigned(bytes.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(archive), ZIP_OK);
    }
    ASSERT_EQ(zipClose(archive, nullptr), ZIP_OK);
}

// The main part of a .docx file holding the paragraphs, each one run.
inline QByteArray documentXml(const QStringList &paragraphs)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                     "<w:body>";
    for (const QString &paragraph : paragraphs) {
        QString escaped = paragraph.toHtmlEscaped();
        xml += "<w:p><w:r><w:t xml:space=\"preserve\">" + escaped.toUtf8() + "</w:t></w:r></w:p>";
    }
    xml += "</w:body></w:document>";
    return xml;
}

inline void docx(const QString &path, const QByteArray &document)
{
    zip(path,
        {{"[Content_Types].xml",
             "<?xml version=\"1.0\"?><Types "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
            {"word/document.xml", document}});
}

} // namespace book_files
