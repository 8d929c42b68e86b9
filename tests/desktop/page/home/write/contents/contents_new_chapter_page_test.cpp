/*
 * Opens the whole writing page on a stored chapter and makes new chapters from it, checking where
 * they are stored, that the editor switches to them, and which widget has the keyboard afterwards.
 * Each test opens the page, triggers a creation by a click or a menu action, and waits until the
 * page's writer model holds a session of another chapter. Only then are the editor, the focus and
 * the store compared, since creation and opening finish through the event loop. The last test runs
 * one script of typed keys over several ways to make a chapter.
 */
#include "desktop/page/home/write/contents/chapter_contents_view.h"
#include "desktop/page/home/write/contents/contents_list_model.h"
#include "desktop/page/home/write/contents/contents_list_view.h"
#include "desktop/page/home/write/write_page_fixture.h"
#include "desktop/page/home/write/write_shortcut_bar.h"
#include "entity/vo/contents_chapter_vo.h"
#include "module/book/outline_manager.h"
#include "module/book/volume_manager.h"
#include "module/write/session/chapter_session.h"
#include "module/write/session/outline_session.h"
#include "module/write/write_setting.h"
#include "testkit/case_name.h"
#include "testkit/wait.h"
#include "tool/storage/local_value_storage.h"
#include "widget/editor/editor_editable_text.h"
#include "widget/editor/input_area.h"
#include "widget/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Adds volumes to the writing page's fixture, which supplies the book, the chapter manager, the
// page and the recorded toasts used below.
class ContentsNewChapterOnPageTest : public WritePageTest
{
protected:
    VolumeManager volumes {&clock};
};

// "新建章" puts the chapter into the volume of the chapter in the editor's current tab; with an
// outline in that tab it goes to the book's top level. Either way the editor opens it.
TEST_F(ContentsNewChapterOnPageTest, NewChapterFollowsTheCurrentTabAndOpensInTheEditor)
{
    // The cases run one after the other on the same book, so the second finds the volume and
    // chapters of the first. Each makes a volume with a name of its own and compares by the ids it
    // got itself.
    struct Case
    {
        const char *name;
        bool outlineOpen;
        const char *volume;
    };
    const Case cases[] = {
        {"chapter of a volume in the current tab", false, "第一卷"},
        {"outline in the current tab", true, "第二卷"},
    };
    for (const Case &c : cases) {
        const std::int64_t volumeId = waitFor(volumes.createVolume(bookId, QString::fromUtf8(c.volume))).id;
        const std::int64_t written
            = waitFor(chapters.createNewChapter(
                          bookId, volumeId, QStringLiteral("第1章 开端"), QStringLiteral("正文"), false, 2))
                  .id;
        // The page lives for one pass of the loop, so the next case starts with a new one opened
        // on its own chapter.
        auto page = openPage(written);
        ASSERT_TRUE(shows(*page, written)) << c.name;
        WriterModel *model = page->vm()->writerModel();
        if (c.outlineOpen) {
            const std::int64_t outlineId
                = waitFor(outlineManager().createNewOutline(bookId, 1, QStringLiteral("主线"), QString(), 0))
                      .id;
            WriteOutlineParam param;
            param.bookId = bookId;
            param.outlineId = outlineId;
            ASSERT_TRUE(waitFor(model->openOutline(param))) << c.name;
            // The click must not come before the outline is the current session, or the chapter
            // opened first would still decide the volume.
            ASSERT_TRUE(waitUntil([&] {
                return qobject_cast<OutlineSession *>(model->sessionOpt()) != nullptr;
            })) << c.name;
        }
        ChapterContentsView *contents = page->contentsView();
        ASSERT_NE(contents, nullptr) << c.name;
        ASSERT_TRUE(waitUntil([&] { return contents->listModel()->rowCount() > 0; })) << c.name;

        QTest::mouseClick(contents->newChapterButton(), Qt::LeftButton);
        // The session must be a chapter's, not the one written before, and the editor must have
        // its input. In the outline case the cast gives null until the new chapter has replaced
        // the outline.
        ASSERT_TRUE(waitUntil([&] {
            auto *chapter = qobject_cast<ChapterSession *>(model->sessionOpt());
            return chapter && chapter->editId() != written && page->editController()->inputOpt();
        })) << c.name;
        auto *opened = qobject_cast<ChapterSession *>(model->sessionOpt());
        const std::int64_t created = opened->editId();
        const std::optional<BookChapterPo> row = chapters.getChapter(created);
        ASSERT_TRUE(row.has_value()) << c.name;
        // With the outline open the result is 0 although the book has volumes and a chapter of one
        // was opened before it; otherwise it is the id of the volume made in this pass.
        const std::int64_t expected = c.outlineOpen ? 0 : volumeId;
        EXPECT_EQ(row->volumeId, expected) << c.name;
        // The stored row and the open session each carry the volume, and the two must agree.
        EXPECT_EQ(opened->param().volumeId, expected) << c.name;
        EXPECT_EQ(row->bookId, bookId) << c.name;
        EXPECT_EQ(page->editController()->getTitle(), row->title) << c.name;
        EXPECT_TRUE(page->editController()->getContent().isEmpty()) << c.name;
        EXPECT_TRUE(toasts.isEmpty()) << c.name << ": " << toasts.join(QLatin1Char('|')).toStdString();
        // The tree lists the new chapter.
        EXPECT_TRUE(waitUntil([&] {
            for (int i = 0; i < contents->listModel()->rowCount(); ++i) {
                if (contents->listModel()->index(i).data().toString() == row->title)
                    return true;
            }
            return false;
        })) << c.name;
    }
}

