/*
 * Tests the view model and page that list a chapter's earlier versions, compare one with the
 * present text, overwrite the text with it, or clear them all. Chapters are made, saved, trashed
 * and deleted through the fixture's managers, and the view model is expected to notice those
 * changes by itself. The view model tests answer its questions through a callback, while the last
 * two open the page in the test window. Loading is asynchronous, so a test that reads the list
 * calls ready() and first waits until versions() holds a value.
 */
#include "history_fixture.h"
#include "module/book/chapter_history.h"
#include "module/sync/manager/sync_manager.h"
#include "tool/tasks/detach_logged.h"
#include "util/novel/writes.h"
#include "widget/button/toggles.h"

#include <QCoroSignal>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The texts of a diff's two sides.
QString side(const QList<TextDiffPart> &parts, TextDiffPart::Kind own)
{
    // Equal parts belong to both sides, so asking for remove rebuilds the whole old text and
    // asking for insert the whole new one. The parts remove "a", insert "b", equal "c" give "ac"
    // and "bc".
    QString text;
    for (const TextDiffPart &part : parts) {
        if (part.kind == TextDiffPart::Kind::equal || part.kind == own)
            text += part.text;
    }
    return text;
}

// The struck-through text of the document.
QString struck(const QTextDocument *document)
{
    // Formats belong to fragments, not blocks, so the struck text is gathered fragment by
    // fragment; breaks between blocks are not added.
    QString text;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().fontStrikeOut())
                text += it.fragment().text();
        }
    }
    return text;
}

// Stores what the task completes with.
QCoro::Task<> keepResult(QCoro::Task<QVariant> task, std::optional<QVariant> *result)
{
    // The result stays empty until the task completes, so has_value() tells a closed page from an
    // open one, even when the page closes with an invalid QVariant. What `result` points to must
    // outlive the task.
    QVariant value = co_await std::move(task);
    *result = value;
}

// Each question's title is added to `asked`, and `answer` is read only when a question comes, so a
// test can decline first and then accept with the same view model.
class ChapterHistoryPageTest : public HistoryFixture
{
protected:
    // A chapter of three drafts: two kept versions (the second the newest) and the third as its text.
    std::int64_t drafted()
    {
        // Each save keeps the text it replaces: the first keeps `first`, the next keeps `second`,
        // and `third` is left as the text. save() moves the clock on a second each time, which
        // gives the versions distinct times.
        const std::int64_t id = chapter(0, QStringLiteral("雨夜"), first);
        save(id, second, first);
        save(id, third, second);
        return id;
    }

    // A view model over the test's managers that answers every question with `answer`.
    std::unique_ptr<ChapterHistoryPageVm> openVm(std::int64_t id)
    {
        // The callback captures the fixture, so the view model must not outlive the test. The
        // title is recorded before the answer is given, so declined questions count too.
        auto vm = std::make_unique<ChapterHistoryPageVm>(id, &chapters, &clock);
        vm->setConfirm([this](QString title, QString) -> QCoro::Task<bool> {
            asked << title;
            co_return answer;
        });
        return vm;
    }

    // The view model of a drafted chapter, its versions loaded and the first draft selected.
    std::unique_ptr<ChapterHistoryPageVm> openOnFirstDraft(std::int64_t id)
    {
        // The versions are listed newest first as {second, first}, so index 1 is the first draft.
        // The wait uses EXPECT because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        auto vm = openVm(id);
        vm->ready();
        EXPECT_TRUE(waitUntil([&] { return vm->versions().has_value(); }));
        vm->select(1);
        return vm;
    }

    // Gives an empty list both before loading and after clearing; a test that must tell these
    // apart looks at versions() itself.
    static QStringList texts(const ChapterHistoryPageVm &vm)
    {
        QStringList list;
        for (const ChapterHistory &version : vm.versions().value_or(QList<ChapterHistory>()))
            list << version.text();
        return list;
    }

    const QString first = QStringLiteral("第一稿：城门将闭，雨夜无人。");
    const QString second = QStringLiteral("第二稿：城门将闭，雨夜里只有更夫。");
    const QString third = QStringLiteral("第三稿：天明时城门大开，更夫已睡。");
    QStringList asked;
    bool answer = true;
};

