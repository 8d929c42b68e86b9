/*
 * Gives tests of package files a ready document model and a temporary folder tree. `SetUp`
 * registers two document types in `_sync`, and the helpers that build attributes or decode a
 * package look types up there, so they work only after it has run. `decode` hands the decoder
 * callbacks that answer from `_sync` and collect records and error lines into one result. The
 * remaining helpers name the paths, read and write whole files and build raw bytes.
 */
#pragma once

#include "entity/po/file_value.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/document/attr_mark.h"
#include "entity/sync/document/attr_mark_creator.h"
#include "entity/sync/document/doc_sync.h"
#include "entity/sync/document/document_register.h"
#include "entity/sync/document/document_special_client.h"
#include "entity/sync/file/dat_decoder.h"
#include "testkit/temp_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <vector>

// A file-valued mark for the tests: the value is the file's path.
class PathFileMark : public FileAttrMark
{
public:
    static std::shared_ptr<PathFileMark> create()
    {
        return std::shared_ptr<PathFileMark>(new PathFileMark());
    }
    // `shared_from_this` needs the mark to be owned by a shared_ptr already, which is why tests
    // get one from `create`. The path is passed on as it is; no file is opened here.
    std::shared_ptr<DocumentAttr> documentAttr(const QVariant &value) const override
    {
        return std::make_shared<DocumentAttr>(shared_from_this(), value);
    }
};

// A chapter-like type 14 (level 4) and a book-like type 12 (level 2):
// bit 1 title, 2 content (diff), 4 volumeId, 8 words, 16 createdAt (default 1), 32 trashedAt
// (default 0), 64 cover (file), 128 draft (file, diff); the book has bit 1 name and 2 createdAt.
class SyncFileTest : public TempHomeTest
{
protected:
    static constexpr int chapterType = 14;
    static constexpr int bookType = 12;
    static inline const QString deviceId = QStringLiteral("DEVICE0123456789abcdefghijklmnop");
    // cidA and cidB are 32 characters long and together use both letter cases, all ten digits, `_`
    // and `-`.
    static inline const QString cidA = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
    static inline const QString cidB = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ_-6789");
    static inline const QString cidVolume = QStringLiteral("VOLUME__________________________");

    void SetUp() override
    {
        TempHomeTest::SetUp();
        // No call names a bit: the order of the calls decides it, from 1 for title to 128 for
        // draft. An attribute put in the middle would shift the masks of those after it, and tests
        // pass masks as plain numbers.
        auto chapter
            = AttrMarkCreator::newCreator(chapterType)
                  .addStringAttr(QStringLiteral("title"))
                  .addStringAttr(QStringLiteral("content"), {.diffTransfer = true})
                  .addDocumentIdAttr(QStringLiteral("volumeId"))
                  .addIntAttr(QStringLiteral("words"))
                  .addCreatedAtAttr()
                  .addTrashedAtAttr()
                  .addFileAttr(QStringLiteral("cover"), PathFileMark::create())
                  .addFileAttr(QStringLiteral("draft"), PathFileMark::create(), {.diffTransfer = true});
        _sync.registerType(std::make_shared<DocumentRegister>(chapterType, 4, chapter.marks()));
        auto book
            = AttrMarkCreator::newCreator(bookType).addStringAttr(QStringLiteral("name")).addCreatedAtAttr();
        _sync.registerType(std::make_shared<DocumentRegister>(bookType, 2, book.marks()));
        // No file is made at the paths of `datFile` and `trashFile`; a test that needs one writes
        // it.
        for (const char *dir :
            {"document/dat", "document/attr", "document/diff", "document/cache/datDecode"}) {
            QDir().mkpath(path(QString::fromLatin1(dir)));
        }
    }

    AttrMarkPtr mark(int type, qint64 mask) const { return _sync.getDocumentAttrMark(type, mask); }
    // The mask is the bit of one attribute within its type: 2 means content for a chapter but the
    // creation time for a book.
    DocumentAttrPtr attr(qint64 mask, const QVariant &value, int type = chapterType) const
    {
        return mark(type, mask)->documentAttr(value);
    }

    QString datFile() const { return path("document/dat/7"); }
    QString diffDir() const { return path("document/diff"); }
    QString trashFile() const { return path("document/trash"); }
    DatDecoder::Folders folders() const
    {
        // The values fill the fields by position, and as all four are paths, two swapped ones
        // would still compile. `decode` sets `deferStaging` afterwards on its own copy.
        return {trashFile(), path("document/attr"), diffDir(), path("document/cache/datDecode")};
    }

    static DocumentClient document(const QString &cid, int type, std::int64_t change, const QString &chain)
    {
        DocumentClient doc;
        doc.cid = cid;
        doc.type = type;
        doc.change = change;
        doc.chain = chain;
        // Repeats the levels registered in `SetUp`, so both places must change together. Any type
        // other than the book gets 4.
        doc.level = type == bookType ? 2 : 4;
        return doc;
    }

    struct Decoded
    {
        std::vector<DocumentSpecialClient> records;
        QStringList errors;
    };

    // The result is handed over only when decoding returns. If the decoder throws, the exception
    // reaches the test and what was collected so far is lost.
    Decoded decode(DatDecoder &decoder, bool fromSelf = false, bool deferStaging = false)
    {
        Decoded out;
        DatDecoder::Folders where = folders();
        where.deferStaging = deferStaging;
        // The callbacks refer to the local `out`, so they are valid only during this call. The one
        // for marks spells out its reference return type, since a lambda would otherwise return a
        // copy of the list.
        decoder.decode(
            fromSelf, where,
            [&](DocumentSpecialClient &&record) { out.records.push_back(std::move(record)); },
            [&](int type) { return _sync.getDocumentLevel(type); },
            [&](int type) -> const QList<AttrMarkPtr> & { return _sync.getAllDocumentAttrMarks(type); },
            [&](const QString &line) { out.errors << line; });
        return out;
    }

    // Uses a new decoder for each call, so nothing carries over from an earlier decode of the same
    // file.
    Decoded decodeFile(const QString &file, std::int64_t clientSequence, bool fromSelf = false)
    {
        DatDecoder decoder(file, clientSequence);
        return decode(decoder, fromSelf);
    }

    // Returns the first attribute with this key, or an invalid QVariant if there is none, so a
    // test can tell an absent attribute from an empty value.
    static QVariant valueOf(const DocumentSpecialClient &record, const QString &key)
    {
        for (const auto &a : record.attrs) {
            if (a->mark()->key() == key) {
                return a->value();
            }
        }
        return QVariant();
    }

    static QByteArray readAll(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    static void writeAll(const QString &file, const QByteArray &data)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(data);
        }
    }

    // Every file below the temporary home, relative to it.
    QStringList allFiles() const
    {
        QStringList files;
        // Hidden files are included so that a left-over with a dotted name is noticed. Empty
        // folders don't appear.
        QDirIterator it(home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files << QDir(home()).relativeFilePath(it.next());
        }
        files.sort();
        return files;
    }

    // Writes the highest byte first: 0x01020304 is shifted by 24, 16, 8 and 0 and gives 01 02 03
    // 04.
    static QByteArray u32(quint32 v)
    {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i) {
            out[i] = char(v >> (24 - 8 * i));
        }
        return out;
    }

    static QByteArray utf16(const QString &text) { return utf16LeCodec().encode(text); }

    DocSync _sync;
};
