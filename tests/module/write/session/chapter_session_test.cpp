/*
 * Drives a chapter's editing session from opening to closing against a real store, with the
 * worker, timers and clock under the test's control. Updates go in through onArticleUpdate or the
 * input area, become saves that run one at a time, and then leave history versions held in memory
 * until a pause, a close or waitSaves writes them. Holding the worker freezes a save midway, so
 * the tests can queue, merge, refuse or abandon the saves behind it. Results are read from the
 * chapter row, its history file, the status indicator, and the dialogs, prompts and toasts the
 * fixture records.
 */
#include "module/sync/fixture/package_author.h"
#include "module/write/chapter_history.h"
#include "module/write/dir_location.h"
#include "module/write/element/book_assistant.h"
#include "module/write/write_setting.h"
#include "module/write/writer_store.h"
#include "session_fixture.h"
#include "tool/log/common_log.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs a started task to its end later, keeping its outcome.
struct Pending
{
    bool done = false;
    // Stays null when the task ended without throwing.
    std::exception_ptr failure;
};

// The task and the shared Pending are taken by value, so they live in the coroutine's frame after
// the caller drops the returned Task. The order list is a plain pointer and must outlive the
// tracked task.
QCoro::Task<void> track(
    QCoro::Task<void> task, std::shared_ptr<Pending> pending, QList<int> *order, int index)
{
    try {
        co_await std::move(task);
    } catch (...) {
        pending->failure = std::current_exception();
    }
    // Nothing suspends between recording the failure, setting done and appending the index, so a
    // test that waits for done finds the other two in place.
    pending->done = true;
    order->append(index);
}

} // namespace

class ChapterSessionTest : public SessionFixture
{
protected:
    // The versions in the chapter's stored history, oldest first.
    QStringList versionsOf(std::int64_t id)
    {
        // The reader gives the newest version first, so prepending each one turns the list around
        // to oldest first.
        QStringList texts;
        for (const ChapterHistory &version : readChapterHistoryNow(row(id).history.path))
            texts.prepend(version.source());
        return texts;
    }

    // The files under the test's folders that hold `text` as a history version, one a line.
    std::string filesWithVersion(const QString &text)
    {
        // Every file is tried as a history, hidden ones included, and those that fail to parse are
        // skipped. A file is listed once however many of its versions match. Sorting is needed
        // because the directory iterator promises no order, and callers compare the results of two
        // searches.
        QStringList found;
        QDirIterator files(home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            try {
                for (const ChapterHistory &version : readChapterHistoryNow(file)) {
                    if (version.source() == text) {
                        found << file;
                        break;
                    }
                }
            } catch (...) {
                // Not a history file.
            }
        }
        found.sort();
        return found.join(QLatin1Char('\n')).toStdString();
    }

    // The texts of the history versions the session holds, oldest first.
    static QStringList heldTexts(const ChapterSession *session)
    {
        QStringList texts;
        for (const ChapterHistoryVersion &version : session->heldHistory())
            texts << version.text;
        return texts;
    }

    // A running save of "起承" behind a held store, and a save of "起承转" queued behind it.
    struct HeldSaves
    {
        // Both tracked coroutines write to this list through a pointer, so a HeldSaves has to stay
        // alive until both saves are done.
        QList<int> order;
        std::shared_ptr<Pending> running = std::make_shared<Pending>();
        std::shared_ptr<Pending> queued = std::make_shared<Pending>();
    };
    void holdTwoSaves(ChapterSession *session, HeldSaves &saves)
    {
        // The worker is held before the first update, otherwise that save could finish and the
        // second would run directly instead of queueing. The caller has to release the worker
        // again.
        holdWorker();
        track(session->onArticleUpdate(update(std::nullopt, QStringLiteral("起承"))), saves.running,
            &saves.order, 1);
        track(session->onArticleUpdate(update(std::nullopt, QStringLiteral("起承转"))), saves.queued,
            &saves.order, 2);
    }

    // Texts far enough apart that the history keeps each.
    static QString draft(int paragraphs)
    {
        // The sentence has 17 characters, so each paragraph unit adds 68: draft(1) is 68 long,
        // draft(2) 136 and draft(3) 204. Neighbouring drafts therefore differ by more than the 50
        // characters the history gate asks for.
        return QStringLiteral("夜色渐深，城门将闭，他加快了脚步。").repeated(4 * paragraphs);
    }
};

TEST_F(ChapterSessionTest, AnOpenThatFailsIsAToastAndLeavesNoSession)
{
    const std::int64_t trashed = createChapter(QStringLiteral("旧章"), QStringLiteral("旧的文字"));
    waitFor(chapters.trashChapter(trashed));
    const std::int64_t otherBook
        = waitFor(books.create(QStringLiteral("别的书"), FileValue {}, QStringLiteral("简介"))).id;
    // This chapter exists and is not in the trash, so only the comparison of book ids can turn it
    // away. That is why it gets a different message from the other two cases.
    const std::int64_t foreign = waitFor(
        chapters.createNewChapter(otherBook, 0, QStringLiteral("他章"), QStringLiteral("他的文字"), false, 4))
                                     .id;
    struct Case
    {
        const char *name;
        std::int64_t chapterId;
        QString toast;
    } cases[] = {
        {"a chapter that never was", 987654, QStringLiteral("章节不存在")},
        {"a chapter in the trash", trashed, QStringLiteral("章节不存在")},
        {"a chapter of another book", foreign, QStringLiteral("书籍ID不匹配")},
    };
    // One page serves all the cases, so a refused open must also leave the model able to take the
    // next one.
    openBook();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        EXPECT_FALSE(waitFor(model->openChapter(chapterParam(c.chapterId))));
        EXPECT_EQ(toasts, QStringList {c.toast});
        EXPECT_TRUE(controller.sessions().isEmpty());
        EXPECT_EQ(model->editId(), 0) << "no open runs any more";
    }
}

// The text has five characters, so cursor 5 is its end. The last argument of createChapter is the
// remembered typing place: 3 is restored as it is, while -1 falls back to 0 and also leaves the
// input area without focus.
TEST_F(ChapterSessionTest, TheCaretStartsWhereFirstOperateSays)
{
    const QString text = QStringLiteral("第一段文字");
    const std::int64_t remembered = createChapter(QStringLiteral("第一章"), text, 3);
    const std::int64_t neverTyped = createChapter(QStringLiteral("第二章"), text, -1);
    struct Case
    {
        const char *name;
        qint64 firstOperate;
        std::int64_t chapterId;
        int cursor;
        bool focus;
        bool jumpToBottom;
    } cases[] = {
        {"top", 0, remembered, 0, false, false},
        {"bottom", 1, remembered, 5, false, true},
        {"edit at the head", 2, remembered, 0, true, false},
        {"edit at the tail", 3, remembered, 5, true, false},
        {"last typing place", 4, remembered, 3, true, false},
        {"last typing place never set", 4, neverTyped, 0, false, false},
        {"a value above 4 as 4", 9, remembered, 3, true, false},
    };
    openBook();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is stored before the session is made, so that binding already sees this
        // case's value.
        waitFor(WriteSetting::firstOperate(c.firstOperate));
        // The session is made directly instead of through openChapter, so its initial data can be
        // read before an editor takes it up.
        auto *session = new ChapterSession(model.get(), chapterParam(c.chapterId));
        waitFor(session->onBinding());
        const InitData data = session->makeInitData();
        EXPECT_EQ(data.content, text);
        EXPECT_EQ(data.words, 5);
        EXPECT_EQ(data.cursor, c.cursor);
        EXPECT_EQ(data.focus, c.focus);
        EXPECT_EQ(data.jumpToBottom, c.jumpToBottom);
        session->onUnBind();
    }
}

