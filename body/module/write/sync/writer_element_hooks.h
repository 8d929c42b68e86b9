#pragma once

#include "entity/sync/document/column_map.h"
#include "entity/sync/document/document_client.h"

#include <QList>
#include <QString>

#include <functional>

// Where element documents tell the element-name index about names and deletions. The index owner
// installs the callbacks on its thread; without them the notices are dropped. A failing callback
// never fails the document write.
//
// Names are told only once their rows are written: a write that builds its rows holds the notices
// back (Held) and tells them after the UI thread committed, so a write that rolls back leaves no
// names in the index for elements that were never made.
class WriterElementHooks
{
public:
    struct NameNotice
    {
        DocumentClient record;
        QString name;
        ColumnMap map;
    };

    // While it lives, the name notices of this thread are kept instead of told. Held only around
    // code that does not suspend, so no other write's notices are caught.
    class Held
    {
    public:
        Held();
        ~Held();
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;

        // Stops holding: the notices kept, in order.
        QList<NameNotice> release();

    private:
        friend class WriterElementHooks;

        QList<NameNotice> _notices;
        Held *_outer = nullptr;
        bool _holding = true;
    };

    using NameChanged
        = std::function<void(const DocumentClient &record, const QString &name, const ColumnMap &map)>;
    using Deleted = std::function<void(const DocumentClient &record)>;

    static void install(NameChanged onElementName, Deleted onElementDelete);
    static void clear();

    static void elementNameChanged(const DocumentClient &record, const QString &name, const ColumnMap &map);
    static void elementDeleted(const DocumentClient &record);
    // Tells notices held before.
    static void tell(const QList<NameNotice> &notices);
};
