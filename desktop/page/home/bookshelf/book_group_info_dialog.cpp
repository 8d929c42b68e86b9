/*
 * Holds one prepared dialog and runs it to its answer. A prepare method must come before show,
 * which looks at the name dialog first and at the dissolve confirmation second. The static helpers
 * do both steps on a holder of their own.
 */
#include "book_group_info_dialog.h"

#include "desktop/page/home/bookshelf/book_group_edit_dialog.h"
#include "module/book/book_group_manager.h"
#include "util/app_exception.h"
#include "widget/dialog/confirm_dialog.h"

void BookGroupInfoDialog::create()
{
    _edit = BookGroupEditDialog::create();
}

void BookGroupInfoDialog::rename(const GroupVo &group)
{
    _group = group;
    _edit = BookGroupEditDialog::rename(group.id);
}

void BookGroupInfoDialog::dissolve(const GroupVo &group)
{
    _group = group;
    _confirm = new ConfirmDialog({QStringLiteral("解散分组"),
        QStringLiteral("分组解散后，分组内的书籍将移动至书架中，不会删除，是否确认解散？")});
}

QCoro::Task<bool> BookGroupInfoDialog::show()
{
    // A QPointer turns null when its dialog is deleted, so a dialog destroyed before show counts
    // as not prepared.
    if (_edit) {
        auto showing = _edit->show();
        const QVariant result = co_await std::move(showing);
        co_return result.toBool();
    }
    if (_confirm && _group) {
        // Copied before the wait, so no member is read after the coroutine resumes.
        const std::int64_t groupId = _group->id;
        auto asking = _confirm->showSafe();
        const bool confirmed = co_await std::move(asking);
        if (!confirmed)
            co_return false;
        auto dissolving = bookGroupManager().dissolve(groupId);
        co_await std::move(dissolving);
        co_return true;
    }
    throw AppException(QStringLiteral("非正常调用"));
}

QCoro::Task<bool> BookGroupInfoDialog::showRename(GroupVo group)
{
    // The holder lives in this coroutine's frame and so outlasts the wait below.
    BookGroupInfoDialog dialog;
    dialog.rename(group);
    auto showing = dialog.show();
    const bool result = co_await std::move(showing);
    co_return result;
}

QCoro::Task<bool> BookGroupInfoDialog::showDissolve(GroupVo group)
{
    BookGroupInfoDialog dialog;
    dialog.dissolve(group);
    auto showing = dialog.show();
    const bool result = co_await std::move(showing);
    co_return result;
}
