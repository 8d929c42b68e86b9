/*
 * Builds the contents panel of the writing page over a book store and checks the rows it lists,
 * the menus it offers and the data it writes back. Each test fills the store through the managers,
 * sets the chapter being written, and then opens the panel, which asks for that chapter through a
 * callback. Actions go in through the view model or as row clicks and mouse events; results are
 * read from the list model, from the store, and from what the fixture recorded of opened chapters,
 * questions and failure toasts. Store changes reach the list later, so the tests poll for them
 * instead of comparing at once.
 */
#include "desktop/page/home/write/contents/chapter_contents_view.h"
#include "desktop/page/home/write/contents/contents_item_delegate.h"
#include "desktop/page/home/write/contents/contents_list_model.h"
#include "desktop/page/home/write/contents/contents_list_view.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/book/volume_manager.h"
#include "testkit/book/book_store_fixture.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/window_fixture.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

// The rows of the panel's list as the author reads them: "[卷]" volumes, titles, "+" add rows.
QString shown(const ContentsListModel *model)
{
    // Volumes and chapters are read through the model's index data, the add rows by kind only. An
    // open volume with one chapter, followed by a top-level chapter, gives "[第一卷] 开端 + 番外 +": the
    // first "+" belongs to the volume and the last to the book, which only their position tells.
    QStringList parts;
    for (int i = 0; i < model->rowCount(); ++i) {
        const ContentsVo *row = model->row(i);
        switch (ContentsListModel::kindOf(row)) {
        case ContentsListModel::VolumeRow:
            parts << QStringLiteral("[%1]").arg(model->index(i).data().toString());
            break;
        case ContentsListModel::ChapterRow:
            parts << model->index(i).data().toString();
            break;
        case ContentsListModel::AddRow:
            parts << QStringLiteral("+");
            break;
        }
    }
    // An empty list gives an empty string, while a book without chapters still gives "+" for its
    // add row.
    return parts.join(QLatin1Char(' '));
}

// Holds the state that the panel's callbacks and the test bodies share. A test first fills the
// store and sets `writing`, then calls open(); afterwards the callbacks change `writing` and
// append to `opened`, `asked` and `failures`, which the test compares.
class ChapterContentsViewTest : public BookStoreFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the book created below is already written to its
        // store.
        BookStoreFixture::SetUp();
        window = std::make_unique<TestWindow>();
        bookId = waitFor(books.create(QStringLiteral("长夜"), FileValue {}, QStringLiteral("简介"))).id;
        // The toast source is reached through a static instance, so the connection hangs on
        // `toastContext`: it ends with this fixture and no later toast can reach a destroyed test.
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &toastContext,
            [this](const QString &text, Toasts::Kind kind, int) {
                // Other kinds of toast are dropped, so an empty `failures` says only that nothing
                // was reported as failed.
                if (kind == Toasts::Fail)
                    failures << text;
            });
    }

    void TearDown() override
    {
        // The panel is destroyed before the window it was built with. In the other order a window
        // that is its Qt parent would delete it, and the unique_ptr would then delete it a second
        // time.
        panel.reset();
        window.reset();
        BookStoreFixture::TearDown();
    }

    // The panel in the test window, opened at the chapter `writing` holds, shown once built.
    void open()
    {
        // The callback reads `writing` at the moment it is asked, so a test moves the page to
        // another chapter just by assigning the member.
        panel = std::make_unique<ChapterContentsView>(
            bookId, false, [this] { return writing; }, window->window);
        // The fixed height decides which rows are on screen: two rows fit without scrolling, while
        // row 50 of 61 lies below the visible part.
        panel->setGeometry(0, 0, 280, 600);
        panel->show();
        // Takes the place of the page's editor: it notes the request as "volume/chapter", with
        // volume 0 for the book's top level, and makes that chapter the one being written, so the
        // panel's next question gets the new id.
        vm()->setOpenChapter([this](std::int64_t volumeId, std::int64_t chapterId) -> QCoro::Task<> {
            opened << QStringLiteral("%1/%2").arg(volumeId).arg(chapterId);
            writing = chapterId;
            co_return;
        });
        // Answers the panel's confirmation at once with `answer` and keeps the title, so a test
        // can check which question was asked and also play the author who cancels.
        vm()->setConfirm([this](QString title, QString) -> QCoro::Task<bool> {
            asked << title;
            co_return answer;
        });
        // A fatal assertion in a helper leaves only the helper: if the list is never built, open()
        // returns and the test body still goes on. Tests therefore compare the list themselves
        // after this call.
        ASSERT_TRUE(waitUntil([this] { return vm()->contents()->hasBuilt(); }));
    }

    // The cast is unchecked and relies on the panel's base view model being a
    // ChapterContentsViewVm.
    ChapterContentsViewVm *vm() const { return static_cast<ChapterContentsViewVm *>(panel->baseVm()); }
    const ContentsListModel *list() const { return panel->listModel(); }
    // Polls until the rows read exactly as `text`, for changes that reach the list through the
    // event loop. Where a change must be there at once, the tests compare shown() directly.
    bool listShows(const QString &text)
    {
        return waitUntil([&] { return shown(list()) == text; });
    }

    ChapterManager chapters {&clock};
    VolumeManager volumes {&clock};
    BookManager books {&clock};
    std::unique_ptr<TestWindow> window;
    std::unique_ptr<ChapterContentsView> panel;
    QObject toastContext;
    std::int64_t bookId = 0;
    // Stays 0 in tests that open the panel with no chapter being written.
    std::int64_t writing = 0;
    QStringList opened;
    QStringList asked;
    QStringList failures;
    // Questions are accepted unless a test sets this to false first.
    bool answer = true;
};

