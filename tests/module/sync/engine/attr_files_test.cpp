/*
 * Checks how the sync engine handles attribute values that live in files, by calling it through
 * its named operations and then comparing three things: the record it answers, the database row
 * and the files left on disk. The tests start from a created document of type 14, whose values sit
 * in book_chapter, and several feed the answered record into the next call, because a record with
 * an old change counter is refused. Conflicts are staged by hand, with bits set in the document
 * row and, where the engine is to read the other side's value, a file under conflict/<cid>/.
 */
#include "entity/sync/file/attr_value_file.h"
#include "module/sync/fixture/engine_fixture.h"

#include <gtest/gtest.h>

// File values of documents: copies in attr/<cid>/<mask>/<name>, editable copies and conflict data.
class AttrFilesTest : public EngineFixture
{
protected:
    // Reads the path from the attributes the record carries, not from the database, so it suits
    // records answered by a create, modify or resolve call. A record without a history attribute
    // gives an empty string, which then fails the path comparisons.
    QString storedHistory(const DocumentSpecialClient &record)
    {
        for (const DocumentAttrPtr &attr : record.attrs) {
            if (attr->mark()->key() == QLatin1String("history"))
                return attr->value().value<FileValue>().path;
        }
        return {};
    }
};

TEST_F(AttrFilesTest, FileValuesAreCopiedIntoTheDocumentsAttributeFolder)
{
    const QString history = path("outside/章节历史.bin");
    writeFile(history, "第一版");
    const DocumentSpecialClient chapter = create(14, {{"history", file(history)}});
    const QString copy = storedHistory(chapter);
    // The folder 1024 is the mask of the history attribute, 1 << 10, and the same number closes
    // the refusals below as (14:1024).
    EXPECT_EQ(copy, attrDir() + "/" + chapter.cid + "/1024/章节历史.bin");
    EXPECT_EQ(readFile(copy), "第一版");
    EXPECT_EQ(readFile(history), "第一版");
    // The column holds the whole path of the copy, not its bare name.
    EXPECT_EQ(text(QStringLiteral("SELECT history FROM book_chapter WHERE id = %1").arg(chapter.id)), copy);
}

TEST_F(AttrFilesTest, AnEditableCopyGoesBackUnderTheStoredName)
{
    const QString history = path("history.bin");
    writeFile(history, "第一版");
    const DocumentSpecialClient chapter = create(14, {{"history", file(history)}});
    const QString stored = storedHistory(chapter);

    const QString editable = message_text::toQString(
        call("createEditableAttrFile", TaskValue::array({message_text::from(stored)})));
    // The editable copy lies beside the stored file: history.bin gives history.bin.editable in the
    // same mask folder.
    EXPECT_EQ(editable, stored + ".editable");
    writeFile(editable, "第二版");
    // A second call keeps the edited copy.
    EXPECT_EQ(message_text::toQString(
                  call("createEditableAttrFile", TaskValue::array({message_text::from(stored)}))),
        editable);
    EXPECT_EQ(readFile(editable), "第二版");

    // Handing the editable copy back as the new value drops its suffix, so the text lands in
    // history.bin again and the stored path does not change.
    const DocumentSpecialClient changed = modify(chapter, 14, {{"history", file(editable)}});
    EXPECT_EQ(storedHistory(changed), stored);
    EXPECT_EQ(readFile(stored), "第二版");
    // The editable copy the author works on survives the change.
    EXPECT_EQ(readFile(editable), "第二版");
    EXPECT_EQ(filesBelow(attrDir()),
        QStringList({chapter.cid + "/1024/history.bin", chapter.cid + "/1024/history.bin.editable"}));

    // A new file of another name replaces every stored file of the attribute.
    const QString other = path("other.bin");
    writeFile(other, "第三版");
    const DocumentSpecialClient third = modify(changed, 14, {{"history", file(other)}});
    // The list is exact, so it also proves that history.bin.editable went together with
    // history.bin.
    EXPECT_EQ(filesBelow(attrDir()), QStringList({chapter.cid + "/1024/other.bin"}));
    EXPECT_EQ(readFile(storedHistory(third)), "第三版");
}

