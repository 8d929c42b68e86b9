/*
 * Builds a test bench in which the write-record and word-count code runs on a real SQLite writer
 * database and real files, while one in-memory object plays the services around it. Words flow
 * from a file path into a per-id attribute file plus a row in `write_record`, which the code under
 * test then reads back. A small byte builder makes typing-record files with chosen events and
 * times, so tests can plant records without typing. The fixture opens the database and datasets
 * before it creates the engine, and takes them down in reverse.
 */
#pragma once

#include "data/database/box/dataset.h"
#include "data/database/sqlite/sqlite_database.h"
#include "data/database/write_record/write_record_env.h"
#include "data/database/write_record/write_record_manager.h"
#include "data/database/writer/writer_database_ui.h"
#include "entity/record/write_stat_day.h"
#include "module/write/write_words_analyzer.h"
#include "module/write/write_words_env.h"
#include "module/write/write_words_file.h"
#include "testkit/clock/manual_scheduler.h"
#include "util/app_exception.h"
#include "write_fixture.h"

#include <QFile>
#include <QtEndian>

#include <functional>

inline const QString deviceA = QString(32, QLatin1Char('a'));
inline const QString deviceB = QString(32, QLatin1Char('b'));

// The sync manager and the writer service are the outer boundary here: documents are rows of the
// real writer database, and an attribute file is stored by copying it into the engine's folder, as
// the engine does.
class EngineStandIn
    : public WriteRecordEnv
    , public WriteWordsEnv
{
public:
    EngineStandIn(QString engineFolder, TestClock &clock)
        : _folder(std::move(engineFolder))
        , _clock(clock)
        , _records(*this)
    { }

    QString device = deviceA;
    qint64 accountUid = 7;
    qint64 books = 3;
    // Each typing report is kept as {alter, credit} in the order of arrival.
    QList<std::pair<int, qint64>> wordInputs;
    // While this is not empty, every typing report throws it as an AppException.
    QString wordInputFailure;
    QStringList commits;
    ManualScheduler timers;

    // WriteRecordEnv
    qint64 uid() const override { return accountUid; }
    bool isUserMode() const override { return false; }
    bool isUserLogged() const override { return false; }
    QCoro::Task<bool> isNetworkConnected() override { co_return false; }
    void listenNetwork(QObject *, std::function<void(bool)>) override { }
    QCoro::Task<WriteRecordPo> createDocument(
        qint64 day, const QString &deviceId, const FileValue &words) override
    {
        const qint64 id = ++_lastId;
        // The file is copied before the row is inserted, so the row carries the engine's own path
        // and not the caller's.
        const QString stored = storeAttribute(id, words.path);
        insertRow(id, day, deviceId, stored);
        co_return WriteRecordPo {id, day, deviceId, FileValue {stored}};
    }
    // Ids only grow and nothing here takes one back, so a comparison with the last one stands in
    // for a look at the table.
    QCoro::Task<bool> hasDocument(qint64 id) override { co_return id <= _lastId; }
    QCoro::Task<void> modifyDocument(qint64 id, qint64 day, const FileValue &words) override
    {
        // The path depends on the id alone, so the row's `words` column stays valid and only the
        // file changes. A commit is then noted as "id|day", for example "101|" followed by the day
        // number.
        storeAttribute(id, words.path);
        commits << QStringLiteral("%1|%2").arg(id).arg(day);
        co_return;
    }
    WriteStatDay analyse(const FileValue &words) override
    {
        return WriteStatDay::fromWriteWordsInfo(WriteWordsAnalyzer().analyse(words.path));
    }
    QCoro::Task<void> statReport(const nlohmann::ordered_json &) override { co_return; }

    // WriteWordsEnv
    QString deviceId() const override { return device; }
    WriteRecordManager &writeRecords() override { return _records; }
    QCoro::Task<QString> createEditableAttrFile(QString file) override
    {
        if (!QFile::exists(file))
            throw AppException(QStringLiteral("资源文件不存在"));
        const QString editable = file + QStringLiteral(".editable");
        // An editable copy that exists already is kept, so asking again for the same file returns
        // it with the edits made so far.
        if (!QFile::exists(editable))
            QFile::copy(file, editable);
        co_return editable;
    }
    QCoro::Task<qint64> countBooks() override { co_return books; }
    void onWordsInput(int alter, qint64 credit) override
    {
        // The input is noted before the throw, so a test can still see the report that failed.
        wordInputs.append({alter, credit});
        if (!wordInputFailure.isEmpty())
            throw AppException(wordInputFailure);
    }
    const EditorClock &clock() const override { return _clock; }
    Scheduler &scheduler() override { return timers; }

    // A write record of another device or an earlier run, as sync would have stored it.
    qint64 addRecord(qint64 day, const QString &deviceId, const QByteArray &bytes)
    {
        const qint64 id = ++_lastId;
        const QString file = attributePath(id);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.close();
        insertRow(id, day, deviceId, file);
        return id;
    }
    QString attributePath(qint64 id) const { return _folder + QStringLiteral("/21/%1/words").arg(id); }
    bool archived(qint64 id) const
    {
        // Answers false for an id without a row as well as for an unfiled one.
        SqliteStatement s = WriterDatabaseUi::db().database().prepare(
            QStringLiteral("SELECT `archive` FROM `write_record` WHERE `id` = ?"));
        s.bind(1, std::int64_t(id));
        return s.step() && s.columnInt64(0) == 1;
    }
    // Resets every row, whatever its day or device, so the next filing reads them all again.
    void markUnarchived()
    {
        WriterDatabaseUi::db().database().exec(QStringLiteral("UPDATE `write_record` SET `archive` = 0"));
    }

private:
    QString storeAttribute(qint64 id, const QString &source)
    {
        const QString target = attributePath(id);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy refuses to overwrite, so without this a second commit would leave the old
        // words in place. The source must therefore be another file than the target.
        QFile::remove(target);
        QFile::copy(source, target);
        return target;
    }
    void insertRow(qint64 id, qint64 day, const QString &deviceId, const QString &words)
    {
        SqliteStatement s = WriterDatabaseUi::db().database().prepare(
            QStringLiteral("INSERT INTO `write_record` (`id`, `day`, `deviceId`, `words`, `archive`) "
                           "VALUES (?, ?, ?, ?, 0)"));
        s.bind(1, std::int64_t(id));
        s.bind(2, std::int64_t(day));
        s.bind(3, deviceId);
        s.bind(4, words);
        s.step();
    }

    QString _folder;
    TestClock &_clock;
    // Declared after the timers and therefore destroyed before them, so scheduler() has a live
    // object to return for as long as this manager exists.
    WriteRecordManager _records;
    // The first record gets id 101.
    qint64 _lastId = 100;
};