TEST_F(ChapterContentsViewTest, ListsVolumesAndChaptersOfTheBook)
{
    // Only the chapter inside the volume is the one being written, and this is what makes the
    // volume start open.
    const std::int64_t volumeId = waitFor(volumes.createVolume(bookId, QStringLiteral("第一卷"))).id;
    writing = waitFor(chapters.createNewChapter(bookId, volumeId, QStringLiteral("开端"), {}, false, 0)).id;
    waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("番外"), {}, false, 12));
    open();
    EXPECT_EQ(shown(list()), "[第一卷] 开端 + 番外 +") << "the volume of the chapter being written is open";
    // The five rows are the volume, its chapter, its add row, the top-level chapter and the book's
    // add row. The indices below count in this order, so row 3 is "番外".
    EXPECT_EQ(list()->rowCount(), 5);
    // The flag switches the counts on: a volume then shows its number of chapters and a chapter
    // its number of words, with "/" in place of 0. With the flag off the same 12-word chapter
    // gives an empty text.
    EXPECT_EQ(ContentsItemDelegate::trailingText(list()->row(0), true), "1章");
    EXPECT_EQ(ContentsItemDelegate::trailingText(list()->row(1), true), "/") << "an empty chapter";
    EXPECT_EQ(ContentsItemDelegate::trailingText(list()->row(3), true), "12");
    EXPECT_EQ(ContentsItemDelegate::trailingText(list()->row(3), false), "");

    // A tap on the volume row collapses it in place.
    panel->list()->rowClicked(0, ContentsListView::Area::Body, {});
    // Collapsing removes the volume's chapter and its add row together, five rows becoming three.
    // There is no wait before this check, so the click has to take effect within the call.
    EXPECT_EQ(shown(list()), "[第一卷] 番外 +");
}

// New rows are laid out as they come, so the frame that follows shows them: the list does not
// wait a turn of the loop with its old layout.
TEST_F(ChapterContentsViewTest, NewRowsAreLaidOutAsTheyCome)
{
    // One chapter and the add row make a list that needs no scrolling, so the scroll range starts
    // at 0 and has to grow as chapters come.
    writing = waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("第0章"), {}, false, 0)).id;
    open();
    ASSERT_EQ(shown(list()), "第0章 +");
    ContentsListView *view = panel->list();
    ASSERT_EQ(view->verticalScrollBar()->maximum(), 0) << "two rows fit";
    // At each new set of rows the list can already scroll as far as those rows need.
    QStringList stale;
    // Slots run in the order they were connected. The view was attached to the model before this
    // lambda, so here it has already handled the reset and its scroll range must fit the new rows.
    QObject::connect(list(), &QAbstractItemModel::modelReset, panel.get(), [this, view, &stale] {
        const int rows = list()->rowCount();
        // The range is the height of the rows plus the foot space, less the viewport's height, and
        // never below 0. While everything fits the subtraction is negative and the wanted maximum
        // stays 0.
        const int wanted = std::max(0,
            rows * ContentsItemDelegate::rowHeight + ContentsListView::footSpace
                - view->viewport()->height());
        // Each mismatch is kept as text instead of failing in the slot, so the assertion at the
        // end shows at which row counts the layout lagged behind.
        if (view->verticalScrollBar()->maximum() != wanted)
            stale << QStringLiteral("%1 rows: %2 of %3")
                         .arg(rows)
                         .arg(view->verticalScrollBar()->maximum())
                         .arg(wanted);
    });
    for (int i = 1; i <= 20; ++i)
        waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("第%1章").arg(i), {}, false, 0));
    // 22 is the first chapter, the 20 added ones and the add row.
    ASSERT_TRUE(waitUntil([this] { return list()->rowCount() == 22; }));
    EXPECT_TRUE(stale.isEmpty()) << stale.join(QStringLiteral("; ")).toStdString();
}

