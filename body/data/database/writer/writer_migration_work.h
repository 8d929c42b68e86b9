#pragma once

#include "data/database/writer/writer_migrations.h"
#include "entity/po/file_value.h"
#include "util/hook_bag.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// Work that the upgrade of a writer database from version 8 or 9 leaves for after the open: the
// recount of every document's size (8 to 9) and the repair of write records whose words file lags
// behind its editable copy (9 to 10). The upgrade marks each in the account's settings (the key
// "WriterMigrationWork:" + uid holds the names of the pending work) and a mark stays until its work
// has run, so a start that cannot run it yet, or ends first, leaves it for the next start.
//
// The recount needs the sync manager: it runs through AppServices::syncResetDocumentSize and stays
// pending while that step is empty. The repair records its changes through the write records, which
// reach the sync manager through their own hooks; a change that is not applied keeps it pending.
class WriterMigrationWork : public QObject
{
    Q_OBJECT

public:
    // What the work reaches outside the writer database; the program fills them.
    struct Hooks : HookBag
    {
        Hooks()
            : HookBag("WriterMigrationWork::Hooks")
        { }

        Required<QString()> deviceId {this, "deviceId"}; // this device
        Required<QCoro::Task<void>()> invalidSToken {this, "invalidSToken"}; // Master.invalidSToken
        Required<void()> refreshSToken {this, "refreshSToken"}; // Master.refreshSToken, not awaited
        // WriteRecordManager.change of the record with apply on and report off; false when the
        // change was not applied.
        Required<QCoro::Task<bool>(std::int64_t id, std::int64_t day, FileValue words)> changeWriteRecord {
            this, "changeWriteRecord"};
    };

    static inline const QString sizeRecount = QStringLiteral("resetDocumentSize");
    static inline const QString wordsRepair = QStringLiteral("repairWriteRecordWords");
    static constexpr int sizeRecountDelayMs = 5000;
    static constexpr int wordsRepairDelayMs = 2000;

    explicit WriterMigrationWork(Hooks hooks, QObject *parent = nullptr);
    Hooks &hooks() { return _hooks; }
    const Hooks &hooks() const { return _hooks; }

    static QString key(std::int64_t uid);
    static QStringList pending(std::int64_t uid);
    // The effects an upgrade of uid's database calls: each marks its work as pending.
    static std::unique_ptr<WriterMigrationEffects> marker(std::int64_t uid);

    // After uid's database has opened: each pending work runs after its delay (the recount 5 s, the
    // repair 2 s), when uid's database is still the current one then.
    void start(std::int64_t uid);
    // Runs the pending work `name` of uid now; true when it ran and its mark is gone.
    QCoro::Task<bool> run(std::int64_t uid, QString name);

signals:
    void workFinished(qint64 uid, const QString &name, bool done);

private:
    QCoro::Task<bool> recountSizes(std::int64_t uid);
    QCoro::Task<bool> repairWordsFiles();
    static void unmark(std::int64_t uid, const QString &name);

    Hooks _hooks;
    QSet<QString> _running; // "<uid>:<name>" of the work scheduled or running
};
