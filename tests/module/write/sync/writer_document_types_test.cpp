/*
 * Pins down the schemas of the writer document types and what happens to their values on the way
 * into a row, a message or a hook. Registration builds the attribute marks, a mark turns a value
 * into an attribute, and saving a record turns its attributes into a column map. Content
 * attributes of the cleaning kinds strip element links during that save and move the caret along.
 * Tests that use marks run on a thread of their own, since building the marks a second time on one
 * thread throws.
 */
#include "entity/po/file_value.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/document/doc_sync.h"
#include "entity/sync/document/document_message.h"
#include "entity/sync/document/document_special_client.h"
#include "entity/sync/error/validate_exception.h"
#include "module/write/sync/cleaning_helper.h"
#include "module/write/sync/content_element_cleaning.h"
#include "module/write/sync/doc_book.h"
#include "module/write/sync/doc_book_chapter.h"
#include "module/write/sync/doc_book_element.h"
#include "module/write/sync/doc_book_group.h"
#include "module/write/sync/doc_book_outline.h"
#include "module/write/sync/doc_book_volume.h"
#include "module/write/sync/doc_write_record.h"
#include "module/write/sync/sync_logger.h"
#include "module/write/sync/writer_document_types.h"
#include "module/write/sync/writer_element_hooks.h"
#include "util/app_exception.h"

#include <thread>

#include <gtest/gtest.h>

namespace {

// The marks are built once per thread, so every test builds them on a thread of its own.
template<typename F> void onFreshThread(F body)
{
    // Joining at once keeps the locals that a body captures alive and records its failures before
    // the test ends. An exception that escapes the body would end the whole process, so expected
    // throws have to be caught inside it.
    std::thread thread(body);
    thread.join();
}

// Turns a validation into text so that accepted and refused values fit one table: the exception's
// message, or "ok" when nothing was thrown. Other exception types are not caught here.
QString refusal(const AttrMarkPtr &mark, const QVariant &value)
{
    try {
        mark->validate(value);
    } catch (const ValidateException &e) {
        return e.message();
    }
    return QStringLiteral("ok");
}

// A compact description of a mark: key, kind, codec, default, D and U flags.
QString describe(const AttrMarkPtr &mark)
{
    // Reduces a mark to one line that a schema table can compare. The chapter's history, for
    // example, becomes "history:file=file() D U": file kind, an empty file as default and both
    // flags set.
    QString kind;
    switch (mark->kind()) {
    case AttrMark::Kind::Int:
        kind = "int";
        break;
    case AttrMark::Kind::String:
        kind = "str";
        break;
    case AttrMark::Kind::DocumentId:
        kind = "id";
        break;
    case AttrMark::Kind::File:
        kind = "file";
        break;
    }
    // The cast to StringAttrMark is unchecked, so this test of the kind has to come first. Int and
    // File marks must not reach it.
    if (mark->kind() == AttrMark::Kind::String || mark->kind() == AttrMark::Kind::DocumentId) {
        const auto &codec = std::static_pointer_cast<StringAttrMark>(mark)->stringCodec();
        // Codecs are compared by address, which relies on asciiCodec() handing out one shared
        // instance.
        if (&codec == &asciiCodec())
            kind += "/ascii";
    }
    QString text = mark->key() + ":" + kind;
    // A mark without a default gets no "=" at all, while an empty default shows as "=''", so the
    // two cannot be confused in the table.
    if (mark->hasDefaultValue()) {
        const QVariant d = mark->defaultValue();
        // A file default is printed through its path, because the generic conversion to a string
        // is meant for the plain kinds.
        text += "="
            + (d.metaType() == QMetaType::fromType<FileValue>() ? "file(" + d.value<FileValue>().path + ")"
                                                                : "'" + d.toString() + "'");
    }
    if (mark->diffTransfer())
        text += " D";
    if (mark->userResolveConflict())
        text += " U";
    return text;
}

QStringList describeAll(const QList<AttrMarkPtr> &marks)
{
    QStringList out;
    for (int i = 0; i < marks.size(); ++i) {
        // Each mark's mask is the single bit of its position in the type's list: the first has 1,
        // the fourth has 8. Inserting or reordering an attribute therefore shifts the masks of
        // those after it. The 64-bit one keeps the shift in the width of the mask.
        EXPECT_EQ(marks[i]->mask(), qint64(1) << i);
        out << describe(marks[i]);
    }
    return out;
}

} // namespace

