#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/sync/fixture/cloud_sync_fixture.h"
#include "module/sync/manager/sync_manager.h"
#include "testkit/clock/manual_scheduler.h"

#include <QtEndian>

#include <gtest/gtest.h>

// A chapter is stored, read back, synced to the other device and written into a snapshot with every
// character it has: a leading U+FEFF is part of the author's text.
class ChapterTextSyncTest : public CloudSyncFixture
{
protected:
    void SetUp() override
    {
        CloudSyncFixture::SetUp();
        clock.advance(1'700'000'000'000);
    }

    // The managers talk to the worker of the running device.
    void bridgeStarted() override
    {
        SyncManager::init(*process);
        uiEvents()(*process);
    }

    std::int64_t idOf(const QString &cid)
    {
        return scalar(QStringLiteral("SELECT id FROM document WHERE cid = '%1'").arg(cid));
    }

    // The stored bytes of a chapter column, as hexadecimal.
    QString storedHex(const QString &column, std::int64_t id)
    {
        return text(QStringLiteral("SELECT hex(`%1`) FROM book_chapter WHERE id = %2").arg(column).arg(id));
    }

    static QString hexOf(const QString &value)
    {
        return QString::fromLatin1(value.toUtf8().toHex().toUpper());
    }

    // The text value of a snapshot record: its length, then its UTF-16LE code units.
    static QByteArray snapshotText(const QString &value)
    {
        QByteArray bytes(4, Qt::Uninitialized);
        qToBigEndian(quint32(value.size() * 2), bytes.data());
        for (const QChar c : value) {
            bytes.append(char(c.unicode() & 0xff));
            bytes.append(char(c.unicode() >> 8));
        }
        return bytes;
    }

    ManualScheduler clock;
    BookManager books {&clock};
    ChapterManager chapters {&clock};
};

TEST_F(ChapterTextSyncTest, ALeadingByteOrderMarkStaysThroughSaveReloadSyncAndSnapshot)
{
    const QChar bom(0xFEFF);
    const QString title = bom + QStringLiteral("第一章　启程");
    const QString first = bom + QStringLiteral("　　风起。");
    const std::int64_t bookId
        = waitFor(books.create(QStringLiteral("长夜"), FileValue {}, QStringLiteral("简介"))).id;
    const DocumentSpecialClient created
        = waitFor(chapters.createNewChapter(bookId, 0, title, first, false, first.size()));
    const QString cid = created.cid;

    // Saved, and read back as the editor reads it.
    const QString saved = first + QStringLiteral("雪落。");
    ChapterEdit edit;
    edit.content = saved;
    edit.wordCount = saved.size();
    edit.updatedAt = 1;
    waitFor(chapters.modifyChapter(*waitFor(syncManager().getDocumentClient(created.id)), edit));
    EXPECT_EQ(storedHex(QStringLiteral("content"), created.id), hexOf(saved));
    EXPECT_EQ(waitFor(chapters.readChapterOpening(created.id)).detail->content, saved);
    EXPECT_EQ(chapters.getChapterIgnoreTrashed(created.id)->title, title);
    ASSERT_EQ(sync(), "");

    // The other device receives it whole, and its edit (a patch against what it received) comes back.
    switchTo(Device::b);
    ASSERT_EQ(sync(), "");
    const std::int64_t onB = idOf(cid);
    EXPECT_EQ(chapters.getChapterIgnoreTrashed(onB)->content, saved);
    EXPECT_EQ(chapters.getChapterIgnoreTrashed(onB)->title, title);
    EXPECT_EQ(storedHex(QStringLiteral("title"), onB), hexOf(title));
    const QString edited = saved + QStringLiteral("他笑了。");
    edit.content = edited;
    edit.wordCount = edited.size();
    edit.updatedAt = 2;
    waitFor(chapters.modifyChapter(*waitFor(syncManager().getDocumentClient(onB)), edit));
    ASSERT_EQ(sync(), "");

    switchTo(Device::a);
    ASSERT_EQ(sync(), "");
    EXPECT_EQ(chapters.getChapterIgnoreTrashed(created.id)->content, edited);
    EXPECT_EQ(storedHex(QStringLiteral("content"), created.id), hexOf(edited));

    // A snapshot holds the chapter as the library does.
    const QString file = message_text::toQString(call(QStringLiteral("snapshot"),
        TaskValue::array({message_text::from(path("snapshots")), message_text::from(QStringLiteral("备份")),
            nullptr, false})));
    const QByteArray snapshot = readFile(file);
    EXPECT_TRUE(snapshot.contains(snapshotText(edited)));
    EXPECT_TRUE(snapshot.contains(snapshotText(title)));
}
