/*
 * Builds one entry of a status filter and tests records against it: the type must agree, then any
 * one of the other conditions is enough.
 */
#include "module/sync/manager/doc_type.h"

namespace {

constexpr std::int64_t created = -1;
constexpr std::int64_t deleted = -2;

} // namespace

DocType DocType::change(int type, const QList<AttrMarkPtr> &marks, bool syncChange)
{
    DocType entry;
    entry.type = type;
    entry.syncChange = syncChange;
    // Masks 1 and 4 give 5, which a change of 6 meets and a change of 2 does not.
    for (const AttrMarkPtr &mark : marks)
        entry.mask |= mark->mask();
    return entry;
}

bool DocType::matches(const DocumentClient &record) const
{
    if (record.type != type)
        return false;
    if (syncChange && record.syncChange)
        return true;
    if (record.change == created || record.change == deleted)
        return true;
    // A negative change is no attribute mask.
    return record.change > 0 && (record.change & mask) != 0;
}
