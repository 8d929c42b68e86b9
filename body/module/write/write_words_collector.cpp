/*
 * Queues batches of typing units and appends them to the day's record file, then reports the
 * change to the write record. input and finish only enqueue; the first batch starts a drain, which
 * writes until the queue is empty and then emits idle, the signal flush waits for. Only one drain
 * runs at a time, because encode measures relative seconds against the units before them. Errors
 * stop at write, so one bad batch does not end the drain.
 */
#include "module/write/write_words_collector.h"

#include "data/database/write_record/write_record_manager.h"
#include "module/write/write_files.h"
#include "module/write/write_words_env.h"
#include "module/write/write_words_file.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/time/app_clock.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"

#include <QCoroSignal>

namespace {

// Must stay the same as creditOf in the analyzer, or the seconds reported live differ from those
// later read from the file. 7 words earn 4; 119 or more earn the full 60.
qint64 collectedCreditOf(int alter)
{
    return alter > 0 ? std::min<qint64>((qint64(alter) + 1) / 2, 60) : 1;
}

// Cuts a unit that a crash left half written off the end of the file, so that later units line up.
void repairTail(const QString &file)
{
    const QByteArray bytes = WriteFiles::read(file);
    const qsizetype whole = WriteWordsFile::wholeLength(bytes, file);
    if (whole == bytes.size())
        return;
    WriteFiles::replace(file, bytes.left(whole));
    CommonLog::logWarn(QStringLiteral("WriteWordsCollector: 码字字数文件末尾不完整，已去掉最后 %1 字节: ")
                           .arg(bytes.size() - whole)
        + file);
}

} // namespace

// The collector must be owned by a shared_ptr, since enqueue and flush call shared_from_this. The
// constructor is private, which rules out make_shared.
std::shared_ptr<WriteWordsCollector> WriteWordsCollector::create(const QDateTime &local, WriteWordsEnv &env)
{
    return std::shared_ptr<WriteWordsCollector>(new WriteWordsCollector(local, env));
}

// The day is fixed here, so a run that goes past midnight keeps writing to the day it began on.
WriteWordsCollector::WriteWordsCollector(const QDateTime &local, WriteWordsEnv &env)
    : _env(env)
    , _day(WriteWordsFile::dayKey(local))
{ }

void WriteWordsCollector::input(QList<WriteWordsUnit> units, bool force)
{
    enqueue(Batch {std::move(units), false, force});
}

void WriteWordsCollector::finish(QList<WriteWordsUnit> units)
{
    enqueue(Batch {std::move(units), true, false});
}

QCoro::Task<void> WriteWordsCollector::flush()
{
    // This local pointer keeps the collector alive while the coroutine is suspended.
    const std::shared_ptr<WriteWordsCollector> self = shared_from_this();
    co_await self->whenIdle();
    co_await self->_env.writeRecords().checkWriteRecordModify();
}

QCoro::Task<void> WriteWordsCollector::whenIdle()
{
    // Checked again after each signal, because a new batch may have started another drain before
    // this coroutine resumes.
    while (_draining)
        co_await qCoro(this, &WriteWordsCollector::idle);
}

void WriteWordsCollector::enqueue(Batch batch)
{
    _queue.push_back(std::move(batch));
    if (_draining)
        return;
    // QCoro tasks start running at once, so the batch must be queued and the flag set before drain
    // is called. Set afterwards, the flag could stay true after a drain that had already ended.
    _draining = true;
    detachLogged(drain(shared_from_this()), QStringLiteral("WriteWordsCollector.drain"));
}

// Taking `self` by value lets the coroutine frame own the collector until the queue is empty.
QCoro::Task<void> WriteWordsCollector::drain(std::shared_ptr<WriteWordsCollector> self)
{
    while (!self->_queue.empty()) {
        Batch batch = std::move(self->_queue.front());
        self->_queue.pop_front();
        co_await self->write(std::move(batch));
    }
    // Cleared before the signal, so that a woken waiter leaves its loop and a receiver that
    // enqueues starts a new drain.
    self->_draining = false;
    emit self->idle();
}

