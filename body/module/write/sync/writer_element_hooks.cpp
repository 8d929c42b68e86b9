#include "module/write/sync/writer_element_hooks.h"

#include "util/global_slate.h"

#include <exception>
#include <utility>

namespace {

struct Hooks
{
    WriterElementHooks::NameChanged onElementName;
    WriterElementHooks::Deleted onElementDelete;
};

// Per thread: the worker and the UI thread each keep their own.
thread_local Hooks hooks;
// The innermost hold of the thread, if any.
thread_local WriterElementHooks::Held *held = nullptr;

} // namespace

void WriterElementHooks::install(NameChanged onElementName, Deleted onElementDelete)
{
    // The UI thread's callbacks; a worker's go with its thread.
    static const GlobalSlate::Member joined("WriterElementHooks", [] { hooks = Hooks {}; });
    hooks = Hooks {std::move(onElementName), std::move(onElementDelete)};
}

void WriterElementHooks::clear()
{
    hooks = Hooks {};
}

WriterElementHooks::Held::Held()
    : _outer(held)
{
    held = this;
}

WriterElementHooks::Held::~Held()
{
    release();
}

QList<WriterElementHooks::NameNotice> WriterElementHooks::Held::release()
{
    if (_holding) {
        _holding = false;
        held = _outer;
    }
    return std::exchange(_notices, {});
}

void WriterElementHooks::elementNameChanged(
    const DocumentClient &record, const QString &name, const ColumnMap &map)
{
    if (!hooks.onElementName)
        return;
    if (held) {
        held->_notices.append(NameNotice {record, name, map});
        return;
    }
    try {
        hooks.onElementName(record, name, map);
    } catch (const std::exception &) {
        // The index is only a lookup aid: its failure never fails the document write.
    }
}

void WriterElementHooks::elementDeleted(const DocumentClient &record)
{
    if (!hooks.onElementDelete)
        return;
    try {
        hooks.onElementDelete(record);
    } catch (const std::exception &) {
        // As above.
    }
}

void WriterElementHooks::tell(const QList<NameNotice> &notices)
{
    for (const NameNotice &notice : notices)
        elementNameChanged(notice.record, notice.name, notice.map);
}