TEST(WriterDocumentTypesTest, SevenTypesRegisterWithTheirSchemas)
{
    onFreshThread([] {
        DocSync sync;
        WriterDocumentTypes::registerWith(sync);
        // The columns are type number, level, whether a keep-latest mark exists, and the marks in
        // registration order. The order matters, since describeAll ties it to the masks.
        const std::tuple<int, int, bool, QStringList> table[] = {
            {11, 1, false, {"name:str", "sort:int"}},
            {12, 2, false,
                {"groupId:id/ascii=''", "writeChapterId:id/ascii=''", "name:str", "cover:file", "intro:str",
                    "fee:int", "sort:int", "trashedAt:int='0'", "quickInput:str=''", "createdAt:int='1'"}},
            {13, 3, false, {"bookId:id/ascii=''", "name:str", "intro:str", "sort:int", "trashedAt:int='0'"}},
            {14, 4, false,
                {"bookId:id/ascii=''", "volumeId:id/ascii=''", "title:str U", "content:str D U",
                    "wordCount:int U", "sort:int", "trashedAt:int='0'", "createdAt:int='1'",
                    "updatedAt:int='0' U", "inputCursor:int='-1' U", "history:file=file() D U"}},
            {15, 5, true,
                {"bookId:id/ascii=''", "title:str", "content:str D", "type:int", "bindId:id/ascii=''",
                    "sort:int='0'", "wordCount:int='0'", "createdAt:int='1'", "updatedAt:int='0'"}},
            {16, 3, true,
                {"bookId:id/ascii=''", "type:int", "sort:int", "icon:str", "name:str", "intro:str",
                    "group:str", "label:str", "relate:str", "page:str", "data:str", "createdAt:int='1'",
                    "updatedAt:int='0'"}},
            {21, 1, false, {"day:int", "deviceId:str/ascii", "words:file D"}},
        };
        for (const auto &[type, level, keepLatest, marks] : table) {
            SCOPED_TRACE(type);
            EXPECT_EQ(sync.getDocumentLevel(type), level);
            EXPECT_EQ(sync.getRegister(type)->keepLatestMark() != nullptr, keepLatest);
            EXPECT_EQ(describeAll(sync.getAllDocumentAttrMarks(type)), marks);
            for (const auto &mark : sync.getAllDocumentAttrMarks(type))
                EXPECT_EQ(mark->type(), type);
        }
        EXPECT_EQ(sync.registeredTypes().size(), 7);
        // The static accessor has to return the very object that was registered, not an equal
        // copy, because shared pointers compare by address.
        EXPECT_EQ(DocBookChapter::markHistory(), sync.getAllDocumentAttrMarks(14).last());
        // Registering twice on the same thread is refused rather than ignored.
        EXPECT_THROW(WriterDocumentTypes::registerWith(sync), AppException);
    });
}

