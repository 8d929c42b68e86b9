#include "module/sync/engine_lock.h"
#include "module/sync/file/dat_decoder.h"
#include "module/sync/fixture/engine_fixture.h"
#include "module/sync/fixture/package_author.h"
#include "module/sync/trash/trash_file.h"
#include "testkit/clock/manual_scheduler.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>

#include <optional>
#include <utility>

#include <gtest/gtest.h>

// Device B is the program's engine (account 5, its own data folder and device id); device A is
// another device of the same account with a folder of its own that writes change packages with the
// program's change file writer. B applies them as a checkout does.
class DatFileApplierTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        deviceB = onWorker<QString>(
            []() -> QCoro::Task<QString> { co_return WriterSync::instance().engine().context().deviceId; });
        author = std::make_unique<PackageAuthor>(path("deviceA"), QString(32, QLatin1Char('a')));
    }

    // Applies the package as the next one after B's local sequence; answers the package sequence.
    qint64 apply(const QString &package, bool firstDownload = false, bool linearSequence = false)
    {
        return onWorker<qint64>(
            applyPackageJob(package, documentDir() + QStringLiteral("/dat"), firstDownload, linearSequence));
    }

    QString applyFailure(const QString &package, bool linearSequence = false)
    {
        try {
            apply(package, false, linearSequence);
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    }

    qint64 idOf(const QString &cid)
    {
        return scalar(QStringLiteral("SELECT id FROM document WHERE cid = '%1'").arg(cid));
    }

    std::optional<DocumentClient> record(const QString &cid) { return stored(idOf(cid)); }

    qint64 sequence() { return call(QStringLiteral("getCloudSequence")).get<qint64>(); }
    qint64 cloudSize() { return call(QStringLiteral("getCloudStat"))["usageSize"].get<qint64>(); }

    static qint64 packageLength(const QString &file) { return QFileInfo(file).size(); }

    // Every row of the tables a package writes, the files of the sync folder (the scratch folders
    // left out), the trash log and the local sequence.
    QString state()
    {
        QStringList lines;
        for (const char *table : {"document", "book", "book_volume", "book_chapter", "book_outline"}) {
            auto statement = WriterDatabaseUi::getWriteDatabase(uid).database().prepare(
                QStringLiteral("SELECT * FROM `%1` ORDER BY id").arg(QLatin1String(table)));
            while (statement.step()) {
                QStringList columns;
                for (int i = 0; i < statement.columnCount(); ++i)
                    columns << statement.columnText(i);
                lines << QLatin1String(table) + QLatin1Char(':') + columns.join(QLatin1Char('|'));
            }
        }
        for (const QString &file : filesBelow(documentDir())) {
            if (!file.startsWith(QStringLiteral("dat/")) && !file.startsWith(QStringLiteral("cache/")))
                lines << file + QLatin1Char('=')
                        + QString::fromUtf8(readFile(documentDir() + QLatin1Char('/') + file).toHex());
        }
        lines << QStringLiteral("sequence:%1").arg(sequence());
        return lines.join(QLatin1Char('\n'));
    }

    static qint64 maskOf(int type, const char *key)
    {
        for (const AttrMarkPtr &mark : WriterDocumentTypes::marksOf(type)) {
            if (mark->key() == QLatin1String(key))
                return mark->mask();
        }
        ADD_FAILURE() << "no attribute " << key;
        return 0;
    }

    QString deviceB;
    std::unique_ptr<PackageAuthor> author;
};