TEST_F(AttrFilesTest, RefusedFileValues)
{
    const QString history = path("history.bin");
    writeFile(history, "第一版");
    const DocumentSpecialClient chapter = create(14, {{"history", file(history)}});
    const QString stored = storedHistory(chapter);
    // The stored file itself is no valid new value; a change has to come from the editable copy or
    // from a file elsewhere.
    EXPECT_EQ(
        failure("modifyDocument",
            TaskValue::array({message::fromClient(chapter), some(14, {{"history", file(stored)}}), nullptr})),
        "禁止直接修改原资源文件history(14:1024)");
    // This file exists, so the refusal comes from its place outside the attribute folder.
    EXPECT_EQ(
        failure("createEditableAttrFile", TaskValue::array({message_text::from(history)})), "无效资源文件");
    // The path climbs to the parent of the document folder, where no such file was written, so it
    // is reported as missing.
    EXPECT_EQ(failure("createEditableAttrFile",
                  TaskValue::array({message_text::from(attrDir() + "/../attr/../../outside.bin")})),
        "资源文件不存在");
    // Now the target does exist: from attr/<cid> two steps up lead to the document folder. A path
    // that merely begins with the attribute folder must still be refused.
    writeFile(documentDir() + "/outside.bin", "x");
    EXPECT_EQ(
        failure("createEditableAttrFile",
            TaskValue::array({message_text::from(attrDir() + "/" + chapter.cid + "/../../outside.bin")})),
        "无效资源文件");
    EXPECT_EQ(failure("createEditableAttrFile", TaskValue::array({message_text::from(stored + ".none")})),
        "资源文件不存在");
    // The counter is still 0, so the refused change did not touch the row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT changed FROM document WHERE id = %1").arg(chapter.id)), 0);
}