TEST(WriterDocumentTypesTest, ValuesAreCheckedWithTheTypesMessages)
{
    onFreshThread([] {
        // Marks can be built without a DocSync, which is enough for validation alone.
        WriterDocumentTypes::init();
        struct Case
        {
            AttrMarkPtr mark;
            QVariant value;
            QString expected;
        };
        // Lengths are tried on both sides of a limit: a title of 40 characters passes, while 41
        // and 0 give the same message. The device id has equal limits, so 31 and 33 both fail and
        // only 32 passes. Number limits include the limit itself, as with a cursor of -1 against
        // -2.
        const Case cases[] = {
            {DocBookChapter::markTitle(), QString(41, 'a'), "文档14的属性\"title\"长度不正确[1,40]"},
            {DocBookChapter::markTitle(), QString(""), "文档14的属性\"title\"长度不正确[1,40]"},
            {DocBookChapter::markTitle(), QString(40, 'a'), "ok"},
            {DocBookElement::markIcon(), QString(200000, 'i'), "ok"},
            {DocBookElement::markName(), QString(111, 'n'), "文档16的属性\"name\"长度不正确[0,110]"},
            {DocBookChapter::markInputCursor(), -1, "ok"},
            {DocBookChapter::markInputCursor(), -2, "文档14的属性\"inputCursor\"不能小于-1"},
            {DocBookChapter::markCreatedAt(), 0, "文档14的属性\"createdAt\"不能小于1"},
            {DocWriteRecord::markDeviceId(), QString(31, 'd'), "文档21的属性\"deviceId\"长度不正确[32,32]"},
            {DocWriteRecord::markDeviceId(), QString(33, 'd'), "文档21的属性\"deviceId\"长度不正确[32,32]"},
            {DocWriteRecord::markDeviceId(), QString(32, 'd'), "ok"},
            {DocBook::markGroupId(), 0, "ok"},
            {DocBook::markGroupId(), -1, "文档12的属性\"groupId\"必须是文档ID"},
            {DocBook::markCover(), QString("a.png"), "文档12的属性\"cover\"只能为File"},
            {DocBookGroup::markName(), QVariant(), "文档11的属性\"name\"不能为Null"},
            {DocBookVolume::markName(), QString(31, 'v'), "文档13的属性\"name\"长度不正确[1,30]"},
            {DocBookOutline::markTitle(), QString(21, 'o'), "文档15的属性\"title\"长度不正确[1,20]"},
        };
        for (const auto &c : cases)
            EXPECT_EQ(refusal(c.mark, c.value), c.expected) << c.mark->key().toStdString();
        // A second init on this thread throws even when it is called for one type alone.
        EXPECT_THROW(DocBookChapter::init(), AppException);
    });
}

TEST(CleaningHelperTest, MapsTheCaretAroundLinks)
{
    const QString text = QStringLiteral("«角»张三‼看向李四");
    // Counting from 0, the link's opening part takes 0 to 2, the name 3 and 4, the closing mark 5,
    // and the plain text starts at 6. Cleaning drops four characters and keeps six.
    ASSERT_EQ(text.size(), 10);
    // Carets behind the link lose the four dropped characters, so 10 becomes 6 and 7 becomes 3.
    // Caret 2 lies inside the link and lands behind the two-character name, at 2. The value -1
    // passes through unchanged.
    const std::pair<int, int> carets[] = {{10, 6}, {2, 2}, {0, 0}, {6, 2}, {7, 3}, {-1, -1}};
    for (const auto &[caret, mapped] : carets) {
        const auto result = CleaningHelper::cleaningEContentCursor(text, caret);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->text, QStringLiteral("张三看向李四"));
        EXPECT_EQ(result->cursor, mapped) << caret;
    }
    // Two links drop eight characters, so 15 becomes 7. The input has 14 characters and the result
    // 6, which shows that a caret beyond the end is shifted like the others and not clamped to the
    // text.
    const auto two = CleaningHelper::cleaningEContentCursor(QStringLiteral("a«角»甲‼b«角»乙丙‼c"), 15);
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(two->text, QStringLiteral("a甲b乙丙c"));
    EXPECT_EQ(two->cursor, 7);
    // A link with an empty name does not count as a link. Having nothing to clean is reported as
    // an empty optional, so a caller has to check it before reading the text or the cursor.
    EXPECT_FALSE(CleaningHelper::cleaningEContentCursor(QStringLiteral("没有链接«角»‼"), 3).has_value());
    EXPECT_FALSE(CleaningHelper::cleaningEContentCursor(QString(), -1).has_value());
    // Without a link the text comes back as it is.
    EXPECT_EQ(
        CleaningHelper::cleaningEContent(QStringLiteral("没有链接«角»‼")), QStringLiteral("没有链接«角»‼"));
    EXPECT_EQ(CleaningHelper::cleaningEContent(QStringLiteral("前«角»张三‼后")), QStringLiteral("前张三后"));
    // A caret after a link keeps its distance to what follows, one inside moves to the end of the
    // name, one before every link stays.
    const std::pair<int, int> around[] = {{8, 4}, {5, 3}, {1, 1}};
    for (const auto &[caret, mapped] : around)
        EXPECT_EQ(
            CleaningHelper::cleaningEContentCursor(QStringLiteral("前«角»张三‼后"), caret)->cursor, mapped)
            << caret;
}

