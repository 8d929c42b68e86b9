#pragma once

#include "module/hotkey/hot_key.h"

#include <functional>

// One configurable combination: its id (also its settings key), the name shown to the author, the
// current hot key and the action run when the global-hotkey service reports it. Equal by id.
class SpecificHotkey
{
public:
    SpecificHotkey(QString id, QString name, HotKey hotKey, std::function<void()> action = {});

    const QString &id() const { return _id; }
    const QString &name() const { return _name; }
    const HotKey &hotKey() const { return _hotKey; }
    // Replaces the hot key; its identifier becomes the id. Not written: see
    // Hotkeys::updateSpecificHotkey.
    void setHotKey(HotKey hotKey);
    const std::function<void()> &action() const { return _action; }
    void setAction(std::function<void()> action) { _action = std::move(action); }

    bool operator==(const SpecificHotkey &other) const { return _id == other._id; }

private:
    QString _id;
    QString _name;
    HotKey _hotKey;
    std::function<void()> _action;
};
