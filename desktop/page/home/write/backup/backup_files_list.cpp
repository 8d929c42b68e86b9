/*
 * Shows the view model's files as rows and runs a chosen menu entry on one of them. Each rebuild
 * throws the rows away and makes them again from the view model, so no file state is kept in the
 * widgets. A menu entry is identified by its text and its row number; the file is then looked up
 * and copied, and the work runs as a detached coroutine. Restoring and deleting hold a guarded
 * pointer to the view model across the question.
 */
#include "desktop/page/home/write/backup/backup_files_list.h"

#include "tool/storage/file_share.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Restoring writes into the library and deleting cannot be undone: both ask first.
QCoro::Task<bool> confirmed(QString title, QString text, QString confirm)
{
    auto *dialog = ConfirmDialog::danger(title, text, confirm);
    auto asking = dialog->showSafe();
    const bool sure = co_await std::move(asking);
    co_return sure;
}

// The file is taken by value and the view model through QPointer, because the list may change or
// vanish while the dialog is open. If the view model is gone once the answer comes, nothing is
// restored.
QCoro::Task<void> recoverAfterAsking(QPointer<BackupFilesVm> files, BakFile file)
{
    auto asking = confirmed(QStringLiteral("恢复快照"),
        QStringLiteral("将从快照“%1”恢复书籍数据，书架上没有的书籍、章节和大纲会被放回，是否确认恢复？")
            .arg(file.name),
        QStringLiteral("恢复"));
    const bool sure = co_await std::move(asking);
    if (!sure || !files)
        co_return;
    auto restoring = files->recover(file);
    co_await std::move(restoring);
}

QCoro::Task<void> removeAfterAsking(QPointer<BackupFilesVm> files, BakFile file)
{
    auto asking = confirmed(QStringLiteral("删除快照"),
        QStringLiteral("快照“%1”删除后将无法恢复，是否确认删除？").arg(file.name), QStringLiteral("删除"));
    const bool sure = co_await std::move(asking);
    if (!sure || !files)
        co_return;
    auto removing = files->remove(file);
    co_await std::move(removing);
}

} // namespace

BackupFilesList::BackupFilesList(
    BackupFilesVm::Kind kind, std::function<BackupFilesVm *(BackupFilesVm::Kind)> makeVm, QWidget *parent)
    : StateOf<BackupFilesVm>(parent)
    , _kind(kind)
    , _makeVm(std::move(makeVm))
{ }

BackupFilesList::~BackupFilesList()
{
    // Called here, while this class's own members and overrides still exist; the base destructor
    // would come too late for them.
    disposeState();
}

BaseViewModel *BackupFilesList::createVM()
{
    return _makeVm ? _makeVm(_kind) : new BackupFilesVm(_kind);
}

// These texts are also the keys that `runMenuEntry` compares, so a changed text must be changed
// there too or its entry does nothing.
QStringList BackupFilesList::menuEntries()
{
    return {QStringLiteral("导出"), QStringLiteral("恢复"), QStringLiteral("删除")};
}

void BackupFilesList::initState()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _list = new QListWidget(this);
    _list->setContextMenuPolicy(Qt::CustomContextMenu);
    _empty = new QLabel(QStringLiteral("还没有备份过哦～"), this);
    _empty->setAlignment(Qt::AlignCenter);
    column->addWidget(_list, 1);
    column->addWidget(_empty, 1);
    auto showMenu = [this](const QPoint &at) {
        // A click below the last row finds no item, which gives row -1 and no menu.
        const int row = _list->row(_list->itemAt(at));
        if (row < 0)
            return;
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const QString &entry : menuEntries())
            menu->addAction(entry, this, [this, row, entry] { runMenuEntry(row, entry); });
        // The position is relative to the viewport, not to the list itself. `popup` returns at
        // once, so the menu has to delete itself on closing.
        menu->popup(_list->viewport()->mapToGlobal(at));
    };
    connect(_list, &QListWidget::customContextMenuRequested, this, showMenu);
    rebuild();
}

void BackupFilesList::runMenuEntry(int row, const QString &entry)
{
    // The list may have been rebuilt with fewer files since the menu was made, so the captured row
    // is checked again.
    if (row < 0 || row >= vm()->files().size())
        return;
    const BakFile file = vm()->files().at(row);
    if (entry == QStringLiteral("导出")) {
        auto save = [](QString title, QString path, QString) -> QCoro::Task<void> {
            auto sharing = FileShare::share(title, path);
            co_await std::move(sharing);
        };
        detachLogged(vm()->exportFile(file, save), QStringLiteral("BackupFilesList.export"));
    } else if (entry == QStringLiteral("恢复")) {
        detachLogged(recoverAfterAsking(vm(), file), QStringLiteral("BackupFilesList.recover"));
    } else if (entry == QStringLiteral("删除")) {
        detachLogged(removeAfterAsking(vm(), file), QStringLiteral("BackupFilesList.delete"));
    }
}

void BackupFilesList::rebuild()
{
    BaseState::rebuild();
    // Does nothing until `initState` has made the list and there is a view model.
    if (!_list || !vm())
        return;
    _list->clear();
    int row = 0;
    for (const BakFile &file : vm()->files()) {
        auto *item
            = new QListWidgetItem(file.name + QLatin1Char('\n') + BackupFilesVm::timeText(file.modifyTime));
        _list->addItem(item);
        // The row: the snapshot icon, the name over its time, and the "more" button with the menu.
        auto *line = new QWidget(_list);
        // The item beneath carries the same name and time as text; an opaque row keeps it from
        // showing through.
        line->setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(8, 6, 8, 6);
        auto *icon = new IconFont(QStringLiteral("bakgeshitubiao"), 32, std::nullopt, line);
        layout->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLabel(file.name, line);
        name->setTextFormat(Qt::PlainText);
        auto *time = new QLabel(BackupFilesVm::timeText(file.modifyTime), line);
        texts->addWidget(name);
        texts->addWidget(time);
        layout->addLayout(texts, 1);
        auto *more = new QToolButton(line);
        GlyphIcon::onButton(more, Glyphs::more, 16, [] { return themes::colorIconActivate(); });
        more->setToolTip(QStringLiteral("更多"));
        more->setAccessibleName(QStringLiteral("更多"));
        more->setObjectName(QStringLiteral("fileMore"));
        more->setAutoRaise(true);
        more->setPopupMode(QToolButton::InstantPopup);
        // The icon says it opens a menu; no arrow beside it.
        more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
        auto *menu = new QMenu(more);
        for (const QString &entry : menuEntries())
            menu->addAction(entry, this, [this, row, entry] { runMenuEntry(row, entry); });
        more->setMenu(menu);
        layout->addWidget(more);
        // The item does not take its height from the row widget, so the size is handed over;
        // otherwise rows would be sized for the item's text.
        item->setSizeHint(line->sizeHint());
        _list->setItemWidget(item, line);
        ++row;
    }
    _list->setVisible(!vm()->files().isEmpty());
    _empty->setVisible(vm()->files().isEmpty());
}