TEST_F(ChapterSessionTest, SavesBehindASlowStoreQueueOnceAndKeepEachFieldsNewestValue)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);
    // The history already holds a version close to the texts below, so their saves add none.
    waitFor(session->onArticleUpdate(update(std::nullopt, QStringLiteral("起承转"))));
    waitFor(session->waitSaves());
    // Taken after waitSaves, because storing a history version changes the record too and would
    // otherwise blur the count of saves below.
    const qint64 before = changedOf(id);

    // With the worker held, the first update becomes the running save and stays there. The two
    // that follow meet in the single waiting slot.
    holdWorker();
    QList<int> order;
    auto running = std::make_shared<Pending>();
    auto titled = std::make_shared<Pending>();
    auto typed = std::make_shared<Pending>();
    track(session->onArticleUpdate(update(std::nullopt, QStringLiteral("起承"))), running, &order, 1);
    track(session->onArticleUpdate(update(QStringLiteral("新的标题"), std::nullopt)), titled, &order, 2);
    track(session->onArticleUpdate(update(std::nullopt, QStringLiteral("起承转合"), true)), typed, &order, 3);
    EXPECT_TRUE(session->isSaving());
    releaseWorker();
    ASSERT_TRUE(waitUntil([&] { return running->done && titled->done && typed->done; }));
    waitFor(session->waitSaves());

    // Three updates make two stored changes: "起承" on its own, then one save with the title of the
    // second update and the text of the third.
    EXPECT_EQ(changedOf(id) - before, 2) << "the running save and one queued save";
    EXPECT_EQ(versionsOf(id), QStringList {QStringLiteral("起承转")});
    // The third update has no title of its own. Merging field by field keeps the title from the
    // second, where replacing the whole waiting update would drop it.
    EXPECT_EQ(row(id).title, QStringLiteral("新的标题")) << "a title carried only by an overwritten update";
    EXPECT_EQ(row(id).content, QStringLiteral("起承转合"));
    EXPECT_EQ(row(id).wordCount, 4);
    // Only the first place is checked. The two merged callers wait for the same save, and the test
    // does not fix which of them resumes first.
    EXPECT_EQ(order.first(), 1) << "the running save ends first";
    EXPECT_FALSE(running->failure || titled->failure || typed->failure);
    EXPECT_EQ(session->indicateStatus(), IndicateStatus::waitSync);
    EXPECT_FALSE(session->isSaving());
}

TEST_F(ChapterSessionTest, AFailedQueuedSaveReachesEveryCallerWhoseValuesItCarried)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);
    HeldSaves saves;
    holdTwoSaves(session, saves);
    // Another device removes the chapter while the first save runs: the queued save fails.
    auto removing = syncManager().deleteDocument(id);
    // The deletion was requested while the first save was held, and the queued save is sent only
    // after the running one ends. The worker therefore sees save, deletion, save, and the last one
    // finds no chapter.
    releaseWorker();
    waitFor(std::move(removing));
    ASSERT_TRUE(waitUntil([&] { return saves.running->done && saves.queued->done; }));
    // The running save's caller must resume before the queued one's. The failure is then the later
    // outcome, and an earlier success cannot cover it in the status checked next.
    EXPECT_EQ(saves.order, (QList<int> {1, 2}));
    EXPECT_EQ(session->indicateStatus(), IndicateStatus::saveFailure)
        << "the caller of the queued save hears its failure, not the running save's success";
    ASSERT_FALSE(dialogs.isEmpty());
    EXPECT_EQ(dialogs.last().title, QStringLiteral("内容保存失败"));
}

TEST_F(ChapterSessionTest, ANewChapterIsCreatedByItsFirstSave)
{
    // Chapter id 0 stands for a chapter that is not stored yet. The session opens with it and
    // receives a real id from the first save.
    openBook(0);
    int creating = 0;
    QObject::connect(model.get(), &WriterModel::chapterCreating, &context, [&creating] { ++creating; });
    waitFor(model->openChapter(chapterParam(0)));
    auto *session = qobject_cast<ChapterSession *>(controller.currentSession());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->editId(), 0);

    waitFor(session->onArticleUpdate(update(std::nullopt, QStringLiteral("新的开始"))));
    const std::int64_t id = session->param().chapterId;
    ASSERT_GT(id, 0);
    EXPECT_EQ(creating, 1);
    // The first update carried no title, so the chapter is created with the default one.
    EXPECT_EQ(row(id).title, QStringLiteral("未命名章节"));
    EXPECT_EQ(row(id).content, QStringLiteral("新的开始"));
    EXPECT_EQ(row(id).bookId, bookId);
    EXPECT_EQ(books.getBook(bookId)->writeChapterId, id) << "the book's last-written chapter";
    EXPECT_EQ(model->editId(), id);

    // Read after creation, so the next update has to show as exactly one further change. That
    // check comes before waitSaves, which may store a history version and change the record again.
    const qint64 before = changedOf(id);
    waitFor(
        session->onArticleUpdate(update(QStringLiteral("第一章 开端"), QStringLiteral("新的开始，然后"))));
    EXPECT_EQ(changedOf(id), before + 1) << "later saves modify it";
    EXPECT_EQ(creating, 1);
    EXPECT_EQ(chapters.getContentsChapterVos(bookId).size(), 1);
    EXPECT_EQ(row(id).title, QStringLiteral("第一章 开端"));
    // waitSaves also writes the versions still held in memory. Without it the row might not name a
    // history file yet.
    waitFor(session->waitSaves());
    const QString history = row(id).history.path;
    EXPECT_FALSE(history.isEmpty()) << "the first modify makes the history file";
    EXPECT_EQ(session->history().path, history) << "the session picks it up";
    // A further save must not wipe the history path from the row, even though the update carries
    // only text.
    waitFor(session->onArticleUpdate(update(std::nullopt, QStringLiteral("新的开始，然后呢"))));
    EXPECT_EQ(row(id).history.path.isEmpty(), false);
}

// Two chapters without a history start one in the same second with the same text: each gets a file
// of its own, holding its own version.
TEST_F(ChapterSessionTest, FirstHistoriesStartedInTheSameSecondStayApart)
{
    const std::int64_t first = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    const std::int64_t second = createChapter(QStringLiteral("第二章"), QStringLiteral("承"));
    for (const std::int64_t id : {first, second}) {
        ChapterSession *session = openChapter(id);
        ASSERT_NE(session, nullptr);
        // Both chapters store the same text, so neither the content nor the time can tell the two
        // files apart. A name built from those alone would make the second chapter take over the
        // first one's file.
        waitFor(session->onArticleUpdate(update(std::nullopt, draft(1))));
        waitFor(session->waitSaves());
        EXPECT_EQ(versionsOf(id), QStringList {draft(1)}) << id;
    }
    EXPECT_NE(row(first).history.path, row(second).history.path);
}

