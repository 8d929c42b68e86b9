#include "data/database/sqlite/wal_checkpointer.h"

#include <sqlite3.h>

WalCheckpointer::WalCheckpointer(sqlite3 *db, QString path, WalCheckpointing when)
    : _db(db)
    , _path(std::move(path))
    , _when(when)
    , _lastCommit(Clock::now())
{
    _thread = std::thread([this] { run(); });
    sqlite3_wal_hook(_db, &WalCheckpointer::onCommit, this);
}

WalCheckpointer::~WalCheckpointer()
{
    // Back to SQLite's own checkpoints: the hook no longer points here.
    sqlite3_wal_autocheckpoint(_db, _when.pages);
    {
        const std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _thread.join();
    if (_own)
        sqlite3_close_v2(_own);
}

std::int64_t WalCheckpointer::checkpointsRun() const
{
    const std::lock_guard lock(_mutex);
    return _runs;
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
        // A log shorter than what was folded back was started anew.
        if (frames < _folded)
            _folded = 0;
        _frames = frames;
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
    while (!_stop) {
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
        lock.unlock();
        const int folded = checkpoint();
        lock.lock();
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
    if (!_own) {
        if (sqlite3_open_v2(
                _path.toUtf8().constData(), &_own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK) {
            sqlite3_close_v2(_own);
            _own = nullptr;
            return -1;
        }
        // The database file is synced after each copy, as the writer's own checkpoints did; a read
        // opens the log.
        sqlite3_exec(_own, "PRAGMA synchronous = FULL; PRAGMA schema_version", nullptr, nullptr, nullptr);
    }
    int log = 0;
    int folded = 0;
    if (sqlite3_wal_checkpoint_v2(_own, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &folded) != SQLITE_OK)
        return -1;
    return folded;
}
