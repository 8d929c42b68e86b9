/*
 * Shows the writing settings as a column of tab titles beside the selected tab's page.
 * _selectTabIndex ties them together: it marks the highlighted row and picks the widget from
 * buildTab. Only the selected tab is kept; a change rebuilds the column and replaces the tab. The
 * workspace entry below the titles opens a route instead of a tab.
 */
#include "desktop/page/home/write/setting/write_setting_dialog.h"

#include "desktop/page/home/write/setting/notify_write_setting_change.h"
#include "desktop/page/home/write/setting/setting_rows.h"
#include "desktop/page/home/write/setting/tab_background.h"
#include "desktop/page/home/write/setting/tab_basic.h"
#include "desktop/page/home/write/setting/tab_compose.h"
#include "desktop/page/home/write/setting/tab_font.h"
#include "desktop/page/home/write/setting/tab_hotkey.h"
#include "tool/route/routes.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/button/toggles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString workspaceRoute = QStringLiteral("/workspace_setting");

DialogOptions settingOptions()
{
    return DialogOptions::ofWidth(WriteSettingDialog::dialogWidth);
}

// As WorkspaceSettingPage::goTo (a layer above this dialog): opens even over itself.
QCoro::Task<> workspaceThenRebuild()
{
    auto opening = Routes::routeTo(workspaceRoute, {}, false);
    co_await std::move(opening);
    // Reached only once the awaited route task has finished. The coroutine uses nothing of the
    // dialog, so it can finish after the dialog is gone.
    notifyWriteSettingChange();
}

} // namespace

WriteSettingDialog::WriteSettingDialog(int initialTab, QWidget *parent)
    : BaseDialog(settingOptions(), parent)
    , _selectTabIndex(initialTab)
{ }

WriteSettingDialog::~WriteSettingDialog()
{
    disposeState();
}

const QStringList &WriteSettingDialog::tabTitles()
{
    // The order has to match the indices in buildTab, because a row's position is passed on as the
    // tab index: the last title, at 4, must lead to the hotkey tab.
    static const QStringList titles {QStringLiteral("基础设置"), QStringLiteral("字体设置"),
        QStringLiteral("排版设置"), QStringLiteral("背景设置"), QStringLiteral("快捷键设置")};
    return titles;
}

QWidget *WriteSettingDialog::buildTab(int index, QWidget *parent)
{
    switch (index) {
    case basic:
        return new TabBasic(parent);
    case font:
        return new TabFont(parent);
    case compose:
        return new TabCompose(parent);
    case background:
        return new TabBackground(parent);
    case hotkey:
        return new TabHotkey(parent);
    default:
        // An unknown index yields an empty page, so callers have a widget to place in either case.
        return new QWidget(parent);
    }
}

QCoro::Task<> WriteSettingDialog::showOn(int initialTab)
{
    auto *dialog = new WriteSettingDialog(initialTab);
    auto showing = dialog->show();
    co_await std::move(showing);
}

QWidget *WriteSettingDialog::createChild()
{
    auto *container = new QWidget;
    container->setFixedSize(dialogWidth, bodyHeight);
    auto *row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    _column = new QWidget(container);
    _column->setFixedWidth(columnWidth);
    row->addWidget(_column);
    row->addWidget(setting_rows::dividerLine(Qt::Vertical, container));

    auto *right = new QWidget(container);
    _tabHolder = right;
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 8, 8, 0);
    top->addStretch();
    top->addWidget(new CloseBtn([this] { dismiss(); }, right));
    auto *topHolder = new QWidget(right);
    // The close button (36 high, 8 down) whole.
    topHolder->setFixedHeight(44);
    topHolder->setLayout(top);
    rightColumn->addWidget(topHolder);
    // Holds just the tab, apart from the close button's row, so a tab can be exchanged without
    // touching the rest. Until it is created, selectTab does nothing.
    _tabArea = new QVBoxLayout;
    _tabArea->setContentsMargins(0, 0, 0, 0);
    rightColumn->addLayout(_tabArea, 1);
    row->addWidget(right, 1);

    // Needs _column from above; the first tab is then built for the index given to the
    // constructor.
    buildColumn();
    _tab = buildTab(_selectTabIndex, right);
    _tabArea->addWidget(_tab);
    return container;
}

// Rebuilds all rows, because the highlight is passed to a row when it is constructed. Used for the
// first build and after each tab change.
void WriteSettingDialog::buildColumn()
{
    // A widget takes only one layout, so the old one must go before the new one is installed.
    // Deleting a layout leaves its widgets alive, hence the loop below; on the first call it is
    // null.
    delete _column->layout();
    // The row that asked for the change is still handling its click.
    for (QWidget *old : _column->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Deferred deletion leaves the old rows in place until control returns to the event loop;
        // hidden, they do not show through the new ones.
        old->hide();
        old->deleteLater();
    }
    // Drops the pointers to rows that are about to be deleted.
    _rows.clear();
    auto *column = new QVBoxLayout(_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(40);
    for (int i = 0; i < tabTitles().size(); ++i) {
        auto *entry = new TextMore(
            tabTitles().at(i), {}, [this, i] { selectTab(i); }, 60, i == _selectTabIndex, true, _column);
        entry->setAccessibleName(tabTitles().at(i));
        _rows << entry;
        column->addWidget(entry);
    }
    column->addSpacing(12);
    column->addWidget(setting_rows::indentedDivider(16, _column));
    column->addSpacing(12);
    _workspace = new TextMore(
        QStringLiteral("工作区"), {}, [this] { openWorkspace(); }, 60, false, false, _column);
    _workspace->setAccessibleName(QStringLiteral("工作区"));
    column->addWidget(_workspace);
    column->addStretch();
}

void WriteSettingDialog::selectTab(int index)
{
    if (index == _selectTabIndex || !_tabArea)
        return;
    // Set before buildColumn, which reads it to choose the highlighted row.
    _selectTabIndex = index;
    // The tab shown before is discarded; coming back builds it afresh.
    if (_tab) {
        _tab->hide();
        // The old tab's destructor runs only after the new tab is built. Leaving the hotkey tab
        // therefore registers the boss key again at that later moment, not here.
        _tab->deleteLater();
    }
    buildColumn();
    _tab = buildTab(index, _tabHolder);
    _tabArea->addWidget(_tab);
    // A child created after its parent is already on screen stays hidden until it is shown.
    _tab->show();
}

void WriteSettingDialog::openWorkspace()
{
    detachLogged(workspaceThenRebuild(), QStringLiteral("WriteSettingDialog.openWorkspace"));
}