// The words reach the row first; the history version follows. A history file that cannot be written
// costs a log line, never the save; the version stays held and is written once the file can be.
TEST_F(ChapterSessionTest, AHistoryThatCannotBeWrittenDoesNotStopTheSave)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);
    waitFor(session->onArticleUpdate(update(std::nullopt, draft(1))));
    waitFor(session->waitSaves());
    const QString history = row(id).history.path;
    ASSERT_FALSE(history.isEmpty());
    EXPECT_EQ(session->history().path, history);
    const QString away = history + QStringLiteral(".away");
    // New versions are added to the file the row names, so moving that file away makes the next
    // history write fail while the row itself can still be written.
    ASSERT_TRUE(QFile::rename(history, away)) << "the stored history file goes missing";

    waitFor(session->onArticleUpdate(update(std::nullopt, draft(2))));
    // The row is checked before waitSaves. The author's text has to be stored by the time the
    // update returns, whatever happens to the history later.
    EXPECT_EQ(row(id).content, draft(2));
    EXPECT_EQ(session->indicateStatus(), IndicateStatus::waitSync);
    waitFor(session->waitSaves());
    EXPECT_TRUE(dialogs.isEmpty());
    // The log is read straight from its file, so buffered lines have to be written out first.
    CommonLog::flush();
    QFile log(CommonLog::currentLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("章节历史版本:资源文件不存在")))
        << "the failed write is logged";
    EXPECT_EQ(heldTexts(session), QStringList {draft(2)}) << "the version waits for the next try";

    // With the file back in place, the next save adds draft(3) behind the held draft(2). One write
    // then stores both, oldest first, after the draft(1) already in the file.
    ASSERT_TRUE(QFile::rename(away, history));
    waitFor(session->onArticleUpdate(update(std::nullopt, draft(3))));
    waitFor(session->waitSaves());
    EXPECT_EQ(versionsOf(id), (QStringList {draft(1), draft(2), draft(3)}));
    EXPECT_TRUE(session->heldHistory().isEmpty());
}

// Versions land in the order of the saves that stored their text, one per save; a save that was
// merged into a later one or refused keeps none.
TEST_F(ChapterSessionTest, HistoryVersionsFollowTheStoredSavesInOrder)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);

    // The first draft occupies the worker. The second waits and is overwritten by the third before
    // it is ever sent, so its text never reaches the row and it gets no version.
    holdWorker();
    QList<int> order;
    auto first = std::make_shared<Pending>();
    auto merged = std::make_shared<Pending>();
    auto last = std::make_shared<Pending>();
    track(session->onArticleUpdate(update(std::nullopt, draft(1))), first, &order, 1);
    track(session->onArticleUpdate(update(std::nullopt, draft(2))), merged, &order, 2);
    track(session->onArticleUpdate(update(std::nullopt, draft(3))), last, &order, 3);
    releaseWorker();
    ASSERT_TRUE(waitUntil([&] { return first->done && merged->done && last->done; }));
    waitFor(session->waitSaves());
    EXPECT_EQ(versionsOf(id), (QStringList {draft(1), draft(3)}));

    // Another device saves first: this session's save is refused and leaves no version behind.
    auto elsewhere = saveElsewhere(id);
    // The order of the calls decides the outcome: the other device's save is started first, and
    // this session's save is sent before anything is waited for. It still carries the record from
    // before the other save and is refused as stale.
    holdWorker();
    auto refused = session->onArticleUpdate(update(std::nullopt, draft(4)));
    releaseWorker();
    waitFor(std::move(elsewhere));
    waitFor(std::move(refused));
    EXPECT_EQ(session->indicateStatus(), IndicateStatus::saveFailure);
    // The session has to take over the other device's text and record first. Another save sent
    // before that would be stale as well.
    ASSERT_TRUE(waitUntil([&] { return session->content() == elsewhereText; }));
    waitFor(session->waitSaves());

    waitFor(session->onArticleUpdate(update(std::nullopt, draft(5))));
    waitFor(session->waitSaves());
    // draft(4) is missing because its save was refused. draft(5) shows that the refusal does not
    // stop later versions from being kept.
    EXPECT_EQ(versionsOf(id), (QStringList {draft(1), draft(3), draft(5)}));
}

