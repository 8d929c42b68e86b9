#pragma once

#include <QCoroTask>
#include <QString>

class AppClock;
class Scheduler;
class WriteRecordManager;

// What the typing records and the writing statistics reach outside their own files: this device,
// the current account, the write records, the sync manager's copies of attribute files and its
// document count, the word race and write room, the clock and the timers. The program's
// implementation is AppWriteWordsEnv; tests give their own clock and sync manager.
class WriteWordsEnv
{
public:
    virtual ~WriteWordsEnv() = default;

    virtual QString deviceId() const = 0;
    virtual qint64 uid() const = 0;
    virtual WriteRecordManager &writeRecords() = 0;

    // The sync manager's writable copy of a document attribute file ("<file>.editable", copied
    // from the file when it does not exist yet).
    virtual QCoro::Task<QString> createEditableAttrFile(QString file) = 0;
    // The number of book documents.
    virtual QCoro::Task<qint64> countBooks() = 0;
    // A word change (and the working seconds it earned) for a running word race and write room;
    // fails with the message to show.
    virtual void onWordsInput(int alter, qint64 credit) = 0;

    virtual const AppClock &clock() const = 0;
    virtual Scheduler &scheduler() = 0;
};
