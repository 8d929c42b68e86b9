/*
 * Turns the recorded writing files into statistics by day, week and month and a running overview,
 * kept in one box per account. Week, month and overview queries first wait for a filing run, which
 * analyses the unfiled files, stores their days and rebuilds the overview. Today's figures are
 * read afresh from the records and added to the answer without being stored. Parsing runs in the
 * background, while the box is used on the manager's own thread.
 */
#include "module/write/write_data_manager.h"

#include "data/database/box/dataset.h"
#include "data/database/write_record/write_record_manager.h"
#include "module/write/write_words_env.h"
#include "tool/event/scheduler.h"
#include "tool/log/common_log.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/time/app_clock.h"
#include "util/app_exception.h"

#include <QCoroSignal>

#include <map>

namespace {

const QString overviewKey = QStringLiteral("overview");
constexpr qint64 mostWordsADay = 100000000;
constexpr std::chrono::milliseconds forgetFilingAfter(1000);

using Analysed = WriteWordsAnalyzer::Result;

// Runs off the UI thread.
QList<Analysed> analyseAll(const QStringList &files)
{
    return WriteWordsAnalyzer().analyseAll(files);
}

void logFailure(const QString &where, const QString &error)
{
    CommonLog::logError(where + QStringLiteral(":") + error + QLatin1Char('\n'));
}

QDateTime utcDay(qint64 dayKey)
{
    return QDateTime::fromSecsSinceEpoch(dayKey, Qt::UTC);
}

} // namespace

WriteDataManager::WriteDataManager(WriteWordsEnv &env, QObject *parent)
    : QObject(parent)
    , _env(env)
{ }

WriteDataManager::~WriteDataManager()
{
    if (_box)
        Dataset::closeBox(_box);
}

// The key is the UTC midnight of the calendar date in seconds, so it does not depend on the time
// zone: 2 January 1970 gives 86400. utcDay turns a key back into that midnight.
qint64 WriteDataManager::dayKey(const QDate &date)
{
    return QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
}

QDate WriteDataManager::today() const
{
    return _env.clock().localNow().date();
}

// The name carries the account number, so after a switch of user the old box is closed and the new
// user's is opened. Callers should ask for the box again after a suspension instead of keeping the
// pointer.
std::shared_ptr<Box> WriteDataManager::box()
{
    const QString name = QStringLiteral("calendar_") + QString::number(_env.uid());
    if (_box && (_box->name() != name || !_box->isOpen())) {
        Dataset::closeBox(_box);
        _box.reset();
    }
    if (!_box)
        _box = Dataset::openBox(name);
    return _box;
}

// The result tells three cases apart. Without records merged stays empty; with records that all
// fail to parse, merged is an empty day and readable is false; otherwise merged is the sum of the
// files that could be read.
QCoro::Task<WriteDataManager::Today> WriteDataManager::readToday(QString where)
{
    const qint64 key = dayKey(today());
    const QList<WriteRecordPo> records = _env.writeRecords().getWriteRecords(key);
    Today result;
    if (records.isEmpty())
        co_return result;
    result.hasRecords = true;
    QStringList files;
    for (const WriteRecordPo &record : records)
        files << record.words.path;
    // The job holds its own copy of the list, so the background thread shares nothing with this
    // coroutine.
    auto job = [files] { return analyseAll(files); };
    const QList<Analysed> analysed = co_await runInBackground(std::move(job));
    for (const Analysed &a : analysed) {
        if (!a.info) {
            logFailure(where, a.error);
            continue;
        }
        const WriteStatToday one = WriteStatToday::fromWriteWordsInfo(*a.info);
        if (result.merged)
            result.merged->merge(one);
        else
            result.merged = one;
    }
    result.readable = result.merged.has_value();
    if (!result.merged)
        result.merged = WriteStatToday::noWrite(utcDay(key));
    co_return result;
}