// Typing on one character at a time: the gate keeps a version once the text grew 50 characters past
// the newest one, compared each time with the version last kept (not one it read before that). The
// same versions when the author types on without a pause: each is held in memory, compared against
// the one held before it, and nothing is written until the saves are waited for.
TEST_F(ChapterSessionTest, TypingOnKeepsAVersionEveryFiftyCharacters)
{
    const struct
    {
        const char *name;
        bool waitEachSave;
        bool storedFirst; // the history already holds the starting text
    } cases[] = {
        {"waiting for each save and its version", true, false},
        {"typing on without a pause", false, false},
        {"typing on without a pause over a stored history", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString start = draft(3);
        QStringList stored;
        // With storedFirst the chapter is created with a different text and the starting text is
        // saved into the history. Otherwise the starting text is only the chapter's content, and
        // the history is empty when typing begins.
        const std::int64_t id
            = createChapter(QStringLiteral("第一章"), c.storedFirst ? QStringLiteral("起") : start);
        ChapterSession *session = openChapter(id);
        ASSERT_NE(session, nullptr);
        if (c.storedFirst) {
            waitFor(session->onArticleUpdate(update(std::nullopt, start)));
            waitFor(session->waitSaves());
            stored << start;
            ASSERT_EQ(versionsOf(id), stored);
        }
        QString text = start;
        QStringList kept;
        // 102 keystrokes pass the third keeping point of an empty history, at 101, and the second
        // one of a stored history, at 100.
        for (int typed = 1; typed <= 102; ++typed) {
            // The character goes into the middle, so the versions differ inside the text and not
            // just by a longer end.
            text.insert(text.size() / 2, QChar(u'字'));
            // With an empty history the first keystroke is kept at 205 characters, and later ones
            // at 255 and 305, which is typed 1, 51 and 101. When the 204 characters of the start
            // are already stored, the versions come at 254 and 304, which is typed 50 and 100.
            if (c.storedFirst ? typed % 50 == 0 : typed % 50 == 1)
                kept << text;
            waitFor(session->onArticleUpdate(update(std::nullopt, text)));
            if (c.waitEachSave)
                waitFor(session->waitSaves());
        }
        if (!c.waitEachSave) {
            // Each update is waited for, but its version may be taken up slightly later, hence the
            // polling. The lists must match exactly, so an extra version fails the test as well as
            // a missing one.
            ASSERT_TRUE(waitUntil([&] { return heldTexts(session) == kept; })) << heldTexts(session).size();
            EXPECT_EQ(versionsOf(id), stored) << "nothing written during the burst";
        }
        waitFor(session->waitSaves());
        EXPECT_EQ(versionsOf(id), stored + kept);
        EXPECT_EQ(row(id).content, text);
        EXPECT_TRUE(session->heldHistory().isEmpty());
    }
}

// A history version the gate keeps is held in memory: its file is written, and taken by the row,
// only when the author pauses, leaves the chapter or the book, or has typed on for the longest wait;
// until then no file on the disk holds it and the author's saves carry nothing but their own values.
// The version keeps the time it was kept.
TEST_F(ChapterSessionTest, APendingHistoryVersionIsStoredOnPauseAndBeforeTheChapterCloses)
{
    enum class Then { pause, closeTab, switchChapter, closeBook, typeOn };
    const struct
    {
        const char *name;
        Then then;
    } cases[] = {
        {"the author pauses", Then::pause},
        {"the tab closes", Then::closeTab},
        {"another chapter opens", Then::switchChapter},
        {"the book closes", Then::closeBook},
        {"30 s of typing on store it as a save of its own", Then::typeOn},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case that closes the book takes the editor with it, so a later case may have to make
        // a new one.
        if (!editor) {
            editor = std::make_unique<Editor>(&controller);
            editor->show();
        }
        const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
        const std::int64_t other = createChapter(QStringLiteral("别章"), QStringLiteral("别处。"));
        // A guarded pointer, because several cases destroy the session and the code after the
        // switch asks whether it is still there.
        QPointer<ChapterSession> session(openChapter(id));
        ASSERT_FALSE(session.isNull());
        waitFor(session->onArticleUpdate(update(std::nullopt, draft(1))));
        waitFor(session->waitSaves());
        const QString stored = row(id).history.path;
        ASSERT_EQ(versionsOf(id), QStringList {draft(1)});

        // Earlier cases wrote files of their own chapters holding the same text.
        const std::string filesBefore = filesWithVersion(draft(2));
        waitFor(session->onArticleUpdate(update(std::nullopt, draft(2))));
        ASSERT_TRUE(waitUntil([&] { return !session->heldHistory().isEmpty(); }));
        EXPECT_EQ(heldTexts(session), QStringList {draft(2)});
        // History times are whole seconds. The clock then moves on by 7 s, so a version stamped
        // when it is written would differ from one stamped when it was kept.
        const qint64 keptAt = clock.now / 1000;
        clock.now += 7000;
        // Looks at the row's versions, the path it names and every file on the disk. The last
        // check also catches a history file that was written early but not yet taken by the row.
        const auto notWritten = [&](const char *when) {
            EXPECT_EQ(versionsOf(id), QStringList {draft(1)}) << "the row does not hold it " << when;
            EXPECT_EQ(row(id).history.path, stored) << when;
            EXPECT_EQ(filesWithVersion(draft(2)), filesBefore) << "no file holds it " << when;
        };
        notWritten("after its save");

        QString text = draft(2);
        switch (c.then) {
        case Then::pause:
            // One millisecond short of the pause nothing may be written yet, and the next
            // millisecond completes it. Time here is the test scheduler's, so nothing really
            // waits.
            scheduler.advance(ArticleSession::deferIdle.count() - 1);
            notWritten("before the pause is long enough");
            scheduler.advance(1);
            break;
        case Then::closeTab:
            // No pause passes and no saves are waited for, so closing the session must itself
            // store the held version before the session goes.
            controller.unbindSession(session);
            EXPECT_TRUE(waitGone(session));
            break;
        case Then::switchChapter:
            ASSERT_TRUE(waitFor(model->openChapter(chapterParam(other))));
            EXPECT_TRUE(waitGone(session));
            break;
        case Then::closeBook:
            closePage();
            EXPECT_TRUE(session.isNull());
            break;
        case Then::typeOn: {
            // A keystroke a second: the pause never comes; at the longest wait the version is
            // stored as a save of its own, ahead of the keystroke that follows.
            const qint64 seconds = ArticleSession::deferCarry.count() / 1000;
            for (qint64 second = 0; second < seconds; ++second) {
                // Each second ends with a keystroke that restarts the pause, so only the longest
                // wait can trigger the write. It falls due in the last round, before that round's
                // keystroke. The added characters stay below the 50 that would make a further
                // version, so exactly two are expected.
                scheduler.advance(1000);
                if (second + 1 == seconds) {
                    ASSERT_TRUE(waitUntil([&] { return versionsOf(id).size() == 2; }));
                } else {
                    notWritten("while typing on");
                }
                text += QChar(u'字');
                // Taken after the version was stored in the last round, so the difference counts
                // the keystroke's save alone there too.
                const qint64 before = changedOf(id);
                waitFor(session->onArticleUpdate(update(std::nullopt, text)));
                EXPECT_EQ(changedOf(id), before + 1) << "one save of the keystroke alone, at " << second;
            }
            break;
        }
        }
        // Closing cases write the version while the session is going away, so the row is polled.
        ASSERT_TRUE(waitUntil([&] {
            return versionsOf(id) == (QStringList {draft(1), draft(2)});
        })) << versionsOf(id).size();
        EXPECT_EQ(readChapterHistoryNow(row(id).history.path).first().time(), keptAt)
            << "the time it was kept, not the time it was written";
        EXPECT_EQ(row(id).content, text);
        // After a closing case the guarded pointer is null and the row is all that is left to
        // check.
        if (session) {
            EXPECT_TRUE(session->heldHistory().isEmpty());
            EXPECT_TRUE(waitUntil([&] { return session->history().path == row(id).history.path; }))
                << "the session takes the stored file once its save ends";
        }
        if (model)
            closePage();
    }
}

// The program stops after a version was kept and before it was written: the row still names the
// old history file, which is whole; the version held in memory goes with the program.
TEST_F(ChapterSessionTest, AStopBeforeTheRowTakesAVersionLeavesTheRowWhole)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);
    waitFor(session->onArticleUpdate(update(std::nullopt, draft(1))));
    waitFor(session->waitSaves());
    const QString stored = row(id).history.path;
    // Makes sure the search further down can only find a file written by this test.
    ASSERT_EQ(filesWithVersion(draft(2)), "");
    waitFor(session->onArticleUpdate(update(std::nullopt, draft(2))));
    // The version has to be in memory before the stop. Otherwise the test would pass without
    // anything having been lost.
    ASSERT_TRUE(waitUntil([&] { return !session->heldHistory().isEmpty(); }));

    // No pause, no close: the page is gone at once.
    model.reset();
    // The model was destroyed directly instead of being handed to WriterModel::release, so no held
    // version gets a chance to be written. The text itself was stored by its own save and
    // survives.
    editor.reset();
    controller.clearSessions();
    EXPECT_EQ(row(id).content, draft(2));
    EXPECT_EQ(row(id).history.path, stored);
    EXPECT_EQ(versionsOf(id), QStringList {draft(1)}) << "the old file, whole";
    EXPECT_EQ(filesWithVersion(draft(2)), "") << "no file holds the version";

    editor = std::make_unique<Editor>(&controller);
    editor->show();
    session = openChapter(id);
    ASSERT_NE(session, nullptr);
    waitFor(session->onArticleUpdate(update(std::nullopt, draft(3))));
    waitFor(session->waitSaves());
    // After reopening, draft(3) is compared with the stored draft(1), 204 characters against 68,
    // and is kept. The lost draft(2) leaves a gap but does not hinder later versions.
    EXPECT_EQ(versionsOf(id), (QStringList {draft(1), draft(3)}));
}