// The rows come before their documents' sync state: until it is known a row draws no mark (never a
// false "synced"), and the list repaints its rows when the marks come.
TEST_F(ChapterContentsViewTest, RowsDrawTheirSyncMarksOnceKnown)
{
    // One input set for syncMark() with the mark it must give. The cases fix the precedence: a
    // guest gets Synced even with a conflict and nothing read, then an unread state gives Unknown,
    // then a conflict wins over a pending change.
    struct Case
    {
        const char *name;
        std::int64_t change;
        std::int64_t conflict;
        bool known;
        bool guest;
        ContentsItemDelegate::SyncMark mark;
    };
    using Mark = ContentsItemDelegate::SyncMark;
    const Case cases[] = {
        {"not read yet", 0, 0, false, false, Mark::Unknown},
        {"synced", 0, 0, true, false, Mark::Synced},
        {"waiting for upload", 4, 0, true, false, Mark::Waiting},
        {"in conflict", 4, 4, true, false, Mark::Conflict},
        {"guest shows every chapter synced", 4, 4, false, true, Mark::Synced},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContentsItemDelegate::syncMark(c.change, c.conflict, c.known, c.guest), c.mark);
    }

    // The panel is built by hand here, because open() returns only after the first rows were built
    // and spies set after it would miss those signals.
    writing = waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("开端"), {}, false, 0)).id;
    // The first rows are read once the event loop runs: the list is watched before that.
    panel = std::make_unique<ChapterContentsView>(
        bookId, false, [this] { return writing; }, window->window);
    QSignalSpy repainted(panel->listModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy relisted(panel->listModel(), &QAbstractItemModel::modelReset);
    panel->setGeometry(0, 0, 280, 600);
    panel->show();
    // A row that is not a chapter with sync data counts as not known, since the cast then gives
    // null.
    const auto known = [this] {
        const auto *row = dynamic_cast<const ContentsChapterWithSyncVo *>(list()->row(0));
        return row && row->syncKnown;
    };
    // On a busy machine the rows may come with their marks already read: nothing to draw again.
    const bool knownAtOnce = known();
    ASSERT_TRUE(waitUntil(known));
    if (knownAtOnce)
        return;
    // No repaint signal means the marks came with a reset instead of an update in place.
    if (repainted.isEmpty()) {
        // The new chapter's notice started a newer read, which dropped the marks read and listed the
        // rows again with their marks.
        EXPECT_GE(relisted.size(), 2);
        return;
    }
    // The arguments of dataChanged are its first and last index. With one chapter and the add row
    // the last signal must span rows 0 to 1, the whole list.
    EXPECT_EQ(repainted.last().at(0).toModelIndex().row(), 0);
    EXPECT_EQ(repainted.last().at(1).toModelIndex().row(), list()->rowCount() - 1);
}

