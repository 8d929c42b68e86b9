#pragma once

#include "entity/sync/document/document_register.h"

#include <QList>

// The outline document (type 15, level 5). The order of the marks is a stored and
// transmitted format: never reorder, rename or remove one.
class DocBookOutline : public DocumentRegister
{
public:
    static constexpr int documentType = 15;
    static constexpr int documentLevel = 5;

    // Builds this thread's marks and handles; a second call on the same thread fails.
    static QList<AttrMarkPtr> init();
    static bool isInitialized();
    static const QList<AttrMarkPtr> &marks();
    static const AttrMarkPtr &markBookId();
    static const AttrMarkPtr &markTitle();
    static const AttrMarkPtr &markContent();
    static const AttrMarkPtr &markType();
    static const AttrMarkPtr &markBindId();
    static const AttrMarkPtr &markSort();
    static const AttrMarkPtr &markWordCount();
    static const AttrMarkPtr &markCreatedAt();
    static const AttrMarkPtr &markUpdatedAt();

    // Registration object over this thread's marks (init must have run).
    DocBookOutline();
};