TEST_F(ChapterSessionTest, AnUpdateEqualToTheStoredValuesSendsNothing)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"), 1);
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);
    // The change number moves with every stored modification, so an equal number afterwards shows
    // that no save was sent at all.
    const qint64 before = changedOf(id);
    waitFor(session->onArticleUpdate(update(QStringLiteral("第一章"), QStringLiteral("起"))));
    EXPECT_EQ(changedOf(id), before);
    EXPECT_EQ(books.getBook(bookId)->writeChapterId, 0) << "the last-written chapter is not touched";
}

TEST_F(ChapterSessionTest, AStaleSaveReloadsTheStoredTextAndOffersTheAuthorsText)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);
    // Another device's save reaches the engine first, then this session's save with the old record.
    // The author typed; the editor hands the text over.
    input(session)->replaceTextEditingValue(
        TextEditingValue {QStringLiteral("我刚写的文字"), TextSelection::collapsed(6)});
    // Started before this session's save, and nothing is waited for in between, so the session has
    // no chance to learn of the new record before it sends its own save.
    auto elsewhere = saveElsewhere(id);
    holdWorker();
    auto saving = session->onArticleUpdate(update(std::nullopt, QStringLiteral("我刚写的文字")));
    releaseWorker();
    waitFor(std::move(elsewhere));
    waitFor(std::move(saving));

    EXPECT_EQ(session->indicateStatus(), IndicateStatus::saveFailure);
    // The reload follows the refused save on its own, so it may come after the save's task has
    // ended.
    ASSERT_TRUE(waitUntil([&] {
        return input(session)->getSourceContent() == QStringLiteral("另一台设备的文字");
    })) << "the stored text is loaded into the input area";
    ASSERT_TRUE(waitUntil([&] { return !dialogs.isEmpty(); }));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("内容保存失败"))
        << "the author's text is not lost silently";
    EXPECT_EQ(row(id).content, QStringLiteral("另一台设备的文字"));
    // Loading the stored text must not turn the status back to a good one, since the author's own
    // words were not stored.
    EXPECT_EQ(session->indicateStatus(), IndicateStatus::saveFailure);

    EXPECT_EQ(dialogs.size(), 1) << "offered once";
}

TEST_F(ChapterSessionTest, AChangeFromAnotherDeviceReloadsTheInputArea)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);
    waitFor(saveElsewhere(id, QStringLiteral("改过的标题")));
    ASSERT_TRUE(waitUntil([&] { return session->content() == QStringLiteral("另一台设备的文字"); }));
    EXPECT_EQ(input(session)->getSourceContent(), QStringLiteral("另一台设备的文字"));
    EXPECT_EQ(input(session)->getTitle(), QStringLiteral("改过的标题"));
    // The reloaded text has eight characters, so the word count was taken anew and not left at the
    // 1 of the old text.
    EXPECT_EQ(session->editWords(), 8);
    EXPECT_TRUE(dialogs.isEmpty());
}

// A save of the chapter written while the page reads it (a page closed during its last save and
// opened again at once) shows in the session, whether it lands before the read runs or after its
// snapshot, before the session watches the document; the author's next save is not stale.
TEST_F(ChapterSessionTest, AChangeWrittenWhileThePageReadsTheChapterShows)
{
    struct Case
    {
        const char *name;
        // The chapter pool is held while the change is written: the read runs after it.
        bool holdRead;
    };
    const Case cases[] = {
        {"change lands before the read runs", true},
        {"change lands after the read, before the session binds", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("旧的文字"));
        // The semaphore starts without permits, so a pool job that acquires it blocks until the
        // release below. The job shares ownership, which keeps the semaphore alive for as long as
        // the job needs it.
        auto gate = std::make_shared<QSemaphore>();
        if (c.holdRead)
            ChapterManager::chapterPool().start([gate] { gate->acquire(); });
        // Starts reading the chapter before the page itself asks for it. This read is what the
        // change has to overtake or follow.
        openBook(id).readAhead();
        if (!c.holdRead)
            ChapterManager::chapterPool().waitForDone();
        waitFor(saveElsewhere(id));
        // When no job waits on it, this only leaves a permit nobody takes.
        gate->release();
        waitFor(model->ready());
        // Both the session and its input area are checked, since the session could hold the new
        // text while the editor still shows the old one.
        ASSERT_TRUE(waitUntil([&] {
            auto *open = qobject_cast<ChapterSession *>(controller.currentSession());
            return open && open->editId() == id && open->content() == elsewhereText
                && input(open)->getSourceContent() == elsewhereText;
        })) << "the session shows the text written before it opened";
        auto *session = qobject_cast<ChapterSession *>(controller.currentSession());
        // The next save carries this record. A change number older than the row's would make that
        // save stale, even with the right text on the screen.
        EXPECT_EQ(session->documentClient()->changed, changedOf(id));
        waitFor(session->onArticleUpdate(update(std::nullopt, elsewhereText + QStringLiteral("续写"), true)));
        EXPECT_EQ(row(id).content, elsewhereText + QStringLiteral("续写"));
        EXPECT_TRUE(dialogs.isEmpty()) << "no stale save and no reload over the author's text";
        // Closing the page also removes the editor, so the next case gets a new one.
        closePage();
        editor = std::make_unique<Editor>(&controller);
        editor->resize(600, 400);
        editor->show();
    }
}

TEST_F(ChapterSessionTest, AChangeFromAnotherDeviceWhileTypingOffersTheTypedText)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);
    // Typed, not saved yet.
    input(session)->replaceTextEditingValue(
        TextEditingValue {QStringLiteral("起承转合"), TextSelection::collapsed(4)});
    // Set before the other device's save, so that the dialog it causes is confirmed and copies the
    // typed text.
    copyOnConfirm = true;
    waitFor(saveElsewhere(id));
    ASSERT_TRUE(waitUntil([&] { return session->content() == QStringLiteral("另一台设备的文字"); }));
    EXPECT_EQ(input(session)->getSourceContent(), QStringLiteral("另一台设备的文字"));
    // The toast is the sign that the copy is finished, so the clipboard is read only after it.
    ASSERT_TRUE(waitUntil([&] { return toasts.contains(QStringLiteral("内容复制成功")); }));
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("内容保存失败"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("起承转合"));
}

TEST_F(ChapterSessionTest, AChapterTrashedWhileTypingClosesAndOffersTheUnsavedText)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);
    // Typed, not saved yet.
    input(session)->replaceTextEditingValue(
        TextEditingValue {QStringLiteral("起承转合"), TextSelection::collapsed(4)});
    waitFor(chapters.trashChapter(id));
    // Trashing closes the session without asking. The typed text has no chapter to go to any more,
    // so the dialog is its only way out.
    ASSERT_TRUE(waitUntil([&] { return controller.sessions().isEmpty(); })) << "the session is unbound";
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("内容保存失败"));
    EXPECT_TRUE(dialogs[0].text.contains(QStringLiteral("第一章")));
    EXPECT_FALSE(dialogs[0].text.contains(QStringLiteral("其它设备"))) << "it went on this device";
    copyOnConfirm = true;
}

