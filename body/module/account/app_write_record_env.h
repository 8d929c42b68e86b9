#pragma once

#include "data/database/write_record/write_record_env.h"
#include "util/hook_bag.h"

// The write records' view of the program: the account state, the network monitor and the writer
// service are used directly; the sync manager and the words-file analysis, which other parts of
// the program own, come in through hooks that the program fills where it is assembled.
class AppWriteRecordEnv : public WriteRecordEnv
{
public:
    struct Hooks : HookBag
    {
        Hooks()
            : HookBag("AppWriteRecordEnv::Hooks")
        { }

        Required<QCoro::Task<WriteRecordPo>(qint64 day, QString deviceId, FileValue words)> createDocument {
            this, "createDocument"};
        Required<QCoro::Task<bool>(qint64 id)> hasDocument {this, "hasDocument"};
        Required<QCoro::Task<void>(qint64 id, qint64 day, FileValue words)> modifyDocument {
            this, "modifyDocument"};
        Required<WriteStatDay(const FileValue &words)> analyse {this, "analyse"};
    };

    explicit AppWriteRecordEnv(Hooks hooks = {});
    Hooks &hooks() { return _hooks; }
    const Hooks &hooks() const { return _hooks; }

    qint64 uid() const override;
    bool isUserMode() const override;
    bool isUserLogged() const override;
    QCoro::Task<bool> isNetworkConnected() override;
    void listenNetwork(QObject *context, std::function<void(bool connected)> listener) override;
    QCoro::Task<WriteRecordPo> createDocument(
        qint64 day, const QString &deviceId, const FileValue &words) override;
    QCoro::Task<bool> hasDocument(qint64 id) override;
    QCoro::Task<void> modifyDocument(qint64 id, qint64 day, const FileValue &words) override;
    WriteStatDay analyse(const FileValue &words) override;
    QCoro::Task<void> statReport(const nlohmann::ordered_json &body) override;

private:
    Hooks _hooks;
};
