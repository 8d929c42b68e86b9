#pragma once

#include "entity/sync/document/document_register.h"

#include <QList>

// The book document (type 12, level 2). The order of the marks is a stored and
// transmitted format: never reorder, rename or remove one.
class DocBook : public DocumentRegister
{
public:
    static constexpr int documentType = 12;
    static constexpr int documentLevel = 2;

    // Builds this thread's marks and handles; a second call on the same thread fails.
    static QList<AttrMarkPtr> init();
    static bool isInitialized();
    static const QList<AttrMarkPtr> &marks();
    static const AttrMarkPtr &markGroupId();
    static const AttrMarkPtr &markWriteChapterId();
    static const AttrMarkPtr &markName();
    static const AttrMarkPtr &markCover();
    static const AttrMarkPtr &markIntro();
    static const AttrMarkPtr &markFee();
    static const AttrMarkPtr &markSort();
    static const AttrMarkPtr &markTrashedAt();
    static const AttrMarkPtr &markQuickInput();
    static const AttrMarkPtr &markCreatedAt();

    // Registration object over this thread's marks (init must have run).
    DocBook();
};