TEST_F(DatFileApplierTest, NewDocumentsArriveWithReferencesAsLocalIdsFilesInPlaceAndANotice)
{
    const QString book = author->create(12, {{"name", "长夜"}});
    const QString volume = author->create(13, {{"bookId", book}, {"name", "第一卷"}});
    const QString chapter = author->create(14,
        {{"bookId", book}, {"volumeId", volume}, {"title", "第一章 雨"},
            {"content", "雨落长街。\u3000灯火𠀀"}, {"history", file(author->file("ab.his", "史册"))}});
    const QString stray = author->create(14, {{"bookId", QString(32, QLatin1Char('z'))}});
    const QString package = author->commit(1);

    EXPECT_EQ(apply(package), 1);

    const qint64 bookId = idOf(book);
    const qint64 chapterId = idOf(chapter);
    ASSERT_GT(bookId, 0);
    ASSERT_GT(chapterId, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM book WHERE id = %1").arg(bookId)), "长夜");
    EXPECT_EQ(scalar(QStringLiteral("SELECT bookId FROM book_chapter WHERE id = %1").arg(chapterId)), bookId);
    EXPECT_EQ(scalar(QStringLiteral("SELECT volumeId FROM book_chapter WHERE id = %1").arg(chapterId)),
        idOf(volume));
    EXPECT_EQ(text(QStringLiteral("SELECT content FROM book_chapter WHERE id = %1").arg(chapterId)),
        QStringLiteral("雨落长街。\u3000灯火𠀀"));
    // A reference to a document that exists nowhere becomes 0, with a warning.
    EXPECT_EQ(scalar(QStringLiteral("SELECT bookId FROM book_chapter WHERE id = %1").arg(idOf(stray))), 0);
    EXPECT_TRUE(
        logText().contains(QStringLiteral("文档CID映射ID失败，cid:") + QString(32, QLatin1Char('z'))));
    const std::optional<DocumentClient> row = stored(chapterId);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->change, 0);
    EXPECT_EQ(row->chain, DocSyncUtil::makeNewChain(1));
    EXPECT_EQ(row->conflict, 0);
    EXPECT_GT(row->size, 0);
    const QString history = QStringLiteral("%1/%2/ab.his").arg(chapter).arg(maskOf(14, "history"));
    EXPECT_TRUE(filesBelow(attrDir()).contains(history)) << filesBelow(attrDir()).join(' ').toStdString();
    EXPECT_EQ(readFile(attrDir() + QLatin1Char('/') + history), QByteArray("史册"));
    EXPECT_EQ(sequence(), 1);
    EXPECT_EQ(cloudSize(), packageLength(package) - 41);
    // The scratch folder of the package is gone.
    EXPECT_FALSE(QFileInfo::exists(documentDir() + QStringLiteral("/cache/datDecode")));
    settle();
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.last().status, DocumentStatus::create);
    EXPECT_FALSE(notices.last().local);
    EXPECT_EQ(notices.last().records.size(), 4);
    // Nothing was asked of the cloud: the changes came from it.
    EXPECT_TRUE(requests().isEmpty());

    // The next change of the text travels as a patch against the copy both devices now hold.
    author->modify(chapter, {{"content", "雨落长街。\u3000灯火𠀀，夜未央。"}});
    const QString second = author->commit(2);
    EXPECT_EQ(apply(second), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT content FROM book_chapter WHERE id = %1").arg(chapterId)),
        QStringLiteral("雨落长街。\u3000灯火𠀀，夜未央。"));
    EXPECT_EQ(record(chapter)->status, 0);
    EXPECT_EQ(record(chapter)->changed, row->changed + 1);
    EXPECT_EQ(cloudSize(), packageLength(package) - 41 + packageLength(second) - 41);
}