TEST_F(ChapterHistoryPageTest, ListsTheVersionsNewestFirstAndComparesOneWithTheText)
{
    const std::int64_t id = drafted();
    auto vm = openVm(id);
    vm->ready();
    ASSERT_TRUE(waitUntil([&] { return vm->versions().has_value(); }));
    EXPECT_EQ(texts(*vm), QStringList({second, first}));
    EXPECT_GT(vm->versions()->at(0).time(), vm->versions()->at(1).time());
    EXPECT_EQ(vm->selectedIndex(), 0) << "the newest is selected";
    EXPECT_EQ(vm->currentTitle(), QStringLiteral("雨夜"));
    // The current content is the chapter's own text, which is not among the versions.
    EXPECT_EQ(vm->currentContent(), third);

    vm->select(1);
    ASSERT_NE(vm->selected(), nullptr);
    // Joining each side back together checks the direction of the comparison without depending on
    // how the diff cuts the text into parts.
    const QList<TextDiffPart> parts = waitFor(vm->compareSelected());
    EXPECT_EQ(side(parts, TextDiffPart::Kind::remove), first) << "the old side is the version";
    EXPECT_EQ(side(parts, TextDiffPart::Kind::insert), third) << "the new side is the chapter's text";

    // A save made elsewhere reloads the list and selects the newest version again.
    save(id, QStringLiteral("第四稿"), third);
    // Index 1 was selected before the save, so waiting for index 0 as well as three versions
    // proves that the selection moved.
    EXPECT_TRUE(waitUntil([&] { return texts(*vm).size() == 3 && vm->selectedIndex() == 0; }));
    EXPECT_EQ(texts(*vm).first(), third);
}

TEST_F(ChapterHistoryPageTest, OverwritingKeepsTheReplacedTextAsTheNewestVersion)
{
    const std::int64_t id = drafted();
    auto vm = openOnFirstDraft(id);
    QSignalSpy finished(vm.get(), &ChapterHistoryPageVm::finished);

    answer = false;
    // Taken after loading, so that only what cover() does can make a difference.
    const QString before = changedCounters();
    waitFor(vm->cover());
    EXPECT_EQ(asked, QStringList({QStringLiteral("覆盖本地版本")}));
    EXPECT_EQ(finished.size(), 0);
    EXPECT_EQ(changedCounters(), before) << "a declined overwrite writes nothing";

    answer = true;
    waitFor(vm->cover());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0), QVariant(true));
    const BookChapterPo chapter = row(id);
    EXPECT_EQ(chapter.content, first);
    // The word count must follow the restored text, not stay at that of the third draft.
    EXPECT_EQ(chapter.wordCount, Writes::wordCount(first));
    EXPECT_EQ(chapter.inputCursor, -1);
    EXPECT_EQ(chapter.updatedAt, clock.now);

    // Opened again, the text it replaced is the newest version.
    auto again = openVm(id);
    again->ready();
    ASSERT_TRUE(waitUntil([&] { return again->versions().has_value(); }));
    // The version that was written back stays in the list, although it equals the chapter's text
    // again.
    EXPECT_EQ(texts(*again), QStringList({third, second, first}));
}

