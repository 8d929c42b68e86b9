/*
 * Describes each screen as a value holding a name, a place and closures that open and close it by
 * driving the real widgets. Small factories cover the ways a screen appears: a dialog built
 * directly, one raised by a feature, a route, a tab or a panel. guestScreens gathers their
 * results, and nothing opens until a caller runs `open`. No state is kept here between screens:
 * pages and dialogs are looked up afresh in the stage's window. Writing screens need
 * openWritingPage before them and leaveWritingPage after them, and the widget `open` answers is
 * what `close` takes.
 */
#include "testkit/screens/screen_catalogue.h"

#include "desktop/page/home/bookshelf/book_group_edit_dialog.h"
#include "desktop/page/home/bookshelf/book_info_dialog.h"
#include "desktop/page/home/bookshelf/book_move_group_dialog.h"
#include "desktop/page/home/bookshelf/book_preview_page.h"
#include "desktop/page/home/bookshelf/book_profile_dialog.h"
#include "desktop/page/home/home_menu_view.h"
#include "desktop/page/home/home_page.h"
#include "desktop/page/home/menu_list.h"
#include "desktop/page/home/mine/mine_view.h"
#include "desktop/page/home/mine/write_data_view.h"
#include "desktop/page/home/user/about_us_view.h"
#include "desktop/page/home/user/help_center_dialog.h"
#include "desktop/page/home/user/profile_dialogs.h"
#include "desktop/page/home/write/backup/write_data_backup_dialog.h"
#include "desktop/page/home/write/history/chapter_history_page.h"
#include "desktop/page/home/write/history/chapter_trash_page.h"
#include "desktop/page/home/write/outline/book_composing_dialog.h"
#include "desktop/page/home/write/quick_input/write_quick_input_manager_dialog.h"
#include "desktop/page/home/write/search/write_global_search_page.h"
#include "desktop/page/home/write/setting/book_fee_dialog.h"
#include "desktop/page/home/write/setting/write_font_color_custom_dialog.h"
#include "desktop/page/home/write/setting/write_font_shadow_dialog.h"
#include "desktop/page/home/write/setting/write_setting_dialog.h"
#include "desktop/page/home/write/space/sync_cloud_help_dialog.h"
#include "desktop/page/home/write/space/workspace_setting_page.h"
#include "desktop/page/home/write/vm/write_page_vm.h"
#include "desktop/page/home/write/volumes/chapter_batch_dialog.h"
#include "desktop/page/home/write/volumes/chapter_export_dialog.h"
#include "desktop/page/home/write/volumes/chapter_name_format_dialog.h"
#include "desktop/page/home/write/volumes/chapter_volume_dialog.h"
#include "desktop/page/home/write/write_page.h"
#include "desktop/page/home/write/write_plugin_view.h"
#include "desktop/page/race/hall/spelling_create_dialog.h"
#include "desktop/page/race/hall/spelling_history_dialog.h"
#include "desktop/page/race/hall/spelling_rule_dialog.h"
#include "desktop/page/race/hall/spelling_search_dialog.h"
#include "desktop/page/race/hall/spelling_setting_dialog.h"
#include "desktop/page/setting/theme_style_view.h"
#include "desktop/window/exit_confirm_dialog.h"
#include "module/write/write_feature_registry.h"
#include "testkit/wait.h"
#include "tool/route/routes.h"
#include "tool/tasks/detach_logged.h"
#include "widget/button/stable_btn.h"
#include "widget/button/toggles.h"
#include "widget/dialog/base_dialog.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/text_input_dialog.h"
#include "widget/editor/edit_controller.h"

#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QToolButton>

