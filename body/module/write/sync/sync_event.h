#pragma once

#include "entity/sync/document/document_event.h"

#include <QString>

#include <nlohmann/json.hpp>

// The engine's progress on the worker, sent to the UI thread: each callback posts one event named
// `eventName` whose parameters are the callback's name followed by its arguments
// (["onSendProgress", total, done]). Posting never waits; without a bridge nothing is sent.
class SyncEvent : public DocumentEvent
{
public:
    explicit SyncEvent(QString eventName = QStringLiteral("listener:"));

    const QString &eventName() const { return _eventName; }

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

private:
    void post(nlohmann::ordered_json params) const;

    QString _eventName;
};
