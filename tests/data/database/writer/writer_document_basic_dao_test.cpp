#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_document_basic_dao.h"
#include "data/database/writer/writer_document_type_dao.h"
#include "testkit/temp_home.h"
#include "util/app_exception.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

ColumnMap documentMap(const QString &cid, int type, std::int64_t change, int level, std::int64_t conflict = 0)
{
    return ColumnMap {{"cid", cid}, {"type", type}, {"change", qint64(change)}, {"chain", ""}, {"size", 0},
        {"conflict", qint64(conflict)}, {"level", level}, {"changed", 0}, {"status", 0}, {"pid", QVariant()}};
}

QList<std::int64_t> documentIdsOf(const QList<DocumentClient> &rows)
{
    QList<std::int64_t> ids;
    for (const auto &row : rows)
        ids.append(row.id);
    return ids;
}

} // namespace

class WriterDocumentBasicDaoTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        _db = std::make_unique<WriterDatabaseUi>(home(), 1);
    }
    WriterDocumentBasicDao &dao() { return _db->writerBasicDao(); }
    std::unique_ptr<WriterDatabaseUi> _db;
};

TEST_F(WriterDocumentBasicDaoTest, EmptyTableAnswers)
{
    EXPECT_EQ(dao().count(), 0);
    EXPECT_EQ(dao().countDocument(14), 0);
    EXPECT_TRUE(dao().queryIsSynced());
    EXPECT_FALSE(dao().queryIsNeedUpload());
    EXPECT_FALSE(dao().queryHasConflicted());
    EXPECT_TRUE(dao().queryById({1, 2}).isEmpty());
    EXPECT_TRUE(dao().queryByCid({}).isEmpty());
    EXPECT_TRUE(dao().queryWaitUpload(1, 999).isEmpty());
    EXPECT_TRUE(dao().queryInCleanUnEntity().isEmpty());
}

TEST_F(WriterDocumentBasicDaoTest, CreateSkipsRowsThatBreakAConstraint)
{
    ColumnMap missingChain = documentMap("c3", 11, -1, 1);
    missingChain.remove("chain");
    ColumnMap nullChain = documentMap("c4", 11, -1, 1);
    nullChain.insert("chain", QVariant());
    const auto ids = dao().createDocuments({documentMap("c1", 11, -1, 1), documentMap("c1", 12, -1, 2),
        missingChain, nullChain, documentMap("c2", 14, -1, 4)});
    ASSERT_EQ(ids.size(), 5);
    ASSERT_TRUE(ids[0].has_value());
    EXPECT_FALSE(ids[1].has_value());
    EXPECT_FALSE(ids[2].has_value());
    EXPECT_FALSE(ids[3].has_value());
    ASSERT_TRUE(ids[4].has_value());
    EXPECT_EQ(dao().count(), 2);
    const auto rows = dao().queryByCid({"c1"});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, *ids[0]);
    EXPECT_EQ(rows[0].type, 11);
    EXPECT_EQ(rows[0].change, -1);
    EXPECT_FALSE(rows[0].pid.has_value());
}

TEST_F(WriterDocumentBasicDaoTest, UnknownColumnFailsBeforeAnythingIsWritten)
{
    ColumnMap bad = documentMap("c2", 11, -1, 1);
    bad.insert("cid) VALUES ('x'); DROP TABLE `book`; --", 1);
    EXPECT_THROW(dao().createDocuments({documentMap("c1", 11, -1, 1), bad}), AppException);
    EXPECT_EQ(dao().count(), 0);
    EXPECT_TRUE(_db->database().tableExists("book"));
    EXPECT_THROW(dao().modifyDocuments({ColumnMap {{"id", 1}, {"nope", 1}}}), AppException);
}

TEST_F(WriterDocumentBasicDaoTest, ModifyChangesOnlyTheGivenColumns)
{
    const auto ids = dao().createDocuments({documentMap("c1", 14, 6, 4, 2)});
    const std::int64_t id = *ids[0];
    dao().modifyDocuments(
        {ColumnMap {{"id", qint64(id)}, {"pid", 42}}, ColumnMap {{"id", 999}, {"change", 0}}});
    const auto row = dao().queryById({id}).value(0);
    EXPECT_EQ(row.pid, 42);
    EXPECT_EQ(row.change, 6);
    EXPECT_EQ(row.conflict, 2);
    EXPECT_EQ(dao().count(), 1);
    // The id may stand anywhere among the columns; a row of the id alone changes nothing.
    dao().modifyDocuments(
        {ColumnMap {{"change", 3}, {"id", qint64(id)}, {"status", 1}}, ColumnMap {{"id", qint64(id)}}});
    const auto moved = dao().queryById({id}).value(0);
    EXPECT_EQ(moved.id, id);
    EXPECT_EQ(moved.change, 3);
    EXPECT_EQ(moved.status, 1);
    EXPECT_EQ(moved.pid, 42);
    EXPECT_EQ(dao().count(), 1);
    dao().deleteDocuments({id, 12345});
    EXPECT_EQ(dao().count(), 0);
}

