/*
 * Drives the view model of the global search page over stored chapters, from typing a keyword to
 * the written text of a replaced chapter. A keyword waits in a throttle window on a hand-moved
 * scheduler, then a search fills the results list page by page and opens the first hit. The
 * replace component works on that opened text and reports its edits to the view model, which
 * writes them to the chapter. Searches and writes end later in the event loop, so the tests wait
 * on the count of ended searches or on isWriting before they look at the outcome.
 */
#include "desktop/page/home/write/search/vm/write_global_search_page_vm.h"
#include "global_search_fixture.h"
#include "module/editor/replace_text_state.h"
#include "module/sync/manager/sync_manager.h"
#include "testkit/clock/manual_scheduler.h"
#include "tool/theme/themes.h"
#include "util/novel/writes.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Adds a hand-moved scheduler and a count of ended searches to what the base fixture supplies. A
// test makes its chapters first, builds a view model with makeVm, calls search, and reads the
// outcome through listed or shown.
class GlobalSearchVmTest : public GlobalSearchFixture
{
protected:
    void SetUp() override
    {
        GlobalSearchFixture::SetUp();
        // Set after the base so that this value stands. The clock moves only where a test moves
        // it, which lets a stored updatedAt be compared with clock.now for equality.
        clock.now = 1'700'000'500'000;
    }

    // On the first volume unless another is given.
    std::unique_ptr<WriteGlobalSearchPageVm> makeVm(std::int64_t volumeId = 0)
    {
        // Zero stands for the default here, so a page on volume 0 can't be asked for through this
        // helper. The view model works with the fixture's scheduler and clock and has to be gone
        // before they are.
        auto vm = std::make_unique<WriteGlobalSearchPageVm>(
            WriteGlobalSearchData {bookId, volumeId ? volumeId : first}, scheduler, &clock);
        vm->initState();
        QObject::connect(vm.get(), &WriteGlobalSearchPageVm::searchFinished, &toastContext,
            [this] { ++finishedSearches; });
        return vm;
    }

    // Types the keyword and waits for its search to end.
    void search(WriteGlobalSearchPageVm &vm, const QString &keyword)
    {
        // Read before typing, so that the end of an earlier search isn't taken for the end of this
        // one. The keyword must differ from the last one searched: a repeat is dropped, and the
        // wait below would run out.
        const int before = finishedSearches;
        vm.inputKeyword(keyword);
        // The keyword is delivered only when the window ends, and real time doesn't move this
        // scheduler. Without the advance no search would begin.
        scheduler.advance(WriteGlobalSearchPageVm::throttleWindow.count());
        // A failed ASSERT leaves this helper only; the calling test runs on with whatever the list
        // holds.
        ASSERT_TRUE(waitUntil([&] { return finishedSearches > before; })) << keyword.toStdString();
    }

    // A row as the list shows it: "label|snippet|count", the keyword's highlight as "<…>".
    static QString shown(const WriteGlobalSearchPageVm &vm, int row)
    {
        const QModelIndex index = vm.results()->index(row);
        QString snippet = index.data(GlobalSearchHitModel::SnippetRole).toString();
        // The prefix has to go first, because it starts with the same '#' that closes a highlight.
        // "#{color:ff45d193}夜色#很深" becomes "<夜色>很深"; with '#' replaced first, the prefix would no
        // longer match. A '#' in a chapter's own text would turn into '>' as well, so the test
        // texts have none.
        snippet.replace(vm.highlightPrefix(), QStringLiteral("<"))
            .replace(QLatin1Char('#'), QLatin1Char('>'));
        return index.data().toString() + QLatin1Char('|') + snippet + QLatin1Char('|')
            + index.data(GlobalSearchHitModel::TrailingRole).toString();
    }

    // Every row as the list shows it.
    static QString listed(const WriteGlobalSearchPageVm &vm)
    {
        QStringList rows;
        for (int row = 0; row < vm.results()->rowCount(); ++row)
            rows << shown(vm, row);
        return rows.join(QStringLiteral(" / "));
    }

    // The replace component on the opened hit, reporting to the page, once it reported.
    std::unique_ptr<ReplaceTextState> openComponent(WriteGlobalSearchPageVm &vm)
    {
        // The component starts from the text opened at this moment and keeps a pointer to the view
        // model, so a hit must be selected beforehand and the component must be destroyed before
        // the view model. Tests declare it after the view model, which gives that order.
        auto component = std::make_unique<ReplaceTextState>(vm.openedContent(), &vm);
        component->attach();
        component->search(vm.keyword());
        // EXPECT, since ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return vm.findState().count > 0; }));
        return component;
    }

