/*
 * Removes a watch's key from its bridge; without a bridge or key, nothing happens.
 */
#include "module/sync/manager/unwatch.h"

#include "module/processor/process_ui.h"

Unwatch::Unwatch(ProcessUi *bridge, QString key)
    : _bridge(bridge)
    , _key(std::move(key))
{ }

void Unwatch::unwatch() const
{
    if (_bridge && !_key.isEmpty())
        _bridge->unregisterEvent(_key);
}
