/*
 * Turns each progress call into a JSON array and posts it as an event under one shared name, so a
 * listener tells the calls apart by the first item. They all go through post(), which looks up the
 * event sender each time; the object itself holds just the name.
 */
#include "module/write/sync/sync_event.h"

#include "tool/tasks/event_sender.h"

using Json = nlohmann::ordered_json;

SyncEvent::SyncEvent(QString eventName)
    : _eventName(std::move(eventName))
{ }

void SyncEvent::post(Json params) const
{
    if (EventSender *sender = workEventSender())
        sender->notifyEvent(_eventName, std::move(params));
}

void SyncEvent::onSyncStart()
{
    // Json::array keeps even a lone name an array, so the name is at index 0 in every event.
    post(Json::array({"onSyncStart"}));
}

void SyncEvent::onWaitOther(bool waiting)
{
    post(Json::array({"onWaitOther", waiting}));
}

void SyncEvent::onSendProgress(std::int64_t total, std::int64_t done)
{
    post(Json::array({"onSendProgress", total, done}));
}

void SyncEvent::onDownloadStart()
{
    post(Json::array({"onDownloadStart"}));
}

void SyncEvent::onParseProgress(std::int64_t total, std::int64_t current)
{
    post(Json::array({"onParseProgress", total, current}));
}

void SyncEvent::onDownloadStop()
{
    post(Json::array({"onDownloadStop"}));
}

void SyncEvent::onUploadStart(int kind)
{
    post(Json::array({"onUploadStart", kind}));
}

void SyncEvent::onUploadCommit(int kind)
{
    post(Json::array({"onUploadCommit", kind}));
}

void SyncEvent::onUploadStop(int kind)
{
    post(Json::array({"onUploadStop", kind}));
}

void SyncEvent::onSyncSuccess()
{
    post(Json::array({"onSyncSuccess"}));
}

void SyncEvent::onSyncFail(const QString &title, const QString &message)
{
    // JSON strings hold UTF-8, which toStdString() gives; the title comes before the message.
    post(Json::array({"onSyncFail", title.toStdString(), message.toStdString()}));
}

void SyncEvent::onSyncFinish()
{
    post(Json::array({"onSyncFinish"}));
}

void SyncEvent::onSequenceChange(std::int64_t sequence)
{
    post(Json::array({"onSequenceChange", sequence}));
}
