/*
 * Drives the writing page's toolbar features and editor hotkeys through an open page and checks
 * what the author would notice: toasts, editor text, selection, clipboard, theme, dialogs and
 * routes. The usual path is to store a list of feature ids, open the page over a new chapter, find
 * a button by its tooltip, click it and poll with waitUntil, since much of the work ends later on
 * the event loop. Other tests go below the page and look at the registry or at single features.
 * Hotkeys, the file picker and the AppServices hooks are shared by the process, so tests that
 * replace one put the old one back.
 */
#include "../write_page_fixture.h"
#include "desktop/page/home/bookshelf/book_preview_page.h"
#include "desktop/page/home/write/desktop_edit_controller.h"
#include "desktop/page/home/write/feature/activity_widget.h"
#include "desktop/page/home/write/feature/feature_icon.h"
#include "desktop/page/home/write/feature/write_data_provider.h"
#include "desktop/page/home/write/feature/write_features.h"
#include "desktop/page/home/write/outline/write_chapter_info_dialog.h"
#include "desktop/page/home/write/outline/write_words_info_dialog.h"
#include "desktop/page/home/write/search/write_global_search_page.h"
#include "desktop/page/home/write/setting/write_setting_dialog.h"
#include "desktop/page/home/write/space/workspace_setting_page.h"
#include "desktop/page/home/write/volumes/chapter_export_dialog.h"
#include "desktop/page/home/write/write_footer_bar.h"
#include "desktop/page/home/write/write_header_bar.h"
#include "desktop/page/home/write/write_quick_input_strip.h"
#include "desktop/page/home/write/write_search_view.h"
#include "desktop/page/home/write/write_shortcut_bar.h"
#include "module/account/master.h"
#include "module/hotkey/hotkeys.h"
#include "module/write/engine/module_editor.h"
#include "module/write/engine/module_panel.h"
#include "module/write/feature/write_insert_divider.h"
#include "module/write/write_feature_registry.h"
#include "module/write/write_setting.h"
#include "module/write/write_shortcut_manager.h"
#include "tool/app/app_services.h"
#include "tool/storage/file_dialogs.h"
#include "tool/storage/local_value_storage.h"
#include "tool/theme/app_themes.h"
#include "util/app_exception.h"
#include "widget/button/stable_btn.h"
#include "widget/button/toggles.h"
#include "widget/editor/editor.h"
#include "widget/editor/input_area.h"
#include "widget/route/navigator_view.h"
#include "widget/route/page_table.h"
#include "widget/window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QShortcut>
#include <QTest>
#include <QToolButton>

namespace {

// Adds toolbar helpers to the page fixture. Buttons are found by tooltip, which is the feature's
// display name, so a renamed feature breaks the lookups here as well as the tooltip lists.
class WriteFeaturesTest : public WritePageTest
{
protected:
    // A page over one chapter with the given header toolbar, its editor holding the keyboard.
    std::unique_ptr<WritePage, ClosePage> openWith(const QStringList &header, const QString &content)
    {
        // Stored before the page opens, because the page builds its header buttons from this list.
        waitFor(kv().setStringList(WriteSettingKey::ShortcutHeader, header));
        // The id goes into the member so that tests can look the chapter up in storage later;
        // chapters a test creates itself are kept in its own locals.
        chapterId = createChapter(QStringLiteral("第一章 风起"), content);
        auto page = openPage(chapterId);
        EXPECT_TRUE(shows(*page, chapterId));
        page->activateWindow();
        // Features that work at the caret refuse to run without the keyboard, so the window has to
        // be active before a test clicks anything.
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
        return page;
    }

    // Returns the first button with this tooltip. A missing one records a failure and gives null,
    // but does not end the test.
    static QToolButton *button(WritePage &page, const QString &name)
    {
        WriteShortcutBar *bar = page.headerShortcuts();
        // The bar is null when its stored list is empty, so that case is treated as a bar without
        // buttons.
        for (QToolButton *b : bar ? bar->buttons() : QList<QToolButton *>()) {
            if (b->toolTip() == name)
                return b;
        }
        ADD_FAILURE() << "no button " << name.toStdString();
        return nullptr;
    }

    // Names in button order, so comparing the result checks the order as well as the content. A
    // null bar gives an empty list.
    static QStringList tooltips(const WriteShortcutBar *bar)
    {
        QStringList names;
        for (const QToolButton *b : bar ? bar->buttons() : QList<QToolButton *>())
            names << b->toolTip();
        return names;
    }

    // Null for a button that shows a plain glyph; only activity features put an ActivityWidget
    // inside their button.
    static ActivityWidget *icon(QToolButton *button) { return button->findChild<ActivityWidget *>(); }

