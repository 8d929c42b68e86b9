/*
 * Keeps a list of unfinished upgrade jobs for each account in the settings and runs them later. An
 * upgrade marks jobs through the effects object from `marker`; `start` reads the marks and sets a
 * timer for each job it knows, and `run` does the job and takes its mark away only if it reports
 * success. The marks are what survives a restart, while `_running` only keeps this object from
 * scheduling a job twice.
 */
#include "data/database/writer/writer_migration_work.h"

#include "data/database/write_record/write_record_dao.h"
#include "data/database/writer/writer_database_ui.h"
#include "tool/app/app_services.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_value_storage.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

// Marks the work of one upgrade in the settings; a settings store that cannot take the mark is
// logged, so that the upgrade itself goes on.
class Marker : public WriterMigrationEffects
{
public:
    explicit Marker(std::int64_t uid)
        : _uid(uid)
    { }

    void scheduleSizeRecount(int) override { mark(WriterMigrationWork::sizeRecount); }
    void scheduleWordsRepair(int) override { mark(WriterMigrationWork::wordsRepair); }

private:
    void mark(const QString &name)
    {
        try {
            QStringList names = WriterMigrationWork::pending(_uid);
            if (names.contains(name))
                return;
            names << name;
            kv().setStringList(WriterMigrationWork::key(_uid), names);
        } catch (const std::exception &error) {
            CommonLog::logError(QStringLiteral("WriterMigrationWork#mark:") + name + QLatin1Char(' ')
                + QString::fromUtf8(error.what()));
        }
    }

    std::int64_t _uid;
};

bool isCurrent(std::int64_t uid)
{
    // Failing to get a database counts as not current, so the job waits instead of throwing.
    try {
        return WriterDatabaseUi::db().uid() == uid;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

WriterMigrationWork::WriterMigrationWork(Hooks hooks, QObject *parent)
    : QObject(parent)
    , _hooks(std::move(hooks))
{ }

QString WriterMigrationWork::key(std::int64_t uid)
{
    return QStringLiteral("WriterMigrationWork:") + QString::number(uid);
}

QStringList WriterMigrationWork::pending(std::int64_t uid)
{
    if (!kv().isOpen())
        return {};
    // Read while a writer database opens: a mark of another type must not stop the open.
    try {
        return kv().getStringList(key(uid)).value_or(QStringList());
    } catch (const ValueTypeError &error) {
        CommonLog::logWarn(QStringLiteral("WriterMigrationWork: ") + error.message()
            + QStringLiteral("，视为没有待做的工作"));
        return {};
    }
}

std::unique_ptr<WriterMigrationEffects> WriterMigrationWork::marker(std::int64_t uid)
{
    return std::make_unique<Marker>(uid);
}

void WriterMigrationWork::unmark(std::int64_t uid, const QString &name)
{
    // The list is read anew because the other job may have ended and removed its own mark since
    // `start`; writing back an older list would restore it.
    QStringList names = pending(uid);
    names.removeAll(name);
    if (names.isEmpty())
        kv().remove(key(uid));
    else
        kv().setStringList(key(uid), names);
}

void WriterMigrationWork::start(std::int64_t uid)
{
    for (const QString &name : pending(uid)) {
        const QString id = QString::number(uid) + QLatin1Char(':') + name;
        if (_running.contains(id) || (name != sizeRecount && name != wordsRepair))
            continue;
        _running.insert(id);
        const int delay = name == sizeRecount ? sizeRecountDelayMs : wordsRepairDelayMs;
        QTimer::singleShot(delay, this, [this, uid, name, id] {
            // The coroutine is a lambda without captures: its arguments are copied into the
            // coroutine's frame, while captures would vanish with the lambda object during the
            // first wait.
            [](WriterMigrationWork *self, std::int64_t uid, QString name, QString id) -> QCoro::Task<> {
                const QPointer<WriterMigrationWork> guard(self);
                const bool done = co_await self->run(uid, name);
                if (!guard)
                    co_return;
                // The id goes before the signal, so a slot that calls `start` can schedule the job
                // again after a failure.
                self->_running.remove(id);
                emit self->workFinished(uid, name, done);
            }(this, uid, name, id);
        });
    }
}

QCoro::Task<bool> WriterMigrationWork::run(std::int64_t uid, QString name)
{
    // The work belongs to uid's database; while another account's is open it waits.
    if (!pending(uid).contains(name) || !isCurrent(uid))
        co_return false;
    bool done = false;
    try {
        if (name == sizeRecount) {
            done = co_await recountSizes(uid);
        } else if (name == wordsRepair) {
            done = co_await repairWordsFiles();
        }
    } catch (const std::exception &error) {
        CommonLog::logError(QStringLiteral("WriterMigrationWork#") + name + QLatin1Char(':')
            + QString::fromUtf8(error.what()));
        done = false;
    }
    // unmark is static and `name` lives in the coroutine, so this works even if the object has
    // gone during the wait.
    if (done)
        unmark(uid, name);
    co_return done;
}

// Both kinds of work read only copies after their first wait: the object may go meanwhile.
QCoro::Task<bool> WriterMigrationWork::recountSizes(std::int64_t uid)
{
    // Checked before the token is touched: with no step set, nothing changes and the mark stays.
    const auto reset = AppServices::instance().syncResetDocumentSize;
    if (!reset)
        co_return false;
    const Hooks hooks = _hooks;
    CommonLog::logInfo(QStringLiteral("开始 重置文档大小"));
    if (uid > 0) {
        // Awaited, so the refresh starts only after the invalidation has ended; the recount does
        // not wait for the refresh.
        co_await hooks.invalidSToken();
        hooks.refreshSToken();
    }
    co_await reset();
    CommonLog::logInfo(QStringLiteral("完成 重置文档大小"));
    co_return true;
}

QCoro::Task<bool> WriterMigrationWork::repairWordsFiles()
{
    const Hooks hooks = _hooks;
    const QString device = hooks.deviceId();
    const QList<WriteRecordPo> records = WriteRecordDao(WriterDatabaseUi::db().database()).getAll(device);
    // Starts true, so having nothing to repair counts as done and clears the mark.
    bool allApplied = true;
    for (const WriteRecordPo &record : records) {
        const QFileInfo editable(record.words.path + QStringLiteral(".editable"));
        const QFileInfo words(record.words.path);
        // Only sizes are compared: an editable copy of 1,200 bytes beside a words file of 1,150 is
        // sent on, while two files of 1,200 are taken as equal.
        if (!editable.exists() || !words.exists() || editable.size() == words.size())
            continue;
        const FileValue copy {editable.filePath()};
        const bool applied = co_await hooks.changeWriteRecord(record.id, record.day, copy);
        // One refused change does not stop the loop; it only makes the result false, so the mark
        // stays for another run.
        allApplied = allApplied && applied;
    }
    co_return allApplied;
}