    // Another device's text of the chapter, stored as a sync stores it.
    void storeElsewhere(std::int64_t id, const QString &text)
    {
        ChapterEdit edit;
        edit.content = text;
        edit.wordCount = Writes::wordCount(text);
        edit.updatedAt = clock.now;
        // The record is fetched by id and changed without the view model, so a hit that is already
        // listed still stands for the older text. That gap is what the tests on changed chapters
        // need.
        waitFor(chapters.modifyChapter(waitFor(syncManager().getDocumentClient(id)).value(), edit));
    }

    bool writesEnd(const WriteGlobalSearchPageVm &vm)
    {
        // Replacements are written in the background, and until this holds the store may still
        // have the earlier text. Call it after the last edit whose result is to be checked.
        return waitUntil([&] { return !vm.isWriting(); });
    }

    ManualScheduler scheduler;
    // Counts over the view models of one test together, so a test compares it with a value read
    // earlier and not with a fixed number.
    int finishedSearches = 0;
};

TEST_F(GlobalSearchVmTest, OpensWithNothingSearched)
{
    auto vm = makeVm();
    EXPECT_EQ(vm->scope(), WriteGlobalSearchPageVm::volumeScope);
    EXPECT_EQ(vm->keyword(), "");
    EXPECT_EQ(vm->emptyText(), "立刻开始搜索之旅吧~");
    EXPECT_EQ(vm->results()->rowCount(), 0);
    EXPECT_EQ(vm->selected(), nullptr);
    EXPECT_EQ(
        vm->highlightPrefix(), WriteGlobalSearchPageVm::highlightPrefixOf(themes::colorPrimary().rgba()));
    // The two values fix the form of the color: lower-case hex, eight digits for 0xff45d193, and
    // 0x000000ff padded to the six digits 0000ff instead of being cut to ff.
    EXPECT_EQ(WriteGlobalSearchPageVm::highlightPrefixOf(0xff45d193u), "#{color:ff45d193}");
    EXPECT_EQ(WriteGlobalSearchPageVm::highlightPrefixOf(0x000000ffu), "#{color:0000ff}");
}

