#pragma once

#include "module/book/import/decoder.h"
#include "module/book/import/parse_book.h"

#include <QFile>
#include <QString>

#include <memory>

// Splits one text file (UTF-8 or GBK) into a book of volumes and chapters by its heading lines, or
// takes it as one chapter. Only byte ranges are kept; the text of a range is decoded when it is read.
class NovelParser
{
public:
    static constexpr qint64 blockSize = 5 * 1024 * 1024;
    static constexpr int lineLimit = 150; // bytes of a line that are examined
    static constexpr qint64 chapterLimit = 60000; // bytes of a file read as one chapter

    // Fails with "文件不存在" for a missing file and "文件大小为0" for an empty one.
    explicit NovelParser(QString file);

    // The file's name without its extension, every ".utf8" removed.
    QString baseName() const;
    qint64 size() const { return _size; }
    Decoder &decoder() { return _decoder; }

    // The whole file as a book. The charset is UTF-8 when the whole file is well-formed UTF-8,
    // otherwise GBK.
    ParseBook parseBook();
    // The first 60,000 bytes as one chapter named after the file.
    ParseChapter parseChapter();

    // A reader of the file, open for the caller's content reads.
    std::unique_ptr<QFile> openReader() const;
    // The text of [start, end): decoded, trailing white space removed, every "\r" removed.
    QString getContent(QFile &reader, qint64 start, qint64 end) const;

private:
    void chooseCharset(qint64 limit);

    QString _file;
    qint64 _size = 0;
    Decoder _decoder;
};