TEST(WriterDocumentTypesTest, ContentCleaningRewritesTheRowMap)
{
    onFreshThread([] {
        WriterDocumentTypes::init();
        // Saves a record holding just the given attributes, so each map below shows what those
        // attributes alone produce.
        auto save = [](QList<DocumentAttrPtr> attrs) {
            DocumentSpecialClient record;
            record.id = 3;
            record.attrs = std::move(attrs);
            return record.save();
        };
        const auto content = DocBookChapter::markContent();
        // The chapter's cleaning also corrects a caret saved in the same record: 10 in the linked
        // text has to be stored as 6, or it would point past the cleaned text.
        auto map = save(
            {std::make_shared<ChapterContentElementCleaning>(content, QStringLiteral("«角»张三‼看向李四")),
                DocBookChapter::markInputCursor()->documentAttr(10)});
        EXPECT_EQ(map.value("content").toString(), QStringLiteral("张三看向李四"));
        EXPECT_EQ(map.value("inputCursor").toLongLong(), 6);

        map = save({std::make_shared<ChapterContentElementCleaning>(content, QStringLiteral("«角»张三‼看"))});
        EXPECT_EQ(map.value("content").toString(), QStringLiteral("张三看"));
        // When no caret is being saved, cleaning must not add one, as that would write a column
        // the caller never set.
        EXPECT_FALSE(map.contains("inputCursor"));

        map = save({std::make_shared<ChapterContentElementCleaning>(content, QStringLiteral("平常的字")),
            DocBookChapter::markInputCursor()->documentAttr(3)});
        EXPECT_EQ(map.value("content").toString(), QStringLiteral("平常的字"));
        EXPECT_EQ(map.value("inputCursor").toLongLong(), 3);

        map = save({std::make_shared<OutlineContentElementCleaning>(
            DocBookOutline::markContent(), QStringLiteral("«角»张三‼"))});
        EXPECT_EQ(map.value("content").toString(), QStringLiteral("张三"));

        map = save({DocBook::markCover()->documentAttr(QVariant::fromValue(FileValue {"covers/1.png"}))});
        // A file value enters the row as its bare path string. The reverse is refused: a plain
        // string given to a file mark throws when the attribute is built, before any save.
        EXPECT_EQ(map.value("cover"), QVariant(QStringLiteral("covers/1.png")));
        EXPECT_THROW(DocBook::markCover()->documentAttr(QStringLiteral("covers/1.png")), AppException);
    });
}

