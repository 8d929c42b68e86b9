#include "data/database/index/element_name_index.h"
#include "module/sync/fixture/engine_fixture.h"
#include "module/sync/manager/sync_data_mover.h"
#include "module/sync/manager/sync_manager.h"
#include "module/sync/snapshot/bak_encoder.h"
#include "module/sync/snapshot/gzip_file.h"
#include "testkit/case_name.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QtEndian>

#include <zlib.h>

#include <gtest/gtest.h>

namespace {

QByteArray u32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray utf16(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray textValue(const QByteArray &bytes)
{
    return QByteArray(1, 4) + u32(bytes.size()) + bytes;
}

QByteArray intValue(quint32 value)
{
    return QByteArray(1, 2) + u32(value);
}

QByteArray record(const QByteArray &cid, int type, quint32 mask, const QByteArray &values)
{
    return cid + QByteArray(1, char(type)) + u32(mask) + values;
}

// A group record ("name" bit 1, "sort" bit 2) as the snapshot writes it.
QByteArray groupRecord(const QByteArray &cid, const QString &name, quint32 sort)
{
    return record(cid, 11, 3, textValue(utf16(name)) + intValue(sort));
}

QByteArray gzip(const QByteArray &bytes)
{
    z_stream stream {};
    deflateInit2(&stream, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray gunzip(const QByteArray &bytes)
{
    z_stream stream {};
    inflateInit2(&stream, 31);
    QByteArray out;
    char buffer[4096];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    return rc == Z_STREAM_END ? out : QByteArray("<damaged>");
}

const QHash<int, QString> &tables()
{
    static const QHash<int, QString> names {{11, "book_group"}, {12, "book"}, {13, "book_volume"},
        {14, "book_chapter"}, {15, "book_outline"}, {16, "book_element"}, {21, "write_record"}};
    return names;
}

} // namespace

// Snapshots written from and restored into the real engine and writer databases.
class SnapshotTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        SyncManager::init(*process);
    }

    QString accountDir() const { return dataDir + QStringLiteral("/document/%1").arg(currentAccount()); }

    // As the program switches: the worker's element-name index follows the account too.
    void switchTo(qint64 account)
    {
        EngineFixture::switchTo(account);
        onWorker<void>([account]() -> QCoro::Task<> {
            ElementNameIndex::masterSwitch(account);
            co_return;
        });
    }

    // "id cid change" of the documents matching the condition, one a line, sorted.
    std::string documentRows(const QString &condition = QStringLiteral("1"))
    {
        auto rows = WriterDatabaseUi::db().database().prepare(
            "SELECT id, cid, change FROM document WHERE " + condition);
        QStringList lines;
        while (rows.step())
            lines << QStringLiteral("%1 %2 %3")
                         .arg(rows.columnInt64(0))
                         .arg(rows.columnText(1))
                         .arg(rows.columnInt64(2));
        lines.sort();
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    // "id cid change" of the documents every "create" notice so far reported, one a line, sorted;
    // "<not local>" for a notice that does not come from this device.
    std::string reportedCreated()
    {
        settle();
        QStringList lines;
        for (const message::StatusNotice &notice : std::as_const(notices)) {
            if (notice.status != DocumentStatus::create)
                continue;
            if (!notice.local)
                lines << QStringLiteral("<not local>");
            for (const DocumentClient &record : notice.records)
                lines << QStringLiteral("%1 %2 %3").arg(record.id).arg(record.cid).arg(record.change);
        }
        lines.sort();
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    // "eid:name" of the element-name index of the book, sorted.
    std::string indexedNames(qint64 bid)
    {
        return onWorker<std::string>([bid]() -> QCoro::Task<std::string> {
            QStringList names;
            for (const EBook &entry : ElementNameIndex::indexes().booksByBid(bid))
                names << QStringLiteral("%1:%2").arg(entry.eid).arg(entry.name);
            names.sort();
            co_return names.join(QLatin1Char(' ')).toStdString();
        });
    }

    // "id:name" of the book's element rows, sorted.
    std::string elementNames(qint64 bid)
    {
        auto rows = WriterDatabaseUi::db().database().prepare(
            QStringLiteral("SELECT id, name FROM book_element WHERE bookId = %1").arg(bid));
        QStringList names;
        while (rows.step())
            names << QStringLiteral("%1:%2").arg(rows.columnInt64(0)).arg(rows.columnText(1));
        names.sort();
        return names.join(QLatin1Char(' ')).toStdString();
    }

    qint64 integer(const QString &sql)
    {
        auto statement = WriterDatabaseUi::db().database().prepare(sql);
        return statement.step() ? statement.columnInt64(0) : -1;
    }

    QString snapshot(bool gzip, const QString &name = "备份", TaskValue uid = nullptr)
    {
        const TaskValue answer = call("snapshot",
            TaskValue::array({message_text::from(path("snapshots")), message_text::from(name), uid, gzip}));
        return message_text::toQString(answer);
    }

    QString recoverFailure(const QString &file)
    {
        return failure("recover", TaskValue::array({message_text::from(file)}));
    }

    void recover(const QString &file) { call("recover", TaskValue::array({message_text::from(file)})); }

    QString saved(const QByteArray &bytes, const QString &name = "crafted.bak")
    {
        const QString file = path("snapshots/" + name);
        writeFile(file, bytes);
        return file;
    }

    // The current account's library with ids replaced by cids and files by their place and content:
    // two libraries holding the same documents read the same. One line per row, sorted.
    std::string library()
    {
        SqliteDatabase &db = WriterDatabaseUi::db().database();
        QHash<qint64, QString> cidOf;
        QStringList lines;
        auto documents = db.prepare(
            "SELECT id, cid, type, change, chain, size, conflict, level, status FROM document ORDER BY cid");
        while (documents.step()) {
            cidOf.insert(documents.columnInt64(0), documents.columnText(1));
            QStringList fields;
            for (int i = 1; i < documents.columnCount(); ++i)
                fields << documents.columnText(i);
            lines << "document " + fields.join(' ');
        }
        for (auto type = tables().begin(); type != tables().end(); ++type) {
            auto rows = db.prepare("SELECT * FROM `" + type.value() + "`");
            while (rows.step()) {
                QStringList fields {
                    type.value(), cidOf.value(rows.columnInt64(rows.columnIndex("id")), "<none>")};
                for (const AttrMarkPtr &mark : WriterDocumentTypes::marksOf(type.key())) {
                    const int column = rows.columnIndex(mark->key());
                    QString value = rows.columnText(column);
                    if (mark->kind() == AttrMark::Kind::DocumentId) {
                        value = rows.columnInt64(column) == 0
                            ? "0"
                            : cidOf.value(rows.columnInt64(column), "<dangling>");
                    } else if (mark->kind() == AttrMark::Kind::File && !value.isEmpty()) {
                        value = QDir(accountDir()).relativeFilePath(value) + "="
                            + QCryptographicHash::hash(readFile(value), QCryptographicHash::Md5).toHex();
                    }
                    fields << mark->key() + ":" + value;
                }
                lines << fields.join(' ');
            }
        }
        lines.sort();
        return lines.join('\n').toStdString();
    }

    // A small book with every kind of value: references forwards and backwards, files, texts with
    // surrogate pairs, full-width spaces and markup.
    void writeBook()
    {
        const QString cover = path("outside/封面.png");
        writeFile(cover, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(20000, 'c'));
        const QString history = path("outside/history.bin");
        writeFile(history, "历史");
        const QString words = path("outside/words.txt");
        writeFile(words, "12 34");
        const DocumentSpecialClient group = create(11, {{"name", "长篇"}});
        const DocumentSpecialClient book
            = create(12, {{"groupId", n(group.id)}, {"name", "𠀋雪中行"}, {"cover", file(cover)}});
        const DocumentSpecialClient volume = create(13, {{"bookId", n(book.id)}, {"name", "第一卷"}});
        const DocumentSpecialClient chapter = create(14,
            {{"bookId", n(book.id)}, {"volumeId", n(volume.id)}, {"title", "第一章　启程"},
                {"content", "<p>　　𠀋风起，<b>雪</b>落。</p>"}, {"history", file(history)}});
        create(14, {{"bookId", n(book.id)}, {"title", "楔子"}});
        create(15, {{"bookId", n(book.id)}, {"bindId", n(chapter.id)}, {"title", "总纲"}});
        create(16, {{"bookId", n(book.id)}, {"name", "林　雪"}});
        create(21, {{"words", file(words)}});
        // The book names a chapter that comes after it in the file.
        modify(book, 12, {{"writeChapterId", n(chapter.id)}});
    }

    qint64 documentCount()
    {
        auto statement = WriterDatabaseUi::db().database().prepare("SELECT count(*) FROM document");
        return statement.step() ? statement.columnInt64(0) : -1;
    }
};

struct RoundTripCase
{
    const char *name;
    bool gzip;
};

class SnapshotRoundTripTest
    : public SnapshotTest
    , public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(SnapshotRoundTripTest, AnotherAccountGetsTheSameLibraryOnceAsNewChanges)
{
    writeBook();
    const std::string original = library();
    const QString file = snapshot(GetParam().gzip);
    EXPECT_EQ(file, path("snapshots/备份.bak"));
    EXPECT_EQ(GzipFile::isGzip(file), GetParam().gzip);
    EXPECT_FALSE(QFile::exists(file + ".gz"));
    EXPECT_EQ(library(), original);

    // Taken from the library it was written from, it adds and changes nothing.
    recover(file);
    EXPECT_EQ(library(), original);

    switchTo(6);
    settle();
    notices.clear();
    recover(file);
    EXPECT_EQ(library(), original);
    EXPECT_EQ(documentCount(), 8);
    // The new documents are reported as made here, with their ids, as changes still to send.
    const std::string reported = reportedCreated();
    EXPECT_EQ(reported, documentRows());
    EXPECT_EQ(integer("SELECT count(*) FROM document WHERE change = -1"), 8);
    // Twice: nothing more.
    recover(file);
    EXPECT_EQ(library(), original);
    EXPECT_EQ(reportedCreated(), reported);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(file + ".temp"));
    EXPECT_FALSE(QDir(accountDir() + "/cache/bakDecode").exists());
}

INSTANTIATE_TEST_SUITE_P(Snapshot, SnapshotRoundTripTest,
    ::testing::Values(RoundTripCase {"Plain", false}, RoundTripCase {"Gzip", true}), testkit::CaseName());

struct TagCase
{
    const char *name;
    qint64 value;
    const char *bytes;
};

class SnapshotTagTest
    : public TempHomeTest
    , public ::testing::WithParamInterface<TagCase>
{
};

// The record of a document with one text and one integer, whole.
TEST_P(SnapshotTagTest, RecordBytes)
{
    auto name = StringAttrMark::create();
    name->configure(11, 0, "name");
    auto sort = IntAttrMark::create();
    sort->configure(11, 1, "sort");
    DocumentClient document;
    document.cid = QString(32, 'a');
    document.type = 11;
    document.change = 3;
    const FillDocumentAttr fill {
        1, 11, {name->documentAttr(QStringLiteral("组")), sort->documentAttr(GetParam().value)}};
    const QString file = path("tag.bak");
    BakEncoder encoder(file, 0x01020304);
    encoder.encode({document}, {fill});
    encoder.finishEncode();
    const QByteArray expected = QByteArray::fromHex("0401020304") + QByteArray(32, 'a') + QByteArray(1, 11)
        + u32(3) + textValue(utf16("组")) + QByteArray::fromHex(GetParam().bytes);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toHex(), expected.toHex());
}

INSTANTIATE_TEST_SUITE_P(Snapshot, SnapshotTagTest,
    ::testing::Values(TagCase {"Zero", 0, "0200000000"}, TagCase {"MinusOne", -1, "0cffffffff"},
        TagCase {"LargestU32", 4294967295LL, "02ffffffff"},
        TagCase {"AboveU32", 4294967296LL, "030000000100000000"},
        TagCase {"SmallestI32", -2147483648LL, "0c80000000"},
        TagCase {"BelowI32", -2147483649LL, "0dffffffff7fffffff"}),
    testkit::CaseName());

TEST_F(SnapshotTest, EmptyLibraryIsTheHeaderAlone)
{
    const QByteArray plain = readFile(snapshot(false, "plain"));
    ASSERT_EQ(plain.size(), 5);
    EXPECT_EQ(plain.at(0), 4);
    EXPECT_EQ(gunzip(readFile(snapshot(true, "packed"))).size(), 5);

    // A header alone restores nothing and succeeds.
    recover(path("snapshots/packed.bak"));
    EXPECT_EQ(documentCount(), 0);
}

TEST_F(SnapshotTest, ReferencesTravelAsCidsAndFilesWithTheirNames)
{
    const DocumentSpecialClient group = create(11);
    const QString cover = path("outside/c.png");
    writeFile(cover, "png!");
    const DocumentSpecialClient book = create(
        12, {{"groupId", n(group.id)}, {"writeChapterId", n(999)}, {"name", "书"}, {"cover", file(cover)}});
    const DocumentSpecialClient plainBook = create(12, {{"name", "书"}});
    // A deleted document is never written.
    const DocumentSpecialClient gone = create(11, {{"name", "旧"}});
    exec(QStringLiteral("UPDATE document SET change = -2 WHERE id = %1").arg(gone.id));

    const QByteArray bytes = readFile(snapshot(false));
    const auto bookRecord
        = [](const DocumentClient &record, const QByteArray &groupCid, const QByteArray &cover) {
              const QByteArray values = textValue(groupCid) + textValue({}) + textValue(utf16("书")) + cover
                  + textValue({}) + intValue(0) + intValue(100) + intValue(0) + textValue({}) + intValue(1);
              return record.cid.toLatin1() + QByteArray(1, 12) + u32(0x3ff) + values;
          };
    const QByteArray withCover = QByteArray(1, 5) + u32(5) + "c.png" + u32(4) + "png!";
    const QByteArray withoutCover = QByteArray(1, 5) + u32(0);
    EXPECT_TRUE(bytes.contains(bookRecord(book, group.cid.toLatin1(), withCover)));
    EXPECT_TRUE(bytes.contains(bookRecord(plainBook, {}, withoutCover)));
    EXPECT_FALSE(bytes.contains(gone.cid.toLatin1()));
    // The missing id is logged once however often it is met.
    EXPECT_EQ(logText().count("文档ID映射CID失败，id=999"), 1);
}

TEST_F(SnapshotTest, AnExistingNameIsReplaced)
{
    create(11, {{"name", "一"}});
    const QString file = saved("old content", "备份.bak");
    EXPECT_EQ(snapshot(false), file);
    EXPECT_NE(readFile(file), "old content");
    EXPECT_EQ(readFile(file).at(0), 4);
}

TEST_F(SnapshotTest, OlderSnapshotsRestoreWithTheirRules)
{
    const QByteArray groupCid(32, 'g');
    const QByteArray volumeCid(32, 'v');
    const QByteArray chapterCid(32, 'c');
    // Version 2 wrote texts in UTF-8; this volume was written before it had a book and a trash time;
    // the chapter names a book no library holds, twice.
    const QByteArray chapterValues = textValue(QByteArray(32, 'x')) + textValue(QByteArray(32, 'x'))
        + textValue("第一章") + textValue("正文") + intValue(2) + intValue(100) + intValue(0) + intValue(1)
        + intValue(1) + QByteArray(1, 12) + u32(0xffffffff) + QByteArray(1, 5) + u32(0);
    const QByteArray bytes = QByteArray(1, 2) + u32(0)
        + record(groupCid, 11, 3, textValue("分组二") + intValue(7))
        + record(volumeCid, 13, 14, textValue("卷") + textValue({}) + intValue(100))
        + record(chapterCid, 14, 0x7ff, chapterValues);
    recover(saved(bytes));
    EXPECT_EQ(library(),
        QStringList(
            {"book_chapter cccccccccccccccccccccccccccccccc bookId:0 volumeId:0 title:第一章 content:正文 "
             "wordCount:2 sort:100 trashedAt:0 createdAt:1 updatedAt:1 inputCursor:-1 history:",
                "book_group gggggggggggggggggggggggggggggggg name:分组二 sort:7",
                "book_volume vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv bookId:0 name:卷 intro: sort:100 trashedAt:0",
                "document cccccccccccccccccccccccccccccccc 14 -1  0 0 4 0",
                "document gggggggggggggggggggggggggggggggg 11 -1  0 0 1 0",
                "document vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv 13 -1  0 0 3 0"})
            .join('\n')
            .toStdString());
    EXPECT_EQ(logText().count("文档CID映射ID失败，cid:xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"), 1);
}

struct HostileCase
{
    const char *name;
    // The file made from a sound snapshot of another library.
    std::function<QByteArray(const QByteArray &sound)> make;
    const char *error;
};

class SnapshotHostileTest
    : public SnapshotTest
    , public ::testing::WithParamInterface<HostileCase>
{
};

TEST_P(SnapshotHostileTest, FailsClearlyAndChangesNothing)
{
    writeBook();
    const QByteArray sound = readFile(snapshot(false));
    switchTo(6);
    create(11, {{"name", "自己的"}});
    const std::string before = library();
    const QStringList filesBefore = filesBelow(accountDir());

    const QString file = saved(GetParam().make(sound));
    const QString error = recoverFailure(file);
    EXPECT_TRUE(error.startsWith(QString::fromUtf8(GetParam().error))) << error.toStdString();
    EXPECT_EQ(library(), before);
    EXPECT_EQ(filesBelow(accountDir()), filesBefore);
    EXPECT_FALSE(QFile::exists(file + ".temp"));
    // The library still makes a snapshot.
    EXPECT_EQ(failure("snapshot",
                  TaskValue::array(
                      {message_text::from(path("after")), message_text::from("之后"), nullptr, false})),
        "<no failure>");
}

namespace {

const QByteArray strange(32, 's');

QByteArray appended(const QByteArray &sound, const QByteArray &tail)
{
    return sound + tail;
}

// A chapter record holding only its history file ("history", bit 1024).
QByteArray historyRecord(const QByteArray &name, const QByteArray &content)
{
    return record(strange, 14, 1024, QByteArray(1, 5) + u32(name.size()) + name + content);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Snapshot, SnapshotHostileTest,
    ::testing::Values(HostileCase {"CutInsideTheLastValue",
                          [](const QByteArray &s) { return s.left(s.size() - 3); }, "快照文件不完整"},
        HostileCase {"EndsWhereATagBelongs",
            [](const QByteArray &s) { return appended(s, record(strange, 11, 3, textValue(utf16("组")))); },
            "未识别的类型:-1"},
        HostileCase {"NewerVersion", [](const QByteArray &s) { return QByteArray(1, 5) + s.mid(1); },
            "APP版本过低，不支持该快照文件"},
        HostileCase {"UnknownTag",
            [](const QByteArray &s) {
                return appended(s, record(strange, 11, 3, QByteArray(1, 9) + u32(0)));
            },
            "未识别的类型:9"},
        HostileCase {"IntegerWhereATextBelongs",
            [](const QByteArray &s) {
                return appended(s, record(strange, 11, 3, intValue(1) + intValue(1)));
            },
            "快照文件已损坏：属性name的值类型不符"},
        HostileCase {"TextWhereAnIntegerBelongs",
            [](const QByteArray &s) {
                return appended(s, record(strange, 11, 3, textValue(utf16("组")) + textValue(utf16("1"))));
            },
            "快照文件已损坏：属性sort的值类型不符"},
        HostileCase {"CidClimbingOutOfItsFolder",
            [](const QByteArray &s) {
                return appended(s, groupRecord(QByteArray("../").repeated(11).left(32), "组", 1));
            },
            "无效的文档cid:"},
        HostileCase {"FileNameClimbingOut",
            [](const QByteArray &s) { return appended(s, historyRecord("a/..", u32(1) + "x")); },
            "无效的文件名:.."},
        HostileCase {"FileContentCutShort",
            [](const QByteArray &s) { return appended(s, historyRecord("h.bin", u32(100) + "only ten!!")); },
            "快照文件不完整"},
        HostileCase {"TextLongerThanTheFile",
            [](const QByteArray &s) {
                return appended(s, record(strange, 11, 3, QByteArray(1, 4) + u32(0xfffffff0) + "ab"));
            },
            "快照文件不完整"},
        HostileCase {"UndeclaredAttribute",
            [](const QByteArray &s) { return appended(s, record(strange, 11, 1u << 20, intValue(1))); },
            "APP版本过低，请升级到最新版本"},
        HostileCase {"MissingAttributeWithoutDefault",
            [](const QByteArray &s) { return appended(s, record(strange, 11, 1, textValue(utf16("组")))); },
            "缺少文档属性sort"},
        HostileCase {"ANegativeSort",
            [](const QByteArray &s) {
                return appended(
                    s, record(strange, 11, 3, textValue(utf16("组")) + QByteArray(1, 12) + u32(0xffffffff)));
            },
            "快照文件无法恢复：文档11的属性\"sort\"不能小于0（文档ssssssssssssssssssssssssssssssss）"},
        HostileCase {"ANegativeDayOfAWriteRecord",
            [](const QByteArray &s) {
                return appended(s,
                    record(strange, 21, 7,
                        QByteArray(1, 12) + u32(0xfffffffe) + textValue(QByteArray(32, 'd'))
                            + QByteArray(1, 5) + u32(0)));
            },
            "快照文件无法恢复：文档21的属性\"day\"不能小于0（文档ssssssssssssssssssssssssssssssss）"},
        HostileCase {"AnEmptyName",
            [](const QByteArray &s) { return appended(s, groupRecord(strange, "", 1)); },
            "快照文件无法恢复：文档11的属性\"name\"长度不正确[1,20]（文档ssssssssssssssssssssssssssssssss）"},
        HostileCase {"ANameTooLong",
            [](const QByteArray &s) {
                return appended(s, groupRecord(strange, QString(21, QChar(0x7ec4)), 1));
            },
            "快照文件无法恢复：文档11的属性\"name\"长度不正确[1,20]（文档ssssssssssssssssssssssssssssssss）"},
        HostileCase {"ACreationTimeOfZeroFirstInTheFile",
            [](const QByteArray &s) {
                // A book record before everything the file holds: nothing after it is restored either.
                const QByteArray values = textValue({}) + textValue({}) + textValue(utf16("书"))
                    + QByteArray(1, 5) + u32(0) + textValue({}) + intValue(0) + intValue(100) + intValue(0)
                    + textValue({}) + intValue(0);
                return s.left(5) + record(strange, 12, 0x3ff, values) + s.mid(5);
            },
            "快照文件无法恢复：文档12的属性\"createdAt\"不能小于1（文档ssssssssssssssssssssssssssssssss）"},
        HostileCase {"UnregisteredType",
            [](const QByteArray &s) { return appended(s, record(strange, 99, 1, intValue(1))); },
            "不存在的文档类型 type:99"},
        HostileCase {"GzipCutShort", [](const QByteArray &s) { return gzip(s).chopped(20); },
            "快照文件解压失败：文件不完整"},
        HostileCase {"GzipDamaged",
            [](const QByteArray &s) {
                QByteArray packed = gzip(s);
                for (qsizetype i = 20; i < packed.size() - 8; i += 7)
                    packed[i] = char(packed[i] ^ 0x5a);
                return packed;
            },
            "快照文件解压失败"},
        HostileCase {"GzipOfADamagedSnapshot",
            [](const QByteArray &s) { return gzip(appended(s, record(strange, 11, 3, QByteArray(1, 9)))); },
            "未识别的类型:9"}),
    testkit::CaseName());

TEST_F(SnapshotTest, ARowThatCannotBeWrittenLeavesThePageUnwritten)
{
    writeBook();
    const QString file = snapshot(false);
    switchTo(6);
    create(11, {{"name", "自己的"}});
    // Stray element rows hold every id the restore will give: the element's row, written after the
    // rows of the group, book, volume and chapters of the same page, cannot be added.
    SqliteDatabase &db = WriterDatabaseUi::db().database();
    const qint64 first = [&db] {
        auto next = db.prepare("SELECT max(id) + 1 FROM document");
        return next.step() ? next.columnInt64(0) : -1;
    }();
    ASSERT_GT(first, 0);
    for (qint64 id = first; id < first + 8; ++id) {
        db.exec(QStringLiteral(
            "INSERT INTO book_element VALUES (%1, 0, 0, 0, '', '', '', '', '', '', '', '', 0, 0)")
                    .arg(id));
    }
    const std::string before = library();
    const QStringList filesBefore = filesBelow(accountDir());

    EXPECT_NE(recoverFailure(file), "<no failure>");
    EXPECT_EQ(library(), before);
    EXPECT_EQ(filesBelow(accountDir()), filesBefore);
    EXPECT_EQ(documentCount(), 1);
}

class SnapshotPagesTest;

struct PagesCase
{
    const char *name;
    // Adds to the library what fills the first page, given the first element in cid order.
    std::function<void(SnapshotPagesTest &, const DocumentSpecialClient &first)> fill;
    // The documents of the first page.
    qint64 firstPage;
};

class SnapshotPagesTest
    : public SnapshotTest
    , public ::testing::WithParamInterface<PagesCase>
{
public:
    using SnapshotTest::create;
    using SnapshotTest::modify;
};

// A library of two pages, in the file's order (level, then cid): groups, the book (its cover file,
// naming a chapter of the second page), the two elements and the chapter. The case makes the first
// page full before the second element.
TEST_P(SnapshotPagesTest, PagesCommitOneByOneAndARetryAddsOnlyTheMissing)
{
    const QString cover = path("outside/封面.png");
    writeFile(cover, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, 'c'));
    const DocumentSpecialClient group = create(11, {{"name", "长篇"}});
    const DocumentSpecialClient book
        = create(12, {{"groupId", n(group.id)}, {"name", "𠀋雪中行"}, {"cover", file(cover)}});
    DocumentSpecialClient first = create(16, {{"bookId", n(book.id)}, {"name", "林　雪"}});
    DocumentSpecialClient second = create(16, {{"bookId", n(book.id)}, {"name", "青　山"}});
    if (second.cid < first.cid)
        std::swap(first, second);
    const DocumentSpecialClient chapter
        = create(14, {{"bookId", n(book.id)}, {"title", "第一章　启程"}, {"content", "<p>　　风起。</p>"}});
    modify(book, 12, {{"writeChapterId", n(chapter.id)}});
    GetParam().fill(*this, first);
    const std::string original = library();
    const qint64 all = documentCount();
    const QString file = snapshot(true);

