/*
 * Lists the possible target groups, keeps the picked one as an id and, on confirm, hands the
 * books' ids and that id to the book manager. Row clicks, reloads and theme changes all end in
 * redrawTargets, which rebuilds the rows from _groups and _chosen, so the list widget holds
 * nothing of its own but the scroll position. The two manager calls are awaited in detached
 * coroutines that may outlast the dialog, so a QPointer is checked after a successful wait before
 * members are touched.
 */
#include "book_move_group_dialog.h"

#include "desktop/page/home/bookshelf/label_style.h"
#include "desktop/page/home/bookshelf/shelf_text_btn.h"
#include "module/book/book_group_manager.h"
#include "module/book/book_manager.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"
#include "widget/input/app_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

DialogOptions moveOptions()
{
    DialogOptions options;
    options.maxWidth = 384;
    options.alignment = Qt::AlignCenter;
    options.borderRadius = 6;
    return options;
}

constexpr int rowHeight = 34;

} // namespace

BookMoveGroupDialog::BookMoveGroupDialog(QList<BookVo> books, QWidget *parent)
    : StandardDialog({}, moveOptions(), parent)
    , _books(std::move(books))
{ }

QWidget *BookMoveGroupDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 8, 24, 52);
    column->setSpacing(8);
    auto *moveLabel = new QLabel(QStringLiteral("移至分组"));
    column->addWidget(moveLabel);
    _list = new QListWidget;
    _list->setFixedHeight(164);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The row carries its group id in UserRole, so no lookup by position is needed. The id is read
    // before choose runs, because choose rebuilds the list and deletes this item.
    connect(_list, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { choose(item->data(Qt::UserRole).toLongLong()); });
    column->addWidget(_list);
    auto *newLabel = new QLabel(QStringLiteral("新建分组"));
    column->addWidget(newLabel);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    InputFrame::Options options;
    options.hint = QStringLiteral("请输入新分组名称");
    options.maxLength = nameLimit;
    _newName = new AppInput(options);
    row->addWidget(_newName, 1);
    _create = new ShelfTextBtn(QStringLiteral("创建"));
    _create->setFixedSize(_create->sizeHint());
    // The callback holds a QPointer rather than the bare dialog, and reads the field at the moment
    // of the press.
    QPointer<BookMoveGroupDialog> self(this);
    _create->setOnPressed([self] {
        if (self)
            detachLogged(self->createNewGroup(self->_newName->text()),
                QStringLiteral("BookMoveGroupDialog.createNewGroup"));
    });
    row->addWidget(_create);
    column->addLayout(row);
    _labels = {moveLabel, newLabel};
    return body;
}

void BookMoveGroupDialog::ready()
{
    StandardDialog::ready();
    loadGroupVos();
}

// Can run before createBody: the label list is then empty, _create is null and redrawTargets
// returns at once. The rows are rebuilt because their colours are fixed when they are made.
void BookMoveGroupDialog::applyTheme()
{
    StandardDialog::applyTheme();
    for (QLabel *label : std::as_const(_labels))
        styleLabel(label, themes::caption(), themes::colorText());
    if (_create)
        _create->setColor(themes::colorPrimary());
    redrawTargets();
}

// The shelf entry is added before the groups are fetched. If the fetch throws, the error is logged
// and the list still offers the shelf, whose id 0 matches the initial _chosen.
void BookMoveGroupDialog::loadGroupVos()
{
    QList<GroupVo> groups;
    GroupVo shelf;
    shelf.id = 0;
    shelf.name = QStringLiteral("书架");
    groups.append(shelf);
    try {
        groups.append(bookGroupManager().getAllGroup());
    } catch (...) {
        CommonLog::logError(QStringLiteral("BookMoveGroupDialog.loadGroupVos:")
            + BaseViewModel::errorText(std::current_exception()));
    }
    _groups = std::move(groups);
    redrawTargets();
}

void BookMoveGroupDialog::choose(std::int64_t groupId)
{
    _chosen = groupId;
    redrawTargets();
}

void BookMoveGroupDialog::redrawTargets()
{
    if (!_list)
        return;
    // clear() loses the scroll position, so it is read first and put back once the rows exist
    // again. Without this a click far down the list would jump to the top.
    const int scroll = _list->verticalScrollBar() ? _list->verticalScrollBar()->value() : 0;
    _list->clear();
    for (const GroupVo &group : std::as_const(_groups)) {
        const bool chosen = group.id == _chosen;
        auto *item = new QListWidgetItem(group.name);
        item->setIcon(GlyphIcon::checkMark(chosen));
        item->setData(Qt::UserRole, qint64(group.id));
        // Fixes the row height: at 34 px the list of 164 px shows fewer than five rows (164 / 34
        // is about 4.8), and the rest is reached by scrolling.
        item->setSizeHint(QSize(0, rowHeight));
        item->setForeground(chosen ? themes::colorIconSelect() : themes::colorText());
        _list->addItem(item);
    }
    _list->verticalScrollBar()->setValue(scroll);
}

// Takes the name by value, so the text lives in the coroutine frame and not in the caller's
// temporary. _chosen is left as it was.
QCoro::Task<> BookMoveGroupDialog::createNewGroup(QString name)
{
    QPointer<BookMoveGroupDialog> self(this);
    try {
        auto creating = bookGroupManager().create(name);
        co_await std::move(creating);
    } catch (...) {
        // A name the store refuses makes nothing; the field keeps the text.
        CommonLog::logWarn(QStringLiteral("BookMoveGroupDialog.createNewGroup:")
            + BaseViewModel::errorText(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    _newName->setText(QString());
    loadGroupVos();
    // Must follow loadGroupVos, which restores the old scroll position and would undo this.
    _list->scrollToBottom();
}

// _moving turns away a second confirm while the first is still waiting. The ids and the target are
// locals, so they last through the wait even if the dialog is destroyed.
QCoro::Task<> BookMoveGroupDialog::moveToGroup()
{
    if (_moving)
        co_return;
    QList<std::int64_t> ids;
    for (const BookVo &book : std::as_const(_books))
        ids.append(book.id);
    const std::int64_t target = _chosen;
    QPointer<BookMoveGroupDialog> self(this);
    _moving = true;
    std::exception_ptr error;
    try {
        auto moving = bookManager().moveToGroup(ids, target);
        co_await std::move(moving);
    } catch (...) {
        // Kept for later, so that the check of self and the reset of _moving are shared by success
        // and failure.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    _moving = false;
    if (error) {
        // The dialog stays open.
        Toasts::showFail(BaseViewModel::errorText(error));
        co_return;
    }
    dismiss(true);
    Toasts::showInfo(QStringLiteral("操作成功"));
}

// Confirming does not close the dialog by itself; moveToGroup dismisses it after the move has
// succeeded.
void BookMoveGroupDialog::onConfirm()
{
    detachLogged(moveToGroup(), QStringLiteral("BookMoveGroupDialog.moveToGroup"));
}