TEST_F(AttrFilesTest, ACidThatIsNoCidNeverBecomesAPath)
{
    const QString history = path("history.bin");
    writeFile(history, "第一版");
    const DocumentSpecialClient chapter = create(14);
    // A damaged or hostile row: its cid climbs out of the attribute folder.
    exec(QStringLiteral("UPDATE document SET cid = '../../../../escaped_aaaaaaaaaaaaaa' WHERE id = %1")
             .arg(chapter.id));
    // The row is read again because chapter still holds the cid from before the damage.
    const DocumentClient record = *stored(chapter.id);
    EXPECT_EQ(
        failure("modifyDocument",
            TaskValue::array({message::fromClient(record), some(14, {{"history", file(history)}}), nullptr})),
        "无效的文档cid:../../../../escaped_aaaaaaaaaaaaaa");
    EXPECT_FALSE(QFileInfo::exists(path("escaped_aaaaaaaaaaaaaa")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT changed FROM document WHERE id = %1").arg(chapter.id)), 0);
    // Its deletion is refused before any row goes, rather than failing once the rows are gone.
    EXPECT_EQ(failure("deleteDocument", TaskValue::array({chapter.id, nullptr})),
        "无效的文档cid:../../../../escaped_aaaaaaaaaaaaaa");
    EXPECT_EQ(rows("document"), 1);
    EXPECT_EQ(rows("book_chapter"), 1);
}

TEST_F(AttrFilesTest, ConflictDataIsReadAndSettledEitherWay)
{
    const DocumentSpecialClient chapter = create(14, {{"title", "本机标题"}});
    exec(QStringLiteral("UPDATE document SET change = 4, chain = '7:-1', conflict = 4 WHERE id = %1")
             .arg(chapter.id));
    // Conflict data is one file per attribute, named by its mask. The 4 set in the row's conflict
    // column and this file name must agree; it is the title's bit.
    const QString conflictFile = documentDir() + "/conflict/" + chapter.cid + "/4";
    // The value goes through the encoder, since the engine expects the encoded form here, not bare
    // text.
    AttrValueFile::encodeValueToFile(QStringLiteral("别处标题"), conflictFile);
    EXPECT_EQ(call("hasConflicted"), true);

    const TaskValue data = call("getConflictData", TaskValue::array({chapter.id}));
    const DocumentSpecialClient other = message::toSpecialClient(data, WriterDocumentTypes::markOf);
    ASSERT_EQ(other.attrs.size(), 1);
    EXPECT_EQ(other.attrs[0]->value().toString(), "别处标题");

    // Taking the other side's value writes it and clears its bits.
    const TaskValue settled = call("resolveConflict", TaskValue::array({data, false}));
    const DocumentSpecialClient result = message::toSpecialClient(settled, WriterDocumentTypes::markOf);
    EXPECT_EQ(result.conflict, 0);
    EXPECT_EQ(result.change, 0);
    // Settling counts as a change of the document and raises the counter from 0 to 1.
    EXPECT_EQ(result.changed, 1);
    EXPECT_EQ(
        text(QStringLiteral("SELECT title FROM book_chapter WHERE id = %1").arg(chapter.id)), "别处标题");
    EXPECT_FALSE(QFileInfo::exists(documentDir() + "/conflict/" + chapter.cid));
    EXPECT_EQ(call("hasConflicted"), false);
    EXPECT_EQ(call("getConflictData", TaskValue::array({chapter.id})), TaskValue());

    // Keeping this device's value leaves the row and the change as they are.
    exec(QStringLiteral("UPDATE document SET change = 4, conflict = 4 WHERE id = %1").arg(chapter.id));
    AttrValueFile::encodeValueToFile(QStringLiteral("第三处"), conflictFile);
    const TaskValue again = call("getConflictData", TaskValue::array({chapter.id}));
    const DocumentSpecialClient kept = message::toSpecialClient(
        call("resolveConflict", TaskValue::array({again, true})), WriterDocumentTypes::markOf);
    EXPECT_EQ(kept.conflict, 0);
    // The bit stays set, so the kept title still counts as a local change.
    EXPECT_EQ(kept.change, 4);
    EXPECT_EQ(
        text(QStringLiteral("SELECT title FROM book_chapter WHERE id = %1").arg(chapter.id)), "别处标题");
    // The record again was read at counter 1 and settling it raised the row to 2, so using it a
    // second time is refused as out of date.
    EXPECT_EQ(
        failure("resolveConflict", TaskValue::array({again, true})), "文档数据已过期 changed:1 dbChanged:2");
    EXPECT_EQ(failure("getConflictData", TaskValue::array({404})), "文档不存在");
}

TEST_F(AttrFilesTest, DeletingADocumentInConflictRemovesItsConflictData)
{
    const DocumentSpecialClient chapter = create(14);
    exec(QStringLiteral("UPDATE document SET change = 4, chain = '7:-1', conflict = 4 WHERE id = %1")
             .arg(chapter.id));
    AttrValueFile::encodeValueToFile(
        QStringLiteral("别处"), documentDir() + "/conflict/" + chapter.cid + "/4");
    // Reading the conflict before deleting lets the last check cover whatever the read leaves
    // under cache/conflict.
    call("getConflictData", TaskValue::array({chapter.id}));
    call("deleteDocument", TaskValue::array({chapter.id, nullptr}));
    // The document row outlives the deletion, and its conflict bits must be cleared with the
    // files.
    EXPECT_EQ(stored(chapter.id)->conflict, 0);
    EXPECT_FALSE(QFileInfo::exists(documentDir() + "/conflict/" + chapter.cid));
    EXPECT_FALSE(QFileInfo::exists(path("cache") + "/conflict/" + chapter.cid));
}

TEST_F(AttrFilesTest, TakingTheOtherSidesFileCopiesItAndKeepsTheGivenFile)
{
    const DocumentSpecialClient chapter = create(14);
    exec(QStringLiteral("UPDATE document SET change = 1024, chain = '7:-1', conflict = 1024 WHERE id = %1")
             .arg(chapter.id));
    // A file of the author's, not one the engine extracted: it is copied, never moved away.
    const QString mine = path("my/history.bin");
    writeFile(mine, "别处的历史");
    // The record is built by hand instead of through getConflictData, so that its file value
    // points at the author's own file.
    TaskValue record = message::fromClient(*stored(chapter.id));
    record["attrs"] = some(14, {{"history", file(mine)}});
    const DocumentSpecialClient result = message::toSpecialClient(
        call("resolveConflict", TaskValue::array({record, false})), WriterDocumentTypes::markOf);
    EXPECT_EQ(readFile(mine), "别处的历史");
    EXPECT_EQ(readFile(storedHistory(result)), "别处的历史");
    EXPECT_EQ(storedHistory(result), attrDir() + "/" + chapter.cid + "/1024/history.bin");
    EXPECT_EQ(result.change, 0);
}

// The name a file value is stored under is the last part of the given path, whatever the path
// holds; it lands in attr/<cid>/<mask>/ or the change is refused, and nothing is written elsewhere.
TEST_F(AttrFilesTest, FileNamesOfEveryShapeStayInTheAttributesFolder)
{
    // Eighty characters of three UTF-8 bytes each and the four of .bin make 244 bytes, just below
    // the usual limit of 255 for one name.
    const QString longName = QString(80, QChar(u'长')) + QStringLiteral(".bin");
    struct Case
    {
        const char *name;
        QString source;
        // The stored name, or the refusal.
        QString stored;
        // An empty refusal marks a case that must succeed; the loop branches on it.
        QString failure;
    };
    // Backslashes separate parts just as slashes do, so ..\..\..\escape.bin is stored as
    // escape.bin. A path ending in a folder or holding a NUL is refused as a missing file.
    const Case cases[] = {
        {"backslashes in a name", path("in/..\\..\\..\\escape.bin"), "escape.bin", {}},
        {"a name near the longest a folder holds", path("in/") + longName, longName, {}},
        {"a folder's parent", path("in/.."), {}, "history文件不存在(14:1024)"},
        {"a folder", path("in/"), {}, "history文件不存在(14:1024)"},
        {"a NUL inside", path("in/a") + QChar(0) + "b.bin", {}, "history文件不存在(14:1024)"},
    };
    writeFile(path("in/..\\..\\..\\escape.bin"), "反斜杠");
    writeFile(path("in/") + longName, "长名");
    // This is what the NUL case would reach if its path were cut at the NUL; because the file
    // exists, a cut path would be accepted and the case would fail.
    writeFile(path("in/a"), "截断");
    const DocumentSpecialClient chapter = create(14);
    // Follows the chapter through the loop: each successful modify raises its counter, so the next
    // case must send the latest record. A refused case leaves it usable as it is.
    DocumentSpecialClient current = chapter;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList given = filesBelow(path("in"));
        // Taken anew for each case, as the successful ones add documents and files of their own.
        const QStringList kept = filesBelow(documentDir());
        const TaskValue created = TaskValue::array({values(14, {{"history", file(c.source)}}), nullptr});
        const TaskValue modified = TaskValue::array(
            {message::fromClient(current), some(14, {{"history", file(c.source)}}), nullptr});
        if (!c.failure.isEmpty()) {
            EXPECT_EQ(failure("createDocument", created), c.failure);
            EXPECT_EQ(failure("modifyDocument", modified), c.failure);
            EXPECT_EQ(filesBelow(documentDir()), kept);
            EXPECT_EQ(filesBelow(path("in")), given);
            continue;
        }
        const DocumentSpecialClient made
            = message::toSpecialClient(call("createDocument", created), WriterDocumentTypes::markOf);
        EXPECT_EQ(storedHistory(made), attrDir() + "/" + made.cid + "/1024/" + c.stored);
        current = message::toSpecialClient(call("modifyDocument", modified), WriterDocumentTypes::markOf);
        EXPECT_EQ(storedHistory(current), attrDir() + "/" + chapter.cid + "/1024/" + c.stored);
        EXPECT_EQ(readFile(storedHistory(current)), readFile(c.source));
        // Each success replaces the file of the case before, so after the long name escape.bin is
        // gone from this folder.
        EXPECT_EQ(filesBelow(attrDir() + "/" + chapter.cid), QStringList({"1024/" + c.stored}));
        EXPECT_EQ(filesBelow(path("in")), given);
    }
}