// The list changes while the question is still open. The overwrite must use the version that was
// selected when it was asked, not the one selected when the answer comes.
TEST_F(ChapterHistoryPageTest, OverwritingWritesTheVersionTheAuthorConfirmed)
{
    struct Case
    {
        const char *name;
        // What another device does while the question is open.
        bool clearsHistory;
        QString content; // the chapter's text afterwards (empty: unchanged)
        QStringList failures;
    };
    const Case cases[] = {
        {"a save reloads the list and selects the newest version", false, first, {}},
        {"the history is cleared", true, {}, {QStringLiteral("该历史版本已不存在，请重新选择")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded failures are shared by the cases, so they are reset here; each case also
        // drafts a chapter of its own.
        failures.clear();
        const std::int64_t id = drafted();
        auto vm = openOnFirstDraft(id);
        QSignalSpy finished(vm.get(), &ChapterHistoryPageVm::finished);
        ASSERT_NE(vm->selected(), nullptr);
        ASSERT_EQ(vm->selected()->text(), first);
        // Stands in for the author's delay: the question stays open until this object's name
        // changes. The signal is emitted only for a different name, so each case needs a fresh
        // object.
        QObject answered;
        vm->setConfirm([&answered](QString, QString) -> QCoro::Task<bool> {
            co_await qCoro(&answered, &QObject::objectNameChanged);
            co_return true;
        });
        // A QCoro task starts running when called. Holding it instead of waiting lets the test
        // change the chapter before the answer.
        auto covering = vm->cover();
        if (c.clearsHistory) {
            const DocumentClient record = waitFor(syncManager().getDocumentClient(id)).value();
            waitFor(chapters.clearChapterHistory(record, row(id).history));
            ASSERT_TRUE(waitUntil([&] { return vm->versions() && vm->versions()->isEmpty(); }));
        } else {
            save(id, QStringLiteral("第四稿"), third);
            // The selection has now jumped from the first draft to the third, so finding `first`
            // in the chapter afterwards shows that the confirmed version was used.
            ASSERT_TRUE(waitUntil([&] { return texts(*vm).size() == 3 && vm->selectedIndex() == 0; }));
        }
        // Read after the change elsewhere, so the cleared case expects the third draft to be
        // untouched.
        const QString before = row(id).content;
        answered.setObjectName(QStringLiteral("yes"));
        waitFor(std::move(covering));
        EXPECT_EQ(row(id).content, c.content.isEmpty() ? before : c.content);
        EXPECT_EQ(finished.size(), c.content.isEmpty() ? 0 : 1);
        EXPECT_TRUE(waitUntil([&] { return failures == c.failures; })) << failures.join(u'|').toStdString();
    }
}

TEST_F(ChapterHistoryPageTest, ClearingEmptiesTheVersionsUntilTheNextEdit)
{
    const std::int64_t id = drafted();
    auto vm = openVm(id);
    vm->ready();
    ASSERT_TRUE(waitUntil([&] { return vm->versions().has_value(); }));
    answer = false;
    waitFor(vm->clear());
    EXPECT_EQ(texts(*vm).size(), 2) << "declined";

    answer = true;
    waitFor(vm->clear());
    EXPECT_EQ(asked.last(), QStringLiteral("清空历史版本"));
    // An optional without a value would mean that nothing is loaded, so both a value and an empty
    // list are required.
    EXPECT_TRUE(waitUntil([&] { return vm->versions() && vm->versions()->isEmpty(); }));
    EXPECT_EQ(vm->selectedIndex(), -1);
    // Reads the stored history by its path, so the check does not rest on what the view model
    // shows.
    EXPECT_TRUE(readChapterHistoryNow(row(id).history.path).isEmpty());
    EXPECT_EQ(row(id).content, third) << "the text stays";

    save(id, QStringLiteral("第四稿"), third);
    // Only the text replaced by this save is listed; the versions cleared before do not return.
    EXPECT_TRUE(waitUntil([&] { return texts(*vm) == QStringList({third}); }));
}

TEST_F(ChapterHistoryPageTest, ClosesAtOnceWithoutALiveChapter)
{
    const std::int64_t live = drafted();
    const std::int64_t trashed = chapter(0, QStringLiteral("废稿"), QStringLiteral("不要了"));
    waitFor(chapters.trashChapter(trashed));
    struct Case
    {
        const char *name;
        std::int64_t id;
        // What happens elsewhere once the page has loaded; none for an id that never loads.
        std::function<void()> elsewhere;
    };
    // The order matters: the last two cases share one chapter, which the first of them trashes and
    // the second deletes for good, after which it cannot be recovered.
    const Case cases[] = {
        {"an unknown id", 987654, {}},
        {"the book's id, a document but no chapter", bookId, {}},
        {"a chapter in the trash", trashed, {}},
        {"trashed elsewhere while open", live, [&] { waitFor(chapters.trashChapter(live)); }},
        {"deleted for good elsewhere while open", live,
            [&] { waitFor(chapters.deleteChapter(bookId, live, 0)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the shared chapter back from the trash, so that the next case can load it before
        // it is deleted.
        if (c.id == live && !chapters.getChapter(live))
            waitFor(chapters.recoverChapter(live, 0));
        auto vm = openVm(c.id);
        QSignalSpy finished(vm.get(), &ChapterHistoryPageVm::finished);
        vm->ready();
        if (c.elsewhere) {
            ASSERT_TRUE(waitUntil([&] { return vm->versions().has_value(); }));
            EXPECT_EQ(finished.size(), 0);
            c.elsewhere();
        }
        ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
        EXPECT_FALSE(finished.at(0).at(0).isValid()) << "closed without a result";
        // `answer` is still true here, so a question would be accepted; unchanged counters show
        // that the view model itself does nothing.
        const QString before = changedCounters();
        waitFor(vm->cover());
        waitFor(vm->clear());
        EXPECT_EQ(changedCounters(), before) << "nothing left to overwrite or clear";
    }
}

TEST_F(ChapterHistoryPageTest, PageShowsComparesAndOverwritesThroughItsMenu)
{
    const std::int64_t id = drafted();
    std::optional<QVariant> result;
    // The task ends only when the page closes, so it is kept in a variable while the test works on
    // the page.
    auto closed = keepResult(ChapterHistoryPage::goTo(id), &result);
    ChapterHistoryPage *page = topPage<ChapterHistoryPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->versionList()->count() == 2; }));
    // The chosen version carries the check mark, the others an empty icon.
    const auto marked = [](const QListWidgetItem *item) {
        // The icon is judged by its pixels: a single one that is not fully transparent counts as a
        // mark, and an image without pixels counts as none.
        const QImage mark = item->icon().pixmap(16, 16).toImage();
        for (int y = 0; y < mark.height(); ++y) {
            for (int x = 0; x < mark.width(); ++x) {
                if (qAlpha(mark.pixel(x, y)) > 0)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(marked(page->versionList()->item(0)));
    EXPECT_FALSE(marked(page->versionList()->item(1)));
    EXPECT_FALSE(page->menuButton()->isHidden());
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("雨夜"));
    EXPECT_EQ(page->textView()->toPlainText(), second);

    page->compareSwitch()->press();
    // The comparison arrives later, so the test waits on the count of diffs shown. Waiting for 2
    // further down cannot be satisfied by this first diff.
    ASSERT_TRUE(waitUntil([&] { return page->diffsShown() == 1; }));
    EXPECT_TRUE(page->compareSwitch()->value());
    EXPECT_FALSE(struck(page->textView()->document()).isEmpty()) << "removed text is struck through";
    // Another version keeps the switch on and shows its own diff.
    emit page->versionList()->itemClicked(page->versionList()->item(1));
    ASSERT_TRUE(waitUntil([&] { return page->diffsShown() == 2; }));
    EXPECT_TRUE(page->compareSwitch()->value());
    EXPECT_TRUE(marked(page->versionList()->item(1)));
    EXPECT_FALSE(marked(page->versionList()->item(0)));

    QMenu *menu = page->createMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("清空历史版本"));
    // Item 1 of the list is selected by now, so this overwrites with the first draft once the
    // dialog is confirmed.
    menu->actions().at(0)->trigger();
    ConfirmDialog *confirm = window->openDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->titleLabel()->text(), QStringLiteral("覆盖本地版本"));
    confirm->onConfirm();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, QVariant(true));
    EXPECT_EQ(row(id).content, first);
}

TEST_F(ChapterHistoryPageTest, AChapterNeverEditedShowsThatItHasNoVersions)
{
    // Creating a chapter with text keeps no version; only a later save that replaces the text
    // does.
    const std::int64_t id = chapter(0, QStringLiteral("导入的章节"), QStringLiteral("导入的正文"));
    detachLogged(ChapterHistoryPage::goTo(id), QStringLiteral("test"));
    ChapterHistoryPage *page = topPage<ChapterHistoryPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(
        waitUntil([&] { return page->placeholder()->text() == QStringLiteral("当前还没有历史版本哟~"); }));
    EXPECT_EQ(page->versionList()->count(), 0);
    EXPECT_TRUE(page->menuButton()->isHidden());
}

} // namespace