TEST_F(DatFileApplierTest, ChangedDocumentsKeepTheirRowsAndCidsAndTakeTheOtherFields)
{
    const QString book = author->create(12, {{"name", "书"}});
    const QString first = author->create(14, {{"bookId", book}, {"title", "第一章"}});
    const QString second = author->create(14, {{"bookId", book}, {"title", "第二章"}});
    ASSERT_EQ(apply(author->commit(1)), 1);
    const std::optional<DocumentClient> firstBefore = record(first);
    const std::optional<DocumentClient> secondBefore = record(second);
    ASSERT_TRUE(firstBefore && secondBefore);
    // Counts the updates that set a cid: each rewrites the row's entry in the unique cid index.
    exec(QStringLiteral("CREATE TEMP TABLE `cid_writes` (`id` INTEGER)"));
    exec(QStringLiteral("CREATE TEMP TRIGGER `cid_written` AFTER UPDATE OF `cid` ON main.`document` "
                        "BEGIN INSERT INTO `cid_writes` VALUES (new.`id`); END"));

    author->modify(first, {{"content", "新的正文"}, {"wordCount", n(4)}});
    author->modify(second, {{"title", "新的标题"}});
    ASSERT_EQ(apply(author->commit(2)), 2);

    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM `cid_writes`")), 0);
    EXPECT_EQ(rows("document"), 3);
    for (const auto &[cid, before] : {std::pair {first, *firstBefore}, std::pair {second, *secondBefore}}) {
        SCOPED_TRACE(cid.toStdString());
        const std::optional<DocumentClient> after = stored(before.id);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->cid, cid);
        EXPECT_EQ(after->changed, before.changed + 1);
        EXPECT_NE(after->chain, before.chain);
        EXPECT_EQ(after->change, 0);
        EXPECT_EQ(after->type, 14);
        // The unique index still finds the row by its cid.
        EXPECT_EQ(scalar(QStringLiteral("SELECT `id` FROM `document` INDEXED BY `document_cid_unique` "
                                        "WHERE `cid` = '%1'")
                             .arg(cid)),
            before.id);
    }
    EXPECT_EQ(text(QStringLiteral("SELECT content FROM book_chapter WHERE id = %1").arg(firstBefore->id)),
        QStringLiteral("新的正文"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT wordCount FROM book_chapter WHERE id = %1").arg(firstBefore->id)), 4);
    EXPECT_EQ(text(QStringLiteral("SELECT title FROM book_chapter WHERE id = %1").arg(secondBefore->id)),
        QStringLiteral("新的标题"));
}

TEST_F(DatFileApplierTest, ChangesOfBothSidesKeepWhatTheAuthorTypedAndTheLatestOutline)
{
    const QString book = author->create(12);
    EXPECT_EQ(apply(author->commit(1)), 1);
    struct Case
    {
        const char *name;
        int type;
        QVariantMap local;
        QVariantMap remote;
        const char *column;
        QVariant expected;
        bool conflict;
    };
    const Case cases[] = {
        {"chapter title changed on both sides", 14, {{"title", "本地标题"}}, {{"title", "远端标题"}}, "title",
            "本地标题", true},
        {"chapter text changed on both sides", 14, {{"content", "本地正文"}}, {{"content", "远端正文"}},
            "content", "本地正文", true},
        {"chapter place changed on both sides", 14, {{"sort", n(200)}}, {{"sort", n(300)}}, "sort", n(200),
            false},
        {"chapter title changed on the other device only", 14, {{"sort", n(200)}}, {{"title", "远端标题"}},
            "title", "远端标题", false},
        {"outline newer on the other device", 15,
            {{
                 "title",
                 "本地",
             },
                {"updatedAt", n(10)}},
            {{"title", "远端"}, {"updatedAt", n(20)}}, "title", "远端", false},
        {"outline of the same time", 15, {{"title", "本地"}, {"updatedAt", n(20)}},
            {{"title", "远端"}, {"updatedAt", n(20)}}, "title", "本地", false},
        {"outline older on the other device", 15, {{"title", "本地"}, {"updatedAt", n(30)}},
            {{"title", "远端"}, {"updatedAt", n(20)}}, "title", "本地", false},
    };
    qint64 next = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString cid = author->create(c.type, {{"bookId", book}});
        ASSERT_EQ(apply(author->commit(next)), next);
        ++next;
        const DocumentSpecialClient mine = modify(*record(cid), c.type, c.local);
        author->modify(cid, c.remote);
        ASSERT_EQ(apply(author->commit(next)), next);
        ++next;
        const QString table = c.type == 14 ? QStringLiteral("book_chapter") : QStringLiteral("book_outline");
        const QString value = text(QStringLiteral("SELECT `%1` FROM %2 WHERE id = %3")
                                       .arg(QLatin1String(c.column), table)
                                       .arg(mine.id));
        EXPECT_EQ(value, c.expected.toString());
        const DocumentClient after = *record(cid);
        // The local change still waits for upload.
        EXPECT_EQ(after.change, mine.change);
        EXPECT_EQ(after.conflict != 0, c.conflict);
        const TaskValue other = call(QStringLiteral("getConflictData"), TaskValue::array({mine.id}));
        if (!c.conflict) {
            EXPECT_TRUE(other.is_null());
            continue;
        }
        ASSERT_FALSE(other.is_null());
        const DocumentSpecialClient theirs = message::toSpecialClient(other, WriterDocumentTypes::markOf);
        ASSERT_EQ(theirs.attrs.size(), 1);
        EXPECT_EQ(theirs.attrs.first()->mark()->key(), QLatin1String(c.column));
        EXPECT_EQ(
            theirs.attrs.first()->value().toString(), c.remote.value(QLatin1String(c.column)).toString());
    }
    EXPECT_TRUE(call(QStringLiteral("hasConflicted")).get<bool>());
}

