#pragma once

#include "entity/sync/document/document_special_client.h"
#include "module/book/base_manager.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// Book groups: create, rename, sort and dissolve. A new group syncs at `important`, the rest at the
// default level. Holds no state.
class BookGroupManager : public BaseManager
{
public:
    // A new group on the shelf after its last item.
    QCoro::Task<DocumentSpecialClient> create(QString name);
    // Nothing when the group has no document.
    QCoro::Task<> modifyInfo(std::int64_t groupId, QString name);
    QCoro::Task<> modifySort(QList<std::int64_t> groupIds, QList<std::int64_t> sorts);
    // Deletes the group; its books move to the shelf when the deletion is reported (onDissolve).
    QCoro::Task<> dissolve(std::int64_t groupId);
    // A group was deleted, here or on another device: its books, trashed ones included, go onto
    // the shelf.
    QCoro::Task<> onDissolve(std::int64_t groupId);
    std::optional<GroupVo> getGroupVo(std::int64_t groupId) const;
    // Every group by sort, then id.
    QList<GroupVo> getAllGroup() const;
};

// The process-wide group manager.
BookGroupManager &bookGroupManager();