namespace screen_catalogue {

namespace {

using Place = Screen::Place;

template<typename T> T *find(const Stage &stage)
{
    // A visible T wins, since a page on its way out may still be a child of the window beside its
    // successor. With none visible the last one found is answered, so a result can be hidden, and
    // null means that no T is left at all.
    const QList<T *> found = stage.window->findChildren<T *>();
    for (T *one : found) {
        if (one->isVisible())
            return one;
    }
    return found.isEmpty() ? nullptr : found.last();
}

// Waits until no T is left in the window. A page the navigator leaves is deleted later, at a turn of
// an event loop, which waiting here outside any loop does not take: that deletion is made now.
template<typename T> void waitGone(const Stage &stage)
{
    waitUntil([&stage] {
        // The null receiver makes this cover the pending deletions of every object of this thread,
        // not just the page awaited.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Hidden pages count as well, because find falls back to them, so the wait ends when the
        // page is destroyed and not when it merely leaves the sight.
        return find<T>(stage) == nullptr;
    });
}

// Callers use the answer at once, so the home frame must already be in the window.
HomePage *home(const Stage &stage)
{
    return find<HomePage>(stage);
}

// Null before openWritingPage and after leaveWritingPage; the factories for writing screens use
// the answer directly and so rely on that order.
WritePage *writing(const Stage &stage)
{
    return find<WritePage>(stage);
}

QList<BaseDialog *> openDialogs(const Stage &stage)
{
    QList<BaseDialog *> open;
    for (BaseDialog *dialog : stage.window->findChildren<BaseDialog *>()) {
        // Both tests count: a dismissed dialog is no longer open but can stay visible while its
        // closing picture fades, and one that is open need not be visible yet.
        if (dialog->isOpen() && dialog->isVisible())
            open << dialog;
    }
    return open;
}

// The dialog `trigger` opens, once it is ready.
QWidget *dialogOpenedBy(const Stage &stage, const std::function<void()> &trigger)
{
    // Dialogs already up are noted first, so that a new one opened over them can be told apart.
    // The pointers are compared and never followed.
    QSet<BaseDialog *> before;
    for (BaseDialog *dialog : openDialogs(stage))
        before.insert(dialog);
    // Runs after the snapshot: the other way round, a dialog that opens at once would be taken for
    // an old one and the wait would not find it.
    trigger();
    // A guarded pointer, so that a dialog destroyed in the meantime reads as null and is not
    // handed to the caller as a dangling address.
    QPointer<BaseDialog> found;
    waitUntil([&] {
        for (BaseDialog *dialog : openDialogs(stage)) {
            // Readiness is polled as well as presence, since a dialog may still be loading when it
            // first shows. Should several new ones be ready in one pass, the last in the search
            // order is kept.
            if (!before.contains(dialog) && dialog->isReady())
                found = dialog;
        }
        return !found.isNull();
    });
    return found.data();
}

QWidget *openDialog(const Stage &stage, const std::function<BaseDialog *()> &make)
{
    // The dialog is built inside the trigger, thus after the snapshot of open dialogs. Capturing
    // `make` by reference holds because the trigger runs before dialogOpenedBy returns.
    return dialogOpenedBy(stage, [&make] { make()->open(); });
}

void closeDialog(const Stage &, QWidget *shown)
{
    // The cast gives null for a null widget too, so a screen that did not open can be passed here
    // and nothing happens.
    QPointer<BaseDialog> dialog(qobject_cast<BaseDialog *>(shown));
    if (!dialog)
        return;
    dialog->dismiss();
    // The dialog may be deleted as part of closing. The guarded pointer then turns null, which
    // both waits take as done.
    waitUntil([&dialog] { return dialog.isNull() || !dialog->isOpen(); });
    // The closing picture fades away before the next screen is read.
    waitUntil([&dialog] { return dialog.isNull() || !dialog->isVisible(); });
}

Screen dialog(QString name, Place place, std::function<BaseDialog *(const Stage &)> make)
{
    // `make` moves into the closure, so the Screen owns it and can call it again for a new dialog
    // at each opening. The inner lambda may refer to it and to the stage because openDialog uses
    // it before returning.
    return {std::move(name), place,
        [make = std::move(make)](
            const Stage &stage) { return openDialog(stage, [&] { return make(stage); }); },
        closeDialog};
}

// A dialog a feature of the writing page opens.
Screen feature(QString name, QString id)
{
    return {std::move(name), Place::writing,
        [id](const Stage &stage) {
            // `id` is held by copy, since the Screen is opened long after this factory has
            // returned its strings.
            return dialogOpenedBy(stage, [&stage, id] {
                // The feature runs as a detached task, so its dialog may come up some time after
                // this call. The wait in dialogOpenedBy bridges that gap.
                detachLogged(writing(stage)->vm()->engine().execute(WriteFeatureRegistry::feature(id)),
                    QStringLiteral("screens.feature"));
            });
        },
        closeDialog};
}

// A page of the root navigator over what shows, read alone and left again.
template<typename P> Screen routePage(QString name, Place place, std::function<void(const Stage &)> go)
{
    return {std::move(name), place,
        [go = std::move(go)](const Stage &stage) -> QWidget * {
            go(stage);
            P *page = nullptr;
            waitUntil([&] {
                // Looked up again at each poll: `go` may only start a navigation, and the page
                // comes into the window later.
                page = find<P>(stage);
                return page && page->isReady();
            });
            return page;
        },
        [](const Stage &stage, QWidget *) {
            // Goes back one step, then waits for the page to be destroyed. A later screen of the
            // same type would otherwise find this page and read it as its own.
            Routes::routeBack();
            waitGone<P>(stage);
        }};
}

// A tab of the home frame, read with the whole window.
Screen homeTab(QString name, int tab)
{
    return {std::move(name), Place::home,
        [tab](const Stage &stage) -> QWidget * {
            home(stage)->menuView()->menuList()->entry(tab)->press();
            // The press is not trusted to take effect at once; the menu's own index tells when the
            // tab has changed.
            waitUntil([&] { return home(stage)->menuView()->menuList()->currentIndex() == tab; });
            // Tab 1 holds the statistics view, which has a readiness of its own to wait for. The
            // other tabs count as shown once the index has changed.
            if (tab == 1) {
                waitUntil([&] {
                    auto *statistics = find<WriteDataView>(stage);
                    return statistics && statistics->isReady();
                });
            }
            return stage.window;
        },
        {}};
}

// A pane of the settings tab.
template<typename P> Screen settingsPane(QString name, QString row)
{
    return {std::move(name), Place::home,
        [row](const Stage &stage) -> QWidget * {
            // Entry 3 is the settings tab, the index guestScreens also gives to homeTab. Pressing
            // it each time lets a pane open from whichever home tab came before.
            home(stage)->menuView()->menuList()->entry(3)->press();
            // The view has to exist before one of its rows can be pressed on the next line.
            waitUntil([&] { return find<MineView>(stage) != nullptr; });
            find<MineView>(stage)->row(row)->press();
            waitUntil([&] {
                auto *pane = find<P>(stage);
                return pane && pane->isReady();
            });
            return stage.window;
        },
        {}};
}

// A panel of the writing page shown by a feature (the find bar, the quick input), hidden again.
Screen writingPanel(QString name, QString id)
{
    // One and the same feature call shows and hides the panel, so `open` and `close` must run in
    // turn: a second `open` without a `close` would undo the first.
    auto toggle = [id](const Stage &stage) {
        detachLogged(writing(stage)->vm()->engine().execute(WriteFeatureRegistry::feature(id)),
            QStringLiteral("screens.feature"));
        // One pass over the pending events lets the panel change place before it is read. No
        // readiness is polled here, unlike for dialogs and pages.
        QApplication::processEvents();
    };
    return {std::move(name), Place::writing,
        [toggle](const Stage &stage) -> QWidget * {
            toggle(stage);
            return stage.window;
        },
        [toggle](const Stage &stage, QWidget *) { toggle(stage); }};
}

// A tab of the writing page's side panel.
Screen sideTab(QString name, int index)
{
    // Shared by both closures: `open` presses the wanted tab and `close` presses tab 0, so the
    // next writing screen starts from the first tab.
    auto press = [](const Stage &stage, int at) {
        const QList<QToolButton *> tabs = writing(stage)->pluginView()->tabButtons();
        // An index past the end presses nothing, and the panel keeps the tab it has.
        if (at < tabs.size())
            tabs.at(at)->click();
        QApplication::processEvents();
    };
    return {std::move(name), Place::writing,
        [press, index](const Stage &stage) -> QWidget * {
            press(stage, index);
            return stage.window;
        },
        [press](const Stage &stage, QWidget *) { press(stage, 0); }};
}

ChapterVo theChapter(const Stage &stage)
{
    // Only the id comes from the stage. The title and word count are written out here, so they do
    // not follow a change to the stage's chapter.
    ChapterVo chapter;
    chapter.id = stage.chapterId;
    chapter.title = QStringLiteral("第一章 城门");
    chapter.wordCount = 16;
    return chapter;
}

} // namespace

QWidget *openWritingPage(const Stage &stage)
{
    WriteChapterParam param;
    param.bookId = stage.bookId;
    param.chapterId = stage.chapterId;
    // Navigation is started as a detached task; the wait below, not the task's result, decides
    // when the page can be used.
    detachLogged(WritePage::go(param), QStringLiteral("screens.writingPage"));
    waitUntil([&] {
        WritePage *page = writing(stage);
        // The editor's input is awaited besides the page's readiness, so that screens opened over
        // the page find the editor in place.
        return page && page->isReady() && page->editController()->inputOpt();
    });
    return stage.window;
}

void leaveWritingPage(const Stage &stage)
{
    // Returns once the old page is destroyed. An openWritingPage that follows would otherwise find
    // it, ready as it was, and not wait for the new one.
    Routes::routeBack();
    waitGone<WritePage>(stage);
}

QList<Screen> guestScreens()
{
    // Home screens come first and writing screens after them, so a walk in list order has to open
    // the writing page just once. A new entry belongs in the block of its place to keep that so.
    QList<Screen> screens {
        homeTab(QStringLiteral("书架"), 0),
        homeTab(QStringLiteral("数据统计"), 1),
        homeTab(QStringLiteral("拼字"), 2),
        homeTab(QStringLiteral("设置"), 3),
        settingsPane<ThemeStyleView>(QStringLiteral("个性化设置"), QStringLiteral("个性化设置")),
        settingsPane<AboutUsView>(QStringLiteral("关于墨岚"), QStringLiteral("关于墨岚")),
        dialog(QStringLiteral("新建书籍"), Place::home,
            [](const Stage &) { return new BookProfileDialog(std::nullopt); }),
        dialog(QStringLiteral("书籍信息"), Place::home,
            [](const Stage &stage) { return new BookInfoDialog(stage.bookId); }),
        dialog(QStringLiteral("新建分组"), Place::home,
            [](const Stage &) { return BookGroupEditDialog::create(); }),
        dialog(QStringLiteral("移至分组"), Place::home,
            [](const Stage &) { return new BookMoveGroupDialog({}); }),
        dialog(QStringLiteral("确认"), Place::home,
            [](const Stage &) {
                return new ConfirmDialog(
                    {QStringLiteral("删除书籍"), QStringLiteral("删除后可在回收站中找回，确定删除吗？")});
            }),
        dialog(QStringLiteral("重命名"), Place::home,
            [](const Stage &) {
                // The callback is a coroutine that answers true at once and touches nothing, so no
                // name in the library depends on this dialog.
                return new TextInputDialog(
                    {QStringLiteral("重命名"), QStringLiteral("第一卷"), QStringLiteral("点此输入分卷名称"),
                        30, [](QString) -> QCoro::Task<bool> { co_return true; }});
            }),
        {QStringLiteral("数据备份"), Place::home,
            [](const Stage &stage) {
                // showPanel gives no dialog back to this code, so dialog() cannot be used; the new
                // dialog is found by comparison with those open before.
                return dialogOpenedBy(stage, [] { WriteDataBackupDialog::showPanel(); });
            },
            closeDialog},
        {QStringLiteral("数据备份·快照列表"), Place::home,
            [](const Stage &stage) -> QWidget * {
                // The snapshot list is a page inside the backup dialog, so the dialog is opened
                // first and then switched over. The dialog itself is answered, which is what
                // closeDialog needs.
                QWidget *shown = dialogOpenedBy(stage, [] { WriteDataBackupDialog::showPanel(); });
                // When no dialog came up the cast is null, the switch is left out and null is
                // answered.
                if (auto *backup = qobject_cast<WriteDataBackupDialog *>(shown)) {
                    backup->openFiles();
                    waitUntil([backup] { return backup->filesPage() && backup->filesPage()->isVisible(); });
                }
                return shown;
            },
            closeDialog},
        dialog(QStringLiteral("退出确认"), Place::home, [](const Stage &) { return new ExitConfirmDialog; }),
        dialog(QStringLiteral("修改昵称"), Place::home,
            [](const Stage &) { return new ModifyNameDialog(QStringLiteral("墨岚作者")); }),
        dialog(QStringLiteral("选择生日"), Place::home,
            [](const Stage &) { return new PickBirthDateDialog(QDate(1990, 6, 15)); }),
        dialog(QStringLiteral("选择性别"), Place::home,
            [](const Stage &) { return new PickSexDialog(QStringLiteral("男")); }),
        dialog(QStringLiteral("帮助中心"), Place::home, [](const Stage &) { return new HelpCenterDialog; }),
        dialog(QStringLiteral("拼字规则"), Place::home, [](const Stage &) { return new SpellingRuleDialog; }),
        dialog(
            QStringLiteral("拼字设置"), Place::home, [](const Stage &) { return new SpellingSettingDialog; }),
        dialog(
            QStringLiteral("创建房间"), Place::home, [](const Stage &) { return new SpellingCreateDialog; }),
        dialog(
            QStringLiteral("搜索房间"), Place::home, [](const Stage &) { return new SpellingSearchDialog; }),
        dialog(
            QStringLiteral("拼字记录"), Place::home, [](const Stage &) { return new SpellingHistoryDialog; }),
        routePage<BookPreviewPage>(QStringLiteral("书籍预览"), Place::home,
            [](const Stage &stage) {
                // The task is detached and routePage polls for the page, as with the other routes
                // below.
                detachLogged(
                    BookPreviewPage::goTo({stage.bookId, std::nullopt}), QStringLiteral("screens.preview"));
            }),

        {QStringLiteral("码字页"), Place::writing, [](const Stage &stage) { return stage.window; }, {}},
        sideTab(QStringLiteral("码字页·大纲"), 1),
        writingPanel(QStringLiteral("码字页·查找替换"), QStringLiteral("switchSearch")),
        writingPanel(QStringLiteral("码字页·快捷输入"), QStringLiteral("switchQuickInput")),
        routePage<WorkspaceSettingPage>(QStringLiteral("工作区"), Place::writing,
            [](const Stage &) {
                detachLogged(WorkspaceSettingPage::goTo(), QStringLiteral("screens.workspace"));
            }),
        routePage<ChapterHistoryPage>(QStringLiteral("章节历史"), Place::writing,
            [](const Stage &stage) {
                detachLogged(ChapterHistoryPage::goTo(stage.chapterId), QStringLiteral("screens.history"));
            }),
        routePage<ChapterTrashPage>(QStringLiteral("章节回收站"), Place::writing,
            [](const Stage &stage) {
                detachLogged(ChapterTrashPage::goTo(stage.bookId), QStringLiteral("screens.trash"));
            }),
        routePage<WriteGlobalSearchPage>(QStringLiteral("全文搜索"), Place::writing,
            [](const Stage &stage) {
                detachLogged(
                    WriteGlobalSearchPage::goTo({stage.bookId, 0}), QStringLiteral("screens.search"));
            }),
        dialog(QStringLiteral("快捷输入管理"), Place::writing,
            [](const Stage &stage) { return new WriteQuickInputManagerDialog(stage.bookId); }),
        dialog(QStringLiteral("章节名格式"), Place::writing,
            [](const Stage &) { return new ChapterNameFormatDialog; }),
        dialog(QStringLiteral("同步说明"), Place::writing,
            [](const Stage &) { return new SyncCloudHelpDialog; }),
        dialog(QStringLiteral("批量管理"), Place::writing,
            [](const Stage &stage) { return new ChapterBatchDialog(stage.bookId, {}); }),
        dialog(QStringLiteral("移动章节"), Place::writing,
            [](const Stage &stage) { return new ChapterVolumeDialog(stage.bookId, {theChapter(stage)}); }),
        dialog(QStringLiteral("导出章节"), Place::writing,
            [](const Stage &stage) { return new ChapterExportDialog({theChapter(stage)}); }),
        dialog(QStringLiteral("一键排版"), Place::writing,
            [](const Stage &stage) { return new BookComposingDialog(stage.bookId); }),
        dialog(QStringLiteral("预估稿费"), Place::writing,
            [](const Stage &stage) { return new BookFeeDialog(stage.bookId, 0); }),
        dialog(QStringLiteral("自定义颜色"), Place::writing,
            [](const Stage &) { return new WriteFontColorCustomDialog; }),
        dialog(QStringLiteral("文字阴影"), Place::writing,
            [](const Stage &) { return new WriteFontShadowDialog; }),
        feature(QStringLiteral("章节信息"), QStringLiteral("chapterInfo")),
        feature(QStringLiteral("字数信息"), QStringLiteral("wordsInfo")),
        feature(QStringLiteral("随机取名"), QStringLiteral("openRandomName")),
        feature(QStringLiteral("敏感词检测"), QStringLiteral("openSensitive")),
    };
    // One screen for each settings tab, with `hotkey` included. The tab number also serves as the
    // position in tabTitles, so the two must keep the same order. `tab` is captured by value
    // because the loop is long over when the dialog opens.
    for (int tab = WriteSettingDialog::basic; tab <= WriteSettingDialog::hotkey; ++tab) {
        screens << dialog(QStringLiteral("码字设置·") + WriteSettingDialog::tabTitles().value(tab),
            Place::writing, [tab](const Stage &) { return new WriteSettingDialog(tab); });
    }
    return screens;
}

} // namespace screen_catalogue