TEST_F(DatFileApplierTest, DeletionsTakeTheirFilesAndDependantsAndReachTheTrashLog)
{
    const QString book = author->create(12, {{"name", "旧书"}});
    const QString chapter
        = author->create(14, {{"bookId", book}, {"history", file(author->file("ab.his", "史"))}});
    const QString outline = author->create(15, {{"bookId", book}});
    const QString other = author->create(12, {{"name", "另一本"}});
    EXPECT_EQ(apply(author->commit(1)), 1);
    const qint64 bookId = idOf(book);
    // This device wrote a chapter into the book that the other device never saw, and deleted the
    // outline itself (its deletion waits for upload).
    const DocumentSpecialClient mine = create(14, {{"bookId", n(bookId)}, {"title", "本机新章"}});
    call(QStringLiteral("deleteDocument"), TaskValue::array({idOf(outline), nullptr}));
    ASSERT_EQ(record(outline)->change, -2);
    ASSERT_TRUE(QFileInfo::exists(attrDir() + QLatin1Char('/') + chapter));
    notices.clear();
    const qint64 firstSize = cloudSize();
    const qint64 deletedSizes = record(book)->size + record(chapter)->size + record(outline)->size;
    const qsizetype asked = requests().size();

    author->remove(book);
    author->remove(chapter);
    author->remove(outline);
    const QString package = author->commit(2);
    EXPECT_EQ(apply(package), 2);

    EXPECT_FALSE(record(book));
    EXPECT_FALSE(record(chapter));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM book WHERE id = %1").arg(bookId)), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM book_chapter WHERE bookId = %1").arg(bookId)), 0);
    // The dependant this device wrote goes as a local deletion; never uploaded, nothing of it stays.
    EXPECT_FALSE(stored(mine.id));
    // The outline deleted on both sides stays a tombstone until its own deletion is uploaded.
    EXPECT_EQ(record(outline)->change, -2);
    EXPECT_TRUE(record(other));
    EXPECT_FALSE(QFileInfo::exists(attrDir() + QLatin1Char('/') + chapter));
    QStringList logged;
    TrashFile::parseTrashFile(documentDir() + QStringLiteral("/trash"),
        [&logged](std::int64_t sequence, const QList<DocumentIdentity> &entries) {
            for (const DocumentIdentity &entry : entries)
                logged << QStringLiteral("%1:%2").arg(sequence).arg(entry.cid);
        });
    logged.sort();
    QStringList expected {
        QStringLiteral("2:") + book, QStringLiteral("2:") + chapter, QStringLiteral("2:") + outline};
    expected.sort();
    EXPECT_EQ(logged, expected);
    // The package holds only deletions: what the deleted documents took leaves the cloud size.
    EXPECT_EQ(cloudSize(), firstSize - deletedSizes);
    settle();
    QList<qint64> announced;
    for (const message::StatusNotice &notice : std::as_const(notices)) {
        if (notice.status == DocumentStatus::delete_) {
            for (const DocumentClient &gone : notice.records)
                announced << gone.id;
        }
    }
    EXPECT_TRUE(announced.contains(bookId));
    EXPECT_TRUE(announced.contains(mine.id));
    // The cascade of a package asks for no sync.
    EXPECT_EQ(requests().size(), asked);
}

TEST_F(DatFileApplierTest, ADeletionTakesOnlyTheDependantsThePackageLeavesBehindIt)
{
    const QString book = author->create(12, {{"name", "书"}});
    const QString emptied = author->create(13, {{"bookId", book}, {"name", "旧卷"}});
    const QString kept = author->create(13, {{"bookId", book}, {"name", "新卷"}});
    const QString moved
        = author->create(14, {{"bookId", book}, {"volumeId", emptied}, {"title", "搬走的章"}});
    const QString left = author->create(14, {{"bookId", book}, {"volumeId", emptied}, {"title", "留下的章"}});
    EXPECT_EQ(apply(author->commit(1)), 1);

    // The other device moved one chapter out of the volume before deleting the volume with the other.
    author->modify(moved, {{"volumeId", kept}});
    author->remove(emptied);
    author->remove(left);
    EXPECT_EQ(apply(author->commit(2)), 2);

    EXPECT_FALSE(record(emptied));
    EXPECT_FALSE(record(left));
    ASSERT_TRUE(record(moved));
    EXPECT_EQ(record(moved)->change, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT volumeId FROM book_chapter WHERE id = %1").arg(idOf(moved))),
        idOf(kept));
    EXPECT_EQ(
        text(QStringLiteral("SELECT title FROM book_chapter WHERE id = %1").arg(idOf(moved))), "搬走的章");
}

