/*
 * Keeps one sender pointer per thread, so installing one leaves other threads' pointers unchanged.
 */
#include "tool/tasks/event_sender.h"

namespace {
thread_local EventSender *currentEventSender = nullptr;
}

EventSender *workEventSender()
{
    return currentEventSender;
}

void setWorkEventSender(EventSender *sender)
{
    currentEventSender = sender;
}
