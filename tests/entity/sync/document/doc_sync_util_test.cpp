/*
 * Checks the bookkeeping that decides what still has to be synchronised. A chain is a text of
 * "sequence:change" steps in rising order; makeChain adds a step to it and getChange sums up the
 * steps after a given sequence. A change is a set of attribute bits in which -1 stands for
 * everything and -2 is treated apart from the bits. The other tests cover cloud ids, the starting
 * values of new and restored records, their log texts and the test for being synced.
 */
#include "entity/sync/document/cloud_id.h"
#include "entity/sync/document/doc_status.h"
#include "entity/sync/document/doc_sync_util.h"
#include "entity/sync/document/document_id.h"
#include "entity/sync/document/document_special_client.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(DocSyncUtilTest, MakeChainFollowsTheStepRules)
{
    struct Case
    {
        const char *chain;
        std::int64_t sequence;
        std::int64_t change;
        const char *result;
    };
    // A new step takes its bits away from older ones, and a step left with none is dropped: adding
    // 12:2 turns 9:6 into 9:4, and adding 15:6 then removes both 9:4 and 12:2. A step of -1 clears
    // the partial steps but the first 7:-1 stays, as removing bits from -1 leaves -1. A step of -2
    // is only appended and takes nothing away. An empty chain starts with -1 whatever change is
    // given.
    const Case cases[] = {
        {"", 7, 12, "7:-1"},
        {"", 7, -2, "7:-1"},
        {"7:-1", 9, 6, "7:-1,9:6"},
        {"7:-1,9:6", 12, 2, "7:-1,9:4,12:2"},
        {"7:-1,9:4,12:2", 15, 6, "7:-1,15:6"},
        {"7:-1,15:6", 20, -2, "7:-1,15:6,20:-2"},
        {"7:-1,15:6", 22, -1, "7:-1,22:-1"},
        {"3:1,4:2", 5, 3, "5:3"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DocSyncUtil::makeChain(QString::fromLatin1(c.chain), c.sequence, c.change),
            QString::fromLatin1(c.result))
            << c.chain << " + " << c.sequence << ":" << c.change;
    }
    EXPECT_EQ(DocSyncUtil::makeNewChain(42), QStringLiteral("42:-1"));
}

TEST(DocSyncUtilTest, GetChangeWalksNewerStepsOnly)
{
    struct Case
    {
        const char *chain;
        std::int64_t sequence;
        std::int64_t result;
    };
    // A step whose sequence equals the given one is not counted. From 8 the steps 9:4 and 12:2
    // join to 6, and from 5 the step 7:-1 joins in and makes it -1. A -2 among the newer steps
    // wins even over -1, as from 3 in the last chain.
    const Case cases[] = {
        {"7:-1,9:4,12:2", 9, 2},
        {"7:-1,9:4,12:2", 8, 6},
        {"7:-1,9:4,12:2", 5, -1},
        {"7:-1,9:4,12:2", 12, 0},
        {"7:-1,9:4,12:2", 100, 0},
        {"7:-1,15:6,20:-2", 19, -2},
        {"7:-1,15:6,20:-2", 3, -2},
        {"7:-1,15:6,20:-2", 20, 0},
        {"", 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DocSyncUtil::getChange(QString::fromLatin1(c.chain), c.sequence), c.result)
            << c.chain << " @ " << c.sequence;
}

TEST(DocSyncUtilTest, BitRemovalKeepsMinusOne)
{
    // Plain bit arithmetic would give -5 here, which no longer means "everything", so -1 has to be
    // handled before the bits are touched.
    EXPECT_EQ(ChangeState::remove(-1, 4), -1);
    EXPECT_EQ(ChangeState::remove(7, 4), 3);
    EXPECT_EQ(ChangeState::remove(4, 4), 0);
    EXPECT_EQ(ChangeState::add(-1, 8), -1);
    EXPECT_EQ(ChangeState::add(1, 8), 9);
    EXPECT_TRUE(ChangeState::has(6, 2));
    EXPECT_FALSE(ChangeState::has(4, 2));
}

TEST(DocumentModelTest, NewCloudIdsUseTheAlphabetAndDiffer)
{
    const QString alphabet = CloudId::alphabet();
    ASSERT_EQ(alphabet.size(), 64);
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString cid = CloudId::generate();
        ASSERT_EQ(cid.size(), 32);
        for (QChar c : cid)
            ASSERT_TRUE(alphabet.contains(c)) << cid.toStdString();
        seen.insert(cid);
    }
    EXPECT_EQ(seen.size(), 200);
}

