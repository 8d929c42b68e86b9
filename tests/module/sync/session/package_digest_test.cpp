#include "entity/sync/error/sync_error_code.h"
#include "module/sync/fixture/cloud_sync_fixture.h"
#include "testkit/case_name.h"

#include <QStringEncoder>

#include <ostream>

#include <gtest/gtest.h>

// A package reaches the other device as it was committed, or not at all: a byte changed on the way
// is caught by the store's checksum and the package fetched again; a value that still cannot be
// rebuilt fails the session and is taken whole from the cloud's history at the next one.

namespace {

// A chapter's text as its base copy holds it (UTF-16LE, the codec of the content).
QByteArray contentBytes(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return encoder.encode(text);
}

} // namespace

class PackageDigestTest : public CloudSyncFixture
{
protected:
    // The base copy of a chapter's text on the running device.
    QString contentBase(const QString &cid) const
    {
        return documentDir() + QStringLiteral("/diff/%1/8").arg(cid);
    }
    // A's chapter, held by B with a base copy that no longer matches A's, and A's edit of it synced:
    // the cloud holds a patch B cannot apply. A runs at the end.
    DocumentSpecialClient baseDiffersOnB(const QString &edit)
    {
        const DocumentSpecialClient written = chapter(QStringLiteral("第一章"), QStringLiteral("　　第一稿"));
        EXPECT_EQ(sync(), "");
        switchTo(Device::b);
        EXPECT_EQ(sync(), "");
        writeFile(contentBase(written.cid), contentBytes(QStringLiteral("　　另一份底稿")));
        switchTo(Device::a);
        modify(*stored(written.id), 14, {{"content", edit}});
        EXPECT_EQ(sync(), "");
        return written;
    }
    qint64 idOf(const QString &cid)
    {
        return scalar(QStringLiteral("SELECT id FROM document WHERE cid = '%1'").arg(cid));
    }
    // The other side's text of a chapter in conflict.
    QString conflictText(qint64 id)
    {
        const DocumentSpecialClient conflict = message::toSpecialClient(
            call(QStringLiteral("getConflictData"), TaskValue::array({id})), WriterDocumentTypes::markOf);
        EXPECT_EQ(conflict.attrs.size(), 1);
        return conflict.attrs.isEmpty() ? QString() : conflict.attrs[0]->value().toString();
    }
    int statusOf(const QString &cid)
    {
        return scalar(QStringLiteral("SELECT status FROM document WHERE cid = '%1'").arg(cid));
    }
    int getsOf(std::uint32_t sequence) const
    {
        int gets = 0;
        for (const FakeCosStore::Received &item : cos.received()) {
            if (item.method == "GET" && item.path == "/" + cos.keyPrefix() + std::to_string(sequence))
                ++gets;
        }
        return gets;
    }
};

struct TransitCase
{
    const char *name;
    // The chapter reaches the other device as an edit (a patch against its base copy) rather than
    // whole.
    bool edit;
};

void PrintTo(const TransitCase &transit, std::ostream *out)
{
    *out << transit.name;
}

class PackageTransitTest
    : public PackageDigestTest
    , public testing::WithParamInterface<TransitCase>
{
protected:
    // A writes the chapter (and edits it once B holds it); answers the sequence that carries the
    // text B does not have yet.
    std::uint32_t writeOnA(const DocumentSpecialClient &written, const QString &text)
    {
        if (!GetParam().edit)
            return 1;
        switchTo(Device::b);
        EXPECT_EQ(sync(), "");
        switchTo(Device::a);
        modify(*stored(written.id), 14, {{"content", text}});
        EXPECT_EQ(sync(), "");
        return 2;
    }
};

TEST_P(PackageTransitTest, AByteChangedOnTheWayIsFetchedAgain)
{
    const QString text = QStringLiteral("　　一字不差地到达另一台电脑：字、𠀀、全角空格。");
    const DocumentSpecialClient written
        = chapter(QStringLiteral("第一章"), GetParam().edit ? QStringLiteral("　　底稿") : text);
    ASSERT_EQ(sync(), "");
    const std::uint32_t carried = writeOnA(written, text);

    switchTo(Device::b);
    cos.corruptNextGets(1);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(chapterText("content", written.cid), text);
    EXPECT_EQ(statusOf(written.cid), 0);
    EXPECT_EQ(readFile(contentBase(written.cid)), contentBytes(text));
    EXPECT_EQ(getsOf(carried), 2);
}

