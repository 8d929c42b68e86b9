#pragma once

#include "module/book/import/decoder.h"
#include "module/book/import/parse_book.h"

#include <QFile>
#include <QString>

#include <functional>
#include <memory>

// Splits one text file (UTF-8 or GBK) into a book of volumes and chapters by its heading lines, or
// takes it as one chapter. Only byte ranges are kept; the text of a range is decoded when it is read.
class NovelParser
{
public:
    static constexpr qint64 blockSize = 256 * 1024; // bytes of the file scanned at once
    static constexpr int lineLimit = 150; // bytes of a line that are examined
    static constexpr qint64 chapterLimit = 60000; // bytes of a file read as one chapter
    static constexpr qint64 charsetSample = 150; // first bytes that choose the charset of a book
    static constexpr qint64 chapterCharsetSample = 100; // the same for a file read as one chapter

    // Fails with "文件不存在" for a missing file and "文件大小为0" for an empty one.
    explicit NovelParser(QString file);

    // The file's name without its extension, every ".utf8" removed.
    QString baseName() const;
    qint64 size() const { return _size; }
    Decoder &decoder() { return _decoder; }

    // The whole file as a book. The charset is UTF-8 after a byte-order mark; otherwise the first
    // bytes choose (well-formed UTF-8 or GBK), and when they are plain ASCII the whole file does.
    ParseBook parseBook();
    // The first 60,000 bytes as one chapter named after the file.
    ParseChapter parseChapter();

    // A reader of the file, open for the caller's content reads.
    std::unique_ptr<QFile> openReader() const;
    // The text of [start, end): decoded, trailing white space removed, every "\r" removed. With a
    // limit, reading stops once more than that many units are collected (the text is then longer
    // than the limit, and only its first `limit` units are the range's).
    QString getContent(QFile &reader, qint64 start, qint64 end, qsizetype limit = -1) const;
    // The same text whole, as pieces of at most pieceLimit units: a piece ends after a line break
    // when one lies within the limit, and never between the halves of a surrogate pair. At least
    // one piece, possibly empty. Besides the pieces only a step or two of the range is held, however
    // much white space ends it.
    QStringList getPieces(QFile &reader, qint64 start, qint64 end, qsizetype pieceLimit) const;

    static constexpr qint64 readStep = 1024 * 1024; // bytes read at once from a range

private:
    // Chooses from the first sampleSize bytes, or from the first limit bytes when those are ASCII.
    void chooseCharset(qint64 sampleSize, qint64 limit);
    // Reads [start, end) in steps, decoded and without "\r", handing each step's text to `take`
    // until it answers false.
    void readSteps(QFile &reader, qint64 start, qint64 end, const std::function<bool(QString)> &take) const;

    QString _file;
    qint64 _size = 0;
    Decoder _decoder;
};
