/*
 * Holds one current list and swaps it when another tab is chosen, so switching back makes that
 * list afresh. The tab number decides the kind of list and whether the local menu shows. Menu
 * actions reach the files through the current list's view model and run as detached coroutines,
 * which stop if that view model is gone after a picker or dialog.
 */
#include "desktop/page/home/write/backup/backup_files_page.h"

#include "desktop/page/home/write/backup/backup_files_list.h"
#include "tool/storage/file_select.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

BackupFilesPage::BackupFilesPage(MakeVm makeVm, QWidget *parent)
    : QWidget(parent)
    , _makeVm(std::move(makeVm))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    auto *bar = new QHBoxLayout;
    _back = new QPushButton(QStringLiteral("返回"), this);
    connect(_back, &QPushButton::clicked, this, &BackupFilesPage::closed);
    bar->addWidget(_back);
    bar->addStretch();
    for (const QString &name : {QStringLiteral("本地备份"), QStringLiteral("网盘备份")}) {
        auto *tabButton = new QPushButton(name, this);
        tabButton->setCheckable(true);
        tabButton->setFlat(true);
        // Read before the button is appended, so the first tab gets 0 and the second 1.
        const int index = int(_tabs.size());
        connect(tabButton, &QPushButton::clicked, this, [this, index] { selectTab(index); });
        bar->addWidget(tabButton);
        _tabs << tabButton;
    }
    bar->addStretch();
    _more = new QToolButton(this);
    GlyphIcon::onButton(_more, Glyphs::more, 16, [] { return themes::colorIconActivate(); });
    _more->setToolTip(QStringLiteral("更多"));
    _more->setAccessibleName(QStringLiteral("更多"));
    auto *menu = new QMenu(_more);
    for (const QString &entry : moreEntries())
        menu->addAction(entry, this, [this, entry] { runMoreEntry(entry); });
    _more->setMenu(menu);
    _more->setAutoRaise(true);
    _more->setPopupMode(QToolButton::InstantPopup);
    // The icon says it opens a menu; no arrow beside it.
    _more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    bar->addWidget(_more);
    column->addLayout(bar);
    // The tab starts at -1, so this first choice passes the check for an unchanged tab and builds
    // the list.
    selectTab(0);
}

BackupFilesList *BackupFilesPage::currentList() const
{
    return _list;
}

QStringList BackupFilesPage::moreEntries()
{
    return {QStringLiteral("导入备份文件"), QStringLiteral("清空本地备份")};
}

void BackupFilesPage::selectTab(int index)
{
    if (index == _tab)
        return;
    _tab = index;
    for (int i = 0; i < _tabs.size(); ++i)
        _tabs[i]->setChecked(i == index);
    _more->setVisible(index == 0);
    // The other tab's list goes with its view model.
    if (_list)
        _list->deleteLater();
    // The old list stays alive until the event loop deletes it; the pointer moves to the new one
    // at once, so later calls do not reach the old.
    _list = new BackupFilesList(index == 0 ? BackupFilesVm::local : BackupFilesVm::webdav, _makeVm, this);
    static_cast<QVBoxLayout *>(layout())->addWidget(_list, 1);
    _list->start();
}

void BackupFilesPage::runMoreEntry(const QString &entry)
{
    // Both entries concern local files; called on the other tab, this does nothing.
    if (!_list || _tab != 0)
        return;
    QPointer<BackupFilesVm> files(_list->vm());
    if (entry == QStringLiteral("导入备份文件")) {
        // The view model comes in as a parameter, not a capture: a coroutine copies its parameters
        // into its own frame, while captures stay in the lambda object, which is gone when this
        // method returns.
        auto import = [](QPointer<BackupFilesVm> target) -> QCoro::Task<void> {
            auto picking = FileSelect::pick({});
            const std::optional<QList<PickedFile>> picked = co_await std::move(picking);
            if (!target)
                co_return;
            // Stays empty when the picker was cancelled or gave no file; `importFile` is called
            // all the same and receives the empty value. Of several files the first is taken.
            std::optional<QString> path;
            if (picked && !picked->isEmpty())
                path = picked->first().path;
            auto importing = target->importFile(path);
            co_await std::move(importing);
        };
        detachLogged(import(files), QStringLiteral("BackupFilesPage.import"));
    } else if (entry == QStringLiteral("清空本地备份")) {
        auto clear = [](QPointer<BackupFilesVm> target) -> QCoro::Task<void> {
            auto *dialog = new ConfirmDialog(ConfirmDialog::Content {QStringLiteral("清空本地备份"),
                QStringLiteral("本地备份清空后，将无法恢复，是否确认清空本地备份？")});
            auto asking = dialog->showSafe();
            const bool sure = co_await std::move(asking);
            if (!sure || !target)
                co_return;
            auto clearing = target->clearLocal();
            co_await std::move(clearing);
        };
        detachLogged(clear(files), QStringLiteral("BackupFilesPage.clear"));
    }
}
