#pragma once

#include "entity/vo/bookshelf_vo.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class BookGroupEditDialog;
class ConfirmDialog;

// Prepares one group dialog for one use and shows it: the name dialog to make or rename a group, or
// the confirmation that dissolves one (its books go back onto the shelf).
class BookGroupInfoDialog
{
public:
    void create();
    void rename(const GroupVo &group);
    // The dissolve confirmation for the group ("解散分组").
    void dissolve(const GroupVo &group);

    // The name dialog answers false (it closes without a result); the dissolve confirmation true once
    // the group was dissolved. Fails with "非正常调用" when nothing was prepared.
    QCoro::Task<bool> show();

    // A holder prepared and shown at once, kept until the dialog is done.
    static QCoro::Task<bool> showRename(GroupVo group);
    static QCoro::Task<bool> showDissolve(GroupVo group);

private:
    QPointer<BookGroupEditDialog> _edit;
    QPointer<ConfirmDialog> _confirm;
    std::optional<GroupVo> _group;
};
