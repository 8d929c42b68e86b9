#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

// The ordered operations that run before the window closes (the writing page flushes its pending
// typed words this way). A page adds its callback when it opens and removes it when it closes.
class WindowCloseCallbacks
{
public:
    using Callback = std::function<QCoro::Task<>()>;

    // Answers an id; the callback is tied to `owner` and dropped with it (none: kept until removed).
    static int add(QObject *owner, Callback callback);
    static void remove(int id);
    static qsizetype count();
    // Runs every callback in list order, awaiting each, on a copy of the list.
    static QCoro::Task<> runAll();
};

// Removes a callback added with WindowCloseCallbacks::add.
inline void delWindowCloseCallback(int id)
{
    WindowCloseCallbacks::remove(id);
}