// A click on "新建章" leaves the keyboard where it was: the space bar then types into the chapter
// instead of pressing the button again.
TEST_F(ContentsNewChapterOnPageTest, TheSpaceBarAfterANewChapterMakesNoOther)
{
    const std::int64_t written
        = waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("第1章"), QString(), false, 2)).id;
    auto page = openPage(written);
    ASSERT_TRUE(shows(*page, written));
    WriterModel *model = page->vm()->writerModel();
    ChapterContentsView *contents = page->contentsView();
    ASSERT_NE(contents, nullptr);
    // Puts the keyboard into the editor first, so that there is a focus the click could wrongly
    // take away.
    page->editController()->showKeyboard();
    QWidget *typing = QApplication::focusWidget();
    ASSERT_NE(typing, nullptr);

    QTest::mouseClick(contents->newChapterButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        auto *chapter = qobject_cast<ChapterSession *>(model->sessionOpt());
        return chapter && chapter->editId() != written;
    }));
    const std::int64_t created = model->sessionOpt()->editId();
    // Counted after the first creation, so any difference at the end can come only from the space
    // bar.
    const qint64 count = scalar(QStringLiteral("SELECT count(*) FROM `book_chapter`"));
    EXPECT_NE(QApplication::focusWidget(), contents->newChapterButton());
    // With no widget focused the key goes to the page itself, as keyClick() needs a widget to send
    // to.
    QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : page.get();
    QTest::keyClick(focused, Qt::Key_Space);
    // A second chapter would be made through the event loop, so events get time to run before the
    // session and the count are compared.
    settleEvents(300);
    EXPECT_EQ(model->sessionOpt()->editId(), created);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM `book_chapter`")), count)
        << "no chapter made by the space bar";
}

} // namespace

namespace {

// Every way of making a chapter from the writing page.
enum class NewChapterWay { headerButton, addRow, afterThisChapter, toolbarFeature };

// One way of making a chapter, with the name its test run carries.
struct NewChapterCase
{
    const char *name;
    NewChapterWay way;
};

// GoogleTest finds this overload by the argument's type and prints the name in failures, in place
// of the raw bytes of the struct.
void PrintTo(const NewChapterCase &c, std::ostream *os)
{
    *os << c.name;
}

// TEST_P needs a fixture that is both a test and a source of parameters; the page's fixture gives
// the first and WithParamInterface the second.
class NewChapterKeyboardTable
    : public ContentsNewChapterOnPageTest
    , public ::testing::WithParamInterface<NewChapterCase>
{
protected:
    // Keys pressed on the keyboard: the window hands each to the widget that has the keyboard.
    static void pressKeys(QWidget *window, const QString &text)
    {
        // The space is sent with its real key code, because a focused button reacts to that key
        // and not to the text; the other characters matter only by their text. Characters are
        // taken one QChar at a time, so the text must not hold any that need two.
        for (const QChar c : text) {
            const Qt::Key key = c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, window->windowHandle(), key, QString(c), Qt::NoModifier);
        }
    }

    // Gives the first row that `wanted` accepts, or -1 when there is none; callers assert that
    // before using the row.
    static int rowOf(const ContentsListModel *rows, const std::function<bool(const ContentsVo *)> &wanted)
    {
        for (int i = 0; i < rows->rowCount(); ++i) {
            if (wanted(rows->row(i)))
                return i;
        }
        return -1;
    }
};

