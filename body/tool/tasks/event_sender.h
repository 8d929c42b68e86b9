#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// How code on the worker thread tells the UI thread of progress: a one-way event (name and
// parameters) that reaches every UI callback whose key begins with the name. The worker side of the
// bridge installs itself with setWorkEventSender() when the worker starts.
class EventSender
{
public:
    virtual ~EventSender() = default;

    virtual void notifyEvent(QString name, nlohmann::ordered_json params) = 0;
};

// The running thread's event sender, or nullptr (on the UI thread and before the worker starts).
EventSender *workEventSender();
void setWorkEventSender(EventSender *sender);
