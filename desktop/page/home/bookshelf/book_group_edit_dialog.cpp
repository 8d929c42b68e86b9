/*
 * Asks for a group name and hands the text to a callback chosen when the dialog is built. The two
 * factories bind that callback to a detached coroutine, one creating a group and one renaming the
 * given id. Confirming runs the callback and then dismisses the dialog, so the store's work can
 * still be going on after the dialog has closed.
 */
#include "book_group_edit_dialog.h"

#include "desktop/page/home/bookshelf/label_style.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_route_view_vm.h"
#include "module/book/book_group_manager.h"
#include "page/base_view_model.h"
#include "page/view_model_registry.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/input/app_input.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

DialogOptions nameOptions()
{
    DialogOptions options;
    options.maxWidth = 384;
    options.alignment = Qt::AlignCenter;
    options.borderRadius = 6;
    return options;
}

// The name is taken by value so that it lives in the coroutine frame, because the dialog it was
// typed into may be gone before the store answers.
QCoro::Task<> renameGroup(std::int64_t groupId, QString name)
{
    // Carries the failure out of the catch block, so the toast is raised after the handler has
    // ended.
    std::exception_ptr error;
    try {
        auto renaming = bookGroupManager().modifyInfo(groupId, name);
        co_await std::move(renaming);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        Toasts::showFail(BaseViewModel::errorText(error));
}

// The scroll to the shelf's end is asked for once the group is stored, so that the shelf build it
// brings lists the group.
QCoro::Task<> createGroup(QString name)
{
    auto creating = bookGroupManager().create(std::move(name));
    // A failure here leaves the coroutine by exception, so the scroll below is requested only for
    // a group that was stored.
    co_await std::move(creating);
    if (auto *route = findVMOpt<BookshelfRouteViewVm>())
        route->requestScrollToEnd();
}

} // namespace

BookGroupEditDialog::BookGroupEditDialog(
    QString title, std::function<void(QString)> callback, QWidget *parent)
    : StandardDialog({}, nameOptions(), parent)
    , _title(std::move(title))
    , _callback(std::move(callback))
{ }

BookGroupEditDialog *BookGroupEditDialog::create()
{
    return new BookGroupEditDialog(QStringLiteral("新建分组"), [](QString name) {
        // A name the store refuses makes no group; the failure is only logged.
        detachLogged(createGroup(std::move(name)), QStringLiteral("BookGroupEditDialog.create"));
    });
}

BookGroupEditDialog *BookGroupEditDialog::rename(std::int64_t groupId)
{
    return new BookGroupEditDialog(QStringLiteral("重命名分组"), [groupId](QString name) {
        detachLogged(renameGroup(groupId, std::move(name)), QStringLiteral("BookGroupEditDialog.rename"));
    });
}

QWidget *BookGroupEditDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 8, 24, 16);
    column->setSpacing(8);
    _titleLabel = new QLabel(_title);
    column->addWidget(_titleLabel);
    InputFrame::Options options;
    options.hint = QStringLiteral("输入名称");
    _name = new AppInput(options);
    column->addWidget(_name);
    return body;
}

void BookGroupEditDialog::ready()
{
    // The input is made in createBody, so it has to exist before this runs.
    StandardDialog::ready();
    _name->field()->setFocus();
}

void BookGroupEditDialog::applyTheme()
{
    StandardDialog::applyTheme();
    styleLabel(_titleLabel, themes::caption(), themes::colorText());
}

void BookGroupEditDialog::onConfirm()
{
    // Calling an empty std::function would throw, hence the check. The text is read before dismiss
    // and passed on as typed, even when it is empty.
    if (_callback)
        _callback(_name->text());
    dismiss();
}