TEST_F(ChapterContentsViewTest, CreatesRenamesAndDeletesChaptersThroughTheViewModel)
{
    open();
    ASSERT_EQ(shown(list()), "+");
    // Two quick requests create two chapters one after the other and open each.
    auto a = vm()->createChapter(0);
    // The second request is made before the first is awaited, so the two overlap. Each must still
    // get its own chapter, title and opening, in the order asked.
    auto b = vm()->createChapter(0);
    waitFor(std::move(a));
    waitFor(std::move(b));
    ASSERT_EQ(opened.size(), 2);
    ASSERT_TRUE(listShows("第一章 第二章 +"));
    // The opening callback stored the id of the chapter opened last, which is the second one.
    const std::int64_t second = writing;
    EXPECT_EQ(opened.at(1), QStringLiteral("0/%1").arg(second));

    EXPECT_TRUE(waitFor(vm()->renameChapter(second, QStringLiteral("风起"))));
    EXPECT_TRUE(listShows("第一章 风起 +"));
    EXPECT_FALSE(waitFor(vm()->renameChapter(second, QStringLiteral("  ")))) << "an empty title is refused";

    answer = false;
    EXPECT_FALSE(waitFor(vm()->deleteChapter(second)));
    // Only the cancelled request has been made so far, hence one question. The later deletion asks
    // again, after this comparison.
    EXPECT_EQ(asked, QStringList({"删除章节"}));
    EXPECT_TRUE(chapters.getChapter(second).has_value()) << "a cancelled question deletes nothing";
    answer = true;
    EXPECT_TRUE(waitFor(vm()->deleteChapter(second)));
    EXPECT_TRUE(listShows("第一章 +"));
    // The blank title was refused and a deletion was cancelled, yet neither may raise a failure
    // toast.
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChapterContentsViewTest, CreatesRenamesAndDeletesVolumes)
{
    open();
    EXPECT_TRUE(waitFor(vm()->createVolume(QStringLiteral("第一卷"))));
    ASSERT_TRUE(listShows("[第一卷] +"));
    // createVolume() reports only success, so the new volume's id is taken from its row.
    const std::int64_t volumeId = list()->row(0)->contentsId();
    // The add row inside the volume creates there.
    panel->list()->rowClicked(0, ContentsListView::Area::Body, {});
    ASSERT_TRUE(listShows("[第一卷] + +"));
    waitFor(vm()->createChapter(volumeId));
    ASSERT_TRUE(listShows("[第一卷] 第一章 + +"));
    EXPECT_TRUE(waitFor(vm()->renameVolume(volumeId, QStringLiteral("卷一 初入江湖"))));
    ASSERT_TRUE(listShows("[卷一 初入江湖] 第一章 + +"));
    EXPECT_TRUE(waitFor(vm()->deleteVolume(volumeId)));
    // Creating and renaming ask nothing; the volume's deletion is the one question, answered with
    // yes by default.
    EXPECT_EQ(asked, QStringList({"删除卷"}));
    EXPECT_TRUE(listShows("+"));
    EXPECT_EQ(chapters.getChapterTrashVos(bookId).size(), 1) << "its chapter went to the trash with it";
}

TEST_F(ChapterContentsViewTest, FailuresShowAsToastsAndKeepTheList)
{
    writing = waitFor(chapters.createEmptyChapter(bookId, 0)).id;
    open();
    ASSERT_TRUE(listShows("第一章 +"));
    // A chapter that another device deleted meanwhile.
    EXPECT_FALSE(waitFor(vm()->renameChapter(987654, QStringLiteral("新名"))));
    EXPECT_FALSE(waitFor(vm()->deleteChapter(987654)));
    ASSERT_EQ(failures.size(), 2);
    EXPECT_FALSE(failures.at(0).isEmpty());
    EXPECT_EQ(shown(list()), "第一章 +");
    // Creating in a volume that is gone.
    waitFor(vm()->createChapter(987654));
    // The third toast comes from the refused creation. As no chapter was made, the editor must not
    // have been asked to open one.
    EXPECT_EQ(failures.size(), 3);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ChapterContentsViewTest, TappingAChapterSwitchesTheEditorUnlessItIsOpen)
{
    const std::int64_t first = waitFor(chapters.createEmptyChapter(bookId, 0)).id;
    const std::int64_t second = waitFor(chapters.createEmptyChapter(bookId, 0)).id;
    writing = first;
    open();
    panel->list()->rowClicked(0, ContentsListView::Area::Body, {});
    // That nothing happens cannot be polled for, so the pending events are run once to let a
    // wrongly started opening show itself before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty()) << "the chapter already open is not reopened";
    panel->list()->rowClicked(1, ContentsListView::Area::Body, {});
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList({QStringLiteral("0/%1").arg(second)}));
    // The opening callback changed `writing`, and the model has to follow it without being
    // refreshed by the test: the id is the second chapter's and its row is 1.
    EXPECT_EQ(vm()->contents()->writingId(), second);
    EXPECT_EQ(vm()->contents()->writingIndex().value_or(-1), 1);
}