    // The chapter made by openWith; 0 until that has run.
    std::int64_t chapterId = 0;
};

// The platform's picker: answers the file the test sets, while the author may act with it open.
class PickerStandIn : public FileDialogs
{
public:
    // Runs the test's callback to its end before answering, which places the author's action
    // between the request for a file and the answer. The filter list and the flag are ignored.
    QCoro::Task<std::optional<QStringList>> openFiles(QStringList, bool) override
    {
        if (whilePicking) {
            // The task is kept in a local so that it stays alive while this coroutine is suspended
            // on it.
            auto acting = whilePicking();
            co_await std::move(acting);
        }
        co_return std::optional<QStringList>(answer);
    }
    // Answers that no target was chosen.
    QCoro::Task<std::optional<QString>> saveFile(QString, QString) override { co_return std::nullopt; }
    // Left unset, it makes openFiles answer with no choice at all, which is different from an
    // empty list.
    std::optional<QStringList> answer;
    // Optional: an empty function means the picker answers straight away.
    std::function<QCoro::Task<void>()> whilePicking;
};

// Pins the registry's order, its split into categories and the class behind each id, so adding or
// moving a feature means updating the table and the counts together.
TEST_F(WriteFeaturesTest, TheRegistryMakesEveryFeatureOfItsOwnKind)
{
    // The result is ignored because an earlier test in the same process may already have built the
    // registry; only the second call has a known answer.
    WriteFeatures::buildWriteFeature();
    EXPECT_FALSE(WriteFeatures::buildWriteFeature()) << "built once per process";
    ASSERT_EQ(WriteFeatureRegistry::categories().size(), 2);
    // 16 and 15 features make the 31 of the flat list below, so the first 16 rows of the table
    // belong to the first category.
    EXPECT_EQ(WriteFeatureRegistry::categories()[0].features.size(), 16);
    EXPECT_EQ(WriteFeatureRegistry::categories()[1].features.size(), 15);
    // A stands for a WriteFeatureActivity, N for a ScriptOptimize without state, and S for a
    // ScriptOptimize that is also a ScriptStateful. The three casts in the loop tell these apart:
    // S is the only kind that passes two of them.
    enum Kind { A, N, S };
    // Rows are matched to features by index, not by id, so a row in the wrong place fails even
    // when its id exists.
    const std::pair<const char *, Kind> kinds[] = {{"undo", A}, {"redo", A}, {"moveParagraphHead", N},
        {"moveParagraphTail", N}, {"scrollToTop", N}, {"scrollToBottom", N}, {"previousChapter", A},
        {"nextChapter", A}, {"paste", N}, {"insertDivider", N}, {"saveChapter", N}, {"createChapter", A},
        {"chapterInfo", N}, {"copyTitle", N}, {"copyContent", N}, {"copyArticle", N}, {"openWriteSetting", S},
        {"format", N}, {"switchQuickInput", A}, {"switchNight", N}, {"importText", N}, {"chapterExport", A},
        {"openChapterPreview", A}, {"openRandomName", N}, {"openSensitive", N}, {"switchSearch", A},
        {"openGlobalSearch", A}, {"switchCorrect", A}, {"wordsInfo", N}, {"openWriteRoom", N},
        {"fullscreen", A}};
    const QList<WriteFeaturePtr> all = WriteFeatureRegistry::features();
    // Fatal, because the loop indexes the list up to 30 and would read past the end of a shorter
    // one.
    ASSERT_EQ(all.size(), 31);
    for (int i = 0; i < 31; ++i) {
        const auto &[id, kind] = kinds[i];
        SCOPED_TRACE(id);
        const WriteFeaturePtr &feature = all[i];
        EXPECT_EQ(feature->id, QLatin1String(id)) << "registry order";
        EXPECT_EQ(dynamic_cast<WriteFeatureActivity *>(feature.get()) != nullptr, kind == A);
        EXPECT_EQ(dynamic_cast<ScriptOptimize *>(feature.get()) != nullptr, kind != A);
        EXPECT_EQ(dynamic_cast<ScriptStateful *>(feature.get()) != nullptr, kind == S);
    }
    // Scripts are compared as whole strings, so the two-space indent and the final line break
    // count too.
    EXPECT_EQ(WriteFeatureRegistry::feature(QStringLiteral("format"))->script(),
        QStringLiteral("fun main {\n  _Composing.format();\n}\n"));
    EXPECT_EQ(WriteFeatureRegistry::feature(QStringLiteral("scrollToTop"))->script(),
        QStringLiteral("fun main {\n  _Editor.scrollToTop();\n}\n"));
    EXPECT_EQ(WriteFeatureRegistry::feature(QStringLiteral("scrollToBottom"))->script(),
        QStringLiteral("fun main {\n  _Editor.scrollToBottom();\n}\n"));
}

// Covers the default lists first, then stored ones. The inner scope closes the first page before
// the settings change, so the second page is built from the new lists alone.
TEST_F(WriteFeaturesTest, ToolbarsShowTheStoredListsWithTheFeatureNames)
{
    {
        auto page = openPage();
        // Nothing has been stored yet, so these are the default buttons of both bars.
        EXPECT_EQ(tooltips(page->headerShortcuts()), (QStringList {"撤销", "重做"}));
        EXPECT_EQ(tooltips(page->footerShortcuts()), (QStringList {"日夜切换", "快捷输入"}));
        EXPECT_EQ(page->headerShortcuts()->buttons()[0]->width(), WriteShortcutBar::buttonWidth);
    }
    // The ids are out of registry order and one is unknown: the bar must keep the stored order and
    // leave the unknown id out, giving three buttons from four entries.
    waitFor(kv().setStringList(WriteSettingKey::ShortcutHeader, {"redo", "noSuchFeature", "undo", "format"}));
    waitFor(kv().setStringList(WriteSettingKey::ShortcutFooter, {}));
    auto page = openPage();
    EXPECT_EQ(tooltips(page->headerShortcuts()), (QStringList {"重做", "撤销", "一键排版"}));
    EXPECT_EQ(page->footerShortcuts(), nullptr) << "an empty list has no button row";
    // A feature without a live icon shows its glyph; an activity feature draws its own.
    EXPECT_EQ(icon(page->headerShortcuts()->buttons()[2]), nullptr);
    // Index 2 is the format button, since the unknown id took no place.
    const auto *glyph = page->headerShortcuts()->buttons()[2]->findChild<FeatureIcon *>();
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->glyph(), WriteFeatureRegistry::feature(QStringLiteral("format"))->glyph);
    // The glyph is drawn by the child widget, so the button's own text has to stay empty or both
    // would show.
    EXPECT_TRUE(page->headerShortcuts()->buttons()[2]->text().isEmpty());
    ASSERT_NE(icon(page->headerShortcuts()->buttons()[0]), nullptr);
    EXPECT_TRUE(page->headerShortcuts()->buttons()[0]->text().isEmpty());
}