TEST_F(DatFileApplierTest, OwnPackagesWriteNoValuesUnlessThisDeviceDownloadsForTheFirstTime)
{
    PackageAuthor self(path("self"), deviceB);
    const QString book = self.create(12, {{"name", "本机的书"}});
    // After a reset this device reads its own uploads again: they create the documents.
    EXPECT_EQ(apply(self.commit(1), true), 1);
    const qint64 bookId = idOf(book);
    ASSERT_GT(bookId, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM book WHERE id = %1").arg(bookId)), "本机的书");

    // A later upload of this device comes back: its values are already here and a newer local change
    // of the same document stays as it is.
    const DocumentSpecialClient local = modify(*record(book), 12, {{"intro", "本地简介"}});
    self.modify(book, {{"name", "上传时的名字"}});
    EXPECT_EQ(apply(self.commit(2)), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM book WHERE id = %1").arg(bookId)), "本机的书");
    EXPECT_EQ(text(QStringLiteral("SELECT intro FROM book WHERE id = %1").arg(bookId)), "本地简介");
    const DocumentClient after = *record(book);
    EXPECT_EQ(after.change, local.change);
    EXPECT_EQ(after.changed, local.changed);
    EXPECT_EQ(after.chain, DocSyncUtil::makeChain(DocSyncUtil::makeNewChain(1), 2, maskOf(12, "name")));
    EXPECT_EQ(sequence(), 2);
}

TEST_F(DatFileApplierTest, APackageThatSkipsASequenceIsRefusedWhenTheyMustFollow)
{
    author->create(12);
    EXPECT_EQ(apply(author->commit(1)), 1);
    author->create(12);
    author->commit(2);
    author->create(12);
    const QString third = author->commit(3);
    const QString before = state();
    EXPECT_EQ(applyFailure(third, true), "不是连续的序列号");
    EXPECT_EQ(state().toStdString(), before.toStdString());
    // A checkout applies what the service lists, gaps included.
    EXPECT_EQ(apply(third), 3);
}

TEST_F(DatFileApplierTest, BadPackagesFailClearlyAndChangeNothing)
{
    const QString book = author->create(12, {{"name", "书"}});
    const QString chapter
        = author->create(14, {{"bookId", book}, {"history", file(author->file("ab", "史"))}});
    EXPECT_EQ(apply(author->commit(1)), 1);
    // The package deletes the chapter first, then changes the book and brings a new chapter with a
    // file, so that a fault near its end comes after a deletion was read.
    author->remove(chapter);
    author->modify(book, {{"name", "新书名"}, {"cover", file(QString())}});
    author->create(14, {{"bookId", book}, {"history", file(author->file("cd", "新"))}});
    const QString package = author->commit(2);
    QFile in(package);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray good = in.readAll();
    // The first record's cid, or the last file name.
    const auto replaced = [&good](const QByteArray &from, const QByteArray &to) {
        QByteArray bytes = good;
        const qsizetype at = from.size() == 32 ? bytes.indexOf(from) : bytes.lastIndexOf(from);
        EXPECT_GE(at, 0);
        bytes.replace(at, from.size(), to);
        return bytes;
    };
    QByteArray newer = good;
    newer[0] = char(7);
    QByteArray unknownType = good;
    unknownType[41 + 32] = char(99);
    // The book's empty cover (a file tag and a zero name length) follows its name; as an integer tag
    // it would read the same four bytes.
    const QByteArray name(reinterpret_cast<const char *>(u"新书名"), 6);
    QByteArray coverAsNumber = good;
    ASSERT_GE(good.indexOf(name), 0);
    ASSERT_EQ(good[good.indexOf(name) + 6], char(5));
    coverAsNumber[good.indexOf(name) + 6] = char(2);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString expected;
    };
    const Case cases[] = {
        {"truncated in its last record", good.left(good.size() - 3), "文件数据不完整"},
        {"cut inside the header", good.left(20), "文件数据不完整"},
        {"of a newer version", newer, "APP版本过低，请升级到最新版本"},
        {"of an unregistered type", unknownType, "不存在的文档类型 type:99"},
        {"with a tag that does not fit its mark", coverAsNumber, "属性cover的值类型不符:2"},
        {"with a cid that climbs out of its folder",
            replaced(book.toLatin1(), QByteArray("../../../../../../../../../../x/").left(32)),
            "无效的文档cid"},
        {"with a file name that climbs out of its folder", replaced("cd", ".."), "无效的文件名"},
    };
    const QString before = state();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = path("bad/2");
        writeFile(bad, c.bytes);
        const QString failure = applyFailure(bad);
        EXPECT_TRUE(failure.contains(c.expected)) << failure.toStdString();
        EXPECT_EQ(state().toStdString(), before.toStdString());
        EXPECT_FALSE(QFileInfo::exists(documentDir() + QStringLiteral("/diff/stage")));
    }
    EXPECT_EQ(apply(package), 2);
    EXPECT_FALSE(record(chapter));
}