QCoro::Task<WriteStatToday> WriteDataManager::getTodayRecord()
{
    const Today found = co_await readToday(QStringLiteral("getTodayRecord"));
    if (found.merged)
        co_return WriteStatToday(*found.merged);
    co_return WriteStatToday::noWrite(utcDay(dayKey(today())));
}

// Days without an entry are left out, so the list can be shorter than the range. An entry that
// cannot be read is logged and skipped, and the others are still returned.
QList<WriteStatDay> WriteDataManager::storedDays(const QDate &from, const QDate &to, const QString &where)
{
    QList<WriteStatDay> days;
    if (from > to)
        return days;
    const std::shared_ptr<Box> stats = box();
    for (QDate date = from; date <= to; date = date.addDays(1)) {
        try {
            if (std::optional<WriteStatDay> day = stats->getAs<WriteStatDay>(dayKey(date)))
                days.append(*day);
        } catch (const std::exception &error) {
            logFailure(where, QString::fromUtf8(error.what()));
        }
    }
    return days;
}

QCoro::Task<QList<WriteStatDay>> WriteDataManager::getWeekRecords()
{
    co_await waitFiling();
    const QDate now = today();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 1 - 3 = -2 days.
    // On a Monday the stored range ends before it starts and is empty, which leaves just today.
    const QDate monday = now.addDays(1 - now.dayOfWeek());
    QList<WriteStatDay> days = storedDays(monday, now.addDays(-1), QStringLiteral("getWeekRecords"));
    const Today found = co_await readToday(QStringLiteral("getWeekRecords"));
    if (found.hasRecords)
        days.append(*found.merged);
    co_return days;
}

QCoro::Task<QList<WriteStatDay>> WriteDataManager::getMonthRecords(QDate date)
{
    co_await waitFiling();
    const QDate now = today();
    const QDate first(date.year(), date.month(), 1);
    // Going one month on and one day back finds the length of the month: for February 2024 it
    // gives 1 March and then 29 February.
    const QDate last = first.addMonths(1).addDays(-1);
    const bool current = first <= now && now <= last;
    // In the current month the stored range stops at yesterday, because today is added from the
    // live records below and would otherwise risk being counted twice.
    QList<WriteStatDay> days
        = storedDays(first, current ? now.addDays(-1) : last, QStringLiteral("getMonthRecords"));
    if (current) {
        const Today found = co_await readToday(QStringLiteral("getMonthRecords"));
        if (found.hasRecords)
            days.append(*found.merged);
    }
    co_return days;
}

QCoro::Task<WriteStatOverview> WriteDataManager::getOverview()
{
    co_await waitFiling();
    WriteStatOverview overview = WriteStatOverview::newInstance();
    try {
        // Today is added to a clone, so the stored overview stays as the filing run wrote it. An
        // overview that cannot be read is logged and replaced by a new one.
        if (std::optional<WriteStatOverview> stored = box()->getAs<WriteStatOverview>(overviewKey))
            overview = stored->clone();
    } catch (const std::exception &error) {
        logFailure(QStringLiteral("getOverview"), QString::fromUtf8(error.what()));
    }
    const qint64 books = co_await _env.countBooks();
    overview.bookCount = books;
    const Today found = co_await readToday(QStringLiteral("getOverview"));
    // Tests readable and not hasRecords, so a day whose files all failed to parse does not enter
    // the overview as a written day.
    if (found.readable)
        overview.appendDay(*found.merged);
    co_return overview;
}

// Removes the stored days and the overview together, since both live in the same box. The write
// records themselves are not touched.
QCoro::Task<void> WriteDataManager::clear()
{
    box()->clear();
    co_return;
}

// Callers share one run: those that come while it works wait for it, and those that come within a
// second after its end get the same outcome, including its error. Later callers start a new run.
QCoro::Task<void> WriteDataManager::waitFiling()
{
    if (!_filing) {
        _filing = Filing {++_filings, true, nullptr};
        detachLogged(filingData(_filing->id), QStringLiteral("WriteDataManager.filingData"));
    }
    // A run with no files can finish before detachLogged returns. Checking the flag before waiting
    // keeps the caller from waiting for a signal that has already been sent.
    while (_filing && _filing->running)
        co_await qCoro(this, &WriteDataManager::filingEnded);
    if (_filing && _filing->error)
        std::rethrow_exception(_filing->error);
}

