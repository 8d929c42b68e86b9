#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct sqlite3;

// When the write-ahead log of a connection is folded back into the database file.
struct WalCheckpointing
{
    // Frames written since the last checkpoint after which one runs at once.
    int pages = 1000;
    // Quiet time after the last commit after which the rest of the log is folded back. Saves come
    // every 600 ms while the author types: a pause between sentences costs no syncs, a spell of
    // reading or thinking folds the log.
    std::chrono::milliseconds idle {10000};
    // A log this long is folded back by the committing connection itself (the thread fell behind).
    int hardLimitPages = 4000;
    // Commits do not wait for the log to reach the disk (synchronous = NORMAL): the thread syncs it
    // right after each commit instead. A crash of the program loses no commit either way; a power
    // cut loses at most the commits of the moment before it, and the file stays whole.
    bool syncLogBeside = false;
};

// Runs the checkpoints of one connection's write-ahead log on a thread of its own, with a connection
// of its own, so that a commit does not wait for the log to be copied into the database file and
// for that file to be synced. The connection's own automatic checkpoint is replaced: a checkpoint
// runs when the log has grown by `pages` frames and once the connection has been quiet for `idle`;
// both are passive, so a writer never waits for them. With `syncLogBeside` the thread also takes the
// sync of the log off the commit.
class WalCheckpointer
{
public:
    // Takes over the checkpoints of `db`, the open connection to `path`.
    WalCheckpointer(sqlite3 *db, QString path, WalCheckpointing when);
    // Gives the checkpoints back to `db` and ends the thread (after the checkpoint it runs).
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer &) = delete;
    WalCheckpointer &operator=(const WalCheckpointer &) = delete;

    // Checkpoints the thread has completed.
    std::int64_t checkpointsRun() const;
    // Checkpoints the thread has tried, including those that failed or that a reader held back.
    std::int64_t checkpointsTried() const;
    // Commits whose log the thread has synced (syncLogBeside).
    std::int64_t commitsSynced() const;

private:
    using Clock = std::chrono::steady_clock;

    static int onCommit(void *self, sqlite3 *db, const char *schema, int frames);
    void noteCommit(sqlite3 *db, int frames);
    void run();
    // One passive checkpoint through the thread's connection; answers the frames it folded back,
    // or -1 when it failed.
    int checkpoint();
    // Opens the thread's connection and reads through it, which opens the log; false on failure.
    bool openOwn();
    void closeOwn();
    // Syncs the log file to the disk; false on failure (logged once until a sync succeeds).
    bool syncLog();
    // Logs the first failure since the last checkpoint that succeeded.
    void reportFailure(const QString &what);

    sqlite3 *_db;
    const QString _path;
    const WalCheckpointing _when;
    sqlite3 *_own = nullptr;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    // Frames of the log at the last commit, and how many of them a checkpoint has folded back.
    int _frames = 0;
    int _folded = 0;
    // Times a commit found the log started anew.
    std::int64_t _restarts = 0;
    bool _quietPending = false;
    // Commits so far, those a sync of the log was tried for, and those it reached the disk for.
    std::int64_t _commits = 0;
    std::int64_t _handled = 0;
    std::int64_t _synced = 0;
    // Commits came while copying: the next checkpoint runs at once.
    bool _catchingUp = false;
    // The last checkpoint folded nothing back: none runs before the next commit.
    bool _blocked = false;
    Clock::time_point _lastCommit;
    std::int64_t _runs = 0;
    std::int64_t _tries = 0;
    // A failure was logged and no checkpoint has succeeded since (thread only).
    bool _failureLogged = false;
    // The same for the syncs of the log.
    bool _syncFailureLogged = false;
    std::thread _thread;
};
