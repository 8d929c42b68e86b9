#pragma once

#include <QCoroTask>

// The about page's developer tool "清空创作数据（危险操作）": deletes every local piece of the
// account's writing (the writer database, the statistics box, the sync engine's files and counters)
// and opens an empty writer database in its place. Failures reach the caller.
class WriteDataWipe
{
public:
    // For the current account (uid 0: the guest).
    static QCoro::Task<> swipeWriteData(qint64 uid);
};