TEST_F(GlobalSearchVmTest, FindsTheKeywordAsPlainTextInTheChosenScope)
{
    // The last character before the full stop takes two UTF-16 units, so an excerpt that cut or
    // counted it wrongly would differ from the expected row.
    chapter(first, QStringLiteral("第1章"), QStringLiteral("夜色很深。夜色里有人，𠮷。"));
    chapter(first, QStringLiteral("第2章"), QStringLiteral("天亮了。"));
    // Holds the keyword but lies in the trash, so a row for it in either scope would be an error.
    const std::int64_t trashed = chapter(first, QStringLiteral("废稿"), QStringLiteral("夜色"));
    waitFor(chapters.trashChapter(trashed));
    chapter(second, QStringLiteral("第3章"), QStringLiteral("夜色(又)来了，C:\\书\\稿"));
    // A chapter in volume 0 comes first in the book's order, and its label has no volume part even
    // in the book scope. Its leading wide spaces stay in the excerpt.
    chapter(0, QStringLiteral("序章"), QStringLiteral("　　夜色"));

    struct Case
    {
        const char *name;
        int scope;
        // An empty rows value means that no hit is expected; only then is the empty text below
        // compared.
        QString keyword;
        QString rows;
        QString empty;
    };
    const Case cases[] = {
        {"this volume: its live chapters, labels without the volume", WriteGlobalSearchPageVm::volumeScope,
            QStringLiteral("夜色"), QStringLiteral("第1章|<夜色>很深。<夜色>里有人，𠮷。|2处"), {}},
        {"whole book: contents order, labels with the volume", WriteGlobalSearchPageVm::bookScope,
            QStringLiteral("夜色"),
            QStringLiteral("序章|　　<夜色>|1处 / 上卷·第1章|<夜色>很深。<夜色>里有人，𠮷。|2处 / "
                           "下卷·第3章|<夜色>(又)来了，C:\\书\\稿|1处"),
            {}},
        {"an opening bracket is plain text", WriteGlobalSearchPageVm::bookScope, QStringLiteral("("),
            QStringLiteral("下卷·第3章|夜色<(>又)来了，C:\\书\\稿|1处"), {}},
        {"a backslash is plain text", WriteGlobalSearchPageVm::bookScope, QStringLiteral("\\"),
            QStringLiteral("下卷·第3章|夜色(又)来了，C:<\\>书<\\>稿|2处"), {}},
        {"no occurrence", WriteGlobalSearchPageVm::bookScope, QStringLiteral("晨光"), {},
            QStringLiteral("没有搜索结果")},
        {"another volume's word in this volume", WriteGlobalSearchPageVm::volumeScope, QStringLiteral("来了"),
            {}, QStringLiteral("没有搜索结果")},
        {"a cleared keyword", WriteGlobalSearchPageVm::bookScope, QString(), {},
            QStringLiteral("立刻开始搜索之旅吧~")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto vm = makeVm();
        // A search before makes the cleared keyword a change.
        search(*vm, QStringLiteral("夜"));
        // The view model already has a keyword here, so a change of scope starts a search by
        // itself. The keyword typed next replaces that search.
        vm->onTapChange(c.scope);
        search(*vm, c.keyword);
        EXPECT_EQ(listed(*vm), c.rows);
        if (c.rows.isEmpty()) {
            EXPECT_EQ(vm->emptyText(), c.empty);
            EXPECT_EQ(vm->selected(), nullptr);
            EXPECT_EQ(vm->openedContent(), "");
        } else {
            // The first page opens its first hit.
            ASSERT_NE(vm->selected(), nullptr);
            // Compares pointers: the selected hit is the list's own entry and not a copy, so what
            // is marked on the selection shows in the row.
            EXPECT_EQ(vm->selected(), vm->results()->at(0));
            EXPECT_EQ(vm->openedContent(), vm->results()->at(0)->content);
        }
    }
}

TEST_F(GlobalSearchVmTest, TheLastKeywordOfABurstIsSearchedAndARepeatIsDropped)
{
    chapter(first, QStringLiteral("第1章"), QStringLiteral("夜色很深。"));
    chapter(first, QStringLiteral("第2章"), QStringLiteral("天亮了。"));
    auto vm = makeVm();
    QStringList delivered;
    QObject::connect(vm.get(), &WriteGlobalSearchPageVm::keywordChanged, &toastContext,
        [&] { delivered << vm->keyword(); });
    // The window runs from the first keyword and isn't restarted by later ones. The first two are
    // typed at 0 and the third at 50; nothing is out at 99 and the third is delivered at 100. A
    // window restarted by each keyword would hold it until 150.
    vm->inputKeyword(QStringLiteral("夜"));
    vm->inputKeyword(QStringLiteral("夜色"));
    scheduler.advance(50);
    vm->inputKeyword(QStringLiteral("天"));
    scheduler.advance(49);
    // Gives a search that began too early the chance to deliver, so that the empty list below
    // means something.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.isEmpty()) << "nothing is searched before the window ends";
    scheduler.advance(1);
    ASSERT_TRUE(waitUntil([&] { return listed(*vm).startsWith(QStringLiteral("第2章")); }));
    EXPECT_EQ(delivered, QStringList({QStringLiteral("天")}));
    EXPECT_EQ(listed(*vm), QStringLiteral("第2章|<天>亮了。|1处"));

    // Lets the window pass before and after the repeat, so it is dropped for being equal to the
    // last keyword and not for falling into an open window.
    scheduler.advance(200);
    vm->inputKeyword(QStringLiteral("天"));
    scheduler.advance(200);
    EXPECT_EQ(delivered.size(), 1) << "the same keyword again is not searched again";
}

TEST_F(GlobalSearchVmTest, PagesGrowTheListAndANewKeywordCancelsTheRunningSearch)
{
    // 60 chapters with "字": a page of 50 and one of 10; "夜" in one of them.
    for (int i = 1; i <= 60; ++i)
        chapter(
            first, QStringLiteral("第%1章").arg(i), i == 55 ? QStringLiteral("字夜") : QStringLiteral("字"));
    auto vm = makeVm();
    // Row counts after each change of the list. The first page replaces the list with a reset and
    // later pages are inserted, so 60 hits give 50 and then 60.
    QList<int> sizes;
    QObject::connect(vm->results(), &QAbstractItemModel::modelReset, &toastContext,
        [&] { sizes << vm->results()->rowCount(); });
    QObject::connect(vm->results(), &QAbstractItemModel::rowsInserted, &toastContext,
        [&] { sizes << vm->results()->rowCount(); });
    search(*vm, QStringLiteral("字"));
    EXPECT_EQ(sizes, QList<int>({50, 60}));
    ASSERT_EQ(vm->results()->rowCount(), 60);
    EXPECT_EQ(vm->results()->at(59)->title, "第60章");
    EXPECT_EQ(vm->selected(), vm->results()->at(0)) << "later pages leave the selection alone";
    vm->tapHit(3);
    EXPECT_EQ(vm->selected()->title, "第4章");

    // A new keyword typed while the first page of the old one is taken.
    vm->onTapChange(WriteGlobalSearchPageVm::volumeScope);
    // Drops the sizes of the first part and of a reset the tap may have made, leaving only those
    // of the searches that follow.
    sizes.clear();
    scheduler.advance(500);
    bool switched = false;
    // Runs inside the reset that shows the first page, so the new keyword arrives while the view
    // model is still handling the old one. The row count of 50 picks out that page, and the flag
    // keeps the nested work from happening twice.
    QObject::connect(vm->results(), &QAbstractItemModel::modelReset, &toastContext, [&] {
        if (switched || vm->results()->rowCount() != 50)
            return;
        switched = true;
        vm->inputKeyword(QStringLiteral("夜"));
        scheduler.advance(WriteGlobalSearchPageVm::throttleWindow.count());
    });
    const int before = finishedSearches;
    // A search closed before its first page delivers nothing.
    vm->onSearchChange(QStringLiteral("字字"));
    // These two calls skip the throttle window, so the second search begins before the event loop
    // could deliver anything of the first.
    vm->onSearchChange(QStringLiteral("字"));
    ASSERT_TRUE(waitUntil([&] { return switched && finishedSearches > before; }));
    EXPECT_EQ(vm->keyword(), "夜");
    // Let any stale page of the old search come.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(listed(*vm), QStringLiteral("第55章|字<夜>|1处"));
    EXPECT_EQ(sizes, QList<int>({50, 1})) << "the old searches delivered nothing after a newer one began";
}

TEST_F(GlobalSearchVmTest, SwitchingScopeSearchesAgainOnlyWithAKeyword)
{
    chapter(first, QStringLiteral("第1章"), QStringLiteral("夜色"));
    chapter(second, QStringLiteral("第2章"), QStringLiteral("夜色"));
    auto vm = makeVm();
    vm->onTapChange(WriteGlobalSearchPageVm::bookScope);
    EXPECT_EQ(vm->results()->rowCount(), 0);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(vm->results()->rowCount(), 0) << "nothing is searched without a keyword";

    search(*vm, QStringLiteral("夜色"));
    EXPECT_EQ(vm->results()->rowCount(), 2);
    // Read before the tap, because the tap starts the new search without a keyword being typed.
    const int before = finishedSearches;
    vm->onTapChange(WriteGlobalSearchPageVm::volumeScope);
    EXPECT_EQ(vm->results()->rowCount(), 0) << "the list is cleared at once";
    EXPECT_EQ(vm->selected(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return finishedSearches > before; }));
    EXPECT_EQ(listed(*vm), QStringLiteral("第1章|<夜色>|1处"));
}