// The author's own deletion of the open chapter closes it as asked; another device's deletion closes it
// and tells why.
TEST_F(ChapterSessionTest, AnOpenChapterDeletedIsClosedAndOnlyAnotherDevicesDeletionIsNews)
{
    // Plays the other device: it writes documents into packages, and applying a package brings
    // them into this device's store as synced changes rather than local ones.
    PackageAuthor other(path("deviceA"), QString(32, QLatin1Char('a')));
    const QString bookCid = other.create(12, {{"name", QStringLiteral("长夜")}});
    const QString chapterCid = other.create(
        14, {{"bookId", bookCid}, {"title", QStringLiteral("第二章")}, {"content", QStringLiteral("承")}});
    qint64 sequence = 0;
    // Each call commits what the other device has written since the last one under the next
    // sequence number and applies it on the worker. The result must equal that number, which the
    // callers check before relying on the documents.
    const auto apply = [&] {
        ++sequence;
        return onWorker<qint64>(
            applyPackageJob(other.commit(sequence), dataDir + QStringLiteral("/document/%1/dat").arg(uid)));
    };
    const qint64 first = apply();
    ASSERT_EQ(first, sequence);
    // A synced document gets its row id on this device, so it has to be looked up by the cid both
    // devices share.
    const auto idOf = [this](const QString &cid) {
        return scalar(QStringLiteral("SELECT id FROM document WHERE cid = '%1'").arg(cid));
    };
    // From here the fixture works in the synced book, so that the local chapter and the other
    // device's chapter belong to the same one.
    bookId = idOf(bookCid);
    const std::int64_t theirs = idOf(chapterCid);
    const std::int64_t mine = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ASSERT_GT(theirs, 0);

    ASSERT_NE(openChapter(mine), nullptr);
    // Trashed on this device: the session closes, and neither a prompt nor a dialog appears,
    // because nothing was left unsaved.
    waitFor(chapters.trashChapter(mine));
    ASSERT_TRUE(waitUntil([&] { return controller.sessions().isEmpty(); })) << "the chapter closes";
    EXPECT_TRUE(prompts.isEmpty()) << prompts.value(0).text.toStdString();
    EXPECT_TRUE(dialogs.isEmpty());

    ASSERT_NE(openChapter(theirs), nullptr);
    other.modify(chapterCid, {{"trashedAt", QVariant::fromValue<qint64>(clock.now)}});
    const qint64 second = apply();
    ASSERT_EQ(second, sequence);
    ASSERT_TRUE(waitUntil([&] { return controller.sessions().isEmpty(); })) << "the chapter closes";
    // A prompt only tells the author something, while a dialog offers text that could not be
    // saved. Nothing was typed here, so there is the prompt alone.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].title, QStringLiteral("内容已删除"));
    EXPECT_EQ(prompts[0].text, QStringLiteral("“第二章”已在其它设备删除或移入回收站"));
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(ChapterSessionTest, TheDraftStoreKeepsTheTextAndFollowsARetitledChapter)
{
    QDir().mkpath(path("drafts"));
    waitFor(WriterStore::enableStore(DirLocation {path("drafts"), QStringLiteral("存稿")}));
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->store().has_value());
    // Remembered before the changes, because a new title makes the session switch to another file.
    const QString first = session->store()->file();
    session->onArticleChange(QStringLiteral("第一章"), QStringLiteral("起承"));
    session->onArticleChange(QStringLiteral("第一章 改"), QStringLiteral("起承转"));
    const QString second = session->store()->file();
    EXPECT_NE(first, second);
    // A file that does not exist yet reads as empty, so the polling below simply goes on.
    const auto textOf = [](const QString &file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    };
    // Drafts are written in the background, so the newer file is waited for before the older one
    // is examined.
    ASSERT_TRUE(waitUntil([&] { return textOf(second) == QStringLiteral("起承转"); }));
    EXPECT_EQ(textOf(first), QStringLiteral("起承")) << "the old draft stays";
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(ChapterSessionTest, ANewChapterKeepsADraftFromItsFirstSave)
{
    QDir().mkpath(path("drafts"));
    waitFor(WriterStore::enableStore(DirLocation {path("drafts"), QStringLiteral("存稿")}));
    openBook(0);
    waitFor(model->openChapter(chapterParam(0)));
    auto *session = qobject_cast<ChapterSession *>(controller.currentSession());
    ASSERT_NE(session, nullptr);
    // The editor hands every update to the draft copy first, while the chapter does not exist yet.
    session->onArticleChange(QStringLiteral("未命名章节"), QStringLiteral("新的开始"));
    waitFor(session->onArticleUpdate(update(std::nullopt, QStringLiteral("新的开始"))));
    ASSERT_GT(session->param().chapterId, 0);
    // The first text was handed over before there was a chapter to name a file after. It must be
    // remembered until the first save creates the chapter, and then written without a further
    // keystroke.
    ASSERT_TRUE(session->store().has_value()) << "the created chapter has a draft file";
    const QString file = session->store()->file();
    EXPECT_TRUE(file.endsWith(QStringLiteral("未命名章节.txt"))) << file.toStdString();
    const auto textOf = [&file] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return textOf() == QStringLiteral("新的开始"); }))
        << "the first text is kept";
    // The title is unchanged, so this text replaces the first one in the same file.
    session->onArticleChange(QStringLiteral("未命名章节"), QStringLiteral("新的开始，然后"));
    ASSERT_TRUE(waitUntil([&] { return textOf() == QStringLiteral("新的开始，然后"); }));
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(ChapterSessionTest, ClosingATabWithAnUnsentUpdateStillSavesIt)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);
    // Leaves an update the editor has not sent yet, and the tab is closed straight after, before
    // any save is started for it.
    input(session)->setContent(QStringLiteral("起承转合"));
    QPointer<ChapterSession> closed(session);
    controller.unbindSession(session);
    // Unbinding alone must send the text, as nothing else here would store it.
    ASSERT_TRUE(waitUntil([&] { return row(id).content == QStringLiteral("起承转合"); }));
    // The unbound session goes once its save has come back.
    EXPECT_TRUE(waitUntil([&] { return closed.isNull(); }));
}

