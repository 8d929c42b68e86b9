/*
 * Runs the SQL of the write_record table, one statement per call, with no state besides the
 * database reference. The text in `words` is wrapped in a FileValue. The `archive` column splits
 * the rows into open (0) and filed (1), which the last three methods read, set and clear.
 */
#include "data/database/write_record/write_record_dao.h"

#include "data/database/sqlite/sqlite_database.h"

namespace {

// Expects `id` as column 0 and `words` as column 1; `day` and `deviceId` are not filled in.
WriteRecordPo idAndWords(SqliteStatement &s)
{
    WriteRecordPo po;
    po.id = s.columnInt64(0);
    po.words = FileValue {s.columnText(1)};
    return po;
}

} // namespace

WriteRecordDao::WriteRecordDao(SqliteDatabase &db)
    : _db(db)
{ }

QList<WriteRecordPo> WriteRecordDao::getWordsFiles(qint64 day)
{
    SqliteStatement s
        = _db.prepare(QStringLiteral("SELECT `id`, `words` FROM `write_record` WHERE `day` = ?1"));
    s.bind(1, std::int64_t(day));
    QList<WriteRecordPo> result;
    while (s.step())
        result << idAndWords(s);
    return result;
}

std::optional<WriteRecordPo> WriteRecordDao::getWordsFile(qint64 day, const QString &deviceId)
{
    // Without an ORDER BY, SQLite picks the row should a day and device have several.
    SqliteStatement s = _db.prepare(QStringLiteral(
        "SELECT `id`, `words` FROM `write_record` WHERE `day` = ?1 AND `deviceId` = ?2 LIMIT 1"));
    s.bind(1, std::int64_t(day)).bind(2, deviceId);
    if (!s.step())
        return std::nullopt;
    return idAndWords(s);
}

std::optional<WriteRecordPo> WriteRecordDao::getWordsFileById(qint64 id)
{
    SqliteStatement s
        = _db.prepare(QStringLiteral("SELECT `id`, `words` FROM `write_record` WHERE `id` = ?1"));
    s.bind(1, std::int64_t(id));
    if (!s.step())
        return std::nullopt;
    return idAndWords(s);
}

QList<WriteRecordPo> WriteRecordDao::getAll(const QString &deviceId)
{
    SqliteStatement s = _db.prepare(
        QStringLiteral("SELECT `id`, `day`, `deviceId`, `words` FROM `write_record` WHERE `deviceId` = ?1"));
    s.bind(1, deviceId);
    QList<WriteRecordPo> result;
    while (s.step()) {
        WriteRecordPo po;
        po.id = s.columnInt64(0);
        po.day = s.columnInt64(1);
        po.deviceId = s.columnText(2);
        po.words = FileValue {s.columnText(3)};
        result << po;
    }
    return result;
}

bool WriteRecordDao::isEmpty()
{
    // Asks for one constant row, so SQLite can stop at the first record instead of counting them.
    SqliteStatement s = _db.prepare(QStringLiteral("SELECT 1 FROM `write_record` LIMIT 1"));
    return !s.step();
}

QList<FileValue> WriteRecordDao::getUnArchiveWordsFiles(qint64 day)
{
    // The day itself is excluded: with 20, day 19 is returned and day 20 stays open.
    SqliteStatement s = _db.prepare(
        QStringLiteral("SELECT `words` FROM `write_record` WHERE `day` < ?1 AND `archive` = 0"));
    s.bind(1, std::int64_t(day));
    QList<FileValue> result;
    while (s.step())
        result << FileValue {s.columnText(0)};
    return result;
}

void WriteRecordDao::filingUnArchiveWordsFiles(qint64 day)
{
    // Same condition as getUnArchiveWordsFiles, so both need the same `day`; a larger one here
    // would mark records that were not read there.
    SqliteStatement s = _db.prepare(
        QStringLiteral("UPDATE `write_record` SET `archive` = 1 WHERE `day` < ?1 AND `archive` = 0"));
    s.bind(1, std::int64_t(day));
    s.exec();
}

void WriteRecordDao::resetArchivedWordsFiles()
{
    _db.exec(QStringLiteral("UPDATE `write_record` SET `archive` = 0"));
}
