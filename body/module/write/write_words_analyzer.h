#pragma once

#include "entity/record/write_words_info.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reads typing-record files into a day's totals. No state.
class WriteWordsAnalyzer
{
public:
    // Fails with "码字字数文件已损坏 <file>" for a file whose header is cut off, of a newer version or
    // with a device id that is not UTF-8. A last unit cut off by the end of the file (a write that
    // never finished) is left out with a log line; every whole unit before it counts.
    WriteWordsInfo analyse(const QString &file) const;
    WriteWordsInfo analyseBytes(const QByteArray &bytes, const QString &file) const;

    // One file of analyseAll: its totals, or why it could not be read.
    struct Result
    {
        QString file;
        std::optional<WriteWordsInfo> info;
        QString error;
    };
    // Each file on its own; a failing file does not stop the others.
    QList<Result> analyseAll(const QStringList &files) const;
};
