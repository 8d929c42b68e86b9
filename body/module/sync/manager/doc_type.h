#pragma once

#include "entity/sync/document/attr_mark.h"
#include "entity/sync/document/document_client.h"

#include <QList>

#include <cstdint>

// One entry of a page's filter of status notices: a document type and the attributes that concern
// the page.
struct DocType
{
    int type = 0;
    // The OR of the attributes' masks.
    std::int64_t mask = 0;
    // A record of the type also matches when only its sync state changed.
    bool syncChange = false;

    static DocType change(int type, const QList<AttrMarkPtr> &marks, bool syncChange = false);

    // Same type, and: a sync-state change that counts, a creation, a deletion, or a changed attribute
    // of the mask.
    bool matches(const DocumentClient &record) const;
};