TEST_P(PackageTransitTest, APackageThatNeverArrivesUnchangedFailsTheSessionAndChangesNothing)
{
    const QString text = QStringLiteral("　　第二稿𠀀");
    const DocumentSpecialClient written
        = chapter(QStringLiteral("第一章"), GetParam().edit ? QStringLiteral("　　底稿") : text);
    ASSERT_EQ(sync(), "");
    const std::uint32_t carried = writeOnA(written, text);

    switchTo(Device::b);
    const QStringList before = tables();
    const std::int64_t sequenceBefore = localSequence();
    cos.corruptNextGets(1000);
    const QString failure = sync();
    EXPECT_TRUE(failure.startsWith(QStringLiteral("数据下载失败 qq %1 ").arg(carried)))
        << failure.toStdString();
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(localSequence(), sequenceBefore);
    EXPECT_EQ(filesBelow(documentDir() + "/dat"), QStringList());

    cos.corruptNextGets(0);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(chapterText("content", written.cid), text);
    EXPECT_EQ(statusOf(written.cid), 0);
}

INSTANTIATE_TEST_SUITE_P(Packages, PackageTransitTest,
    testing::Values(TransitCase {"a new chapter", false}, TransitCase {"an edit as a patch", true}),
    testkit::CaseName());

// What B's base copy of a chapter holds instead of the text A patched against.
struct DamagedBaseCase
{
    const char *name;
    QString base;
};

void PrintTo(const DamagedBaseCase &damaged, std::ostream *out)
{
    *out << damaged.name;
}

class DamagedBaseTest
    : public PackageDigestTest
    , public testing::WithParamInterface<DamagedBaseCase>
{
};

// B's base copy of a chapter no longer matches A's (the patch of A's next edit cannot be applied on
// B): the session that meets it does not report success and leaves B's text as it was (the damaged
// copy is never taken for the chapter's text), and the next one takes the chapter's text whole from
// the cloud's history; later patches apply again.
TEST_P(DamagedBaseTest, AChapterWhosePatchFailsKeepsItsTextAndIsTakenWholeAtTheNextSession)
{
    const DocumentSpecialClient written = chapter(QStringLiteral("第一章"), QStringLiteral("　　第一稿"));
    ASSERT_EQ(sync(), "");
    switchTo(Device::b);
    ASSERT_EQ(sync(), "");
    ASSERT_EQ(readFile(contentBase(written.cid)), contentBytes(QStringLiteral("　　第一稿")));
    writeFile(contentBase(written.cid), contentBytes(GetParam().base));

    switchTo(Device::a);
    const QString second = QStringLiteral("　　第二稿，多写了几句𠀀。");
    modify(*stored(written.id), 14, {{"content", second}});
    const DocumentSpecialClient other = chapter(QStringLiteral("第二章"), QStringLiteral("　　同包的另一章"));
    ASSERT_EQ(sync(), "");

    switchTo(Device::b);
    listened.clear();
    EXPECT_EQ(sync(), SyncErrorCode::translate(SyncErrorCode::mergeFailed));
    EXPECT_FALSE(listened.contains("onSyncSuccess")) << listened.join('\n').toStdString();
    EXPECT_EQ(localSequence(), 2);
    EXPECT_EQ(chapterText("content", other.cid), "　　同包的另一章");
    EXPECT_EQ(statusOf(written.cid) & 1, 1);
    EXPECT_EQ(chapterText("content", written.cid), "　　第一稿");

    EXPECT_EQ(sync(), "");
    EXPECT_EQ(chapterText("content", written.cid), second);
    EXPECT_EQ(statusOf(written.cid), 0);
    EXPECT_EQ(readFile(contentBase(written.cid)), contentBytes(second));
    EXPECT_EQ(waiting(), 0);

    switchTo(Device::a);
    modify(*stored(written.id), 14, {{"content", QStringLiteral("　　第三稿")}});
    ASSERT_EQ(sync(), "");
    switchTo(Device::b);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(chapterText("content", written.cid), "　　第三稿");
    EXPECT_EQ(statusOf(written.cid), 0);
}

INSTANTIATE_TEST_SUITE_P(Bases, DamagedBaseTest,
    testing::Values(DamagedBaseCase {"another text", QStringLiteral("　　另一份底稿")},
        DamagedBaseCase {"emptied by a power loss before it was flushed", QString()}),
    testkit::CaseName());

