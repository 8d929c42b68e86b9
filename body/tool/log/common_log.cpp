/*
 * Stamps and queues a log line on the calling thread, then leaves formatting and disk work to one
 * LogWriter thread. The JSON and QVariant overloads turn their value into text and end in the
 * QString overload, which takes the time and the folder and enqueues. Code on the worker goes
 * through moduleLog, which hands a level word and the text to a TaskSender when there is one;
 * writeForwarded turns such a word back into a level. The queue and the output file have separate
 * locks, so a slow disk does not hold up callers.
 */
#include "tool/log/common_log.h"

#include "tool/log/daily_log_file_output.h"
#include "tool/log/log_masker.h"
#include "tool/storage/local_file_storage.h"
#include "tool/tasks/background.h"
#include "tool/tasks/frame_biz_calls.h"
#include "tool/tasks/task_sender.h"
#include "tool/tasks/ui_call.h"
#include "util/app_exception.h"

#include <QJsonDocument>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// A line as the caller gave it: the writer's thread reads the local time and formats it, so that a line
// logged on the UI thread (one per key while typing is implausibly fast) costs it little.
struct PendingLine
{
    QString folder;
    // The UTC moment of the call, not of the write, so a backlog in the queue does not shift the
    // times in the file.
    QDateTime time;
    CommonLog::Level level;
    QString message;
};

// One background thread appends queued lines to the day's file in the order they were queued.
class LogWriter
{
public:
    LogWriter()
        : _thread([this] { run(); })
    { }

    // Lines still queued are written before the thread ends, since run() returns only once the
    // queue is empty. The join is required: destroying a std::thread that is still joinable ends
    // the process.
    ~LogWriter()
    {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        _thread.join();
    }

    void enqueue(PendingLine line)
    {
        {
            std::lock_guard lock(_mutex);
            _queue.push_back(std::move(line));
            ++_queued;
        }
        _wake.notify_all();
    }

    // Takes the number of lines queued so far as its target, so lines added while it waits do not
    // prolong it: with 5 queued and 3 done it is satisfied by the fifth, even if a sixth has come
    // in.
    void flush()
    {
        std::unique_lock lock(_mutex);
        const quint64 target = _queued;
        _written.wait(lock, [&] { return _done >= target; });
    }

