/*
 * Holds one index store for the whole process behind static calls. connect opens it and remembers
 * the data folder, masterSwitch reopens it there for another uid, and indexes hands it out or
 * throws.
 */
#include "data/database/index/element_name_index.h"

#include "util/app_exception.h"
#include "util/global_slate.h"

#include <QDir>

namespace {

struct WorkState
{
    QString dataDir;
    std::unique_ptr<IndexStore> indexes;
};

WorkState &state()
{
    static WorkState s;
    static const GlobalSlate::Member joined("ElementNameIndex", [] { s = WorkState(); });
    return s;
}

} // namespace

void ElementNameIndex::connect(const QString &dataDir, qint64 uid)
{
    WorkState &s = state();
    s.dataDir = dataDir;
    s.indexes = IndexStore::open(QDir(dataDir).filePath(QStringLiteral("indexes")), uid);
}

void ElementNameIndex::masterSwitch(qint64 uid, bool)
{
    WorkState &s = state();
    if (!s.indexes)
        throw AppException(QStringLiteral("索引尚未打开"));
    // The closed store stays in place until the new one is open, so when opening throws,
    // hasIndexes() answers false.
    s.indexes->close();
    connect(s.dataDir, uid);
}

IndexStore &ElementNameIndex::indexes()
{
    if (!state().indexes || !state().indexes->isOpen())
        throw AppException(QStringLiteral("索引尚未打开"));
    return *state().indexes;
}

bool ElementNameIndex::hasIndexes()
{
    return state().indexes && state().indexes->isOpen();
}

void ElementNameIndex::close()
{
    state().indexes.reset();
}