// The last keystroke waits for the end of the save window. Leaving the chapter inside that window, also
// while a slow store still runs the save of the keystroke before, stores it; the closed session, and a
// closed book, go once their saves have ended.
TEST_F(ChapterSessionTest, TheLastKeystrokeIsStoredWhenTheChapterCloses)
{
    enum class Leave { otherChapter, newChapter, closeBook };
    const struct
    {
        const char *name;
        Leave leave;
        bool slowStore;
    } cases[] = {
        {"switching to another chapter", Leave::otherChapter, false},
        {"closing the book", Leave::closeBook, false},
        {"switching while the save before runs", Leave::newChapter, true},
        {"closing the book while the save before runs", Leave::closeBook, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!editor) {
            editor = std::make_unique<Editor>(&controller);
            editor->show();
        }
        const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("开头。"));
        const std::int64_t other = createChapter(QStringLiteral("别章"), QStringLiteral("别处。"));
        QPointer<ChapterSession> session(openChapter(id));
        ASSERT_FALSE(session.isNull());
        QPointer<WriterModel> book(model.get());
        // Position 3 is behind the three characters of "开头。", so both keystrokes extend the text
        // to "开头。风起".
        input(session)->setSelection(3, 3);
        if (c.slowStore)
            holdWorker();
        input(session)->insertContent(QStringLiteral("风"));
        // The first keystroke must have got as far as its save before the second is typed. On a
        // slow store that means a running save, otherwise a finished one, and the second then
        // falls inside the save window.
        if (c.slowStore)
            ASSERT_TRUE(waitUntil([&] { return session->isSaving(); }));
        else
            ASSERT_TRUE(waitUntil([&] { return row(id).content == QStringLiteral("开头。风"); }));
        input(session)->insertContent(QStringLiteral("起"));
        switch (c.leave) {
        case Leave::otherChapter:
            ASSERT_TRUE(waitFor(model->openChapter(chapterParam(other))));
            break;
        case Leave::newChapter:
            // A new chapter has no row to load, so this open can complete although the worker is
            // still held.
            ASSERT_TRUE(waitFor(model->openChapter(chapterParam(0))));
            break;
        case Leave::closeBook:
            // release takes over the ownership of the page, which lets it outlive this test's
            // pointer until its sessions have finished saving.
            WriterModel::release(std::move(model));
            editor.reset();
            controller.clearSessions();
            break;
        }
        // Released only after the chapter or book was left, so the last keystroke was still
        // waiting behind the running save at that moment.
        if (c.slowStore)
            releaseWorker();
        EXPECT_TRUE(waitUntil([&] { return row(id).content == QStringLiteral("开头。风起"); }))
            << row(id).content.toStdString();
        EXPECT_TRUE(waitGone(session)) << "the closed session goes once its saves end";
        // The closed book has to wait for its session, whose save still needs to run, so it is
        // checked after the session is gone.
        if (c.leave == Leave::closeBook)
            EXPECT_TRUE(waitGone(book)) << "the closed book goes after its sessions";
        else
            closePage();
    }
}

// A leading U+FEFF is the author's text: the page opens the chapter with it, and what the author
// types is stored after it.
TEST_F(ChapterSessionTest, ALeadingByteOrderMarkIsOpenedAndSavedWithTheText)
{
    const QString text = QChar(0xFEFF) + QStringLiteral("　　开头。");
    const std::int64_t id = createChapter(QChar(0xFEFF) + QStringLiteral("第一章"), text);
    QPointer<ChapterSession> session(openChapter(id));
    ASSERT_FALSE(session.isNull());
    // The mark counts as a character: one mark, two wide spaces and three characters put the end
    // at position 6.
    input(session)->setSelection(int(text.size()), int(text.size()));
    input(session)->insertContent(QStringLiteral("风"));
    EXPECT_TRUE(waitUntil([&] { return row(id).content == text + QStringLiteral("风"); }))
        << row(id).content.toStdString();
    EXPECT_EQ(row(id).title, QChar(0xFEFF) + QStringLiteral("第一章"));
    // Reading the column as a blob compares the raw UTF-8 bytes, so a mark lost or added while
    // decoding text cannot hide.
    auto stored
        = db().prepare(QStringLiteral("SELECT CAST(content AS BLOB) FROM book_chapter WHERE id = ?1"));
    stored.bind(1, id);
    ASSERT_TRUE(stored.step());
    EXPECT_EQ(stored.columnBlob(0), (text + QStringLiteral("风")).toUtf8());
}

TEST_F(ChapterSessionTest, ASessionDeletedWithSavesOutLetsTheirCallersGo)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);
    HeldSaves saves;
    holdTwoSaves(session, saves);
    // The program ends while the store still holds the running save.
    model.reset();
    // The worker is still held here, so neither caller can be resumed by a finished save. Deleting
    // the session must end both waits by itself, or their coroutines would hang.
    EXPECT_TRUE(waitUntil([&] { return saves.running->done && saves.queued->done; }));
    releaseWorker();
}

TEST_F(ChapterSessionTest, TheIndicatorFollowsSavesAndUploads)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);
    QList<std::optional<IndicateStatus>> shown;
    QObject::connect(model.get(), &WriterModel::indicatorChanged, &context,
        [&shown](std::optional<IndicateStatus> status) { shown << status; });
    EXPECT_EQ(session->indicateStatus(), IndicateStatus::waitSync) << "a new chapter was never uploaded";
    EXPECT_EQ(model->indicator(), IndicateStatus::waitSync) << "the page shows the session in its input area";

    // The steps below pass 1 for an instant upload, 2 for an upload and 3 for a compaction, which
    // must leave the indicator alone.
    const auto upload = [](int kind) {
        syncManager().dispatchListenerEvent(TaskValue::array({"onUploadStart", kind}));
    };
    DocumentClient record = *session->documentClient();
    // Works on a copy, so each step starts from the record as it was at the opening and changes
    // only the two sync fields. The number is the count of changes still waiting for upload, and 0
    // means everything was carried.
    const auto syncChange = [&record, session](std::int64_t pending) {
        DocumentClient r = record;
        r.syncChange = true;
        r.modifyChange = pending;
        session->applySyncChange(r);
    };
    // Each step starts from the status the one before left behind, so their order is part of the
    // test. For example, 4 pending changes keep a running upload at syncing, but turn synced back
    // to waitSync.
    struct Step
    {
        const char *name;
        std::function<void()> event;
        IndicateStatus status;
    } steps[] = {
        {"a compaction is no upload", [&] { upload(3); }, IndicateStatus::waitSync},
        {"an upload starts", [&] { upload(2); }, IndicateStatus::syncing},
        {"an upload leaves changes pending", [&] { syncChange(4); }, IndicateStatus::syncing},
        {"the upload carried everything", [&] { syncChange(0); }, IndicateStatus::syncSuccess},
        {"just before a second", [&] { scheduler.advance(999); }, IndicateStatus::syncSuccess},
        {"a second later", [&] { scheduler.advance(1); }, IndicateStatus::synced},
        {"another change arrives", [&] { syncChange(4); }, IndicateStatus::waitSync},
        {"the author types", [&] { session->chapterChanging(); }, IndicateStatus::waitSave},
        {"the save ends well",
            [&] { waitFor(session->onArticleUpdate(update(std::nullopt, QStringLiteral("起承")))); },
            IndicateStatus::waitSync},
        {"an instant upload starts", [&] { upload(1); }, IndicateStatus::syncing},
        {"the sync run fails",
            [&] {
                syncManager().dispatchListenerEvent(TaskValue::array({"onSyncFail", "失败", "网络错误"}));
            },
            IndicateStatus::syncFailure},
        {"a title edit", [&] { session->onTitleChanging(QStringLiteral("新"), true); },
            IndicateStatus::waitSave},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.event();
        EXPECT_EQ(session->indicateStatus(), step.status);
        // The page shows this session, so its indicator has to follow at every step, including
        // those driven by the timer.
        EXPECT_EQ(model->indicator(), step.status);
    }
    EXPECT_FALSE(shown.isEmpty());
}