// Runs four edits in a row on one component, each starting from the text the one before left.
// After each, the component, the stored chapter, the selected hit and the list row must agree.
TEST_F(GlobalSearchVmTest, EveryReplacementAndUndoIsWrittenAndMarksTheHit)
{
    const QString original = QStringLiteral("夜色很深。夜色里有人，夜色。");
    const std::int64_t id = chapter(first, QStringLiteral("第1章"), original);
    chapter(first, QStringLiteral("第2章"), QStringLiteral("夜色"));
    auto vm = makeVm();
    search(*vm, QStringLiteral("夜色"));
    auto component = openComponent(*vm);
    EXPECT_EQ(vm->counterText(), "1/3");
    EXPECT_TRUE(vm->findState().canReplace);
    EXPECT_FALSE(vm->findState().canUndo);

    struct Step
    {
        const char *name;
        // For the last step the expected text is left empty, because which replacement is undone
        // is the component's choice. The check after the loop then only requires that one 夜色 is
        // back.
        std::function<void()> act;
        // The stored text; empty: the component's text.
        QString text;
        QString row;
        QString counter;
        bool canUndo;
        bool canReplaceAll;
    };
    // An edited row keeps the excerpt of the search between two '-' marks, and 已失效 takes the place
    // of its count. This stays so after an undo, even when the text is the original again.
    const Step steps[] = {
        {"replace the first", [&] { component->replace(QStringLiteral("晨光")); },
            QStringLiteral("晨光很深。夜色里有人，夜色。"),
            QStringLiteral("第1章|-<夜色>很深。<夜色>里有人，<夜色>。-|已失效"), QStringLiteral("2/3"), true,
            true},
        {"undo it", [&] { component->repeal(); }, original,
            QStringLiteral("第1章|-<夜色>很深。<夜色>里有人，<夜色>。-|已失效"), {}, false, true},
        {"replace all", [&] { component->replaceAll(QStringLiteral("晨光")); },
            QStringLiteral("晨光很深。晨光里有人，晨光。"),
            QStringLiteral("第1章|-<夜色>很深。<夜色>里有人，<夜色>。-|已失效"), QStringLiteral("1/3"), true,
            false},
        {"undo one of them", [&] { component->repeal(); }, {},
            QStringLiteral("第1章|-<夜色>很深。<夜色>里有人，<夜色>。-|已失效"), {}, true, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Moves the time on for each step, so an updatedAt equal to clock.now shows that this step
        // was written and not just an earlier one.
        clock.now += 1000;
        step.act();
        ASSERT_TRUE(writesEnd(*vm));
        QCoreApplication::processEvents();
        const QString expected = step.text.isEmpty() ? component->getContent() : step.text;
        EXPECT_EQ(component->getContent(), expected);
        const BookChapterPo row = stored(id);
        EXPECT_EQ(row.content, expected);
        EXPECT_EQ(row.wordCount, Writes::wordCount(expected));
        EXPECT_EQ(row.updatedAt, clock.now);
        EXPECT_EQ(vm->selected()->editedContent, expected);
        EXPECT_EQ(listed(*vm).section(QStringLiteral(" / "), 0, 0), step.row);
        // An empty counter means that the step leaves it unchecked.
        if (!step.counter.isEmpty()) {
            EXPECT_EQ(vm->counterText(), step.counter);
        }
        // Replacing one of three leaves two matches and one replaced text, which still makes 3.
        EXPECT_EQ(vm->findState().count, 3) << "matches and replaced texts are highlighted together";
        EXPECT_EQ(vm->findState().canUndo, step.canUndo);
        EXPECT_EQ(vm->findState().canReplaceAll, step.canReplaceAll);
    }
    EXPECT_EQ(stored(id).content.count(QStringLiteral("夜色")), 1);
    EXPECT_EQ(listed(*vm).section(QStringLiteral(" / "), 1), QStringLiteral("第2章|<夜色>|1处"))
        << "the other hit is untouched";
}

TEST_F(GlobalSearchVmTest, QuickReplacementsAreWrittenOneAfterAnother)
{
    const std::int64_t id = chapter(first, QStringLiteral("第1章"), QStringLiteral("甲乙甲乙甲乙甲"));
    auto vm = makeVm();
    search(*vm, QStringLiteral("甲"));
    auto component = openComponent(*vm);
    // The three calls come without a wait between them, so later edits are made while earlier
    // writes may still be running. Each write has to build on the record the previous one left;
    // taken against the record of the search, it would look like a change made elsewhere and be
    // refused with a toast.
    component->replace(QStringLiteral("丙"));
    component->replace(QStringLiteral("丁"));
    component->replace(QStringLiteral("戊"));
    ASSERT_TRUE(writesEnd(*vm));
    EXPECT_EQ(component->getContent(), "丙乙丁乙戊乙甲");
    EXPECT_EQ(stored(id).content, "丙乙丁乙戊乙甲") << "no later write was refused against an old record";
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char(',')).toStdString();
}