QCoro::Task<void> WriteWordsCollector::write(Batch batch)
{
    if (_closed)
        co_return;
    // Set before the first wait, so the collector is closed even when writing this last batch
    // fails.
    if (batch.finish)
        _closed = true;
    try {
        // Opening sets the path as its last step; if it throws, the path is still empty and the
        // next batch opens again.
        if (_recordFile.isEmpty())
            co_await openRecordFile();
        // The record belongs to the account it was opened under: after a switch its id means
        // nothing (or another record) in the new account's store.
        if (_env.uid() != _recordUid) {
            // With this set, later batches return at the top of write, so the switch is logged
            // once and not for each batch.
            _closed = true;
            throw AppException(QStringLiteral("账号已切换，打字记录不再写入 %1").arg(_recordPoId));
        }
        const QByteArray bytes = encode(batch);
        const QString file = _recordFile;
        auto job = [file, bytes] { WriteFiles::append(file, bytes); };
        co_await runInBackground(std::move(job));
        const FileValue words {_recordFile};
        co_await _env.writeRecords().change(_recordPoId, _day, words, batch.finish || batch.force);
    } catch (const std::exception &error) {
        CommonLog::logError(QStringLiteral("WriteWordsCollector#_input:") + QString::fromUtf8(error.what())
            + QLatin1Char('\n'));
    }
}

QCoro::Task<void> WriteWordsCollector::openRecordFile()
{
    // Read before the waits below, so that write notices an account switch that happens while the
    // record is being opened.
    const qint64 uid = _env.uid();
    const QString deviceId = _env.deviceId();
    std::optional<WriteRecordPo> record = _env.writeRecords().getWriteRecord(_day, deviceId);
    if (!record) {
        // The file with its header has to exist before the record is created from its path.
        const QByteArray header = WriteWordsFile::header(deviceId, _day);
        const QString cacheFile = storage().getCacheFile(QString::number(_day) + QStringLiteral(".words"));
        auto job = [cacheFile, header] { WriteFiles::replace(cacheFile, header); };
        co_await runInBackground(std::move(job));
        const FileValue words {cacheFile};
        const WriteRecordPo created = co_await _env.writeRecords().create(_day, deviceId, words);
        record = created;
    }
    const QString source = record->words.path;
    const QString editable = co_await _env.createEditableAttrFile(source);
    // The repair has to finish before the first append, as units are found only by stepping from
    // the header.
    auto repair = [editable] { repairTail(editable); };
    co_await runInBackground(std::move(repair));
    _recordPoId = record->id;
    _recordUid = uid;
    _recordFile = editable;
}

QByteArray WriteWordsCollector::encode(const Batch &batch)
{
    // A first pass adds up the sizes so that the second can write into one buffer of exact length.
    int size = 0;
    for (const WriteWordsUnit &unit : batch.units)
        size += WriteWordsFile::bytesLength(unit);
    QByteArray bytes(size, '\0');
    int offset = 0;
    for (const WriteWordsUnit &unit : batch.units) {
        offset = WriteWordsFile::write(bytes.data(), offset, unit);
        if (unit.kind != WriteWordsUnit::Input)
            continue;
        qint64 credit;
        if (unit.time > WriteWordsFile::absoluteFrom) {
            credit = collectedCreditOf(unit.alter);
            _lastRelative = 0;
        } else {
            // Follows the analyzer's rule: relative inputs at 10 and 25 earn 10 and 15 seconds,
            // and an 8-word input at 400 earns its credit of 4.
            const qint64 gap = unit.time - _lastRelative;
            credit = gap <= 60 ? gap : collectedCreditOf(unit.alter);
            _lastRelative = unit.time;
        }
        onInput(unit.alter, credit);
    }
    if (batch.finish)
        bytes += WriteWordsFile::leave(WriteWordsFile::absoluteSecond(_env.clock().localNow()));
    return bytes;
}

void WriteWordsCollector::onInput(int alter, qint64 credit)
{
    if (alter == 0)
        return;
    // Caught here because an exception passing through encode would lose the whole batch before it
    // is appended.
    try {
        _env.onWordsInput(alter, credit);
    } catch (const std::exception &error) {
        const QString message = QString::fromUtf8(error.what());
        CommonLog::logError(QStringLiteral("WriteWordsCollector._onInput:") + message + QLatin1Char('\n'));
        Toasts::showInfo(QStringLiteral("码字计数失败，") + message);
    }
}
