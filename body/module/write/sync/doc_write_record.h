#pragma once

#include "entity/sync/document/document_register.h"

#include <QList>

// The write record document (type 21, level 1). The order of the marks is a stored and
// transmitted format: never reorder, rename or remove one.
class DocWriteRecord : public DocumentRegister
{
public:
    static constexpr int documentType = 21;
    static constexpr int documentLevel = 1;

    // Builds this thread's marks and handles; a second call on the same thread fails.
    static QList<AttrMarkPtr> init();
    static bool isInitialized();
    static const QList<AttrMarkPtr> &marks();
    static const AttrMarkPtr &markDay();
    static const AttrMarkPtr &markDeviceId();
    static const AttrMarkPtr &markWords();

    // Registration object over this thread's marks (init must have run).
    DocWriteRecord();
};
