/*
 * Calls the manager's onDocument methods directly and compares what its listener receives. The
 * fixture's listener reduces each call to a Notice with the kind, the records' change values and
 * the local flag. Given a batch, the methods hold their records back until commit.
 */
#include "module/sync/repository/document_status_manager.h"
#include "util/app_exception.h"

#include <gtest/gtest.h>

namespace {

struct Notice
{
    DocumentStatus status;
    // One value per record, in the order received; ids are not kept, so the tests tell records
    // apart by their change values.
    QList<std::int64_t> changes;
    bool local;

    bool operator==(const Notice &) const = default;
};

// Without a modifyChange the field stays unset, which differs from 0, a value that is announced as
// it is.
DocumentClient record(
    std::int64_t id, std::int64_t change, std::optional<std::int64_t> modifyChange = std::nullopt)
{
    DocumentClient client;
    client.id = id;
    client.change = change;
    client.modifyChange = modifyChange;
    return client;
}

class DocumentStatusManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager.setListener([this](DocumentStatus status, const QList<DocumentClient> &records, bool local) {
            QList<std::int64_t> changes;
            for (const DocumentClient &r : records)
                changes.append(r.change);
            notices.append(Notice {status, changes, local});
        });
    }

    DocumentStatusManager manager;
    QList<Notice> notices;
};

} // namespace

TEST_F(DocumentStatusManagerTest, NoticesShowTheChangeTheRecordsAreAnnouncedWith)
{
    // Stored with 0 (from another device) shows as created; -1 and masks stay.
    manager.onDocumentCreate({record(1, 0), record(2, -1), record(3, 0x6)}, false);
    // A modified record shows its modifyChange: a forced whole upload is announced with 0.
    manager.onDocumentModify({record(4, 0x4, 0), record(5, 0x1, 0x3)}, true);
    manager.onDocumentDelete({record(6, -2)}, true);
    manager.onDocumentReset();
    // Empty lists announce nothing: six calls in this test give four notices. An empty reset is
    // still sent.
    manager.onDocumentCreate({}, true);
    manager.onDocumentModify({}, true);
    EXPECT_EQ(notices,
        QList<Notice>({
            {DocumentStatus::create, {-1, -1, 0x6}, false},
            {DocumentStatus::modify, {0, 0x3}, true},
            {DocumentStatus::delete_, {-2}, true},
            {DocumentStatus::reset, {}, false},
        }));
}

TEST_F(DocumentStatusManagerTest, ABatchSendsEachKindOnceWhenCommitted)
{
    DocumentStatusManager::Batch batch = manager.createBatch();
    // The deletions of 1 and 3 are reported around a creation but leave as one notice, {-2, -2},
    // after the creation. Each call passes local as true, yet the committed notices carry false.
    manager.onDocumentDelete({record(1, -2)}, true, &batch);
    manager.onDocumentCreate({record(2, 0)}, true, &batch);
    manager.onDocumentDelete({record(3, -2)}, true, &batch);
    EXPECT_TRUE(notices.isEmpty());
    batch.commit();
    EXPECT_EQ(notices,
        QList<Notice>({
            {DocumentStatus::create, {-1}, false},
            {DocumentStatus::delete_, {-2, -2}, false},
        }));

    notices.clear();
    DocumentStatusManager::Batch onlyDeletions = manager.createBatch();
    manager.onDocumentDelete({record(4, -2)}, false, &onlyDeletions);
    onlyDeletions.commit();
    EXPECT_EQ(notices.size(), 1);

    notices.clear();
    // A batch that collected nothing sends no notice on commit.
    manager.createBatch().commit();
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(DocumentStatusManagerTest, AFailingListenerNeverReachesTheEngine)
{
    // Replaces the fixture's recording listener, so the only thing checked is that the exception
    // stays inside the manager.
    manager.setListener([](DocumentStatus, const QList<DocumentClient> &, bool) {
        throw AppException(QStringLiteral("界面已关闭"));
    });
    EXPECT_NO_THROW(manager.onDocumentCreate({record(1, -1)}, true));
    EXPECT_NO_THROW(manager.onDocumentReset());
    // A manager that was never given a listener must accept notices as well.
    DocumentStatusManager silent;
    EXPECT_NO_THROW(silent.onDocumentDelete({record(1, -2)}, true));
}