TEST_F(DatFileApplierTest, RowsThatCannotBeWrittenLeaveTheOldBaseCopiesWhole)
{
    const QString book = author->create(12);
    const QString chapter = author->create(14, {{"bookId", book}, {"content", "初稿。\u3000第一段𠀀"}});
    EXPECT_EQ(apply(author->commit(1)), 1);
    const QString base = QStringLiteral("/diff/%1/%2").arg(chapter).arg(maskOf(14, "content"));
    const QByteArray first = readFile(documentDir() + base);
    ASSERT_FALSE(first.isEmpty());
    const QString revised = QStringLiteral("改稿。\u3000第一段𠀀，第二段。");
    author->modify(chapter, {{"content", revised}});
    const QString package = author->commit(2);
    // The chapter rows cannot be written (as on a full disk): the package's transaction fails after
    // its new base copies were staged.
    SqliteDatabase &db = WriterDatabaseUi::getWriteDatabase(uid).database();
    db.exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON book_chapter BEGIN SELECT RAISE(ABORT, '磁盘已满'); END"));
    const QString before = state();
    const QString failure = applyFailure(package);
    EXPECT_TRUE(failure.contains(QStringLiteral("磁盘已满"))) << failure.toStdString();
    EXPECT_EQ(state().toStdString(), before.toStdString());
    EXPECT_EQ(readFile(documentDir() + base), first);
    EXPECT_FALSE(QFileInfo::exists(documentDir() + QStringLiteral("/diff/stage")));

    db.exec(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_EQ(apply(package), 2);
    EXPECT_EQ(
        text(QStringLiteral("SELECT content FROM book_chapter WHERE id = %1").arg(idOf(chapter))), revised);
    EXPECT_EQ(readFile(documentDir() + base), readFile(path("deviceA") + base));
}

// The texts of a package are rebuilt side by side; a base copy that cannot be read still fails the
// package with the error of the first such chapter in the package and writes nothing.
TEST_F(DatFileApplierTest, AnUnreadableBaseCopyAmongManyChaptersFailsThePackageWithItsOwnError)
{
    const QString book = author->create(12);
    QStringList chapters;
    for (int i = 0; i < 12; ++i) {
        chapters << author->create(14,
            {{"bookId", book},
                {"content", QStringLiteral("第%1章。\u3000").arg(i).repeated(1 + i % 4 * 900)}});
    }
    EXPECT_EQ(apply(author->commit(1)), 1);
    QStringList revised;
    for (int i = 0; i < chapters.size(); ++i) {
        revised << QStringLiteral("改稿%1。𠀀").arg(i).repeated(1 + (11 - i) * 300);
        author->modify(chapters[i], {{"content", revised[i]}});
    }
    const QString package = author->commit(2);
    const auto base = [this](const QString &cid) {
        return documentDir() + QStringLiteral("/diff/%1/%2").arg(cid).arg(maskOf(14, "content"));
    };
    // Two base copies turn into folders, which cannot be read as files.
    QHash<QString, QByteArray> kept;
    for (const int broken : {4, 9}) {
        const QString cid = chapters[broken];
        kept.insert(cid, readFile(base(cid)));
        ASSERT_TRUE(QFile::remove(base(cid)));
        ASSERT_TRUE(QDir().mkpath(base(cid)));
    }
    const QString before = state();
    const QString failure = applyFailure(package);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("无法读取差量副本 ") + base(chapters[4]) + u':'))
        << failure.toStdString();
    EXPECT_EQ(state().toStdString(), before.toStdString());
    EXPECT_FALSE(QFileInfo::exists(documentDir() + QStringLiteral("/diff/stage")));

    for (auto copy = kept.cbegin(); copy != kept.cend(); ++copy) {
        ASSERT_TRUE(QDir(base(copy.key())).removeRecursively());
        writeFile(base(copy.key()), copy.value());
    }
    EXPECT_EQ(apply(package), 2);
    for (int i = 0; i < chapters.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(
            text(QStringLiteral("SELECT content FROM book_chapter WHERE id = %1").arg(idOf(chapters[i]))),
            revised[i]);
        EXPECT_EQ(readFile(base(chapters[i])),
            readFile(path("deviceA") + base(chapters[i]).mid(documentDir().size())));
    }
}