TEST_F(GlobalSearchVmTest, ReselectingAnEditedHitOpensItsEditedText)
{
    chapter(first, QStringLiteral("第1章"), QStringLiteral("夜色很深。"));
    chapter(first, QStringLiteral("第2章"), QStringLiteral("又是夜色。"));
    auto vm = makeVm();
    search(*vm, QStringLiteral("夜色"));
    auto component = openComponent(*vm);
    component->replace(QStringLiteral("晨光"));
    ASSERT_TRUE(writesEnd(*vm));
    vm->tapHit(1);
    EXPECT_EQ(vm->openedContent(), "又是夜色。");
    // The hit's text from the search is outdated by now. Opening that text would let the next
    // replacement put the first one back to 夜色.
    vm->tapHit(0);
    EXPECT_EQ(vm->openedContent(), "晨光很深。");
    EXPECT_EQ(vm->results()->index(0).data(GlobalSearchHitModel::SelectedRole).toBool(), true);
    EXPECT_EQ(vm->results()->index(1).data(GlobalSearchHitModel::SelectedRole).toBool(), false);
}

TEST_F(GlobalSearchVmTest, AHitOpensTheTextStoredWhenItIsOpened)
{
    const std::int64_t kept = chapter(first, QStringLiteral("第1章"), QStringLiteral("夜色很深。"));
    const std::int64_t changed = chapter(first, QStringLiteral("第2章"), QStringLiteral("又是夜色。"));
    const std::int64_t trashed = chapter(first, QStringLiteral("第3章"), QStringLiteral("夜色将尽。"));
    auto vm = makeVm();
    search(*vm, QStringLiteral("夜色"));
    EXPECT_EQ(vm->openedContent(), "夜色很深。");
    // Another device's text and a trashing arrive after the search, before the hits are opened.
    const QString synced = QStringLiteral("又是夜色。雨也来了。");
    // Both changes go around the view model, which still lists three hits when the second and
    // third are tapped.
    storeElsewhere(changed, synced);
    waitFor(chapters.trashChapter(trashed));
    vm->tapHit(1);
    EXPECT_EQ(vm->openedContent(), synced);
    // Opening a chapter that is gone removes its row and clears the selection; no neighbor is
    // opened in its place.
    vm->tapHit(2);
    EXPECT_EQ(toasts, QStringList({QStringLiteral("章节不存在或已被删除")}));
    EXPECT_EQ(vm->selected(), nullptr);
    EXPECT_EQ(vm->openedContent(), "");
    ASSERT_EQ(vm->results()->rowCount(), 2) << "the trashed chapter's hit leaves the list";
    EXPECT_EQ(vm->results()->at(0)->chapterId, kept);
    EXPECT_EQ(vm->results()->at(1)->chapterId, changed);
}

