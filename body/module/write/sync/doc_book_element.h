#pragma once

#include "entity/sync/document/document_register.h"

#include <QList>

// The element document (type 16, level 3). The order of the marks is a stored and
// transmitted format: never reorder, rename or remove one.
class DocBookElement : public DocumentRegister
{
public:
    static constexpr int documentType = 16;
    static constexpr int documentLevel = 3;

    // Builds this thread's marks and handles; a second call on the same thread fails.
    static QList<AttrMarkPtr> init();
    static bool isInitialized();
    static const QList<AttrMarkPtr> &marks();
    static const AttrMarkPtr &markBookId();
    static const AttrMarkPtr &markType();
    static const AttrMarkPtr &markSort();
    static const AttrMarkPtr &markIcon();
    static const AttrMarkPtr &markName();
    static const AttrMarkPtr &markIntro();
    static const AttrMarkPtr &markGroup();
    static const AttrMarkPtr &markLabel();
    static const AttrMarkPtr &markRelate();
    static const AttrMarkPtr &markPage();
    static const AttrMarkPtr &markData();
    static const AttrMarkPtr &markCreatedAt();
    static const AttrMarkPtr &markUpdatedAt();

    // Registration object over this thread's marks (init must have run).
    DocBookElement();

    void onDelete(const DocumentClient &record) override;
};
