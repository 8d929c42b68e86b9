/*
 * Keeps close callbacks in one process-wide list; entries of a dead owner may linger until count()
 * sweeps them out, so runAll() checks each owner itself.
 */
#include "tool/app/window_close_callbacks.h"

#include "util/global_slate.h"

namespace {

struct Entry
{
    int id;
    bool owned; // without an owner the callback stays until it is removed
    // Null both for a dead owner and for none at all, which is why owned is stored beside it.
    QPointer<QObject> owner;
    WindowCloseCallbacks::Callback callback;
};

QList<Entry> &entries()
{
    static QList<Entry> list;
    static const GlobalSlate::Member joined("WindowCloseCallbacks", [] { list.clear(); });
    return list;
}

int &nextId()
{
    static int id = 0;
    static const GlobalSlate::Member joined("WindowCloseCallbacks.nextId", [] { id = 0; });
    return id;
}

} // namespace

int WindowCloseCallbacks::add(QObject *owner, Callback callback)
{
    const int id = ++nextId();
    entries().append({id, owner != nullptr, owner, std::move(callback)});
    return id;
}

void WindowCloseCallbacks::remove(int id)
{
    entries().removeIf([id](const Entry &entry) { return entry.id == id; });
}

qsizetype WindowCloseCallbacks::count()
{
    entries().removeIf([](const Entry &entry) { return entry.owned && entry.owner.isNull(); });
    return entries().size();
}

QCoro::Task<> WindowCloseCallbacks::runAll()
{
    // The copy lives in the coroutine frame, so callbacks may add or remove entries during the
    // awaits without disturbing the loop.
    const auto list = entries();
    for (const auto &entry : list) {
        if (!entry.owned || entry.owner)
            co_await entry.callback();
    }
}
