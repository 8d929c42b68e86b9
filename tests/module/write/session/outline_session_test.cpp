/*
 * Drives outlines through the same open model and controller that hold the book's sessions. Rows
 * are created straight through the outline manager, then opened by id, and the tests compare what
 * the session shows with what the database stores. They cover saving from the session to the row,
 * refusals to open, and the opposite direction, where a change made through the manager has to
 * reach a session that is already open.
 */
#include "session_fixture.h"

#include <gtest/gtest.h>

class OutlineSessionTest : public SessionFixture
{
protected:
    // Passes content.size() as the word count, which counts UTF-16 units: 开端 gives 2. That fits
    // the short Chinese texts used here, but would count spaces and punctuation too.
    std::int64_t createOutline(std::int64_t type, const QString &title, const QString &content)
    {
        return waitFor(outlines.createNewOutline(bookId, type, title, content, content.size())).id;
    }

    WriteOutlineParam outlineParam(std::int64_t outlineId) const
    {
        WriteOutlineParam param;
        param.bookId = bookId;
        param.outlineId = outlineId;
        return param;
    }

    // Opens the book on first use, so a test may start here. Null means that the model refused the
    // outline or that the current session is of another kind; callers assert on it before use.
    OutlineSession *openOutline(std::int64_t outlineId)
    {
        if (!model)
            openBook();
        if (!waitFor(model->openOutline(outlineParam(outlineId))))
            return nullptr;
        return qobject_cast<OutlineSession *>(controller.currentSession());
    }

    // value() throws if the row is missing, so call it only for an outline known to exist.
    BookOutlinePo outlineRow(std::int64_t id) { return outlines.getBookOutlinePo(id).value(); }
};

TEST_F(OutlineSessionTest, SavesOnlyWhatChangedAndNeverMovesTheLastWrittenChapter)
{
    const std::int64_t id = createOutline(2, QStringLiteral("主线"), QStringLiteral("开端"));
    OutlineSession *session = openOutline(id);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->makeInitData().content, QStringLiteral("开端"));
    EXPECT_EQ(session->makeInitData().cursor, 0) << "FirstOperate does not apply to outlines";
    EXPECT_EQ(session->typeStr(), QStringLiteral("情节大纲"));

    // The change mark is taken before any edit and serves as a counter: a skipped save leaves it
    // as it was, a real one raises it by exactly 1.
    const qint64 before = changedOf(id);
    waitFor(session->onArticleUpdate(update(QStringLiteral("主线"), QStringLiteral("开端"))));
    EXPECT_EQ(changedOf(id), before) << "equal values send nothing, whatever the caret";

    // Title and text change in one update, yet the mark rises by one step only. The empty title is
    // stored as the default 未命名大纲, and 开端与发展 gives a word count of 5.
    waitFor(session->onArticleUpdate(update(QStringLiteral(""), QStringLiteral("开端与发展"))));
    EXPECT_EQ(changedOf(id), before + 1);
    EXPECT_EQ(outlineRow(id).title, QStringLiteral("未命名大纲"));
    EXPECT_EQ(outlineRow(id).content, QStringLiteral("开端与发展"));
    EXPECT_EQ(outlineRow(id).wordCount, 5);
    EXPECT_EQ(session->indicateStatus(), IndicateStatus::waitSync);
    // Still 0 after the save, so editing an outline does not make it the chapter to resume.
    EXPECT_EQ(books.getBook(bookId)->writeChapterId, 0);
}

TEST_F(OutlineSessionTest, AnOutlineWithoutItsRecordDoesNotOpen)
{
    const std::int64_t id = createOutline(1, QStringLiteral("概要"), QStringLiteral("一本书"));
    const std::int64_t otherBook
        = waitFor(books.create(QStringLiteral("别的书"), FileValue {}, QStringLiteral("简介"))).id;
    // This outline is complete and differs only in its owner, so its refusal can come only from
    // the book check, which has its own message.
    const std::int64_t foreign
        = waitFor(outlines.createNewOutline(otherBook, 1, QStringLiteral("他的"), QStringLiteral("内容"), 2))
              .id;
    // The row stays, its sync record goes.
    db().exec(QStringLiteral("DELETE FROM `document` WHERE `id` = %1").arg(id));
    struct Case
    {
        const char *name;
        std::int64_t outlineId;
        QString toast;
    } cases[] = {
        {"detail without a record", id, QStringLiteral("大纲不存在")},
        {"no outline at all", 987654, QStringLiteral("大纲不存在")},
        {"an outline of another book", foreign, QStringLiteral("书籍ID不匹配")},
    };
    openBook();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Toasts pile up across rows; clearing them lets each row demand exactly one message.
        toasts.clear();
        EXPECT_FALSE(waitFor(model->openOutline(outlineParam(c.outlineId))));
        EXPECT_EQ(toasts, QStringList {c.toast});
        // A refused outline must not leave a half-opened session behind.
        EXPECT_TRUE(controller.sessions().isEmpty());
    }
}

TEST_F(OutlineSessionTest, AReloadTakesTheNewTypeAndText)
{
    const std::int64_t id = createOutline(2, QStringLiteral("主线"), QStringLiteral("开端"));
    OutlineSession *session = openOutline(id);
    ASSERT_NE(session, nullptr);
    QList<std::int64_t> types;
    QObject::connect(
        session, &OutlineSession::typeChanged, &context, [&types](std::int64_t t) { types << t; });
    OutlineManager::OutlineEdit edit;
    edit.type = 3;
    edit.content = QStringLiteral("人物小传");
    edit.wordCount = 4;
    // The edit goes through the manager with the outline's sync record, not through the session,
    // so the session can learn of it only by reloading.
    const std::optional<DocumentClient> record = waitFor(syncManager().getDocumentClient(id));
    waitFor(outlines.modifyOutline(*record, true, edit));
    // The reload arrives asynchronously, so the test polls for the new type before it checks the
    // label and text.
    ASSERT_TRUE(waitUntil([&] { return session->type() == 3; }));
    // Comparing the whole list also proves that the signal fired once, not once per changed field.
    EXPECT_EQ(types, QList<std::int64_t> {3});
    EXPECT_EQ(session->typeStr(), QStringLiteral("人物大纲"));
    EXPECT_EQ(input(session)->getSourceContent(), QStringLiteral("人物小传"));
}

// Needs no fixture, since typeLabel() is called without a session. Types 1 to 3 have labels of
// their own, while 4 and 0 both give 其它大纲.
TEST(OutlineTypeLabel, EveryTypeHasALabel)
{
    struct Case
    {
        const char *name;
        std::int64_t type;
        QString label;
    } cases[] = {
        {"book summary", 1, QStringLiteral("书籍概要")},
        {"plot", 2, QStringLiteral("情节大纲")},
        {"characters", 3, QStringLiteral("人物大纲")},
        {"type 4", 4, QStringLiteral("其它大纲")},
        {"type 0", 0, QStringLiteral("其它大纲")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OutlineSession::typeLabel(c.type), c.label) << c.name;
}