QCoro::Task<void> WriteDataManager::filingData(quint64 id)
{
    std::exception_ptr failure;
    try {
        const qint64 todayKey = dayKey(today());
        const QList<FileValue> files = _env.writeRecords().getUnArchiveWordsFiles(todayKey);
        if (!files.isEmpty()) {
            QStringList paths;
            for (const FileValue &file : files)
                paths << file.path;
            auto job = [paths] { return analyseAll(paths); };
            const QList<Analysed> analysed = co_await runInBackground(std::move(job));
            fileDays(analysed, todayKey);
        }
    } catch (...) {
        // The failure is kept rather than thrown, so the signal below is still sent and the
        // waiting callers wake up and rethrow it themselves.
        failure = std::current_exception();
    }
    if (_filing && _filing->id == id) {
        _filing->running = false;
        _filing->error = failure;
    }
    emit filingEnded();
    // The id check keeps a late timer from dropping a run other than its own.
    _env.scheduler().schedule(forgetFilingAfter, this, [this, id] {
        if (_filing && _filing->id == id)
            _filing.reset();
    });
}

void WriteDataManager::fileDays(const QList<WriteWordsAnalyzer::Result> &analysed, qint64 todayKey)
{
    const std::shared_ptr<Box> stats = box();
    std::map<qint64, WriteStatDay> days;
    for (const Analysed &a : analysed) {
        if (!a.info) {
            logFailure(QStringLiteral("_filingData"), a.error);
            continue;
        }
        const WriteWordsInfo &info = *a.info;
        // A negative duration or more than 100000000 words marks the file as unusable; exactly
        // 100000000 still counts. The stored day is removed at once, but the usable files are
        // written after the loop, so a day that also has a good file is stored again.
        if (info.duration < 0 || info.words > mostWordsADay) {
            CommonLog::logWarn(QStringLiteral("_filingData: 码字记录数值异常，不计入统计: ") + a.file);
            stats->remove(info.day);
            continue;
        }
        const WriteStatDay day = WriteStatDay::fromWriteWordsInfo(info);
        // Several files can belong to one day. The first makes the entry and the others are merged
        // into it, so 300 and 200 words end up in one day's record.
        auto [it, fresh] = days.try_emplace(info.day, day);
        if (!fresh)
            it->second.merge(day);
    }
    QList<QPair<BoxKey, BoxRecord>> entries;
    for (const auto &[key, day] : days)
        entries.append({BoxKey(key), BoxRecord(day)});
    if (!entries.isEmpty())
        stats->putAll(entries);

    // The overview is rebuilt from all stored days instead of being added to, so filing the same
    // day again does not count it twice.
    WriteStatOverview overview = WriteStatOverview::newInstance();
    for (const BoxKey &key : stats->keys()) {
        // The overview lies in the same box under a text key, and this test keeps it out of the
        // day entries.
        if (!std::holds_alternative<qint64>(key))
            continue;
        try {
            if (const std::optional<WriteStatDay> day = stats->getAs<WriteStatDay>(key))
                overview.appendDay(*day);
        } catch (const std::exception &error) {
            logFailure(QStringLiteral("_filingData"), QString::fromUtf8(error.what()));
        }
    }
    stats->put(overviewKey, overview);
    // Files are marked as filed last. If storing fails before this, the exception skips the call
    // and a later run can take them up again.
    _env.writeRecords().filingUnArchiveWordsFiles(todayKey);
}

void cleanSingleModeWriteWords()
{
    // This is the name box() forms for account number 0.
    Dataset::deleteBox(QStringLiteral("calendar_0"));
}