    switchTo(6);
    const DocumentSpecialClient own = create(11, {{"name", "自己的"}});
    const std::string ownLibrary = library();
    // Stray element rows hold the ids the second page will get.
    const qint64 next = integer("SELECT max(id) + 1 FROM document");
    SqliteDatabase &db = WriterDatabaseUi::db().database();
    for (qint64 id = next + GetParam().firstPage; id < next + all; ++id) {
        db.exec(QStringLiteral(
            "INSERT INTO book_element VALUES (%1, 0, 0, 0, '', '', '', '', '', '', '', '', 0, 0)")
                    .arg(id));
    }
    settle();
    notices.clear();

    EXPECT_NE(recoverFailure(file), "<no failure>");
    // The first page stays, reported as made here; the second is not there, nor are its names.
    const QString others = QStringLiteral("id != %1").arg(own.id);
    EXPECT_EQ(integer("SELECT count(*) FROM document WHERE " + others), GetParam().firstPage);
    EXPECT_EQ(reportedCreated(), documentRows(others));
    const qint64 restoredBook = integer("SELECT id FROM book");
    ASSERT_GT(restoredBook, 0);
    {
        auto covers = db.prepare("SELECT cover FROM book");
        ASSERT_TRUE(covers.step());
        EXPECT_TRUE(covers.columnText(0).startsWith(accountDir()));
        EXPECT_EQ(readFile(covers.columnText(0)), readFile(cover));
    }
    EXPECT_EQ(indexedNames(restoredBook), elementNames(restoredBook));

