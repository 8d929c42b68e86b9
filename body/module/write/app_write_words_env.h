#pragma once

#include "module/write/write_words_env.h"

#include <functional>

class WriteDataManager;

// The typing records' view of the program: this device, the current account, the program's clock
// and timers are used directly; the write records, the sync manager and the rooms, which other
// parts of the program own, come in through setters and hooks. A missing sync hook fails with a
// message; without a room hook word changes go nowhere.
class AppWriteWordsEnv : public WriteWordsEnv
{
public:
    struct Hooks
    {
        std::function<QCoro::Task<QString>(QString file)> createEditableAttrFile;
        std::function<QCoro::Task<qint64>()> countBooks;
        std::function<void(int alter, qint64 credit)> onWordsInput;
    };

    Hooks &hooks() { return _hooks; }
    void setWriteRecords(WriteRecordManager *records) { _records = records; }

    QString deviceId() const override;
    qint64 uid() const override;
    WriteRecordManager &writeRecords() override;
    QCoro::Task<QString> createEditableAttrFile(QString file) override;
    QCoro::Task<qint64> countBooks() override;
    void onWordsInput(int alter, qint64 credit) override;
    const AppClock &clock() const override;
    Scheduler &scheduler() override;

private:
    Hooks _hooks;
    WriteRecordManager *_records = nullptr;
};

// The program's instance, and the writing statistics built on it (made on first use).
AppWriteWordsEnv &appWriteWordsEnv();
WriteDataManager &writeDataManager();