TEST_F(DatFileApplierTest, AWholePackageSetsTheCloudSizeAndTakesOverTheTrashLog)
{
    const QString book = author->create(12);
    const QString gone = author->create(14, {{"bookId", book}});
    author->create(14, {{"bookId", book}, {"content", "留下的正文"}});
    author->commit(1);
    author->remove(gone);
    author->commit(2);
    const QString whole = author->commit(3, true);

    EXPECT_EQ(apply(whole), 3);
    DatDecoder reader(whole, 0);
    reader.decode(
        false, {path("scratch/trash"), path("scratch/attr"), path("scratch/diff"), path("scratch/decode")},
        [](DocumentSpecialClient &&) {}, [](int) { return 0; },
        [](int type) -> const QList<AttrMarkPtr> & { return WriterDocumentTypes::marksOf(type); });
    EXPECT_EQ(cloudSize(), reader.updateRegionLength() - 41);
    EXPECT_EQ(rows("book_chapter"), 1);
    EXPECT_FALSE(record(gone));
    EXPECT_TRUE(QFileInfo::exists(documentDir() + QStringLiteral("/dat/3.intact")));
    EXPECT_EQ(readFile(documentDir() + QStringLiteral("/trash")), readFile(path("deviceA/trash")));
    EXPECT_EQ(sequence(), 3);
}

TEST_F(DatFileApplierTest, SizeRecountLeavesDeletedDocumentsOutAndSavesWholeRecordSizes)
{
    const QString book = author->create(12);
    const QString kept = author->create(14, {{"bookId", book}, {"content", "正文"}});
    const QString deleted = author->create(14, {{"bookId", book}});
    EXPECT_EQ(apply(author->commit(1)), 1);
    call(QStringLiteral("deleteDocument"), TaskValue::array({idOf(deleted), nullptr}));
    exec(QStringLiteral("UPDATE document SET size = 1"));

    call(QStringLiteral("resetDocumentSize"));

    EXPECT_FALSE(logText().contains(QStringLiteral("重置文档大小错误")));
    const QString whole = documentDir() + QStringLiteral("/dat/0.intact");
    ASSERT_TRUE(QFileInfo::exists(whole));
    QHash<QString, qint64> sizes;
    DatDecoder reader(whole, 0);
    reader.decode(
        false, {path("scratch/trash"), path("scratch/attr"), path("scratch/diff"), path("scratch/decode")},
        [&sizes](DocumentSpecialClient &&read) { sizes.insert(read.cid, read.size); }, [](int) { return 0; },
        [](int type) -> const QList<AttrMarkPtr> & { return WriterDocumentTypes::marksOf(type); });
    EXPECT_EQ(sizes.size(), 2);
    EXPECT_EQ(record(book)->size, sizes.value(book));
    EXPECT_EQ(record(kept)->size, sizes.value(kept));
    EXPECT_GT(sizes.value(kept), sizes.value(book) / 2);
    EXPECT_EQ(record(deleted)->size, 1);

    // A live document without its entity row stops the recount: logged, not raised, no package left.
    exec(QStringLiteral("DELETE FROM book_chapter WHERE id = %1").arg(idOf(kept)));
    call(QStringLiteral("resetDocumentSize"));
    EXPECT_TRUE(logText().contains(QStringLiteral("重置文档大小错误")));
    EXPECT_FALSE(QFileInfo::exists(whole));
}

TEST_F(DatFileApplierTest, CleanUnEntityDeletesOnlyDocumentsWithoutEntityRow)
{
    const DocumentSpecialClient book = create(12);
    const DocumentSpecialClient orphan = create(14, {{"bookId", n(book.id)}});
    const qsizetype asked = requests().size();
    call(QStringLiteral("cleanUnEntity"));
    EXPECT_TRUE(stored(orphan.id));
    EXPECT_EQ(requests().size(), asked);

    exec(QStringLiteral("DELETE FROM book_chapter WHERE id = %1").arg(orphan.id));
    call(QStringLiteral("cleanUnEntity"));
    EXPECT_FALSE(stored(orphan.id));
    EXPECT_TRUE(stored(book.id));
    ASSERT_EQ(requests().size(), asked + 1);
    EXPECT_EQ(requests().last().level, EmergencyLevel::important);
}

