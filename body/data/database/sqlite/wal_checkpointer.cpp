#include "data/database/sqlite/wal_checkpointer.h"

#include "tool/log/common_log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// How long the thread's connection waits for a lock, e.g. while the writer recovers the log.
constexpr int ownBusyTimeoutMs = 200;

} // namespace

WalCheckpointer::WalCheckpointer(sqlite3 *db, QString path, WalCheckpointing when)
    : _db(db)
    , _path(std::move(path))
    , _when(when)
    , _lastCommit(Clock::now())
{
    if (_when.syncLogBeside)
        sqlite3_exec(_db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    _thread = std::thread([this] { run(); });
    sqlite3_wal_hook(_db, &WalCheckpointer::onCommit, this);
}

WalCheckpointer::~WalCheckpointer()
{
    // Back to SQLite's own checkpoints: the hook no longer points here.
    sqlite3_wal_autocheckpoint(_db, _when.pages);
    if (_when.syncLogBeside)
        sqlite3_exec(_db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    {
        const std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _thread.join();
    closeOwn();
}

std::int64_t WalCheckpointer::checkpointsRun() const
{
    const std::lock_guard lock(_mutex);
    return _runs;
}

std::int64_t WalCheckpointer::checkpointsTried() const
{
    const std::lock_guard lock(_mutex);
    return _tries;
}

std::int64_t WalCheckpointer::commitsSynced() const
{
    const std::lock_guard lock(_mutex);
    return _synced;
}

int WalCheckpointer::onCommit(void *self, sqlite3 *db, const char *, int frames)
{
    static_cast<WalCheckpointer *>(self)->noteCommit(db, frames);
    return SQLITE_OK;
}

void WalCheckpointer::noteCommit(sqlite3 *db, int frames)
{
    {
        const std::lock_guard lock(_mutex);
        // Each commit of this connection adds frames to the log: a log no longer than at the last
        // commit was started anew.
        if (frames <= _frames || frames < _folded) {
            _folded = 0;
            ++_restarts;
        }
        _frames = frames;
        ++_commits;
        _lastCommit = Clock::now();
        _quietPending = true;
        _blocked = false;
    }
    _wake.notify_all();
    if (frames >= _when.hardLimitPages) {
        // The thread has not kept up: the log stays bounded at the cost of this commit. Busy (the
        // thread is copying now) needs nothing more.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

void WalCheckpointer::run()
{
    std::unique_lock lock(_mutex);
    while (true) {
        if (_when.syncLogBeside && _commits > _handled) {
            // The saves so far reach the disk first; a checkpoint can wait.
            const std::int64_t commits = _commits;
            lock.unlock();
            const bool synced = syncLog();
            lock.lock();
            // A failure was logged; the next commit tries again.
            if (synced)
                _synced += commits - _handled;
            _handled = commits;
            continue;
        }
        if (_stop)
            break;
        const int behind = _frames - _folded;
        bool due = !_blocked && (behind >= _when.pages || (_catchingUp && behind > 0));
        if (!due && !_blocked && _quietPending) {
            const Clock::time_point at = _lastCommit + _when.idle;
            if (Clock::now() < at) {
                _wake.wait_until(lock, at);
                continue;
            }
            due = true;
        }
        if (!due) {
            _wake.wait(lock);
            continue;
        }
        _quietPending = false;
        const int before = _folded;
        const std::int64_t restarts = _restarts;
        lock.unlock();
        const int folded = checkpoint();
        lock.lock();
        ++_tries;
        if (_restarts != restarts && folded >= 0) {
            // A commit started the log anew while copying: which log the count belongs to is not
            // known, so the new one counts as not folded back yet.
            if (folded > 0)
                ++_runs;
            _folded = 0;
            _catchingUp = _frames > 0;
            continue;
        }
        if (folded < 0 || folded <= before) {
            // Failed, or a reader holds the rest: the next commit tries again.
            _catchingUp = false;
            _blocked = true;
            continue;
        }
        ++_runs;
        _folded = folded;
        // Commits that came while copying are folded back at once, so that the log catches up and
        // the next write starts it from the beginning.
        _catchingUp = _frames > _folded;
    }
}

int WalCheckpointer::checkpoint()
{
    if (!_own && !openOwn())
        return -1;
    int log = 0;
    int folded = 0;
    const int rc = sqlite3_wal_checkpoint_v2(_own, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &folded);
    // Busy: the writer runs a checkpoint of its own at the hard limit.
    if (rc == SQLITE_BUSY)
        return -1;
    if (rc == SQLITE_OK && log >= 0) {
        _failureLogged = false;
        return folded;
    }
    // Not in log mode, or broken: the next try opens the connection anew.
    reportFailure(rc == SQLITE_OK ? QStringLiteral("检查点连接不在日志模式") : QStringLiteral("检查点失败"));
    closeOwn();
    return -1;
}

bool WalCheckpointer::syncLog()
{
    const QByteArray log = (_path + QStringLiteral("-wal")).toLocal8Bit();
    const int fd = ::open(log.constData(), O_RDONLY | O_CLOEXEC);
    // No log: the last checkpoint removed it after syncing what it held.
    if (fd < 0 && errno == ENOENT)
        return true;
    const bool synced = fd >= 0 && ::fdatasync(fd) == 0;
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (synced) {
        _syncFailureLogged = false;
    } else if (!_syncFailureLogged) {
        _syncFailureLogged = true;
        CommonLog::logWarn(QStringLiteral("数据库日志写入磁盘失败，下次提交后重试：%1（%2）")
                               .arg(QString::fromLocal8Bit(std::strerror(error)), _path));
    }
    return synced;
}

bool WalCheckpointer::openOwn()
{
    int rc = sqlite3_open_v2(
        _path.toUtf8().constData(), &_own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(_own, ownBusyTimeoutMs);
        // The database file is synced after each copy, as the writer's own checkpoints did; a read
        // opens the log.
        rc = sqlite3_exec(
            _own, "PRAGMA synchronous = FULL; PRAGMA schema_version", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        return true;
    reportFailure(QStringLiteral("连接打不开"));
    closeOwn();
    return false;
}

void WalCheckpointer::reportFailure(const QString &what)
{
    if (_failureLogged)
        return;
    _failureLogged = true;
    const QString reason = _own ? QString::fromUtf8(sqlite3_errmsg(_own)) : QStringLiteral("out of memory");
    CommonLog::logWarn(QStringLiteral("数据库日志后台%1，下次提交后重试：%2（%3）").arg(what, reason, _path));
}

void WalCheckpointer::closeOwn()
{
    if (_own)
        sqlite3_close_v2(_own);
    _own = nullptr;
}
