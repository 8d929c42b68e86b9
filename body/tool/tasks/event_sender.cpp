#include "tool/tasks/event_sender.h"

namespace {
thread_local EventSender *currentSender = nullptr;
}

EventSender *workEventSender()
{
    return currentSender;
}

void setWorkEventSender(EventSender *sender)
{
    currentSender = sender;
}
