#pragma once

#include "data/database/write_record/write_record_dao.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

class WriteRecordEnv;

// Creates write records, applies or parks changes of their words files, files days into the
// statistics and reports a changed day's statistic to the writer service, one report at a time.
// UI thread only; reads the writer database of the current account.
class WriteRecordManager : public QObject
{
    Q_OBJECT

public:
    explicit WriteRecordManager(WriteRecordEnv &env, QObject *parent = nullptr);

    QCoro::Task<WriteRecordPo> create(qint64 day, const QString &deviceId, const FileValue &words);
    std::optional<WriteRecordPo> getWriteRecord(qint64 day, const QString &deviceId);
    QList<WriteRecordPo> getWriteRecords(qint64 day);
    bool isEmpty();
    QList<FileValue> getUnArchiveWordsFiles(qint64 day);
    void filingUnArchiveWordsFiles(qint64 day);
    void resetArchivedWordsFiles();

    // Without apply the change is parked in the settings (replacing any parked one); with apply it
    // goes to the sync engine, the parked one is dropped, and for a real user the day is queued for
    // a report. Never fails: failures are logged, and the result is false then.
    QCoro::Task<bool> change(qint64 id, qint64 day, FileValue words, bool apply, bool report = true);
    // Applies the parked change, if any; a malformed one is logged and stays.
    QCoro::Task<void> checkWriteRecordModify();
    // Start-up: applies the parked change, then 3 s later reports on every connected status.
    void enableCheckWriteRecordModify();

    // Starts a report unless one runs; a request while one runs asks for exactly one more run.
    void requestReport();
    bool isReporting() const { return _reporting; }

    static QString modifyKey(qint64 uid);
    static QString reportKey(qint64 uid);

signals:
    // A report run has ended (sent or not).
    void reportFinished();

private:
    struct Parked
    {
        qint64 id;
        qint64 day;
        QString path;
    };

    WriteRecordDao dao();
    std::optional<Parked> readParked();
    QCoro::Task<void> runReport();

    WriteRecordEnv &_env;
    bool _reporting = false;
    bool _reportAgain = false;
    // Counts the changes parked, so that applying one does not drop a newer one.
    quint64 _parkings = 0;
};