// Follows one button of each kind: undo answers by itself, copy title goes through the engine, and
// the settings feature needs the page handed to it.
TEST_F(WriteFeaturesTest, EachKindOfButtonTakesItsRoute)
{
    auto page = openWith({"undo", "copyTitle", "openWriteSetting"}, QStringLiteral("开头"));
    // The page hands itself to the feature that needs it when it builds its button.
    auto *setting = dynamic_cast<ScriptStateful *>(
        WriteFeatureRegistry::feature(QStringLiteral("openWriteSetting")).get());
    ASSERT_NE(setting, nullptr);
    // The cast selects the page's WritePageAction base, so both sides are pointers of the same
    // type to the same part of the object.
    EXPECT_EQ(setting->state.get(), static_cast<WritePageAction *>(page.get()));

    // An activity feature: its icon follows the page, its click reads what the icon drew.
    QToolButton *undo = button(*page, QStringLiteral("撤销"));
    ASSERT_NE(icon(undo), nullptr);
    // Nothing has been typed since the chapter opened, so there is nothing to undo and the icon
    // starts dimmed. The click still works, but only brings the toast.
    EXPECT_EQ(icon(undo)->body().tone, ActivityWidget::Tone::dimmed);
    undo->click();
    EXPECT_TRUE(waitUntil([&] { return toasts.contains(QStringLiteral("没有可撤销的内容哦~")); }));
    // Position 2 is the end of the two-character text, so the insert gives 开头风起 and one undo must
    // lead back to 开头.
    page->editController()->setSelection(2, 2);
    page->editController()->insertContent(QStringLiteral("风起"));
    // The button is looked up again on each poll, so the check does not hold on to one that a
    // rebuilt bar would have replaced.
    ASSERT_TRUE(waitUntil([&] {
        return icon(button(*page, QStringLiteral("撤销")))->body().tone == ActivityWidget::Tone::normal;
    }));
    button(*page, QStringLiteral("撤销"))->click();
    EXPECT_TRUE(waitUntil([&] { return page->editController()->getContent() == QStringLiteral("开头"); }));

    // Any other feature runs through the page's feature engine.
    toasts.clear();
    button(*page, QStringLiteral("复制标题"))->click();
    // The toast and the clipboard are polled separately: the message alone would not prove that
    // the title was copied.
    EXPECT_TRUE(waitUntil([&] { return toasts.contains(QStringLiteral("复制成功")); }));
    EXPECT_TRUE(
        waitUntil([] { return QGuiApplication::clipboard()->text() == QStringLiteral("第一章 风起"); }));
}