TEST_F(GlobalSearchVmTest, AChapterGoneWhileListedIsNotWritten)
{
    struct Case
    {
        const char *name;
        bool forGood;
    };
    for (const Case c : {Case {"moved to the trash", false}, Case {"deleted for good", true}}) {
        SCOPED_TRACE(c.name);
        // Toasts gather over the whole test, and the comparison below expects the single one of
        // this case.
        toasts.clear();
        const std::int64_t id = chapter(first, QStringLiteral("旧章"), QStringLiteral("夜色很深。"));
        const std::int64_t other = chapter(first, QStringLiteral("新章"), QStringLiteral("夜色"));
        auto vm = makeVm();
        search(*vm, QStringLiteral("夜色"));
        ASSERT_EQ(vm->selected()->chapterId, id);
        auto component = openComponent(*vm);
        if (c.forGood)
            waitFor(chapters.deleteChapter(bookId, id, first));
        else
            waitFor(chapters.trashChapter(id));
        // The component opened the text while the chapter was still there, so it can replace; it
        // is the write that finds the chapter gone.
        component->replace(QStringLiteral("晨光"));
        ASSERT_TRUE(writesEnd(*vm));
        EXPECT_EQ(toasts, QStringList({QStringLiteral("章节不存在或已被删除")}));
        // After a deletion for good there is no record left to read.
        if (!c.forGood) {
            EXPECT_EQ(stored(id).content, "夜色很深。") << "the trashed chapter keeps its text";
        }
        EXPECT_EQ(vm->selected(), nullptr);
        ASSERT_EQ(vm->results()->rowCount(), 1);
        EXPECT_EQ(vm->results()->at(0)->chapterId, other);
        // Both cases use the same volume, so the surviving chapter has to go or the next search
        // would list it first.
        waitFor(chapters.trashChapter(other));
    }
}

