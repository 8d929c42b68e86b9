#pragma once

#include "entity/sync/document/document_id.h"
#include "entity/sync/document/document_register.h"
#include "entity/sync/log/document_logger.h"

#include <QHash>
#include <QList>

// The base of the engine object: the document-type registry and the engine's logger.
class DocSync
{
public:
    virtual ~DocSync() = default;

    // Adds a type; refuses a type below 1, a type without marks and a type already registered.
    void registerType(const DocumentRegisterPtr &documentRegister);
    bool isRegistered(int type) const { return _registry.contains(type); }
    QList<int> registeredTypes() const { return _registry.keys(); }

    // The lookups below raise DocSyncException 1102 for an unregistered type.
    const DocumentRegisterPtr &getRegister(int type) const;
    int getDocumentLevel(int type) const;
    const QList<AttrMarkPtr> &getAllDocumentAttrMarks(int type) const;
    QMap<qint64, AttrMarkPtr> getDocumentAttrMarkMap(int type) const;
    AttrMarkPtr getDocumentAttrMark(int type, qint64 mask) const;

    OperateContext obtainOperateContext(std::int64_t userId, const QString &deviceId) const
    {
        return OperateContext {userId, deviceId};
    }

    DocumentLogger &logger() { return _logger; }

    // The refusal for a document type that is not registered.
    [[noreturn]] static void throwUnregistered(int type);

private:
    QHash<int, DocumentRegisterPtr> _registry;
    DocumentLogger _logger;
};