    // Once the ids are free, the retry adds the second page alone: the book finds its chapter.
    db.exec(QStringLiteral("DELETE FROM book_element WHERE bookId = 0"));
    recover(file);
    QStringList expected = QString::fromStdString(original + "\n" + ownLibrary).split('\n');
    expected.sort();
    EXPECT_EQ(library(), expected.join('\n').toStdString());
    EXPECT_EQ(reportedCreated(), documentRows(others));
    EXPECT_EQ(indexedNames(restoredBook), elementNames(restoredBook));
    EXPECT_EQ(
        integer(QStringLiteral("SELECT count(*) FROM book_element WHERE bookId = %1").arg(restoredBook)), 2);
}

INSTANTIATE_TEST_SUITE_P(Snapshot, SnapshotPagesTest,
    // 498 more groups: with the first group and the book, 500 documents.
    ::testing::Values(PagesCase {"FiveHundredDocuments",
                          [](SnapshotPagesTest &pages, const DocumentSpecialClient &) {
                              for (int i = 0; i < 498; ++i)
                                  pages.create(11, {{"name", QStringLiteral("组%1").arg(i)}});
                          },
                          500},
        // The first element's data, over 8 MiB of text, closes the page.
        PagesCase {"EightMebibytesOfText",
            [](SnapshotPagesTest &pages, const DocumentSpecialClient &first) {
                pages.modify(first, 16, {{"data", QString(4200000, QChar(0x58a8))}});
            },
            3}),
    testkit::CaseName());

TEST_F(SnapshotTest, InflatingPastTheCapFails)
{
    const QString source = saved(gzip(QByteArray(5000, 'z')), "bomb.bak");
    const QString target = path("snapshots/bomb.plain");
    try {
        GzipFile::decompress(source, target, 4999);
        ADD_FAILURE() << "no failure";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), "快照文件解压后超过4999字节");
    }
    EXPECT_FALSE(QFile::exists(target));
    GzipFile::decompress(source, target, 5000);
    EXPECT_EQ(readFile(target), QByteArray(5000, 'z'));
}

