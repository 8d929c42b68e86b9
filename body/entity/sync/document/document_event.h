#pragma once

#include <QString>

#include <cstdint>

// The engine's progress during a sync run; the engine calls each callback inside its own guard.
// Upload kinds: 1 instant step, 2 change-file upload, 3 compaction.
class DocumentEvent
{
public:
    virtual ~DocumentEvent() = default;

    virtual void onSyncStart() = 0;
    // True while the run waits 10 s for another device's upload (2211), false just before it retries.
    virtual void onWaitOther(bool waiting) = 0;
    virtual void onSendProgress(std::int64_t total, std::int64_t done) = 0;
    virtual void onDownloadStart() = 0;
    // Before each downloaded package is applied: the number of packages and the 1-based current one.
    virtual void onParseProgress(std::int64_t total, std::int64_t current) = 0;
    virtual void onDownloadStop() = 0;
    virtual void onUploadStart(int kind) = 0;
    virtual void onUploadCommit(int kind) = 0;
    virtual void onUploadStop(int kind) = 0;
    virtual void onSyncSuccess() = 0;
    virtual void onSyncFail(const QString &title, const QString &message) = 0;
    // Always the last of a run.
    virtual void onSyncFinish() = 0;
    // The last local sequence stored in the run, just before onSyncFinish.
    virtual void onSequenceChange(std::int64_t sequence) = 0;
};
