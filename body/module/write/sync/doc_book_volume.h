#pragma once

#include "entity/sync/document/document_register.h"

#include <QList>

// The volume document (type 13, level 3). The order of the marks is a stored and
// transmitted format: never reorder, rename or remove one.
class DocBookVolume : public DocumentRegister
{
public:
    static constexpr int documentType = 13;
    static constexpr int documentLevel = 3;

    // Builds this thread's marks and handles; a second call on the same thread fails.
    static QList<AttrMarkPtr> init();
    static bool isInitialized();
    static const QList<AttrMarkPtr> &marks();
    static const AttrMarkPtr &markBookId();
    static const AttrMarkPtr &markName();
    static const AttrMarkPtr &markIntro();
    static const AttrMarkPtr &markSort();
    static const AttrMarkPtr &markTrashedAt();

    // Registration object over this thread's marks (init must have run).
    DocBookVolume();
};
