#pragma once

#include "entity/sync/document/attr_mark.h"

#include <QList>
#include <QMap>

class DocumentClient;

// The registration of one document type: number, upload level, marks in position order and, for
// types that settle concurrent changes by modification time, the "updatedAt" mark.
class DocumentRegister
{
public:
    DocumentRegister(int type, int level, QList<AttrMarkPtr> marks, bool conflictKeepLatest = false);
    virtual ~DocumentRegister() = default;

    int type() const { return _type; }
    int level() const { return _level; }
    const QList<AttrMarkPtr> &marks() const { return _marks; }
    // Mask to mark; positions 0 to 62 give positive masks, so the map keeps the marks' order.
    QMap<qint64, AttrMarkPtr> attrMarkMap() const;
    // The mark with exactly this bit, or none.
    AttrMarkPtr markForMask(qint64 mask) const;
    AttrMarkPtr markForKey(const QString &key) const;
    const AttrMarkPtr &keepLatestMark() const { return _keepLatest; }

    // Called for every document of the type that the engine deletes.
    virtual void onDelete(const DocumentClient &record) { }

private:
    int _type;
    int _level;
    QList<AttrMarkPtr> _marks;
    AttrMarkPtr _keepLatest;
};

using DocumentRegisterPtr = std::shared_ptr<DocumentRegister>;