TEST(DocumentModelTest, NewCloudIdsDrawEveryCharacterAtEveryPosition)
{
    // 2,000 ids: that some character misses some position has odds of about 1e-10.
    const QString alphabet = CloudId::alphabet();
    // One set per position. Checking positions separately finds one that draws from only part of
    // the alphabet, which counting characters over whole ids would hide.
    QList<QSet<QChar>> drawn(CloudId::length);
    for (int i = 0; i < 2000; ++i) {
        const QString cid = CloudId::generate();
        for (int p = 0; p < CloudId::length; ++p)
            drawn[p].insert(cid.at(p));
    }
    for (int p = 0; p < CloudId::length; ++p)
        EXPECT_EQ(drawn[p].size(), alphabet.size()) << "position " << p;
}

TEST(DocumentModelTest, CreatedDocumentIsUnstoredAndWaitsForFullUpload)
{
    const auto record = DocumentSpecialClient::create(14, 4, {});
    EXPECT_EQ(record.cid.size(), 32);
    EXPECT_EQ(record.type, 14);
    EXPECT_EQ(record.level, 4);
    // The value -1 marks all attributes as changed. The id stays 0 until the record is stored,
    // while the cloud id is already there.
    EXPECT_EQ(record.change, -1);
    EXPECT_EQ(record.id, 0);
    EXPECT_TRUE(record.chain.isEmpty());
    EXPECT_EQ(record.changed, 0);
    EXPECT_FALSE(record.pid.has_value());

    const auto restored
        = DocumentSpecialClient::fromFile(QStringLiteral("c"), 12, 6, QStringLiteral("3:-1"), 99, 2, 1, {});
    // A restored record also starts without a local id and without a conflict, whatever the file
    // says about its size and status.
    EXPECT_EQ(restored.id, 0);
    EXPECT_EQ(restored.conflict, 0);
    EXPECT_EQ(restored.size, 99);
    EXPECT_EQ(restored.status, 1);
}

TEST(DocumentModelTest, SizeChangeIsFlaggedOnlyWhenDifferent)
{
    DocumentClient record;
    record.size = 10;
    // Setting the size it already has must not raise the flag; only the change from 10 to 11 does.
    record.setDocumentSize(10);
    EXPECT_FALSE(record.sizeChanged);
    record.setDocumentSize(11);
    EXPECT_TRUE(record.sizeChanged);
    EXPECT_EQ(record.size, 11);
}

TEST(DocumentModelTest, TextFormsForLogs)
{
    DocumentClient record;
    record.cid = QStringLiteral("abc");
    record.type = 11;
    record.change = -1;
    record.id = 5;
    record.chain = QStringLiteral("1:-1");
    record.level = 1;
    // The text spans two lines, and an unset modifyChange is printed as "null". The fields not set
    // above show their starting value 0.
    EXPECT_EQ(record.toString(),
        QStringLiteral("Document{cid: abc, type: 11, change: -1}\nDocumentClient{id: 5, "
                       "chain: 1:-1, size: 0, conflict: 0, level: 1, changed: 0, status: "
                       "0, modifyChange: null}"));
    EXPECT_EQ(DocumentId({3, QStringLiteral("x")}).toString(), QStringLiteral("DocumentId{id: 3, cid: x}"));
}

TEST(DocumentModelTest, SyncedWhileSignedOutWhateverTheState)
{
    DocStatus status;
    status.change = 4;
    status.conflict = 1;
    // With 0, the signed-out case, the pending change and the conflict do not count. For 7 they
    // do: clearing the conflict is not enough while change is still 4, and only with both at 0 is
    // the document synced.
    EXPECT_TRUE(status.synced(0));
    EXPECT_FALSE(status.synced(7));
    status.conflict = 0;
    EXPECT_FALSE(status.synced(7));
    status.change = 0;
    EXPECT_TRUE(status.synced(7));
}