TEST_F(ChapterSessionTest, AChapterInConflictKeepsItsStatusWhileUploadsRun)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);
    DocumentClient conflicted = *session->documentClient();
    // Everything else matches a chapter with changes to upload, so the conflict alone must keep
    // the upload start from showing as syncing.
    conflicted.conflict = 1;
    conflicted.syncChange = true;
    conflicted.modifyChange = 4;
    session->applySyncChange(conflicted);
    ASSERT_EQ(session->indicateStatus(), IndicateStatus::waitSync);
    syncManager().dispatchListenerEvent(TaskValue::array({"onUploadStart", 2}));
    EXPECT_EQ(session->indicateStatus(), IndicateStatus::waitSync);
}

TEST_F(ChapterSessionTest, WordCountsFollowTypingAndTheBookTotal)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起承"));
    createChapter(QStringLiteral("第二章"), QStringLiteral("三个字"));
    openBook(id);
    waitFor(model->ready());
    ASSERT_TRUE(waitUntil([&] { return controller.currentSession() != nullptr; }));
    auto *session = qobject_cast<ChapterSession *>(controller.currentSession());
    // 2 characters in the open chapter and 3 in the other make 5. The session keeps those 3 apart,
    // so typing changes only its own share: 4 + 3 gives 7.
    EXPECT_EQ(model->bookWords(), 5);
    EXPECT_EQ(session->otherWords(), 3);
    session->onEditWordsChange(4);
    EXPECT_EQ(model->bookWords(), 7) << "the book total follows typing";
    EXPECT_EQ(model->editWords(), 4);
    model->onBookWordsChange(7);
    EXPECT_EQ(session->otherWords(), 3) << "the same total changes nothing";
    // A new book total is split by taking off the open chapter's current count: 17 - 4 leaves 13
    // for the others. Typing on to 5 then gives 18.
    model->onBookWordsChange(17);
    EXPECT_EQ(session->otherWords(), 13);
    session->onEditWordsChange(5);
    EXPECT_EQ(model->bookWords(), 18) << "the new total plus the chapter's own change";
}

TEST(IndicateText, EachStatusShowsItsTwoLines)
{
    struct Case
    {
        const char *name;
        IndicateStatus status;
        bool guest;
        IndicateText text;
    } cases[] = {
        {"syncing", IndicateStatus::syncing, false, {"正在上传", "内容已保存"}},
        {"waiting for the save", IndicateStatus::waitSave, false, {"待上传", "等待保存..."}},
        {"waiting for the save, guest", IndicateStatus::waitSave, true, {"单机模式", "等待保存..."}},
        {"saved, not uploaded", IndicateStatus::waitSync, false, {"待上传", "内容已保存"}},
        {"save failed", IndicateStatus::saveFailure, false, {"待上传", "内容保存失败"}},
        {"save failed, guest", IndicateStatus::saveFailure, true, {"单机模式", "内容保存失败"}},
        {"synced", IndicateStatus::synced, false, {"上传成功", "内容已保存"}},
        {"just synced", IndicateStatus::syncSuccess, false, {"上传成功", "内容已保存"}},
        {"upload failed", IndicateStatus::syncFailure, false, {"上传失败", "内容已保存"}},
    };
    // Guest mode replaces only the upload line, and the line about saving stays the same.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(indicateText(c.status, c.guest).upload, c.text.upload);
        EXPECT_EQ(indicateText(c.status, c.guest).save, c.text.save);
    }
}

TEST_F(ChapterSessionTest, ChangedElementNamesTurnLinksInTheEditorIntoPlainNames)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);
    // 前«角»张三‼后: the caret after the link keeps its distance to the text after it.
    input(session)->replaceTextEditingValue(
        TextEditingValue {QStringLiteral("前«角»张三‼后"), TextSelection::collapsed(8)});
    // The refresh drops the four link characters «, 角, » and ‼ from the eight. The caret stood at
    // the end, 0 characters from it, so it moves from 8 to 4.
    model->assistant().refresh();
    EXPECT_EQ(input(session)->getSourceContent(), QStringLiteral("前张三后"));
    EXPECT_EQ(input(session)->getInputCursor(), 4);
    EXPECT_EQ(session->content(), QStringLiteral("前张三后"));

    // A text without links is left alone; an unbound session no longer listens.
    model->assistant().refresh();
    EXPECT_EQ(input(session)->getSourceContent(), QStringLiteral("前张三后"));
    // Counted before unbinding, as others may listen too. Only this session's listener has to go.
    const qsizetype listening = model->assistant().listenerCount();
    session->onUnBind();
    EXPECT_EQ(model->assistant().listenerCount(), listening - 1);
}

// Another device's history arrives while versions are held: they are written onto it, and its
// versions stay.
TEST_F(ChapterSessionTest, AHistoryStoredElsewhereWhileVersionsAreHeldKeepsItsVersions)
{
    const std::int64_t id = createChapter(QStringLiteral("第一章"), QStringLiteral("起"));
    ChapterSession *session = openChapter(id);
    ASSERT_NE(session, nullptr);
    waitFor(session->onArticleUpdate(update(std::nullopt, draft(1))));
    waitFor(session->waitSaves());
    // draft(2) is kept in memory on top of the stored draft(1) and stays there, as the scheduler's
    // time does not move until the end of the test.
    waitFor(session->onArticleUpdate(update(std::nullopt, draft(2))));
    ASSERT_TRUE(waitUntil([&] { return !session->heldHistory().isEmpty(); }));

    QTemporaryDir dir;
    const QString theirs = dir.filePath(QStringLiteral("theirs.history"));
    const QStringList theirTexts {
        QStringLiteral("甲甲甲甲"), QStringLiteral("乙乙乙乙"), QStringLiteral("丙丙丙丙")};
    // Each call adds one version to the same file, so it ends up with three, none of which this
    // device has seen.
    for (const QString &text : theirTexts)
        ASSERT_TRUE(makeChapterHistory(theirs, text, 10, true, nullptr));
    // The history is stored with a freshly read record, so the change is accepted as current and
    // replaces the file the row names.
    const std::optional<DocumentClient> fresh = waitFor(syncManager().getDocumentClient(id));
    ASSERT_TRUE(fresh);
    waitFor(chapters.storeChapterHistory(*fresh, FileValue {theirs}));
    // The session must know both the new file and the new change number before the pause ends,
    // since the held version is to be written onto that file.
    ASSERT_TRUE(waitUntil([&] {
        return session->history().path == row(id).history.path
            && session->documentClient()->changed == changedOf(id);
    }));

    scheduler.advance(ArticleSession::deferIdle.count());
    waitFor(session->waitSaves());
    // Their three versions come first and the held one is added behind them. draft(1) is gone,
    // because it was only in the file the row no longer names.
    EXPECT_EQ(versionsOf(id), theirTexts + QStringList {draft(2)});
}
