#pragma once

#include "data/database/index/index_store.h"

#include <QString>

#include <memory>

// The worker thread's handle of the current account's element-name index. Used on the worker
// thread only.
class ElementNameIndex
{
public:
    // Opens "<dataDir>/indexes/writer_indexes_<uid>" and holds it as the worker handle.
    static void connect(const QString &dataDir, qint64 uid);
    // Closes the handle and opens the store of uid; the flag is passed through and unused here.
    // Fails without opening anything when the handle was never opened.
    static void masterSwitch(qint64 uid, bool switched = false);
    // The open handle; fails when none is open.
    static IndexStore &indexes();
    static bool hasIndexes();
    static void close();
};