TEST_F(GlobalSearchVmTest, AChapterChangedElsewhereSinceTheSearchIsNotOverwritten)
{
    const std::int64_t id = chapter(first, QStringLiteral("第1章"), QStringLiteral("夜色很深。"));
    auto vm = makeVm();
    search(*vm, QStringLiteral("夜色"));
    auto component = openComponent(*vm);
    // Another device's text arrives after the search.
    const QString synced = QStringLiteral("夜色很深。雨也来了，夜色更浓。");
    storeElsewhere(id, synced);
    // Read before the replacement, since the refused write starts the new search by itself.
    const int before = finishedSearches;
    component->replace(QStringLiteral("晨光"));
    ASSERT_TRUE(writesEnd(*vm));
    EXPECT_EQ(stored(id).content, synced) << "the newer text is kept";
    EXPECT_EQ(toasts, QStringList {QStringLiteral("章节内容已在别处修改，已重新搜索，请再次替换")});
    // The keyword is searched again over the newest text.
    ASSERT_TRUE(waitUntil([&] { return finishedSearches > before; }));
    // The count of 2 comes from the newer text, where the word appears twice, and the row has no
    // '-' marks because nothing was written.
    EXPECT_EQ(listed(*vm), QStringLiteral("第1章|<夜色>很深。雨也来了，<夜色>更浓。|2处"));
    ASSERT_NE(vm->selected(), nullptr);
    EXPECT_EQ(vm->openedContent(), synced);
}

// A row's excerpt is made when the list first shows it, from what the search read of its chapter:
// a chapter changed or deleted between the search and the showing still shows the excerpt its count
// was taken from, as every other row of the same answer does (opening the row reads the text anew).
TEST_F(GlobalSearchVmTest, ARowShownAfterItsChapterChangedShowsWhatTheSearchRead)
{
    // Captured by reference, since each case sets it anew and the deletion reads it only when it
    // is called.
    std::int64_t volume = 0;
    struct Case
    {
        const char *name;
        std::function<void(std::int64_t)> change;
    } cases[] = {
        {"changed elsewhere", [this](std::int64_t id) { storeElsewhere(id, QStringLiteral("晨光")); }},
        {"moved to the trash", [this](std::int64_t id) { waitFor(chapters.trashChapter(id)); }},
        {"deleted for good",
            [this, &volume](std::int64_t id) { waitFor(chapters.deleteChapter(bookId, id, volume)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A volume for each case keeps the chapters of the earlier cases out of its results.
        volume = waitFor(volumes.createVolume(bookId, QString::fromUtf8(c.name))).id;
        // The row of the last chapter is on the second page, below what the list shows at first.
        std::int64_t last = 0;
        for (int i = 1; i <= 60; ++i)
            last = chapter(volume, QStringLiteral("第%1章").arg(i),
                i < 60 ? QStringLiteral("夜色")
                       : QStringLiteral("他抬头看天。夜色很深，灯火一盏盏熄灭，街上再无行人。夜色"));
        auto vm = makeVm(volume);
        search(*vm, QStringLiteral("夜色"));
        // Asking for the row count doesn't read a row. Calling listed here would make the last
        // excerpt before the change, and the test would no longer show anything.
        ASSERT_EQ(vm->results()->rowCount(), 60);
        c.change(last);
        // The excerpt is 20 characters long: 6 before the first match, the 2 of the match and 12
        // after it. The second 夜色 falls outside it but is still in the count of 2.
        EXPECT_EQ(shown(*vm, 59), QStringLiteral("第60章|他抬头看天。<夜色>很深，灯火一盏盏熄灭，街|2处"));
    }
}

TEST_F(GlobalSearchVmTest, AReplacementReachesTheChapterWhenThePageClosesAtOnce)
{
    const std::int64_t id = chapter(first, QStringLiteral("第1章"), QStringLiteral("夜色很深。"));
    auto vm = makeVm();
    search(*vm, QStringLiteral("夜色"));
    auto component = openComponent(*vm);
    component->replace(QStringLiteral("晨光"));
    // Goes first because it points to the view model. Nothing waits for the write before both are
    // destroyed, so it has to finish without them.
    component.reset();
    vm->dispose();
    vm.reset();
    // With the view model gone there is no isWriting to ask, so the stored text itself is watched.
    EXPECT_TRUE(waitUntil([&] { return stored(id).content == QStringLiteral("晨光很深。"); }));
}

} // namespace
