#pragma once

#include "module/sync/document/fill_document_attr.h"

#include <QCoroTask>
#include <QList>

class DocSyncClient;

// The values of one page of documents on their way into a package: read from the entity rows,
// checked by their marks, document references turned into cloud ids.
class PageValues
{
public:
    // One empty value per mark of the type, in the type's order; only the marks whose bit is set in
    // `mask` unless it is -1 (every mark).
    static FillDocumentAttr request(const DocSyncClient &client, std::int64_t id, int type, std::int64_t mask);

    // Fills the requests from the entity rows, validates every value (ValidateException) and maps
    // references: an id above 0 becomes its document's cid, anything else the empty text; an id
    // without a document becomes the empty text with a warning.
    static QCoro::Task<> fill(DocSyncClient &client, QList<FillDocumentAttr> requests);
};
