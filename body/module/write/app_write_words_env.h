#pragma once

#include "module/write/write_words_env.h"
#include "util/hook_bag.h"

class WriteDataManager;

// The typing records' view of the program: this device, the current account, the program's clock
// and timers are used directly; the write records, the sync manager and the rooms, which other
// parts of the program own, come in through a setter and hooks that the program fills where it is
// assembled.
class AppWriteWordsEnv : public WriteWordsEnv
{
public:
    struct Hooks : HookBag
    {
        Hooks()
            : HookBag("AppWriteWordsEnv::Hooks")
        { }

        Required<QCoro::Task<QString>(QString file)> createEditableAttrFile {this, "createEditableAttrFile"};
        // The number of books ever made on the account, deleted ones included.
        Required<QCoro::Task<qint64>()> countBooks {this, "countBooks"};
        // The rooms are not built yet; empty: word changes go nowhere.
        Optional<void(int alter, qint64 credit)> onWordsInput {this, "onWordsInput", [](int, qint64) {}};
    };

    Hooks &hooks() { return _hooks; }
    const Hooks &hooks() const { return _hooks; }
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