// A new chapter opens with the caret at the end of its title, where the author names it: what the
// author types next is the chapter's, Enter goes on to its text, and both are stored.
TEST_P(NewChapterKeyboardTable, TheNewChapterTakesTheKeysTypedNext)
{
    const NewChapterCase &c = GetParam();
    // The shortcut has to be in the settings before the page is opened, as its button is looked up
    // in the header bar later.
    if (c.way == NewChapterWay::toolbarFeature)
        waitFor(kv().setStringList(WriteSettingKey::ShortcutHeader, {QStringLiteral("createChapter")}));
    const std::int64_t written = waitFor(
        chapters.createNewChapter(bookId, 0, QStringLiteral("第1章"), QStringLiteral("旧文"), false, 2))
                                     .id;
    auto page = openPage(written);
    ASSERT_TRUE(shows(*page, written));
    // Qt reports a focus widget only in an active window, so the focus checks below depend on this
    // wait.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    WriterModel *model = page->vm()->writerModel();
    ChapterContentsView *contents = page->contentsView();
    ASSERT_NE(contents, nullptr);
    ASSERT_TRUE(waitUntil([&] { return contents->listModel()->rowCount() > 0; }));
    // The author was writing in the chapter open so far.
    page->editController()->showKeyboard();
    ASSERT_TRUE(waitUntil([&] { return page->editController()->hasFocus(); }));
    // Taken before the creation, so the final count must be exactly one higher.
    const qint64 before = scalar(QStringLiteral("SELECT count(*) FROM `book_chapter`"));

    switch (c.way) {
    case NewChapterWay::headerButton:
        QTest::mouseClick(contents->newChapterButton(), Qt::LeftButton);
        break;
    case NewChapterWay::addRow: {
        // The book has no volume here, so the first add row found is that of the top level.
        const int add = rowOf(contents->listModel(),
            [](const ContentsVo *row) { return dynamic_cast<const ContentsChapterAddVo *>(row); });
        ASSERT_GE(add, 0);
        ContentsListView *list = contents->list();
        // The click needs a real place in the viewport: a row that is not laid out would give an
        // invalid rectangle.
        const QRect place = list->visualRect(contents->listModel()->index(add));
        ASSERT_TRUE(place.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
        break;
    }
    case NewChapterWay::afterThisChapter: {
        const int row = rowOf(contents->listModel(), [written](const ContentsVo *vo) {
            const auto *chapter = dynamic_cast<const ContentsChapterSortVo *>(vo);
            return chapter && chapter->id == written;
        });
        ASSERT_GE(row, 0);
        // The menu is owned here and is never popped up; its action is triggered directly.
        std::unique_ptr<QMenu> menu(contents->createRowMenu(row));
        QAction *after = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("本章后新建"))
                after = action;
        }
        ASSERT_NE(after, nullptr);
        after->trigger();
        break;
    }
    case NewChapterWay::toolbarFeature: {
        QToolButton *create = nullptr;
        // The button is found by its tooltip, as the bar may hold others beside it.
        for (QToolButton *button : page->headerShortcuts()->buttons()) {
            if (button->toolTip() == QStringLiteral("新建章节"))
                create = button;
        }
        ASSERT_NE(create, nullptr);
        QTest::mouseClick(create, Qt::LeftButton);
        break;
    }
    }
    ASSERT_TRUE(waitUntil([&] {
        auto *chapter = qobject_cast<ChapterSession *>(model->sessionOpt());
        return chapter && chapter->editId() != written && page->editController()->inputOpt();
    }));
    const std::int64_t created = model->sessionOpt()->editId();
    // Read only after the wait above, whose last condition makes sure that there is an input area.
    InputArea *area = page->editController()->inputOpt();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == area->titleField(); }))
        << "the new chapter takes the keyboard";
    const QString title = area->titleField()->text();
    // The chapter open before is "第1章", so the title suggested for the next one is "第2章".
    EXPECT_EQ(title.toStdString(), "第2章");
    EXPECT_EQ(area->titleField()->cursorPosition(), title.size()) << "the caret at the end of the title";

    // The leading space is a test too: had the clicked button kept the keyboard, it would press
    // that button again. In the title it gives "第2章 风起".
    pressKeys(page->window(), QStringLiteral(" 风起"));
    QTest::keyClick(page->window()->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), area->contentField()) << "Enter goes on to the text";
    pressKeys(page->window(), QStringLiteral("正文。"));
    // The text starts with the editor's paragraph indent.
    const QString text = QStringLiteral("　　正文。");
    // Both sides are turned into std::string so that a failure prints readable text.
    EXPECT_EQ(
        page->editController()->getTitle().toStdString(), (title + QStringLiteral(" 风起")).toStdString());
    EXPECT_EQ(page->editController()->getContent().toStdString(), text.toStdString());

    // What was typed is first compared in the editor. Saving comes next, so the reads below check
    // the store.
    waitFor(model->saveAll());
    const std::optional<BookChapterPo> row = chapters.getChapter(created);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->title.toStdString(), (title + QStringLiteral(" 风起")).toStdString());
    EXPECT_EQ(chapters.getChapterContent(created).value_or(QString()).toStdString(), text.toStdString());
    // The old text must still be exactly as created: neither the typed keys nor the saving of all
    // sessions may have touched it.
    EXPECT_EQ(chapters.getChapterContent(written).value_or(QString()), QStringLiteral("旧文"))
        << "the chapter left keeps its text";
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM `book_chapter`")), before + 1)
        << "one chapter made";
}

// The names double as the suffixes of the test names, where GoogleTest accepts only letters,
// digits and underscores, hence no spaces in them.
INSTANTIATE_TEST_SUITE_P(Ways, NewChapterKeyboardTable,
    ::testing::Values(NewChapterCase {"HeaderButton", NewChapterWay::headerButton},
        NewChapterCase {"AddRow", NewChapterWay::addRow},
        NewChapterCase {"AfterThisChapter", NewChapterWay::afterThisChapter},
        NewChapterCase {"ToolbarFeature", NewChapterWay::toolbarFeature}),
    testkit::CaseName());

} // namespace
