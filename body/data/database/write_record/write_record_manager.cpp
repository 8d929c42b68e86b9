/*
 * Passes changes of write records on to the sync manager and reports day statistics, with a small
 * store of pending work in between. A change is either parked in the key-value storage or applied
 * at once; applying can clear the parked one and queue the id for a report, which runReport sends
 * while a user is logged in. Plain queries go straight to the DAO.
 */
#include "data/database/write_record/write_record_manager.h"

#include "data/database/write_record/write_record_env.h"
#include "data/database/writer/writer_database_ui.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_value_storage.h"
#include "util/app_exception.h"

#include <QPointer>
#include <QTimer>

namespace {

QString failureText(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

// "id::day::path": split into at most three parts, so a path holding "::" stays whole.
struct ParkedChange
{
    qint64 id;
    qint64 day;
    QString path;

    // "12::345::a::b" splits at positions 2 and 7 into 12, 345 and "a::b". A missing separator, or
    // an id or day that is no number, throws; an empty path passes.
    static ParkedChange parse(const QString &value)
    {
        const qsizetype first = value.indexOf(QStringLiteral("::"));
        const qsizetype second = first < 0 ? -1 : value.indexOf(QStringLiteral("::"), first + 2);
        if (second < 0)
            throw AppException(QStringLiteral("码字记录暂存格式错误：") + value);
        bool idOk = false;
        bool dayOk = false;
        ParkedChange change {value.left(first).toLongLong(&idOk),
            value.mid(first + 2, second - first - 2).toLongLong(&dayOk), value.mid(second + 2)};
        if (!idOk || !dayOk)
            throw AppException(QStringLiteral("码字记录暂存格式错误：") + value);
        return change;
    }
};

} // namespace

WriteRecordManager::WriteRecordManager(WriteRecordEnv &env, QObject *parent)
    : QObject(parent)
    , _env(env)
{ }

// One slot per account: a newly parked change replaces the earlier one, whichever record that was
// for.
QString WriteRecordManager::modifyKey(qint64 uid)
{
    return QStringLiteral("WriteRecordModify:%1").arg(uid);
}

QString WriteRecordManager::reportKey(qint64 uid)
{
    return QStringLiteral("WriteRecordReport:%1").arg(uid);
}

// Built per call from the database WriterDatabaseUi gives at that moment, so the manager stores no
// reference to it.
WriteRecordDao WriteRecordManager::dao()
{
    return WriteRecordDao(WriterDatabaseUi::db().database());
}

QCoro::Task<WriteRecordPo> WriteRecordManager::create(
    qint64 day, const QString &deviceId, const FileValue &words)
{
    WriteRecordPo stored = co_await _env.createDocument(day, deviceId, words);
    WriteRecordPo result;
    result.id = stored.id;
    result.words = stored.words;
    co_return result;
}

std::optional<WriteRecordPo> WriteRecordManager::getWriteRecord(qint64 day, const QString &deviceId)
{
    return dao().getWordsFile(day, deviceId);
}

QList<WriteRecordPo> WriteRecordManager::getWriteRecords(qint64 day)
{
    return dao().getWordsFiles(day);
}

bool WriteRecordManager::isEmpty()
{
    return dao().isEmpty();
}

QList<FileValue> WriteRecordManager::getUnArchiveWordsFiles(qint64 day)
{
    return dao().getUnArchiveWordsFiles(day);
}

void WriteRecordManager::filingUnArchiveWordsFiles(qint64 day)
{
    dao().filingUnArchiveWordsFiles(day);
}

void WriteRecordManager::resetArchivedWordsFiles()
{
    dao().resetArchivedWordsFiles();
}

// Parks the change (`apply` false) or applies it. `words` is taken by value because the coroutine
// uses it after suspending. False means an exception was caught; true does not prove that a
// document was modified, as an unknown id also ends in true.
QCoro::Task<bool> WriteRecordManager::change(qint64 id, qint64 day, FileValue words, bool apply, bool report)
{
    try {
        // Named values only in awaited calls: this compiler mishandles temporaries there.
        const qint64 uid = _env.uid();
        // Built from the uid read at the start, so a switch of account during the waits does not
        // move this change to other keys.
        const QString parkKey = modifyKey(uid);
        if (!apply) {
            const QString value = QStringLiteral("%1::%2::%3").arg(id).arg(day).arg(words.path);
            // Counted before the wait, so an apply suspended meanwhile already sees it.
            ++_parkings;
            co_await kv().setString(parkKey, value);
            co_return true;
        }
        // What is parked now is superseded by this change; a change parked while this one is
        // being applied (even with the same text: the file has grown since) stays for the next flush.
        const quint64 parkedBefore = _parkings;
        const bool known = co_await _env.hasDocument(id);
        if (!known)
            co_return true;
        const QPointer<WriteRecordManager> self(this);
        co_await _env.modifyDocument(id, day, words);
        if (!self)
            co_return true;
        // With 4 parkings before and 5 now, the key belongs to a newer change and is left alone.
        if (_parkings == parkedBefore)
            co_await kv().remove(parkKey);
        if (!self)
            co_return true;
        if (report && _env.isUserMode()) {
            const QString pendingKey = reportKey(uid);
            // Stored before the network is asked: offline, the id waits here for a later run.
            // There is room for one id, and a newer one replaces it.
            co_await kv().setInt(pendingKey, id);
            if (!self)
                co_return true;
            const bool connected = co_await _env.isNetworkConnected();
            if (self && connected)
                requestReport();
        }
        co_return true;
    } catch (const std::exception &error) {
        CommonLog::logError(
            QStringLiteral("WriteRecordManager#change:") + failureText(error) + QStringLiteral("\n"));
    }
    co_return false;
}

// A value that cannot be parsed is logged and treated as nothing parked.
std::optional<WriteRecordManager::Parked> WriteRecordManager::readParked()
{
    try {
        const std::optional<QString> value = kv().getString(modifyKey(_env.uid()));
        if (!value)
            return std::nullopt;
        const ParkedChange change = ParkedChange::parse(*value);
        return Parked {change.id, change.day, change.path};
    } catch (const std::exception &error) {
        CommonLog::logError(QStringLiteral("WriteRecordManager#checkWriteRecordModify:") + failureText(error)
            + QStringLiteral("\n"));
        return std::nullopt;
    }
}

QCoro::Task<void> WriteRecordManager::checkWriteRecordModify()
{
    const std::optional<Parked> parked = readParked();
    if (!parked)
        co_return;
    // Named values only in awaited calls: this compiler mishandles temporaries there.
    const FileValue words {parked->path};
    co_await change(parked->id, parked->day, words, true, true);
}

void WriteRecordManager::enableCheckWriteRecordModify()
{
    // Not awaited: QCoro tasks start at once and run on when the task object is dropped.
    checkWriteRecordModify();
    // Bound to this, the timer does not fire once the manager is gone. As the listener hears the
    // latest status at once, a report left from an earlier session can go out without a network
    // change.
    QTimer::singleShot(3000, this, [this] {
        _env.listenNetwork(this, [this](bool connected) {
            if (connected)
                requestReport();
        });
    });
}

void WriteRecordManager::requestReport()
{
    runReport();
}

// Sends the queued record, one run at a time. Requests arriving during a run set a flag, so three
// of them lead to a single further run.
QCoro::Task<void> WriteRecordManager::runReport()
{
    if (!_env.isUserLogged())
        co_return;
    if (_reporting) {
        _reportAgain = true;
        co_return;
    }
    _reporting = true;
    const QPointer<WriteRecordManager> self(this);
    try {
        const QString key = reportKey(_env.uid());
        const std::optional<qint64> id = kv().getInt(key);
        if (id) {
            // A record that no longer exists is not sent, but its key is still removed below.
            if (const std::optional<WriteRecordPo> record = dao().getWordsFileById(*id)) {
                const WriteStatDay day = _env.analyse(record->words);
                const nlohmann::ordered_json body = day.toMap();
                co_await _env.statReport(body);
                if (!self)
                    co_return;
            }
            // A newer record queued while this one was sent keeps its key for the next run.
            if (kv().getInt(key) == id)
                co_await kv().remove(key);
            if (!self)
                co_return;
        }
    } catch (const std::exception &error) {
        // When analysing or sending fails, the key stays, so a later run tries the record again.
        CommonLog::logError(
            QStringLiteral("WriteRecordManager#_report:") + failureText(error) + QStringLiteral("\n"));
    }
    if (!self)
        co_return;
    // Cleared before the repeat below; with it still set, requestReport would just raise
    // _reportAgain again.
    _reporting = false;
    emit reportFinished();
    if (_reportAgain) {
        _reportAgain = false;
        requestReport();
    }
}