TEST_F(ChapterContentsViewTest, OrderAndCountSwitchesAreRememberedPerBookAndMachine)
{
    // A second book is needed to show that the switch is stored under a key of its own book.
    const std::int64_t otherBook = waitFor(books.create(QStringLiteral("另一本"), FileValue {}, {})).id;
    waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("甲"), {}, false, 0));
    waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("乙"), {}, false, 0));
    open();
    ASSERT_EQ(shown(list()), "甲 乙 +");
    vm()->toggleReverse();
    EXPECT_TRUE(listShows("+ 乙 甲"));
    // The key of the toggled book now exists while the other book's does not.
    EXPECT_TRUE(kv().containsKey(ChapterContentsViewVm::reverseKey(bookId)));
    EXPECT_FALSE(kv().containsKey(ChapterContentsViewVm::reverseKey(otherBook)));
    EXPECT_TRUE(vm()->showWords());
    vm()->toggleShowWords();

    // Reopened: reverse order and hidden counts stay.
    panel.reset();
    open();
    // There is no wait here: the first rows after reopening already have to come in the remembered
    // order.
    EXPECT_EQ(shown(list()), "+ 乙 甲");
    EXPECT_FALSE(vm()->showWords());
    vm()->toggleReverse();
    EXPECT_TRUE(listShows("甲 乙 +"));
    EXPECT_FALSE(kv().containsKey(ChapterContentsViewVm::reverseKey(bookId)))
        << "the key exists only while reversed";
}

TEST_F(ChapterContentsViewTest, DraggedOrderIsSavedToTheStore)
{
    const std::int64_t volumeId = waitFor(volumes.createVolume(bookId, QStringLiteral("第一卷"))).id;
    // The chapter inside the volume is the one being written, so the volume starts open and its
    // rows can take the drop.
    const std::int64_t inside
        = waitFor(chapters.createNewChapter(bookId, volumeId, QStringLiteral("卷中"), {}, false, 0)).id;
    const std::int64_t top
        = waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("卷外"), {}, false, 0)).id;
    writing = inside;
    open();
    ASSERT_EQ(shown(list()), "[第一卷] 卷中 + 卷外 +");
    // The top-level chapter is dragged up into the volume, above its add row, then above "卷中".
    EXPECT_TRUE(vm()->moveRow(3, 2));
    EXPECT_TRUE(vm()->moveRow(2, 1));
    EXPECT_FALSE(vm()->moveRow(4, 3)) << "the book's add row stays";
    EXPECT_EQ(shown(list()), "[第一卷] 卷外 卷中 + +");
    EXPECT_TRUE(waitFor(vm()->saveContentsSort()));
    // The chapter was created with volume 0, so saving must write the new volume as well as the
    // new sort value.
    EXPECT_EQ(chapters.getChapter(top)->volumeId, volumeId);
    EXPECT_LT(chapters.getChapter(top)->sort, chapters.getChapter(inside)->sort);
    // After the watch's rebuild the list reads the same from the store.
    waitFor(vm()->contents()->refresh());
    EXPECT_EQ(shown(list()), "[第一卷] 卷外 卷中 + +");
}

TEST_F(ChapterContentsViewTest, ReverseOrderSavesTheStoredOrder)
{
    const std::int64_t a
        = waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("甲"), {}, false, 0)).id;
    const std::int64_t b
        = waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("乙"), {}, false, 0)).id;
    // The key is set before the panel is built, so the list starts reversed: the add row at 0, "乙"
    // at 1 and "甲" at 2.
    waitFor(kv().setBool(ChapterContentsViewVm::reverseKey(bookId), true));
    open();
    ASSERT_EQ(shown(list()), "+ 乙 甲");
    EXPECT_TRUE(vm()->moveRow(2, 1));
    ASSERT_EQ(shown(list()), "+ 甲 乙");
    EXPECT_TRUE(waitFor(vm()->saveContentsSort()));
    // The rows read "甲 乙" from the top, and since the display is reversed, "乙" must get the
    // smaller stored sort value.
    EXPECT_LT(chapters.getChapter(b)->sort, chapters.getChapter(a)->sort)
        << "shown last-first, stored first-last";
}