    // Needs the output lock because the writer's thread may be changing the open file and its date
    // at the same moment.
    QString currentLogFile(const QString &folder)
    {
        std::lock_guard lock(_outputMutex);
        return _output.getLogFile(folder);
    }

private:
    void run()
    {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
            if (_queue.empty() && _stopping)
                return;
            PendingLine next = std::move(_queue.front());
            _queue.pop_front();
            lock.unlock(); // callers keep queueing while the disk works
            // The date of this local time picks the day file, so the log rolls over at local
            // midnight and not at UTC midnight.
            const QDateTime local = next.time.toLocalTime();
            const QString line = CommonLog::formatLine(next.level, local, next.message);
            bool written = false;
            {
                std::lock_guard outputLock(_outputMutex);
                written = _output.output(next.folder, local, line);
            }
            if (!written)
                std::fprintf(stderr, "log: cannot write to %s\n", qPrintable(next.folder));
            lock.lock();
            // Counted even when the write failed; otherwise flush() would wait forever for a line
            // that was dropped.
            ++_done;
            _written.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _written;
    std::deque<PendingLine> _queue;
    quint64 _queued = 0;
    quint64 _done = 0;
    bool _stopping = false;
    std::mutex _outputMutex;
    DailyLogFileOutput _output;
    // Declared last because members are built in this order: the thread enters run() at once and
    // needs the locks, the queue and the output to exist.
    std::thread _thread;
};

// One writer thread for the process; each line carries its own folder.
LogWriter &writer()
{
    static LogWriter instance;
    return instance;
}

QString logFolder()
{
    if (!storage().isReady())
        throw AppException(QStringLiteral("工作环境不能打印UI环境的日志"));
    return storage().getLogFolder();
}

// Bytes that are not valid UTF-8 are replaced; with its default handler dump() would throw on
// them.
QString jsonText(const nlohmann::ordered_json &value)
{
    return QString::fromStdString(
        LogMasker::masked(value).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void forward(TaskSender &sender, const char *word, const QString &message)
{
    // Sent and not awaited, its empty answer never read: the worker goes on at once. A failed
    // hand-over is dropped, not logged: logging it would hand over another line.
    [[maybe_unused]] auto sent = sendUiThrough<FrameBizCalls::Log>(
        sender, QString::fromLatin1(word), TaskValue(message.toStdString()));
}

// Without a bridge, or when the call does not come from the worker, the line is logged directly in
// this thread.
void moduleLog(CommonLog::Level level, const char *word, const QString &message, bool fromWork)
{
    TaskSender *sender = fromWork ? workTaskSender() : nullptr;
    if (sender)
        forward(*sender, word, message);
    else
        CommonLog::log(level, message);
}

} // namespace

QString CommonLog::labelOf(Level level)
{
    switch (level) {
    case Level::trace:
        return QStringLiteral("[T]");
    case Level::debug:
        return QStringLiteral("[D]");
    case Level::info:
        return QStringLiteral("[I]");
    case Level::warning:
        return QStringLiteral("[W]");
    case Level::error:
        return QStringLiteral("[E]");
    }
    return {};
}

QString CommonLog::formatLine(Level level, const QDateTime &time, const QString &message)
{
    return labelOf(level) + QStringLiteral(" TIME: ")
        + time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char(' ') + message;
}

void CommonLog::log(Level level, const QString &message)
{
    if (level < Level::info)
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    try {
        writer().enqueue({logFolder(), now, level, message});
    } catch (const AppException &error) {
        // Storage that is not ready has no folder to offer, so the line goes to stderr and the
        // caller sees no exception.
        std::fprintf(stderr, "log: %s: %s\n", error.what(), qPrintable(message));
    }
}

void CommonLog::log(Level level, const nlohmann::ordered_json &value)
{
    // Checked here as well as in the QString overload, so that a dropped line costs no masking or
    // serialising.
    if (level < Level::info)
        return;
    // A JSON string is written as its bare text, without quotes or escapes; other values go
    // through the masker.
    log(level, value.is_string() ? QString::fromStdString(value.get<std::string>()) : jsonText(value));
}

void CommonLog::log(Level level, const QVariant &value)
{
    if (level < Level::info)
        return;
    const int type = value.typeId();
    if (type == QMetaType::QVariantMap || type == QMetaType::QVariantHash
        || type == QMetaType::QVariantList) {
        const QJsonDocument document = QJsonDocument::fromVariant(LogMasker::masked(value));
        log(level, QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
    } else {
        log(level, value.toString());
    }
}

void CommonLog::writeForwarded(const QString &levelWord, const QString &message)
{
    static const QHash<QString, Level> levels {
        {QStringLiteral("trace"), Level::trace},
        {QStringLiteral("debug"), Level::debug},
        {QStringLiteral("info"), Level::info},
        {QStringLiteral("warn"), Level::warning},
        {QStringLiteral("error"), Level::error},
    };
    // The match is case-sensitive. A known word still passes the level filter in log(), so a
    // forwarded "debug" line is accepted and then dropped.
    const auto it = levels.constFind(levelWord);
    if (it == levels.cend())
        throw AppException(QStringLiteral("缺少Log类型"));
    log(*it, message);
}

QString CommonLog::currentLogFile()
{
    // Unlike log(), this lets the AppException of logFolder() reach the caller.
    return writer().currentLogFile(logFolder());
}

void CommonLog::flush()
{
    writer().flush();
}

void logDebug(const QString &message, bool fromWork)
{
    moduleLog(CommonLog::Level::debug, "debug", message, fromWork);
}

void logInfo(const QString &message, bool fromWork)
{
    moduleLog(CommonLog::Level::info, "info", message, fromWork);
}

void logWarn(const QString &message, bool fromWork)
{
    moduleLog(CommonLog::Level::warning, "warn", message, fromWork);
}

void logError(const QString &message, bool fromWork)
{
    moduleLog(CommonLog::Level::error, "error", message, fromWork);
}