TEST(WriterDocumentTypesTest, ElementNamesAndDeletionsReachTheHooks)
{
    onFreshThread([] {
        DocSync sync;
        WriterDocumentTypes::registerWith(sync);
        QStringList names;
        QList<std::int64_t> deleted;
        WriterElementHooks::install(
            [&names](const DocumentClient &record, const QString &name, const ColumnMap &map) {
                // The name comes before the book id in the attribute list, yet the hook already
                // reads 4 from the map. The hook therefore depends on the map being filled before
                // it is called.
                names << QString("%1:%2:%3").arg(record.id).arg(name).arg(map.value("bookId").toInt());
            },
            [&deleted](const DocumentClient &record) { deleted << record.id; });
        DocumentSpecialClient record;
        record.id = 9;
        record.attrs = {DocBookElement::markName()->documentAttr(QStringLiteral("张三，小张")),
            DocBookElement::markBookId()->documentAttr(4)};
        const auto map = record.save();
        EXPECT_EQ(map.value("name").toString(), QStringLiteral("张三，小张"));
        EXPECT_EQ(names, QStringList {QStringLiteral("9:张三，小张:4")});
        sync.getRegister(16)->onDelete(record);
        // Both registers get the same record, but only type 16 passes the deletion on, so the id
        // is listed once.
        sync.getRegister(14)->onDelete(record);
        EXPECT_EQ(deleted, QList<std::int64_t> {9});

        // An exception in the name hook must not stop the record from being saved. The delete hook
        // may be left null.
        WriterElementHooks::install([](const DocumentClient &, const QString &,
                                        const ColumnMap &) { throw AppException("索引损坏"); },
            nullptr);
        EXPECT_NO_THROW(record.save());
        // Hooks are installed through a static call and would outlast the record, so the throwing
        // one is taken out again.
        WriterElementHooks::clear();
    });
}

TEST(SyncLoggerTest, PrefixesEachLevel)
{
    EXPECT_EQ(SyncLogger::format(1, "a"), QStringLiteral("云同步错误：a"));
    EXPECT_EQ(SyncLogger::format(2, "b"), QStringLiteral("云同步警告：b"));
    EXPECT_EQ(SyncLogger::format(3, "c"), QStringLiteral("云同步日志：c"));
}

TEST(WriterDocumentTypesTest, CleaningValuesCrossBetweenThreadsAsTheirKind)
{
    onFreshThread([] {
        WriterDocumentTypes::init();
        struct Case
        {
            const char *name;
            DocumentAttrPtr value;
            bool chapterCleaning;
            bool outlineCleaning;
        } cases[] = {
            {"chapter content from the editor",
                std::make_shared<ChapterContentElementCleaning>(
                    DocBookChapter::markContent(), QStringLiteral("«角»甲‼")),
                true, false},
            {"outline content from the editor",
                std::make_shared<OutlineContentElementCleaning>(
                    DocBookOutline::markContent(), QStringLiteral("«角»乙‼")),
                false, true},
            {"plain chapter content", DocBookChapter::markContent()->documentAttr(QStringLiteral("«角»丙‼")),
                false, false},
        };
        for (const Case &c : cases) {
            // The value goes into its message form and back, with markOf finding the mark again on
            // the receiving side.
            const DocumentAttrPtr back
                = document_message::toAttr(document_message::fromAttr(*c.value), WriterDocumentTypes::markOf);
            EXPECT_EQ(back->value(), c.value->value()) << c.name;
            // Two of the cases share the chapter content mark, yet only one comes back as a
            // cleaning value. The kind thus has to travel in the message, as it cannot be worked
            // out from the mark. The links are still in the text, since cleaning waits for the
            // save.
            EXPECT_EQ(dynamic_cast<ChapterContentElementCleaning *>(back.get()) != nullptr, c.chapterCleaning)
                << c.name;
            EXPECT_EQ(dynamic_cast<OutlineContentElementCleaning *>(back.get()) != nullptr, c.outlineCleaning)
                << c.name;
        }
        document_message::Value unknown = document_message::fromAttr(*cases[2].value);
        // An unknown kind is refused instead of being rebuilt as a plain value, which would
        // silently skip the cleaning.
        unknown["tag"] = "noSuchKind";
        EXPECT_THROW(document_message::toAttr(unknown, WriterDocumentTypes::markOf), AppException);
    });
}