TEST_F(SnapshotTest, GuestBooksMoveIntoTheAccountAndLeaveTheGuestClean)
{
    switchTo(0);
    writeBook();
    const std::string guest = library();
    // Signing in from the guest keeps its database.
    switchTo(5);
    ASSERT_NE(WriterDatabaseUi::oldDb(), nullptr);
    create(11, {{"name", "账号的"}});
    const std::string account = library();

    SyncDataMover mover;
    waitFor(WriterDatabaseUi::migrateData(mover));

    QStringList expected = QString::fromStdString(guest + "\n" + account).split('\n');
    expected.sort();
    EXPECT_EQ(library(), expected.join('\n').toStdString());
    EXPECT_EQ(WriterDatabaseUi::oldDb(), nullptr);
    EXPECT_FALSE(QFile::exists(WriterDatabaseUi::pathFor(dataDir, 0)));
    EXPECT_FALSE(QDir(dataDir + "/document/0").exists());
    EXPECT_TRUE(QDir(path("cache")).entryList(QDir::Files).isEmpty());
}

struct SwitchDuringRestoreCase
{
    const char *name;
    // The account that wrote the book and holds it with its files; the restore's account is switched
    // to it while the restore runs.
    qint64 holder;
};

// A snapshot of the holder's library is being restored into account 7 when the author signs out or
// switches to the holder. The restore places files in the folder of the engine's account and, when a
// page fails, removes the page's document folders there: the holder's own.
class SnapshotSwitchTest
    : public SnapshotTest
    , public ::testing::WithParamInterface<SwitchDuringRestoreCase>
{
protected:
    static constexpr qint64 restoring = 7;

    QString folderOf(qint64 account) const { return dataDir + QStringLiteral("/document/%1").arg(account); }

    // "path md5" of every file below the folder, one a line.
    std::string filesWithContent(const QString &folder)
    {
        QStringList lines;
        for (const QString &file : filesBelow(folder)) {
            const QByteArray digest
                = QCryptographicHash::hash(readFile(folder + "/" + file), QCryptographicHash::Md5);
            lines << file + " " + digest.toHex();
        }
        return lines.join('\n').toStdString();
    }

    // Runs the restore of the file for the current account; the engine switches to `account` once the
    // restore has read the file and asked for the library's cids. Answers the restore's failure.
    QString restoreSwitchingTo(const QString &file, qint64 account)
    {
        // An operation holds the engine lock: the restore waits for it before it reads the file.
        const std::shared_ptr<EngineLock::Guard> held = holdEngineLock();
        auto running = process->executeTask(
            QStringLiteral("sync"), QStringLiteral("recover"), TaskValue::array({message_text::from(file)}));
        EXPECT_TRUE(oneOperationWaitsForTheLock());
        // The lock passes to the restore, which checks the file and asks the UI thread for the cids it
        // holds; the switch is queued behind that, before any answer.
        onWorker<void>([held, account]() -> QCoro::Task<> {
            held->release();
            QMetaObject::invokeMethod(
                QAbstractEventDispatcher::instance(), [account] { WriterSync::instance().reset(account); },
                Qt::QueuedConnection);
            co_return;
        });
        try {
            waitFor(std::move(running));
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    }
};

TEST_P(SnapshotSwitchTest, NothingIsPlacedInOrRemovedFromTheNewAccountsFolder)
{
    const qint64 holder = GetParam().holder;
    switchTo(holder);
    writeBook();
    const QString file = snapshot(false);
    const std::string holderLibrary = library();
    const std::string holderFiles = filesWithContent(folderOf(holder));
    ASSERT_EQ(filesBelow(folderOf(holder) + "/attr").size(), 3) << "the cover, the history and the word file";

    switchTo(restoring);
    EXPECT_EQ(restoreSwitchingTo(file, holder).toStdString(), "账号已切换，文档操作已取消");
    EXPECT_EQ(filesWithContent(folderOf(holder)), holderFiles);
    EXPECT_EQ(documentCount(), 0) << "the restore's account got no document";
    EXPECT_EQ(filesWithContent(folderOf(restoring) + "/attr"), "");

    switchTo(holder);
    EXPECT_EQ(library(), holderLibrary);
}

INSTANTIATE_TEST_SUITE_P(Snapshot, SnapshotSwitchTest,
    ::testing::Values(
        // The guest's books move into the account that was signed in, and the author signs out.
        SwitchDuringRestoreCase {"sign_out_to_the_guest_whose_books_move", 0},
        SwitchDuringRestoreCase {"switch_to_an_account_holding_the_book", 6}),
    testkit::CaseName());