// Runs a table of clicks over one open page. Each row sets up text and caret, clicks a button and
// compares toasts, text and, where given, selection and side effect.
TEST_F(WriteFeaturesTest, FeaturesCheckTheirConditionsAndSayWhatHappened)
{
    // Positions used by the rows: the first line holds 0 to 2, the line break is at 3, the second
    // line holds 4 to 6, and 7 is the end of the text.
    const QString text = QStringLiteral("第一段\n第二段");
    auto page = openWith(
        {"moveParagraphHead", "moveParagraphTail", "insertDivider", "paste", "copyContent", "copyArticle",
            "format", "switchSearch", "switchQuickInput", "switchCorrect", "saveChapter", "switchNight"},
        text);
    EditController *editor = page->editController();
    // Two kept lines need three line breaks on each side of the rule, as the first break only ends
    // the current line. Two full-width spaces then indent what follows.
    const QString divider = QStringLiteral("\n\n\n\u3000\u3000") + QString(54, QLatin1Char('-'))
        + QStringLiteral("\n\n\n\u3000\u3000");
    // Proof-reading refuses in both modes, but the wording depends on whether the app runs in
    // alone mode.
    const QString guard = Master::isAloneMode() ? QStringLiteral("单机模式无法使用该功能，请登录账号")
                                                : QStringLiteral("离线模式无法使用该功能，请重新登录");
    // The guest only saves; an account without a signed-in token is told why nothing syncs.
    QStringList saved {QStringLiteral("保存成功")};
    // Toasts are compared as an exact list, so the second message has to follow the first in this
    // order.
    if (Master::uid() > 0)
        saved << QStringLiteral("当前是离线状态，请重新登录再云同步。");
    // One row of the table. An empty selection or effect means that it is not checked, while an
    // empty toast list is a demand: no message may appear.
    struct Case
    {
        const char *name;
        const char *feature;
        int caret;
        std::function<void()> prepare;
        QStringList toasts;
        QString content;
        QList<int> selection;
        std::function<bool()> effect;
    };
    // The order matters, since the page is shared: each "again" row undoes the state its
    // predecessor left, and "night to day" needs the night theme set by the row before. Worked
    // positions: paragraph head from 6 goes to 4, just after the break at 3; from 4 it stays,
    // being there already. Paragraph tail from 1 stops at 3, before the break, and from 5 it runs
    // to 7.
    const Case cases[] = {
        {"paragraph head from inside the second line", "移至段首", 6, {}, {}, text, {4, 4}, {}},
        {"paragraph head right after a line end stays", "移至段首", 4, {}, {}, text, {4, 4}, {}},
        {"paragraph head at the start stays", "移至段首", 0, {}, {}, text, {0, 0}, {}},
        {"paragraph tail stops before the line end", "移至段尾", 1, {}, {}, text, {3, 3}, {}},
        {"paragraph tail on the last line goes to the end", "移至段尾", 5, {}, {}, text, {7, 7}, {}},
        {"divider with two kept lines and indent", "分割线", 7,
            [] { waitFor(kv().setInt(WriteSettingKey::ComposingKeepLine, 2)); }, {}, text + divider, {}, {}},
        {"paste puts the clipboard text at the caret without its carriage returns", "粘贴", 3,
            [] { QGuiApplication::clipboard()->setText(QStringLiteral("甲\r\n乙")); }, {},
            QStringLiteral("第一段甲\n乙\n第二段"), {}, {}},
        {"paste with nothing on the clipboard", "粘贴", 3, [] { QGuiApplication::clipboard()->clear(); },
            {"剪贴板没有可粘贴的内容"}, text, {}, {}},
        {"copy content", "复制正文", 0, {}, {"复制成功"}, text, {},
            [&] { return QGuiApplication::clipboard()->text() == text; }},
        {"copy title and content", "复制标题和正文", 0, {}, {"复制成功"}, text, {},
            [&] { return QGuiApplication::clipboard()->text() == QStringLiteral("第一章 风起\n") + text; }},
        {"one-key layout", "一键排版", 0, {}, {"排版完成"}, QStringLiteral("　　第一段\n　　第二段"), {}, {}},
        {"find and replace opens the find bar", "查找替换", 0, {}, {}, text, {},
            [&] { return page->searchView() != nullptr && page->vm()->flags().searchMode; }},
        {"find and replace again closes it", "查找替换", 0, {}, {}, text, {},
            [&] { return page->searchView() == nullptr && !page->vm()->flags().searchMode; }},
        {"quick input shows the strip", "快捷输入", 0, {}, {}, text, {},
            [&] { return page->quickInputStrip() != nullptr; }},
        {"quick input again hides it", "快捷输入", 0, {}, {}, text, {},
            [&] { return page->quickInputStrip() == nullptr; }},
        {"proof-reading without a signed-in account", "智能纠错", 0, {}, {guard}, text, {},
            [&] { return !page->vm()->flags().correctMode; }},
        {"proof-reading open closes without the guard", "智能纠错", 0,
            [&] { page->vm()->showPanel(PanelName::correct); }, {}, text, {},
            [&] { return !page->vm()->flags().correctMode; }},
        {"save and sync", "保存并同步", 0, {}, saved, text, {},
            [&] { return chapters.getChapterContent(chapterId) == text; }},
        {"day to night", "日夜切换", 0, [] { AppThemes::setThemeMode(QStringLiteral("day")); }, {}, text, {},
            [] { return AppThemes::themeId() == QStringLiteral("night"); }},
        {"night to day", "日夜切换", 0, {}, {}, text, {},
            [] { return AppThemes::themeId() == QStringLiteral("day"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from the same text, so an edit made by one row cannot reach the next;
        // panels and the theme are not reset here.
        editor->setContent(text, c.caret);
        editor->setSelection(c.caret, c.caret);
        // Runs after the text is set and before the toasts are cleared, so messages caused by the
        // preparation are not counted against the feature.
        if (c.prepare)
            c.prepare();
        toasts.clear();
        QToolButton *b = button(*page, QString::fromUtf8(c.feature));
        // Stops here on a missing button, as the click below needs a real widget.
        ASSERT_NE(b, nullptr);
        // Sends a mouse press and release through the widget's event handling, where click() would
        // only trigger the button.
        QTest::mouseClick(b, Qt::LeftButton);
        const QStringList &expected = c.toasts;
        // All conditions are polled together, so a row passes only when they hold at the same
        // moment. On a timeout the toasts and the text are printed to show which one was off.
        EXPECT_TRUE(waitUntil([&] {
            return toasts == expected && editor->getContent(0, std::nullopt, true) == c.content
                && (c.selection.isEmpty() || editor->getSelection() == c.selection)
                && (!c.effect || c.effect());
        })) << toasts.join('|').toStdString()
            << " / " << editor->getContent(0, std::nullopt, true).toStdString();
        // Only the divider row sets this key; removing it after the other prepared rows does
        // nothing.
        if (c.prepare)
            waitFor(kv().remove(WriteSettingKey::ComposingKeepLine));
    }
}

// The counterpart of the divider row above: the same feature, but with the keyboard held by
// another window, must leave the text alone and say why.
TEST_F(WriteFeaturesTest, TheCaretFeaturesNeedTheKeyboard)
{
    auto page = openWith({"insertDivider"}, QStringLiteral("开头"));
    // Another window takes the keyboard: the editor cannot get it back.
    QWidget other;
    other.show();
    other.activateWindow();
    // Without this wait the click could come while the page's window is still active, and the
    // divider would be inserted.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    page->headerShortcuts()->buttons()[0]->click();
    EXPECT_TRUE(waitUntil([&] { return toasts.contains(QStringLiteral("请激活光标再操作！")); }));
    EXPECT_EQ(page->editController()->getContent(), QStringLiteral("开头"));
}

// Tests the features without a page, feeding them the data of an outline tab or of no tab at all.
// Build and click must agree on refusing, with the message that fits the case.
TEST_F(WriteFeaturesTest, ChapterOnlyFeaturesNeedAnOpenChapter)
{
    // No page is opened here, so the registry has to be filled by hand in case this test runs
    // first or alone. A repeated call is harmless and its result does not matter.
    WriteFeatures::buildWriteFeature();
    WriteOutlineParam outline;
    outline.bookId = 1;
    outline.outlineId = 3;
    // The two situations without an open chapter; std::monostate is the empty choice of the
    // parameter variant.
    struct Case
    {
        const char *name;
        WriteData::Param param;
        QString toast;
    };
    const Case cases[] = {
        {"an outline tab", outline, QStringLiteral("该功能不适用于大纲编辑")},
        {"no tab", std::monostate {}, QStringLiteral("编辑器未打开章节或大纲")},
    };
    // These six must all be activity features, since the cast below ends the test for any other
    // kind.
    for (const char *id : {"previousChapter", "nextChapter", "createChapter", "chapterExport",
             "openChapterPreview", "openGlobalSearch"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(id) + ": " + c.name);
            const WriteFeaturePtr feature = WriteFeatureRegistry::feature(QLatin1String(id));
            auto *activity = dynamic_cast<WriteFeatureActivity *>(feature.get());
            ASSERT_NE(activity, nullptr);
            // Shared between build and onClick: building stores the data it drew from in lastData,
            // and the click, which is given nothing else, relies on it.
            auto shortcut = std::make_shared<Shortcut>(feature);
            WriteData data;
            data.param = c.param;
            // The icon is dimmed and the click only tells why.
            QWidget holder;
            // Owned by the holder, which deletes it as a child. It has to exist before build runs,
            // because build is handed only the holder and not the data.
            new WriteDataProvider(&holder, data);
            // Declared after the holder, so it is destroyed first and the holder has no chance to
            // delete the same widget again.
            std::unique_ptr<QWidget> view(activity->build(shortcut, &holder));
            EXPECT_EQ(static_cast<ActivityWidget *>(view.get())->body().tone, ActivityWidget::Tone::dimmed);
            EXPECT_EQ(shortcut->lastData, data);
            toasts.clear();
            waitFor(activity->onClick(shortcut));
            // Compared as a whole list: exactly one message, and nothing else from the feature.
            EXPECT_EQ(toasts, QStringList {c.toast});
        }
    }
}

// Walks to both ends of a volume of two chapters and then adds a third.
TEST_F(WriteFeaturesTest, ChapterSwitchingFollowsTheVolume)
{
    auto page = openWith({"previousChapter", "nextChapter", "createChapter"}, QStringLiteral("第一章的字"));
    const std::int64_t first = chapterId;
    // Created after the page has opened, so the next-chapter button must find a chapter that was
    // not there when the bar was built.
    const std::int64_t second = createChapter(QStringLiteral("第二章"), QStringLiteral("第二章的字"));
    ASSERT_NE(icon(button(*page, QStringLiteral("上一章"))), nullptr);
    // The tone is normal although no earlier chapter exists: the icon tells only that a chapter is
    // open, and the end of the volume is found out on click.
    EXPECT_EQ(icon(button(*page, QStringLiteral("上一章")))->body().tone, ActivityWidget::Tone::normal);

    button(*page, QStringLiteral("上一章"))->click();
    EXPECT_TRUE(waitUntil([&] { return toasts.contains(QStringLiteral("没有上一章了")); }));
    button(*page, QStringLiteral("下一章"))->click();
    ASSERT_TRUE(shows(*page, second));
    // Cleared so that the message awaited next can only come from the second click.
    toasts.clear();
    button(*page, QStringLiteral("下一章"))->click();
    EXPECT_TRUE(waitUntil([&] { return toasts.contains(QStringLiteral("没有下一章了")); }));
    button(*page, QStringLiteral("上一章"))->click();
    ASSERT_TRUE(shows(*page, first));

    toasts.clear();
    button(*page, QStringLiteral("新建章节"))->click();
    // Checked without waiting: the message has to be out by the time click() returns, before the
    // new chapter is open.
    EXPECT_EQ(toasts, QStringList {QStringLiteral("新建章节成功")}) << "told at once";
    // The new id is not known here, so it is recognised as neither of the two others. The session
    // may be null for a moment during the switch.
    EXPECT_TRUE(waitUntil([&] {
        const EditSession *session = page->editController()->currentSession();
        return session && session->editId() != first && session->editId() != second;
    }));
}

// The page is opened without a chapter, showing that this feature, unlike the chapter features
// above, does not depend on one.
TEST_F(WriteFeaturesTest, FullScreenSwitchesWithoutAnOpenArticle)
{
    waitFor(kv().setStringList(WriteSettingKey::ShortcutHeader, {"fullscreen"}));
    auto page = openPage();
    QToolButton *full = page->headerShortcuts()->buttons()[0];
    // The starting glyph is remembered instead of written down, so the test asks only that it
    // changes on entering and comes back on leaving.
    const uint enter = icon(full)->body().glyph;
    full->click();
    ASSERT_TRUE(waitUntil([&] { return page->window()->isFullScreen(); }));
    EXPECT_TRUE(waitUntil([&] {
        // The bar and its button are fetched anew on each poll, as the change of window state may
        // have replaced them.
        return page->headerShortcuts() && icon(page->headerShortcuts()->buttons()[0])->body().glyph != enter;
    }));
    page->headerShortcuts()->buttons()[0]->click();
    EXPECT_TRUE(waitUntil([&] { return !page->window()->isFullScreen(); }));
    EXPECT_TRUE(
        waitUntil([&] { return icon(page->headerShortcuts()->buttons()[0])->body().glyph == enter; }));
}

// While the lock is reported, the click must bring a toast and leave the window as it is.
TEST_F(WriteFeaturesTest, FullScreenStaysWhileLockedInTheWriteRoom)
{
    waitFor(kv().setStringList(WriteSettingKey::ShortcutHeader, {"fullscreen"}));
    auto page = openPage();
    auto &services = AppServices::instance();
    // The hook lives in a shared object, so it is kept here and put back at the end. The checks in
    // between are non-fatal, so that last line is reached when one of them fails.
    const auto before = services.inRooming;
    services.inRooming = [] { return true; };
    toasts.clear();
    page->headerShortcuts()->buttons()[0]->click();
    EXPECT_TRUE(waitUntil([&] { return toasts.contains(QStringLiteral("您在小黑屋中，无法切换全屏")); }));
    EXPECT_FALSE(page->window()->isFullScreen());
    services.inRooming = before;
}

// Sends the default key combinations to the editor itself, without any toolbar button, and ends by
// listing the keys that are registered.
TEST_F(WriteFeaturesTest, TheEditorKeysSaveLayOutInsertAndTypePhrases)
{
    auto page = openWith({}, QStringLiteral("第一段"));
    // The first phrase of the list, which gives it the digit 1 used below.
    waitFor(page->vm()->createQuickInput(QStringLiteral("他说：")));
    EditController *editor = page->editController();

    // Ctrl+S hands the typing to the save at once, without a word.
    editor->setSelection(3, 3);
    // Typed right before the key press, so the save has to take the text from the editor and not
    // from what was stored earlier.
    editor->insertContent(QStringLiteral("风"));
    toasts.clear();
    QTest::keyClick(page->editor(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(
        waitUntil([&] { return chapters.getChapterContent(chapterId) == QStringLiteral("第一段风"); }));
    // The toolbar's save button reports success, while the key must stay silent.
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join('|').toStdString();

    QTest::keyClick(page->editor(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return toasts.contains(QStringLiteral("排版完成")); }));
    // The layout puts two full-width spaces in front of the paragraph.
    EXPECT_EQ(editor->getContent(), QStringLiteral("　　第一段风"));

    editor->setContent(QStringLiteral("甲"), 1);
    editor->setSelection(1, 1);
    QTest::keyClick(page->editor(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] {
        // The expected text comes from the divider feature itself, so this checks only that the
        // key inserts it at the caret; its exact form is spelled out in the table test above.
        return editor->getContent() == QStringLiteral("甲") + WriteInsertDivider::dividerText(-1, true);
    })) << editor->getContent().toStdString();

    // The keypad's digit types the phrase too; a digit without a phrase has no key.
    editor->setContent(QStringLiteral("乙"), 1);
    editor->setSelection(1, 1);
    // Qt tells keypad digits apart by a modifier, which is why the phrase needs a second shortcut
    // of its own.
    QTest::keyClick(page->editor(), Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(editor->getContent(), QStringLiteral("乙他说："));
    QStringList keys;
    for (const QShortcut *key : page->editorKeys())
        keys << key->key().toString(QKeySequence::PortableText);
    // Four fixed keys, then a pair for the single phrase: the plain digit and the keypad digit. A
    // second phrase would add two more.
    EXPECT_EQ(keys, (QStringList {"Ctrl+F", "Ctrl+S", "Ctrl+K", "Ctrl+U", "Ctrl+1", "Ctrl+Num+1"}));
}

// Gives two hotkeys one combination and checks that only the save key is created. Two QShortcuts
// on the same keys would be ambiguous in Qt, and neither would be activated in the normal way.
TEST_F(WriteFeaturesTest, AKeyHeldByTwoHotkeysRunsTheFirstOnly)
{
    // The layout key is set to the save key's combination.
    SpecificHotkey &composing = hotkeys().chapterComposing();
    // A copy, taken before the change, so that it still holds the old combination when it is
    // restored.
    const HotKey before = composing.hotKey();
    HotKey taken = hotkeys().saveChapter().hotKey();
    composing.setHotKey(taken);
    // Applies the change before the page opens, since the editor's keys are made from the hotkeys
    // in force at that time.
    waitFor(hotkeys().updateSpecificHotkey(composing));
    // Restores in a destructor, so the shared hotkey is put back even if an assertion leaves the
    // test early. It is declared before the page, so the page is closed first and the key changes
    // afterwards.
    struct Restore
    {
        SpecificHotkey &hotkey;
        HotKey value;
        ~Restore()
        {
            hotkey.setHotKey(value);
            waitFor(hotkeys().updateSpecificHotkey(hotkey));
        }
    } restore {composing, before};

    auto page = openWith({}, QStringLiteral("第一段"));
    page->editController()->setSelection(3, 3);
    page->editController()->insertContent(QStringLiteral("风"));
    toasts.clear();
    QTest::keyClick(page->editor(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(
        waitUntil([&] { return chapters.getChapterContent(chapterId) == QStringLiteral("第一段风"); }));
    // The layout key is not among the editor's keys (below), so nothing more comes of the press.
    EXPECT_TRUE(toasts.isEmpty()) << "the layout key is left out: " << toasts.join('|').toStdString();
    // Had the layout run as well, the paragraph would now start with two full-width spaces.
    EXPECT_EQ(page->editController()->getContent(), QStringLiteral("第一段风"));
    // Names are compared here, not combinations, because both hotkeys have the same combination.
    QStringList names;
    for (const QShortcut *key : page->editorKeys())
        names << key->objectName();
    EXPECT_FALSE(names.contains(Hotkeys::chapterComposingId));
    EXPECT_TRUE(names.contains(Hotkeys::saveChapterId));
}

// Opens three dialogs and two pages in turn from the toolbar. Each dialog is dismissed before the
// next click, so the next lookup cannot find the old one.
TEST_F(WriteFeaturesTest, FeaturesOpenTheDialogsAndPagesOfTheOpenChapter)
{
    TestWindow window;
    // The window's own view is replaced by one on the same navigator whose table knows the two
    // pages these features route to.
    delete window.view;
    // The window is the parent and owns the view.
    auto *view = new NavigatorView(window.navigator,
        PageTable({
            {WriteGlobalSearchPage::route, [] { return new WriteGlobalSearchPage; }, PageTransition::None, 0,
                false},
            {BookPreviewPage::route, [] { return new BookPreviewPage; }, PageTransition::None, 0, false},
        }),
        std::nullopt, window.window);
    view->setGeometry(window.window->rect());
    view->show();
    auto page
        = openWith({"chapterInfo", "wordsInfo", "chapterExport", "openChapterPreview", "openGlobalSearch"},
            "Hello 你好");

    button(*page, QStringLiteral("章/纲信息"))->click();
    auto *info = openDialogIn<WriteChapterInfoDialog>(window.window);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->values().at(0)->text(), QStringLiteral("第一章 风起"));
    info->dismiss();

    button(*page, QStringLiteral("详细字数"))->click();
    auto *words = openDialogIn<WriteWordsInfoDialog>(window.window);
    ASSERT_NE(words, nullptr);
    // The text has five letters, a space and two Chinese characters: 8 with the space and 7
    // without it. The values are compared in the order the dialog shows them.
    EXPECT_EQ(words->valueTexts(), QStringList({"7", "8", "1", "2", "1"}));
    words->dismiss();

    button(*page, QStringLiteral("导出章节"))->click();
    auto *exporting = openDialogIn<ChapterExportDialog>(window.window);
    ASSERT_NE(exporting, nullptr);
    exporting->dismiss();

    button(*page, QStringLiteral("全文搜索"))->click();
    WriteGlobalSearchPage *search = nullptr;
    // Waits for the page to be ready as well as on top, because its view model is read next.
    ASSERT_TRUE(waitUntil([&] {
        search = qobject_cast<WriteGlobalSearchPage *>(view->topWidget());
        return search && search->isReady();
    }));
    EXPECT_EQ(search->vm()->bookId(), bookId);
    Routes::routeBack();
    // Only the address is compared: the page may be deleted on the way back, so it must not be
    // used any more.
    ASSERT_TRUE(waitUntil([&] { return view->topWidget() != search; }));

    button(*page, QStringLiteral("预览章节"))->click();
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<BookPreviewPage *>(view->topWidget()) != nullptr; }));
    // These features toast when they refuse, so an empty list shows that all five accepted the
    // open chapter.
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join('|').toStdString();
}

// Scripts reach the page through ModulePanel and ModuleEditor, so these must point to the open
// page while it lives and fail with a clear message once it has closed.
TEST_F(WriteFeaturesTest, ThePageMountsTheWritingToolsWhileItLives)
{
    // Turns an AppException into its message and a normal return into a marker text, so a call
    // that unexpectedly succeeds shows up as a readable mismatch. Other exceptions pass through.
    auto failure = [](auto call) {
        try {
            call();
        } catch (const AppException &e) {
            return e.message();
        }
        return QStringLiteral("<no failure>");
    };
    {
        // The inner scope closes the page at its end, and the checks after it depend on that.
        auto page = openWith({"format"}, QStringLiteral("开头"));
        EXPECT_EQ(&ModulePanel::pageAction(), static_cast<WritePageAction *>(page.get()));
        EXPECT_EQ(&ModuleEditor::editController(), static_cast<EditActions *>(page->editController()));
    }
    EXPECT_EQ(failure([] { ModuleEditor::editController(); }), QStringLiteral("_Editor未初始化"));
    EXPECT_EQ(failure([] { ModulePanel::pageAction(); }), QStringLiteral("_Panel未初始化"));
    // A native feature run while nothing is mounted fails at its first module.
    auto *format
        = dynamic_cast<ScriptOptimize *>(WriteFeatureRegistry::feature(QStringLiteral("format")).get());
    ASSERT_NE(format, nullptr);
    // The script's only call is on _Composing, so that is the name in the message, although the
    // other modules are not mounted either.
    EXPECT_EQ(failure([&] { waitFor(format->runDirect()); }), QStringLiteral("_Composing未初始化"));
}

// Goes the author's whole way, from the settings dialog to the layout page and its save button,
// and expects the page that stayed open to show the new bars without being reopened.
TEST_F(WriteFeaturesTest, SavingTheLayoutPageRebuildsTheToolbars)
{
    TestWindow window;
    delete window.view;
    // The table holds just the layout page, the only route this test takes.
    auto *view = new NavigatorView(window.navigator,
        PageTable({{WorkspaceSettingPage::route, [] { return new WorkspaceSettingPage; },
            PageTransition::None, 0, false}}),
        std::nullopt, window.window);
    view->setGeometry(window.window->rect());
    view->show();
    auto page = openPage();
    ASSERT_EQ(tooltips(page->headerShortcuts()), (QStringList {"撤销", "重做"}));
    // The layout page opens from the settings dialog's "工作区" row.
    QToolButton *settings = nullptr;
    // The settings button belongs to the header, not to the shortcut bar, so the helper that
    // searches the bar would not find it.
    for (QToolButton *b : page->header()->findChildren<QToolButton *>()) {
        if (b->toolTip() == QStringLiteral("设置"))
            settings = b;
    }
    ASSERT_NE(settings, nullptr);
    settings->click();
    auto *dialog = window.openDialog<WriteSettingDialog>();
    ASSERT_NE(dialog, nullptr);
    sendClick(dialog->workspaceRow());
    WorkspaceSettingPage *layout = nullptr;
    // The view model is used right after this, so being on top is not enough; the page has to be
    // ready.
    ASSERT_TRUE(waitUntil([&] {
        layout = qobject_cast<WorkspaceSettingPage *>(view->topWidget());
        return layout && layout->isReady();
    }));
    // The header's redo place is emptied and the footer gets one-key layout.
    layout->vm()->tapSlot(DisplayArea::header, 6);
    layout->vm()->select(WriteFeatureRegistry::feature(QStringLiteral("format")));
    layout->vm()->tapSlot(DisplayArea::footer, 0);
    layout->saveButton()->press();
    // Saving and rebuilding take time, so the header is polled. The footer is read without a wait,
    // as both bars must have been renewed by then.
    EXPECT_TRUE(waitUntil([&] { return tooltips(page->headerShortcuts()) == QStringList {"撤销"}; }));
    EXPECT_EQ(tooltips(page->footerShortcuts()), (QStringList {"一键排版", "日夜切换", "快捷输入"}));
}

// Imports the same file twice: once with the chapter left open, and once with another chapter
// opened while the picker is still up.
TEST_F(WriteFeaturesTest, ImportedTextGoesIntoTheChapterItWasAskedFor)
{
    auto page = openWith({}, QStringLiteral("第一章的字"));
    const std::int64_t first = chapterId;
    const std::int64_t second = createChapter(QStringLiteral("第二章"), QStringLiteral("第二章的字"));
    const QString file = path(QStringLiteral("导入.txt"));
    {
        // The inner scope closes the file, which flushes it to disk before the import reads it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QStringLiteral("新来的字").toUtf8());
    }
    // Declared before the restorer, so it is destroyed after the old picker is back and the
    // installed pointer never dangles.
    PickerStandIn picker;
    picker.answer = QStringList {file};
    struct Restore
    {
        FileDialogs *previous;
        ~Restore() { FileDialogs::install(previous); }
    } restore {FileDialogs::installed()};
    FileDialogs::install(&picker);
    EditController *editor = page->editController();
    // The import is called on the base controller, but the worker can be set only on the desktop
    // one, hence the cast.
    auto *importing = dynamic_cast<DesktopEditController *>(editor);
    ASSERT_NE(importing, nullptr);
    importing->setWorker(process.get());

    // The chapter stays open: the text goes at its end.
    waitFor(editor->importText());
    EXPECT_EQ(editor->getContent(), QStringLiteral("第一章的字新来的字"));
    const QString dropped = QStringLiteral("原章节或大纲已关闭，导入的文本未插入");
    EXPECT_FALSE(toasts.contains(dropped));

    // The author opens another chapter before the file is read: the text goes nowhere.
    WritePage *shown = page.get();
    // The lambda is a coroutine and reads its captures from the closure, not from its own frame.
    // Keeping it in the picker, which outlives the wait below, holds them valid after it suspends.
    picker.whilePicking = [shown, second]() -> QCoro::Task<void> {
        auto opening = shown->vm()->openChapter(0, second);
        co_await std::move(opening);
    };
    waitFor(editor->importText());
    // Makes sure the switch really happened; otherwise the text check would look at the wrong
    // chapter.
    ASSERT_TRUE(shows(*page, second));
    EXPECT_EQ(editor->getContent(), QStringLiteral("第二章的字"));
    EXPECT_TRUE(toasts.contains(dropped)) << toasts.join('|').toStdString();
    // The first chapter must hold the imported text exactly once, from the first import. Twice
    // would mean that the second one was written into it behind the author's back.
    EXPECT_TRUE(
        waitUntil([&] { return chapters.getChapterContent(first) == QStringLiteral("第一章的字新来的字"); }));
    EXPECT_EQ(chapters.getChapterContent(second), QStringLiteral("第二章的字"));
}

// Showing the strip must scroll the caret back into view, so the test first moves the caret out of
// sight on purpose.
TEST_F(WriteFeaturesTest, TheQuickInputStripBringsTheCaretIntoView)
{
    QStringList lines;
    // Two hundred paragraphs make the text far taller than the view, so its end cannot be visible
    // when the top is.
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("第%1段").arg(i);
    const QString text = lines.join(QLatin1Char('\n'));
    auto page = openWith({"switchQuickInput"}, text);
    EditController *editor = page->editController();
    InputArea *area = editor->inputOpt();
    ASSERT_NE(area, nullptr);
    area->showKeyboard();
    ASSERT_TRUE(waitUntil([&] { return area->hasFocus(); }));
    // The position after the last character, where the caret lies on the last line.
    const int end = int(text.size());
    // Maps the caret's rectangle from the content field to the viewport and demands that all of it
    // lies inside; a caret cut off at the edge counts as hidden.
    const auto caretShown = [&] {
        const QRect caret = area->contentField()->caretRect(end).toAlignedRect();
        const QPoint at = area->contentField()->mapTo(area->scrollArea()->viewport(), caret.topLeft());
        return area->scrollArea()->viewport()->rect().contains(QRect(at, caret.size()));
    };
    editor->setSelection(end, end);
    // The selection brings its caret into view first; then the list is scrolled back to the top.
    ASSERT_TRUE(waitUntil(caretShown));
    area->scrollToPercent(0);
    // Without this check the test could pass with the caret visible all along and the strip doing
    // nothing.
    ASSERT_FALSE(caretShown()) << "the caret starts out of view";
    QTest::mouseClick(button(*page, QStringLiteral("快捷输入")), Qt::LeftButton);
    // Both are polled together, since the scroll may come after the strip has appeared.
    EXPECT_TRUE(waitUntil([&] { return page->quickInputStrip() != nullptr && caretShown(); }));
}

} // namespace
