#pragma once

#include "module/write/dir_location.h"

#include <QCoroTask>

#include <optional>

// Switches the draft store: plain-text copies of the chapters and outlines being edited, kept in a
// folder of the user's choice (setting "StoreLocation", the JSON of a DirLocation). No state.
class WriterStore
{
public:
    // Makes the folder (with its parents) when missing, then stores the location.
    static QCoro::Task<void> enableStore(DirLocation location);
    // Removes the setting; files already written stay.
    static QCoro::Task<void> disableStore();
    // First start: `folder` ("<documents>/存稿") when the documents folder that holds it exists;
    // otherwise the store stays off. Answers whether it was enabled.
    static QCoro::Task<bool> enableDefaultStore(QString folder);
};

// The stored location; none when the setting is absent or cannot be read (logged).
std::optional<DirLocation> getStoreLocation();
// Whether drafts are written: the setting holds a readable location.
bool isEnableStore();