// One unit of a hand-made typing-record file.
struct Unit
{
    WriteEvent event;
    quint32 second;
    qint32 alter = 0;
    bool front = false;
};

inline QByteArray wordsFile(const QString &deviceId, qint64 day, const QList<Unit> &units, int version = 2)
{
    QByteArray bytes = WriteWordsFile::header(deviceId, day);
    // The first header byte is the version; overwriting it lets a test make a file of another
    // version with the same units.
    bytes[0] = char(version);
    for (const Unit &u : units) {
        // A unit is a 4-byte big-endian second, one byte for the event, and from byte 5 on what
        // the event carries: four bytes of word change for an input, one flag byte for a pause.
        // The zero fill covers whatever is not set below.
        QByteArray unit(WriteWordsFile::unitSize(quint8(u.event)), '\0');
        qToBigEndian<quint32>(u.second, unit.data());
        unit[4] = char(u.event);
        if (u.event == WriteEvent::input)
            qToBigEndian<qint32>(u.alter, unit.data() + 5);
        if (u.event == WriteEvent::pause)
            unit[5] = u.front ? 1 : 0;
        bytes += unit;
    }
    return bytes;
}

// Local wall-clock time on the UTC clock, in seconds.
inline quint32 at(const QDate &date, int h, int m, int s = 0)
{
    // The wall-clock time is read as if it were UTC, so 9:00 stays hour 9 in whatever time zone
    // the tests run.
    return quint32(QDateTime(date, QTime(h, m, s), Qt::UTC).toSecsSinceEpoch());
}

class WordsFixture : public WriteFixture
{
protected:
    void SetUp() override
    {
        WriteFixture::SetUp();
        // The uid must match the engine's accountUid and the 7 in its attribute folder, and the
        // database must be open before a record can be added.
        WriterDatabaseUi::init(path(QStringLiteral("data")), 7);
        Dataset::init(path(QStringLiteral("data")));
        engine = std::make_unique<EngineStandIn>(path(QStringLiteral("data/document/7/attr")), clock);
    }
    void TearDown() override
    {
        // The engine goes first because its record manager works on the database closed next; the
        // clock it refers to is a member and lives longer.
        engine.reset();
        WriterDatabaseUi::closeAll();
        WriteFixture::TearDown();
    }

    TestClock clock;
    std::unique_ptr<EngineStandIn> engine;
};
