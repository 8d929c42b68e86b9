#pragma once

#include "entity/sync/document/document_register.h"

#include <QList>

// The book group document (type 11, level 1). The order of the marks is a stored and
// transmitted format: never reorder, rename or remove one.
class DocBookGroup : public DocumentRegister
{
public:
    static constexpr int documentType = 11;
    static constexpr int documentLevel = 1;

    // Builds this thread's marks and handles; a second call on the same thread fails.
    static QList<AttrMarkPtr> init();
    static bool isInitialized();
    static const QList<AttrMarkPtr> &marks();
    static const AttrMarkPtr &markName();
    static const AttrMarkPtr &markSort();

    // Registration object over this thread's marks (init must have run).
    DocBookGroup();
};