TEST_F(WriterDocumentBasicDaoTest, StateQueriesSeparateWaitingConflictedAndDeleted)
{
    const auto ids = dao().createDocuments({documentMap("synced", 11, 0, 1), documentMap("waiting", 14, 4, 4),
        documentMap("conflicted", 14, 4, 4, 8), documentMap("deleted", 12, -2, 2)});
    const std::int64_t synced = *ids[0], waiting = *ids[1], conflicted = *ids[2], deleted = *ids[3];
    EXPECT_EQ(documentIdsOf(dao().queryWaitUpload(1, 999)), (QList<std::int64_t> {deleted, waiting}));
    EXPECT_EQ(documentIdsOf(dao().queryDocumentConflicted()), QList<std::int64_t> {conflicted});
    EXPECT_TRUE(dao().queryHasConflicted());
    EXPECT_TRUE(dao().queryIsNeedUpload());
    EXPECT_FALSE(dao().queryIsSynced());
    const auto undeleted = documentIdsOf(dao().queryByUnDeleted(1, 999));
    EXPECT_FALSE(undeleted.contains(deleted));
    EXPECT_EQ(undeleted.size(), 3);
    EXPECT_EQ(dao().queryInCompress(1, 999).size(), 4);
    EXPECT_EQ(dao().countDocument(14), 2);

    // Only a conflicted change left: not synced, yet nothing can be uploaded.
    dao().deleteDocuments({waiting, deleted});
    EXPECT_FALSE(dao().queryIsSynced());
    EXPECT_FALSE(dao().queryIsNeedUpload());
    EXPECT_TRUE(dao().queryWaitUpload(1, 999).isEmpty());
    dao().deleteDocuments({conflicted});
    EXPECT_TRUE(dao().queryIsSynced());
    Q_UNUSED(synced);
}

// Pages over many rows of one level neither overlap nor skip a row.
TEST_F(WriterDocumentBasicDaoTest, PagesCoverEveryRowOnce)
{
    QList<ColumnMap> maps;
    for (int i = 0; i < 2500; ++i)
        maps.append(
            documentMap(QString("cid%1").arg(i, 5, 10, QLatin1Char('0')), 14, i % 3 == 0 ? 0 : 4, i % 2 + 1));
    dao().createDocuments(maps);
    using Query = QList<DocumentClient> (WriterDocumentBasicDao::*)(int, int);
    const std::pair<Query, int> queries[] = {{&WriterDocumentBasicDao::queryWaitUpload, 1666},
        {&WriterDocumentBasicDao::queryInCompress, 2500}, {&WriterDocumentBasicDao::queryByUnDeleted, 2500}};
    for (const auto &[query, expected] : queries) {
        QSet<std::int64_t> seen;
        int lastLevel = 0;
        for (int page = 1;; ++page) {
            const auto rows = (dao().*query)(page, 999);
            if (rows.isEmpty())
                break;
            for (const auto &row : rows) {
                EXPECT_GE(row.level, lastLevel);
                lastLevel = row.level;
                EXPECT_FALSE(seen.contains(row.id));
                seen.insert(row.id);
            }
        }
        EXPECT_EQ(seen.size(), expected);
    }
    EXPECT_TRUE(dao().queryInCompress(4, 999).isEmpty());
}

TEST_F(WriterDocumentBasicDaoTest, IdListsLongerThan999AreSplit)
{
    QList<ColumnMap> maps;
    QStringList cids;
    for (int i = 0; i < 2100; ++i) {
        cids << QString("c%1").arg(i);
        maps.append(documentMap(cids.last(), 11, 0, 1));
    }
    QList<std::int64_t> ids;
    for (const auto &id : dao().createDocuments(maps))
        ids.append(*id);
    ids.append(ids.first()); // a repeated id matches its row once per sublist
    ids.append(999999);
    EXPECT_EQ(dao().queryById(ids).size(), 2101);
    EXPECT_EQ(dao().queryIdByCid(cids).size(), 2100);
    const auto some = dao().queryIdById({ids[5]});
    ASSERT_EQ(some.size(), 1);
    EXPECT_EQ(some[0].cid, "c5");
}

TEST_F(WriterDocumentBasicDaoTest, CleanUnEntityListsDocumentsWithoutRows)
{
    const auto ids = dao().createDocuments(
        {documentMap("g", 11, -1, 1), documentMap("b", 12, -1, 2), documentMap("orphan", 14, -1, 4)});
    auto &types = _db->writerTypeDao();
    types.addBookGroupList({ColumnMap {{"id", qint64(*ids[0])}, {"name", "组"}, {"sort", 100}}});
    types.addBookList({ColumnMap {{"id", qint64(*ids[1])}, {"groupId", 0}, {"writeChapterId", 0},
        {"name", "书"}, {"cover", ""}, {"intro", ""}, {"quickInput", ""}, {"fee", 0}, {"sort", 0},
        {"trashedAt", 0}, {"createdAt", 1}}});
    EXPECT_EQ(dao().queryInCleanUnEntity(), QList<std::int64_t> {*ids[2]});
}

TEST_F(WriterDocumentBasicDaoTest, MistypedColumnFailsTheRead)
{
    dao().createDocuments({documentMap("c1", 11, 0, 1)});
    _db->database().exec("UPDATE `document` SET `change` = 'x'");
    EXPECT_THROW(dao().queryByCid({"c1"}), AppException);
}
