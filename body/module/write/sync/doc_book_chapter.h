#pragma once

#include "entity/sync/document/document_register.h"

#include <QList>

// The chapter document (type 14, level 4). The order of the marks is a stored and
// transmitted format: never reorder, rename or remove one.
class DocBookChapter : public DocumentRegister
{
public:
    static constexpr int documentType = 14;
    static constexpr int documentLevel = 4;

    // Builds this thread's marks and handles; a second call on the same thread fails.
    static QList<AttrMarkPtr> init();
    static bool isInitialized();
    static const QList<AttrMarkPtr> &marks();
    static const AttrMarkPtr &markBookId();
    static const AttrMarkPtr &markVolumeId();
    static const AttrMarkPtr &markTitle();
    static const AttrMarkPtr &markContent();
    static const AttrMarkPtr &markWordCount();
    static const AttrMarkPtr &markSort();
    static const AttrMarkPtr &markTrashedAt();
    static const AttrMarkPtr &markCreatedAt();
    static const AttrMarkPtr &markUpdatedAt();
    static const AttrMarkPtr &markInputCursor();
    static const AttrMarkPtr &markHistory();

    // Registration object over this thread's marks (init must have run).
    DocBookChapter();
};
