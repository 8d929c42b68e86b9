#include "module/write/sync/writer_element_hooks.h"

#include <exception>

namespace {

struct Hooks
{
    WriterElementHooks::NameChanged onElementName;
    WriterElementHooks::Deleted onElementDelete;
};

// Per thread: the worker and the UI thread each keep their own.
thread_local Hooks hooks;

} // namespace

void WriterElementHooks::install(NameChanged onElementName, Deleted onElementDelete)
{
    hooks = Hooks {std::move(onElementName), std::move(onElementDelete)};
}

void WriterElementHooks::clear()
{
    hooks = Hooks {};
}

void WriterElementHooks::elementNameChanged(
    const DocumentClient &record, const QString &name, const ColumnMap &map)
{
    if (!hooks.onElementName)
        return;
    try {
        hooks.onElementName(record, name, map);
    } catch (const std::exception &) { }
}

void WriterElementHooks::elementDeleted(const DocumentClient &record)
{
    if (!hooks.onElementDelete)
        return;
    try {
        hooks.onElementDelete(record);
    } catch (const std::exception &) { }
}