// The same while B has written in that chapter itself: B's text stays, A's comes as the conflict
// copy for the author to choose, and B's later upload patches against the base A holds.
TEST_F(PackageDigestTest, ARecoveredChapterEditedHereKeepsThisTextAndOffersTheOther)
{
    const QString fromA = QStringLiteral("　　甲机第二稿");
    const DocumentSpecialClient written = baseDiffersOnB(fromA);

    switchTo(Device::b);
    const qint64 idOnB = idOf(written.cid);
    modify(*stored(idOnB), 14, {{"content", QStringLiteral("　　乙机自己写的")}});
    EXPECT_EQ(sync(), SyncErrorCode::translate(SyncErrorCode::mergeFailed));
    sync();
    EXPECT_EQ(chapterText("content", written.cid), "　　乙机自己写的");
    EXPECT_EQ(statusOf(written.cid) & 1, 0);
    EXPECT_EQ(conflictText(idOnB), fromA);
    EXPECT_EQ(readFile(contentBase(written.cid)), contentBytes(fromA));
}

// The history cannot be had for now (a package of it is missing from the store): the chapter stays
// flagged and listed, the session does not report success, but everything else still syncs; once
// the history is there again the chapter is repaired.
TEST_F(PackageDigestTest, ARepairThatCannotBeDoneNowLeavesTheRestOfTheSyncGoing)
{
    const DocumentSpecialClient written = baseDiffersOnB(QStringLiteral("　　第二稿"));
    switchTo(Device::b);
    EXPECT_EQ(sync(), SyncErrorCode::translate(SyncErrorCode::mergeFailed));

    const std::string first = *cos.object(cos.keyPrefix() + "1");
    cos.putObject(cos.keyPrefix() + "1", "gone");
    switchTo(Device::a);
    const DocumentSpecialClient later = chapter(QStringLiteral("第二章"), QStringLiteral("　　照常同步"));
    ASSERT_EQ(sync(), "");
    switchTo(Device::b);
    const DocumentSpecialClient mine = chapter(QStringLiteral("乙章"), QStringLiteral("　　乙机新写"));
    EXPECT_EQ(sync(), SyncErrorCode::translate(SyncErrorCode::mergeFailed));
    EXPECT_EQ(chapterText("content", later.cid), "　　照常同步");
    EXPECT_EQ(localSequence(), 4);
    EXPECT_EQ(statusOf(written.cid) & 1, 1);

    cos.putObject(cos.keyPrefix() + "1", first);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(chapterText("content", written.cid), "　　第二稿");
    EXPECT_EQ(statusOf(written.cid), 0);
    switchTo(Device::a);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(chapterText("content", mine.cid), "　　乙机新写");
}

// B writes in the chapter while it waits for a repair that cannot be done yet: its change stays on
// B instead of going as a patch against the base copy that did not match (A would fail that patch
// and flag the chapter too), while B's other work goes up. Once repaired, B's text stays and A's is
// offered as the conflict copy.
TEST_F(PackageDigestTest, AChapterWaitingForItsRepairIsNotSentAsAPatch)
{
    const QString fromA = QStringLiteral("　　甲机第二稿");
    const DocumentSpecialClient written = baseDiffersOnB(fromA);
    switchTo(Device::b);
    EXPECT_EQ(sync(), SyncErrorCode::translate(SyncErrorCode::mergeFailed));
    const std::string first = *cos.object(cos.keyPrefix() + "1");
    cos.putObject(cos.keyPrefix() + "1", "gone");
    const qint64 idOnB = idOf(written.cid);
    const QString fromB = QStringLiteral("　　乙机自己写的𠀀");
    modify(*stored(idOnB), 14, {{"content", fromB}});
    const DocumentSpecialClient mine = chapter(QStringLiteral("乙章"), QStringLiteral("　　乙机新写"));
    EXPECT_EQ(sync(), SyncErrorCode::translate(SyncErrorCode::mergeFailed));
    EXPECT_EQ(statusOf(written.cid) & 1, 1);
    EXPECT_EQ(waiting(), 1) << "the chapter's change waits, the new chapter went up";

    switchTo(Device::a);
    EXPECT_EQ(sync(), "");
    EXPECT_EQ(chapterText("content", written.cid), fromA);
    EXPECT_EQ(statusOf(written.cid), 0);
    EXPECT_EQ(chapterText("content", mine.cid), "　　乙机新写");

    switchTo(Device::b);
    cos.putObject(cos.keyPrefix() + "1", first);
    sync();
    EXPECT_EQ(chapterText("content", written.cid), fromB);
    EXPECT_EQ(statusOf(written.cid) & 1, 0);
    EXPECT_EQ(readFile(contentBase(written.cid)), contentBytes(fromA));
    EXPECT_EQ(conflictText(idOnB), fromA);
}