TEST_F(ChapterContentsViewTest, LongPressDragsARowWithTheMouse)
{
    const std::int64_t a
        = waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("甲"), {}, false, 0)).id;
    const std::int64_t b
        = waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("乙"), {}, false, 0)).id;
    open();
    QSignalSpy finished(panel->list(), &ContentsListView::dragFinished);
    QWidget *viewport = panel->list()->viewport();
    // Both points are taken before the press, while the rows are still in their places.
    const QPoint first = panel->list()->visualRect(list()->index(0)).center();
    const QPoint second = panel->list()->visualRect(list()->index(1)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, first);
    // Held long enough, the row lifts.
    ASSERT_TRUE(waitUntil([&] { return panel->list()->liftedRow() == 0; }));
    // The event is built by hand to carry the left button as held: a move has no button of its
    // own, so the first button argument is NoButton and the second, the pressed set, has
    // LeftButton.
    QMouseEvent move(
        QEvent::MouseMove, second, viewport->mapToGlobal(second), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, second);
    // The list itself must show the new order as soon as the button is released; only the store is
    // polled below.
    EXPECT_EQ(shown(list()), "乙 甲 +");
    EXPECT_EQ(finished.size(), 1);
    // The end of the drag saved the order.
    EXPECT_TRUE(waitUntil([&] { return chapters.getChapter(b)->sort < chapters.getChapter(a)->sort; }));
}

// The entries of a menu as the author reads them, "-" for a divider, the header's text first.
QStringList entriesOf(QMenu *menu)
{
    // Dividers and texts are kept in menu order, so an index here is also the index in the menu's
    // actions(). A widget action must hold a QLabel, whose text is read without a null check.
    QStringList entries;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            entries << QStringLiteral("-");
        else if (auto *header = qobject_cast<QWidgetAction *>(action))
            entries << qobject_cast<QLabel *>(header->defaultWidget())->text();
        else
            entries << action->text();
    }
    return entries;
}

TEST_F(ChapterContentsViewTest, MenusNameTheOrderTheStatisticsAndOnlyTheScreensThePageOffers)
{
    const std::int64_t volumeId = waitFor(volumes.createVolume(bookId, QStringLiteral("第一卷"))).id;
    writing
        = waitFor(chapters.createNewChapter(bookId, volumeId, QStringLiteral("开端"), {}, false, 1200)).id;
    open();
    std::int64_t trashOf = 0;
    // Only this entry is given a handler. In the expected list the two neighbouring dividers have
    // nothing between them.
    panel->setMenuAction(QStringLiteral("章节回收站"), [&trashOf](std::int64_t id) { trashOf = id; });
    std::unique_ptr<QMenu> book(panel->createBookMenu());
    EXPECT_EQ(entriesOf(book.get()),
        QStringList({"1卷，1章\n全书 1,200字", "-", "章节回收站", "正序排列", "章节排序", "-", "-",
            "显示章数/字数"}));
    // Index 2 follows the header at 0 and the divider at 1. The handler has to receive the id of
    // the book, not that of a chapter.
    book->actions().at(2)->trigger();
    EXPECT_EQ(trashOf, bookId);

    std::unique_ptr<QMenu> volume(panel->createRowMenu(0));
    EXPECT_EQ(entriesOf(volume.get()), QStringList({"1章\n本卷 1,200字", "-", "重命名", "-", "删除卷"}));
    std::unique_ptr<QMenu> chapter(panel->createRowMenu(1));
    const QStringList chapterEntries = entriesOf(chapter.get());
    // A fatal check, as the lines below read entries by index. The header is compared only up to
    // its line break.
    ASSERT_EQ(chapterEntries.size(), 7);
    EXPECT_TRUE(chapterEntries.at(0).startsWith(QStringLiteral("1200字\n")));
    EXPECT_EQ(chapterEntries.mid(1), QStringList({"-", "本章后新建", "-", "重命名", "-", "删除本章"}));

    // "本章后新建" puts the new chapter right after this one, in its volume.
    chapter->actions().at(2)->trigger();
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    // The list had four rows: the volume, its chapter and two add rows. The new chapter makes five
    // and must be at row 2, right after the chapter at row 1.
    ASSERT_TRUE(waitUntil([&] { return list()->rowCount() == 5; })) << shown(list()).toStdString();
    EXPECT_EQ(QStringLiteral("%1/%2").arg(volumeId).arg(list()->row(2)->contentsId()), opened.first())
        << shown(list()).toStdString();
}

