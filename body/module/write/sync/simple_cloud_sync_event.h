#pragma once

#include "module/write/sync/cloud_sync_event.h"

#include <functional>

// A CloudSyncEvent made of optional callbacks: each progress call runs the callback of the same name
// when one was given, with the same arguments. Their failures reach the caller. There is no
// callback for onUploadCommit.
class SimpleCloudSyncEvent : public CloudSyncEvent
{
public:
    std::function<void()> callSyncStart;
    std::function<void(bool waiting)> callWaitOther;
    std::function<void(std::int64_t total, std::int64_t done)> callSendProgress;
    std::function<void()> callDownloadStart;
    std::function<void(std::int64_t total, std::int64_t current)> callParseProgress;
    std::function<void()> callDownloadStop;
    std::function<void(int kind)> callUploadStart;
    std::function<void(int kind)> callUploadStop;
    std::function<void()> callSyncSuccess;
    std::function<void(const QString &title, const QString &message)> callSyncFail;
    std::function<void()> callSyncFinish;
    std::function<void(std::int64_t sequence)> callSequenceChange;
    std::function<void(bool connected)> callServiceConnect;

    void onSyncStart() override;
    void onWaitOther(bool waiting) override;
    void onSendProgress(std::int64_t total, std::int64_t done) override;
    void onDownloadStart() override;
    void onParseProgress(std::int64_t total, std::int64_t current) override;
    void onDownloadStop() override;
    void onUploadStart(int kind) override;
    void onUploadCommit(int kind) override;
    void onUploadStop(int kind) override;
    void onSyncSuccess() override;
    void onSyncFail(const QString &title, const QString &message) override;
    void onSyncFinish() override;
    void onSequenceChange(std::int64_t sequence) override;
    void onServiceConnect(bool connected) override;
};
