#pragma once

#include "entity/po/write_record_po.h"

#include <QList>

#include <optional>

class SqliteDatabase;

// Table access of the write records of one writer database.
class WriteRecordDao
{
public:
    explicit WriteRecordDao(SqliteDatabase &db);

    // Records of that day on every device (`id` and `words` only).
    QList<WriteRecordPo> getWordsFiles(qint64 day);
    // The record of that day and device (`id` and `words` only).
    std::optional<WriteRecordPo> getWordsFile(qint64 day, const QString &deviceId);
    std::optional<WriteRecordPo> getWordsFileById(qint64 id);
    QList<WriteRecordPo> getAll(const QString &deviceId);
    bool isEmpty();
    // The words files of the days before `day` not yet filed into the statistics.
    QList<FileValue> getUnArchiveWordsFiles(qint64 day);
    // Marks those days as filed, in one statement.
    void filingUnArchiveWordsFiles(qint64 day);
    // Marks every record as not filed, in one statement.
    void resetArchivedWordsFiles();

private:
    SqliteDatabase &_db;
};
