/*
 * Runs each hot key, first or replaced, through setHotKey, which overwrites its identifier with
 * the combination's own id.
 */
#include "module/hotkey/specific_hotkey.h"

SpecificHotkey::SpecificHotkey(QString id, QString name, HotKey hotKey, std::function<void()> action)
    : _id(std::move(id))
    , _name(std::move(name))
    , _action(std::move(action))
{
    setHotKey(std::move(hotKey));
}

void SpecificHotkey::setHotKey(HotKey hotKey)
{
    _hotKey = std::move(hotKey);
    _hotKey.identifier = _id;
}