// The account switches while a package waits for its local rows: the package does not set the new
// account's sequence or cloud size, nor its own, and fails as any operation overtaken by a switch.
TEST_F(DatFileApplierTest, AnAccountSwitchDuringTheApplyLeavesBothAccountsSequencesAlone)
{
    constexpr qint64 other = 7;
    const QString book = author->create(12);
    author->create(14, {{"bookId", book}, {"content", "换号前的正文"}});
    const QString package = author->commit(1);
    struct Outcome
    {
        bool done = false;
        QString failure = QStringLiteral("<no failure>");
    };
    auto outcome = std::make_shared<Outcome>();
    // A session holds the engine lock: the package waits for it after everything before its merge.
    const std::shared_ptr<EngineLock::Guard> held = holdEngineLock();
    const auto job = applyPackageJob(package, documentDir() + QStringLiteral("/dat"));
    onWorker<void>([job, outcome]() -> QCoro::Task<> {
        [](std::function<QCoro::Task<qint64>()> applying, std::shared_ptr<Outcome> seen) -> QCoro::Task<> {
            try {
                auto running = applying();
                co_await std::move(running);
            } catch (const AppException &error) {
                seen->failure = error.message();
            }
            seen->done = true;
        }(job, outcome);
        co_return;
    });
    ASSERT_TRUE(oneOperationWaitsForTheLock());
    // The lock passes to the package, which checks its account and asks for its rows; the switch is
    // queued behind that, before any answer of the UI thread.
    onWorker<void>([held]() -> QCoro::Task<> {
        held->release();
        QMetaObject::invokeMethod(
            QAbstractEventDispatcher::instance(), [] { WriterSync::instance().engine().setUser(other); },
            Qt::QueuedConnection);
        co_return;
    });
    for (const QDeadlineTimer bound(60000); !bound.hasExpired()
         && !onWorker<bool>([outcome]() -> QCoro::Task<bool> { co_return outcome->done; });)
        QThread::msleep(1);
    EXPECT_EQ(outcome->failure.toStdString(), "账号已切换，文档操作已取消");
    // The base copies written beside the reading are dropped with the package.
    EXPECT_FALSE(QFileInfo::exists(documentDir() + QStringLiteral("/diff/stage")));
    for (const qint64 account : {uid, other}) {
        SCOPED_TRACE(account);
        EXPECT_EQ(store.getInt(QStringLiteral("sequence:%1").arg(account)).value_or(0), 0);
        EXPECT_EQ(store.getInt(QStringLiteral("cloudSize:%1").arg(account)).value_or(0), 0);
    }
    onWorker<void>([]() -> QCoro::Task<> {
        WriterSync::instance().engine().setUser(uid);
        co_return;
    });
}

// The settings file does not take the new sequence (it became a folder): the apply fails, so the
// sync fails and runs again, instead of reporting a sequence that a restart would lose.
TEST_F(DatFileApplierTest, ASequenceTheSettingsFileDoesNotTakeFailsTheApply)
{
    const QString book = author->create(12);
    author->create(14, {{"bookId", book}, {"content", "写不进设置的正文"}});
    const QString package = author->commit(1);
    const QString settings = store.filePath();
    ASSERT_TRUE(QFile::remove(settings) || !QFileInfo::exists(settings));
    ASSERT_TRUE(QDir().mkpath(settings));

    EXPECT_EQ(
        applyFailure(package).toStdString(), "同步状态保存失败：同步序号和云端大小未能写入设置文件 uid:5");

    ASSERT_TRUE(QDir(settings).removeRecursively());
}

TEST_F(DatFileApplierTest, TheKeptMemoryGoesBackOnceNoPackageFollowedForAWhile)
{
    auto clock = std::make_shared<ManualScheduler>();
    onWorker<void>([clock]() -> QCoro::Task<> {
        WriterSync::instance().engine().setScheduler(clock.get());
        co_return;
    });
    // The engine never keeps the clock past the test, however it ends.
    const auto unset = qScopeGuard([this] {
        onWorker<void>([]() -> QCoro::Task<> {
            WriterSync::instance().engine().setScheduler(nullptr);
            co_return;
        });
    });
    const auto givenBack = [this] {
        return onWorker<int>(
            []() -> QCoro::Task<int> { co_return WriterSync::instance().engine().memoryGiveBacks(); });
    };
    const auto advance = [this, clock](std::chrono::milliseconds by) {
        onWorker<void>([clock, by]() -> QCoro::Task<> {
            clock->advance(by.count());
            co_return;
        });
    };
    const auto half = DocSyncClient::giveBackDelay / 2;

    author->create(12);
    EXPECT_EQ(apply(author->commit(1)), 1);
    EXPECT_EQ(givenBack(), 0);
    advance(half);
    // A package within the wait puts the give-back off again: both share the kept memory.
    author->create(12);
    EXPECT_EQ(apply(author->commit(2)), 2);
    advance(half + half / 2);
    EXPECT_EQ(givenBack(), 0);
    advance(half);
    EXPECT_EQ(givenBack(), 1);
    // A package that fails gives its memory back as well.
    author->create(12);
    author->commit(3);
    author->create(12);
    EXPECT_EQ(applyFailure(author->commit(4), true), "不是连续的序列号");
    advance(DocSyncClient::giveBackDelay);
    EXPECT_EQ(givenBack(), 2);
    advance(DocSyncClient::giveBackDelay);
    EXPECT_EQ(givenBack(), 2);
}