// Whether the entry's row of the drawn menu has a pixel of the colour (its text's full strokes).
bool entryDrawnIn(QMenu *menu, const QString &entry, const QColor &colour)
{
    // Grabbing renders the menu into an image without popping it up.
    const QImage drawn = menu->grab().toImage();
    for (QAction *action : menu->actions()) {
        if (action->text() != entry)
            continue;
        // Clipping to the image keeps each pixel read below inside its bounds.
        const QRect area = menu->actionGeometry(action).intersected(drawn.rect());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                // Each channel may differ by up to 8, so a red of 200 matches 192 to 208. Blended
                // edge pixels mostly fall outside this, full strokes inside.
                if (std::abs(pixel.red() - colour.red()) <= 8 && std::abs(pixel.green() - colour.green()) <= 8
                    && std::abs(pixel.blue() - colour.blue()) <= 8)
                    return true;
            }
        }
    }
    // An entry that is not in the menu also ends here, so the text passed must be exactly the
    // menu's.
    return false;
}

// Deleting a volume or a chapter is drawn in the error colour, the other entries are not.
TEST_F(ChapterContentsViewTest, DeletingEntriesAreDrawnInTheErrorColour)
{
    const std::int64_t volumeId = waitFor(volumes.createVolume(bookId, QStringLiteral("第一卷"))).id;
    writing
        = waitFor(chapters.createNewChapter(bookId, volumeId, QStringLiteral("开端"), {}, false, 1200)).id;
    open();
    // The colour is read from the theme, so the test keeps to whatever error colour is in use.
    const QColor error = themes::colorError();
    std::unique_ptr<QMenu> volume(panel->createRowMenu(0));
    EXPECT_TRUE(entryDrawnIn(volume.get(), QStringLiteral("删除卷"), error));
    EXPECT_FALSE(entryDrawnIn(volume.get(), QStringLiteral("重命名"), error));
    std::unique_ptr<QMenu> chapter(panel->createRowMenu(1));
    EXPECT_TRUE(entryDrawnIn(chapter.get(), QStringLiteral("删除本章"), error));
    EXPECT_FALSE(entryDrawnIn(chapter.get(), QStringLiteral("本章后新建"), error));
}

TEST_F(ChapterContentsViewTest, OpeningAChapterOffScreenScrollsTheListToIt)
{
    for (int i = 0; i < 60; ++i)
        waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("章%1").arg(i), {}, false, 0));
    // Without volumes the chapters take rows 0 to 59 and the add row is 60, so the chapter at
    // index 50 is also row 50 of the list.
    const std::int64_t far = chapters.getContentsChapterVos(bookId).at(50)->id;
    open();
    ASSERT_EQ(list()->rowCount(), 61);
    QSignalSpy scrolled(vm()->contents(), &ContentsChapterModel::scrollRequested);
    // The writing page opens chapter 50, which is below the visible rows.
    vm()->wantDisplayWriting();
    writing = far;
    waitFor(vm()->contents()->refresh());
    ASSERT_TRUE(waitUntil([&] { return !scrolled.isEmpty(); }));
    EXPECT_EQ(scrolled.first().at(0).toInt(), 50);
    // Once the scroll has brought it on screen, asking again does not scroll. (Placing the row at
    // once would not do: the scroll still running moves the list on each frame.)
    ASSERT_TRUE(waitUntil([&] {
        // Both ends of the range count as visible, so row 50 may be the first or the last of them.
        const auto [first, last] = panel->list()->visibleRows();
        return first <= 50 && 50 <= last;
    }));
    // Dropping the first request leaves the final check to speak of the second wish alone.
    scrolled.clear();
    vm()->wantDisplayWriting();
    // Asked after the page's own wish, so answered after it.
    bool wished = false;
    vm()->contents()->addContentsUpdateCallback([&wished] { wished = true; });
    waitFor(vm()->contents()->refresh());
    ASSERT_TRUE(waitUntil([&] { return wished; }));
    EXPECT_TRUE(scrolled.isEmpty());
}

} // namespace
