#include "module/book/import/executor/book_im_export_executor.h"

#include "entity/po/file_value.h"
#include "module/book/import/docx_text.h"
#include "module/book/import/import_marks.h"
#include "module/book/import/novel_creator.h"
#include "module/book/import/novel_parser.h"
#include "module/editor/editor_markup.h"
#include "module/processor/ui_calls/biz_calls.h"
#include "module/write/sync/doc_book.h"
#include "module/write/sync/doc_book_chapter.h"
#include "module/write/sync/doc_book_volume.h"
#include "module/write/sync/work/writer_sync.h"
#include "tool/log/common_log.h"
#include "tool/storage/file_utils.h"
#include "tool/tasks/background.h"
#include "tool/tasks/ui_call.h"
#include "tool/time/app_clock.h"
#include "util/app_exception.h"
#include "util/novel/chinese_number.h"
#include "util/novel/writes.h"
#include "util/utf8_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// One chapter read, ready to store.
struct ChapterText
{
    QString title;
    QString content;
    qint64 words = 0;
};

DocumentAttrPtr attr(const AttrMarkPtr &mark, qint64 number)
{
    return mark->documentAttr(QVariant(number));
}

DocumentAttrPtr attr(const AttrMarkPtr &mark, const QString &text)
{
    return mark->documentAttr(QVariant(text));
}

DocumentAttrPtr attr(const AttrMarkPtr &mark, const FileValue &file)
{
    return mark->documentAttr(QVariant::fromValue(file));
}

ChapterText chapterText(const QString &title, const QString &content)
{
    ChapterText chapter;
    chapter.title = BookImExportExecutor::cut(title, BookImExportExecutor::chapterTitleLimit);
    if (chapter.title.isEmpty())
        chapter.title = QStringLiteral("0");
    chapter.content = BookImExportExecutor::cut(content, BookImExportExecutor::contentLimit);
    chapter.words = Writes::wordCount(chapter.content);
    return chapter;
}

// One file read as one chapter: what lies beyond the content limit is left out.
ChapterText readChapter(const NovelParser &parser, QFile &reader, const ParseChapter &chapter)
{
    return chapterText(chapter._name,
        parser.getContent(reader, chapter._start, chapter._end, BookImExportExecutor::contentLimit));
}

// A chapter of a book: one longer than the content limit goes on in follow-on chapters titled
// "<title>（二）", "<title>（三）"…, so that no text is lost.
void appendChapters(
    QList<ChapterText> &chapters, const NovelParser &parser, QFile &reader, const ParseChapter &chapter)
{
    const QStringList pieces
        = parser.getPieces(reader, chapter._start, chapter._end, BookImExportExecutor::contentLimit);
    chapters.append(chapterText(chapter._name, pieces.first()));
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString suffix = QStringLiteral("（") + chineseNumber().numToChn(i + 1) + QStringLiteral("）");
        const QString title = BookImExportExecutor::cut(
                                  chapter._name, BookImExportExecutor::chapterTitleLimit - suffix.size())
            + suffix;
        chapters.append(chapterText(title, pieces.at(i)));
    }
}

// The values of one chapter of a book import, in the stored order.
QList<DocumentAttrPtr> chapterAttrs(
    qint64 bookId, qint64 volumeId, const ChapterText &chapter, qint64 sort, qint64 now)
{
    return {
        attr(DocBookChapter::markBookId(), bookId),
        attr(DocBookChapter::markVolumeId(), volumeId),
        attr(DocBookChapter::markTitle(), chapter.title),
        attr(DocBookChapter::markContent(), chapter.content),
        attr(DocBookChapter::markWordCount(), chapter.words),
        attr(DocBookChapter::markInputCursor(), qint64(-1)),
        attr(DocBookChapter::markHistory(), FileValue {}),
        attr(DocBookChapter::markSort(), sort),
        attr(DocBookChapter::markTrashedAt(), qint64(0)),
        attr(DocBookChapter::markCreatedAt(), now),
        attr(DocBookChapter::markUpdatedAt(), now),
    };
}

// The chapter reads of one book import, a batch ahead: while one batch is stored, the chapters of the
// next are read on the pool. The parser goes with each read job, and no other thread touches it while
// a job runs; a job opens its own reader of the file.
class ChapterFeed
{
public:
    static constexpr qint64 readAheadBytes = 8 * 1024 * 1024;

    using Read = QList<QList<ChapterText>>;

    ChapterFeed(std::shared_ptr<const NovelParser> parser, QList<ParseChapter> ranges, qsizetype ahead)
        : _parser(std::move(parser))
        , _ranges(std::move(ranges))
        , _ahead(ahead)
    { }

    // The chapters of the next range (a long one in pieces), in the order the ranges were given.
    QCoro::Task<QList<ChapterText>> next()
    {
        if (_taken == _read.size()) {
            if (!_reading)
                readAhead();
            if (!_reading)
                throw AppException(QStringLiteral("书籍导入读取越界"));
            QCoro::Task<Read> reading = std::move(*_reading);
            _reading.reset();
            Read read = co_await std::move(reading);
            _read = std::move(read);
            _taken = 0;
            readAhead();
        }
        co_return std::move(_read[_taken++]);
    }

    // Waits for the read in flight, so that nothing is left running once the import ends.
    QCoro::Task<> settle()
    {
        if (!_reading)
            co_return;
        QCoro::Task<Read> reading = std::move(*_reading);
        _reading.reset();
        try {
            co_await std::move(reading);
        } catch (...) {
            // Read ahead for a batch that is not stored: the failure that ends the import is told.
        }
    }

private:
    void readAhead()
    {
        // At most `_ahead` chapters and, past the first, about readAheadBytes of the file: a book of a
        // few huge chapters is not read far ahead of the store.
        qsizetype count = 0;
        qint64 bytes = 0;
        while (
            count < _ahead && _requested + count < _ranges.size() && (count == 0 || bytes < readAheadBytes)) {
            const ParseChapter &range = _ranges.at(_requested + count);
            bytes += std::max<qint64>(0, range._end - range._start);
            ++count;
        }
        if (count <= 0)
            return;
        auto job = [parser = _parser, ranges = _ranges.mid(_requested, count)] {
            std::unique_ptr<QFile> reader = parser->openReader();
            Read read;
            read.reserve(ranges.size());
            for (const ParseChapter &range : ranges) {
                QList<ChapterText> pieces;
                appendChapters(pieces, *parser, *reader, range);
                read.append(std::move(pieces));
            }
            return read;
        };
        _requested += count;
        _reading = runInBackground(std::move(job));
    }

    std::shared_ptr<const NovelParser> _parser;
    QList<ParseChapter> _ranges;
    qsizetype _ahead;
    qsizetype _requested = 0; // ranges handed to read jobs
    Read _read; // the last read, taken in order
    qsizetype _taken = 0;
    std::optional<QCoro::Task<Read>> _reading;
};

void checkExtension(const QString &file)
{
    const QString extension = FileUtils::extension(file).toLower();
    if (extension != QLatin1String(".txt") && extension != QLatin1String(".docx"))
        throw AppException(QStringLiteral("不支持的文件格式：") + FileUtils::filename(file));
}

// Removes the converted copy of a .docx file when the import of that file ends.
class ConvertedFile
{
public:
    ConvertedFile(QString source, QString text)
        : _remove(source != text)
        , _text(std::move(text))
    { }
    ~ConvertedFile()
    {
        if (_remove)
            QFile::remove(_text);
    }
    ConvertedFile(const ConvertedFile &) = delete;
    ConvertedFile &operator=(const ConvertedFile &) = delete;

    const QString &path() const { return _text; }

private:
    bool _remove;
    QString _text;
};

} // namespace

const QString BookImExportExecutor::failureTitle = QStringLiteral("书籍导入失败，点击查看原因");
const QString BookImExportExecutor::failureContent = QStringLiteral(
    "1、文件内容不符合书籍卷章结构，请确保内容是有效的书籍卷章结构。\n示例1：\n第一章 欢迎使用墨岚创作\n"
    "　　墨岚创作是一款简约强大的高颜值码字软件，专为网文写作准备，各种贴心功能，助力创作！\n第二章 "
    "关于我们\n"
    "　　我们是一群对网文创作充满热情的年轻人，热衷于为小说作者和网络作家创造出好看又好用的码字软件，一路伴随"
    "您成长，"
    "希望我们一起加油进步~\n\n示例2：\n第一卷 xxx\n第1章 xxx\n　　xxxx\n第2章 xxx\n　　xxxx\n第二卷 "
    "xxx\n第1章 xxx\n"
    "　　xxxx"
    "\n\n2、确保文件编码为UTF-8。\n您可以借助其他软件将文件另存为UTF-8编码；\n"
    "也可以将内容复制到WPS保存为docx文件再导入书籍；\n还可以使用墨岚创作移动端导入书籍，移动端支持自动转换编"
    "码。");

BookImExportExecutor::BookImExportExecutor(std::function<QString()> cacheFolder,
    std::function<QString()> dataFolder, WriterSync *root, const AppClock *clock)
    : Executor(QString::fromLatin1(executorName))
    , _cacheFolder(std::move(cacheFolder))
    , _dataFolder(std::move(dataFolder))
    , _root(root)
    , _clock(clock ? clock : AppClock::system())
{
    on<ImExportCalls::ImportBook>([this](QStringList files) { return importBook(std::move(files)); });
    on<ImExportCalls::ImportChapter>([this](const QStringList &files) { return importChapter(files); });
    on<ImExportCalls::ImportText>([this](const QStringList &files) { return importText(files); });
    on<ImExportCalls::ExportBookToTxt>(
        [this](qint64 bookId, QString fileName) { return exportBookToTxt(bookId, std::move(fileName)); });
}

WriterSync &BookImExportExecutor::root() const
{
    return _root ? *_root : WriterSync::instance();
}

QString BookImExportExecutor::cut(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype end = limit;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.first(end);
}

QCoro::Task<TaskValue> BookImExportExecutor::execute(QString function, TaskValue params)
{
    if (!offers(function))
        noSuchFunction(function);
    try {
        auto running = Executor::execute(function, std::move(params));
        TaskValue result = co_await std::move(running);
        co_return result;
    } catch (const std::exception &error) {
        const QString text = dynamic_cast<const AppException *>(&error)
            ? static_cast<const AppException &>(error).message()
            : QString::fromUtf8(error.what());
        // One entry per failure; C++ exceptions carry no stack, so the line break ends it.
        CommonLog::logError(QStringLiteral("BookImExportExecutor.") + function + QStringLiteral(":") + text
            + QLatin1Char('\n'));
        throw;
    }
}

QString BookImExportExecutor::textFileOf(const QString &file) const
{
    checkExtension(file);
    if (FileUtils::extension(file).toLower() != QLatin1String(".docx"))
        return file;
    const QString folder = _cacheFolder();
    QDir().mkpath(folder);
    const QString target
        = folder + QLatin1Char('/') + FileUtils::basename(file) + QStringLiteral(".docx2txt");
    DocxText::docxToTxtSync(file, target);
    return target;
}

QCoro::Task<QStringList> BookImExportExecutor::importBook(QStringList files)
{
    QStringList names;
    for (const QString &file : files) {
        const ConvertedFile text(file, textFileOf(file));
        auto importing = importOne(file, text.path());
        const QString name = co_await std::move(importing);
        names.append(name);
    }
    co_return names;
}

QCoro::Task<QString> BookImExportExecutor::importOne(QString source, QString textFile)
{
    const qint64 now = _clock->nowMs();
    auto parser = std::make_shared<NovelParser>(textFile);
    const ParseBook parsed = parser->parseBook();
    const QString name = BookImExportExecutor::cut(parsed._name, BookImExportExecutor::bookNameLimit);
    auto asking = callUi<BizCalls::GetBookPlaceMaxSort>();
    const std::int64_t largest = co_await std::move(asking);
    DocumentManager &documents = root().document();
    QList<DocumentAttrPtr> bookAttrs {
        attr(DocBook::markGroupId(), qint64(0)),
        attr(DocBook::markWriteChapterId(), qint64(0)),
        attr(DocBook::markName(), name),
        attr(DocBook::markCover(), FileValue {}),
        attr(DocBook::markIntro(), QString()),
        attr(DocBook::markQuickInput(), QString()),
        attr(DocBook::markFee(), qint64(0)),
        attr(DocBook::markSort(), qint64(largest) + 100),
        attr(DocBook::markTrashedAt(), qint64(0)),
        attr(DocBook::markCreatedAt(), now),
    };
    // On the disk before the book is: a run that ends from here until the book is whole leaves it.
    ImportMark mark;
    mark.uid = root().engine().context().userId;
    mark.source = QFileInfo(source).absoluteFilePath();
    mark.name = name;
    mark.createdAt = now;
    const QString dataFolder = _dataFolder();
    auto marking = [dataFolder, mark] { return ImportMarks::begin(dataFolder, mark); };
    const QString markFile = co_await runInBackground(std::move(marking));
    std::optional<DocumentSpecialClient> made;
    std::exception_ptr failure;
    try {
        auto creating = documents.createDocument(std::move(bookAttrs), EmergencyLevel::trivial);
        DocumentSpecialClient book = co_await std::move(creating);
        made = std::move(book);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        ImportMarks::finish(markFile);
        std::rethrow_exception(failure);
    }
    const DocumentSpecialClient &created = *made;
    try {
        auto storing = storeContents(created.id, std::move(parser), parsed, now);
        co_await std::move(storing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // No half-made book stays behind: the book goes again, with what was stored of it. One that
        // cannot go keeps its mark, and the next start offers to finish or remove it.
        try {
            auto deleting = documents.deleteDocument(created.id);
            co_await std::move(deleting);
            ImportMarks::finish(markFile);
        } catch (const std::exception &error) {
            CommonLog::logError(QStringLiteral("BookImExportExecutor.importBook: 删除未导入完成的书籍失败：")
                + QString::fromUtf8(error.what()));
        }
        std::rethrow_exception(failure);
    }
    ImportMarks::finish(markFile);
    co_return QString(name);
}

QCoro::Task<> BookImExportExecutor::storeContents(
    qint64 bookId, std::shared_ptr<NovelParser> parser, const ParseBook &parsed, qint64 now)
{
    DocumentManager &documents = root().document();
    if (parsed._volumes.isEmpty()) {
        const ChapterText why {failureTitle, failureContent, failureContent.size()};
        auto creating = documents.createDocument(chapterAttrs(bookId, 0, why, 0, now));
        co_await std::move(creating);
        co_return;
    }
    // The ranges in the order they are taken below: per volume its opening text (when there is
    // any), the preface (before the first volume's), then its chapters.
    const auto hasOpening = [](const ParseVolume &volume) {
        return volume._opening && volume._opening->_end > volume._opening->_start;
    };
    QList<ParseChapter> ranges;
    for (qsizetype i = 0; i < parsed._volumes.size(); ++i) {
        const ParseVolume &volume = parsed._volumes.at(i);
        if (hasOpening(volume))
            ranges.append(*volume._opening);
        if (i == 0 && parsed._preface)
            ranges.append(*parsed._preface);
        ranges.append(volume._chapters);
    }
    ChapterFeed feed(std::move(parser), std::move(ranges), importBatchSize);
    std::exception_ptr failure;
    try {
        QList<QList<DocumentAttrPtr>> batch;
        qint64 place = 0; // top-level places: the preface, named volumes, chapters outside volumes
        for (qsizetype i = 0; i < parsed._volumes.size(); ++i) {
            const ParseVolume &volume = parsed._volumes.at(i);
            const QString volumeName = cut(volume._name, volumeNameLimit);
            // The chapters of the volume as they are read: the opening text (when there is any), then
            // each chapter, a long one in pieces.
            qsizetype next = 0;
            QList<ChapterText> opening;
            if (hasOpening(volume)) {
                auto reading = feed.next();
                QList<ChapterText> read = co_await std::move(reading);
                opening = std::move(read);
                if (opening.size() == 1 && opening.first().content.isEmpty())
                    opening.clear();
            }
            if (i == 0 && parsed._preface) {
                auto reading = feed.next();
                const QList<ChapterText> preface = co_await std::move(reading);
                for (const ChapterText &piece : preface) {
                    batch.append(chapterAttrs(bookId, 0, piece, place * 100, now));
                    ++place;
                }
            }
            qint64 volumeId = 0;
            if (!volumeName.isEmpty()) {
                QList<DocumentAttrPtr> volumeAttrs {
                    attr(DocBookVolume::markBookId(), bookId),
                    attr(DocBookVolume::markName(), volumeName),
                    attr(DocBookVolume::markIntro(), QString()),
                    attr(DocBookVolume::markSort(), place * 100),
                    attr(DocBookVolume::markTrashedAt(), qint64(0)),
                };
                auto creating = documents.createDocument(std::move(volumeAttrs));
                const DocumentSpecialClient created = co_await std::move(creating);
                volumeId = created.id;
                ++place;
            }
            // Named volumes number their chapters from 100; the others take top-level places.
            const auto add = [&](const ChapterText &chapter) {
                const qint64 sort = volumeId != 0 ? (++next) * 100 : (place++) * 100;
                batch.append(chapterAttrs(bookId, volumeId, chapter, sort, now));
            };
            for (const ChapterText &piece : std::as_const(opening))
                add(piece);
            for (qsizetype c = 0; c < volume._chapters.size(); ++c) {
                auto reading = feed.next();
                const QList<ChapterText> pieces = co_await std::move(reading);
                for (const ChapterText &piece : pieces)
                    add(piece);
                if (batch.size() >= importBatchSize) {
                    auto storing = documents.createDocuments(std::exchange(batch, {}));
                    co_await std::move(storing);
                }
            }
            // A volume's chapters are stored before the next volume is made.
            if (!batch.isEmpty()) {
                auto storing = documents.createDocuments(std::exchange(batch, {}));
                co_await std::move(storing);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    auto settling = feed.settle();
    co_await std::move(settling);
    if (failure)
        std::rethrow_exception(failure);
}

QList<QList<DocumentAttrPtr>> BookImExportExecutor::importChapter(const QStringList &files)
{
    QList<QList<DocumentAttrPtr>> chapters;
    for (const QString &file : files) {
        const ConvertedFile text(file, textFileOf(file));
        NovelParser parser(text.path());
        const ParseChapter parsed = parser.parseChapter();
        const qint64 now = _clock->nowMs();
        std::unique_ptr<QFile> reader = parser.openReader();
        const ChapterText chapter = readChapter(parser, *reader, parsed);
        chapters.append(QList<DocumentAttrPtr> {
            attr(DocBookChapter::markTitle(), chapter.title),
            attr(DocBookChapter::markContent(), chapter.content),
            attr(DocBookChapter::markWordCount(), chapter.words),
            attr(DocBookChapter::markInputCursor(), qint64(-1)),
            attr(DocBookChapter::markHistory(), FileValue {}),
            attr(DocBookChapter::markTrashedAt(), qint64(0)),
            attr(DocBookChapter::markCreatedAt(), now),
            attr(DocBookChapter::markUpdatedAt(), now),
        });
    }
    return chapters;
}

QString BookImExportExecutor::importText(const QStringList &files)
{
    QString collected;
    for (const QString &file : files) {
        const ConvertedFile text(file, textFileOf(file));
        NovelParser parser(text.path());
        const ParseChapter parsed = parser.parseChapter();
        std::unique_ptr<QFile> reader = parser.openReader();
        collected += cut(parser.getContent(*reader, parsed._start, parsed._end, contentLimit), contentLimit);
        if (collected.size() >= contentLimit)
            break;
    }
    return collected;
}

QCoro::Task<QString> BookImExportExecutor::exportBookToTxt(qint64 bookId, QString fileName)
{
    auto asking = callUi<BizCalls::GetBookIdName>(std::int64_t(bookId));
    const std::optional<BookIdName> book = co_await std::move(asking);
    if (!book)
        throw AppException(QStringLiteral("书籍不存在"));
    QString safe = FileUtils::filenameSafety(fileName);
    if (safe.isEmpty())
        safe = QStringLiteral("未命名");
    const QString target = _cacheFolder() + QLatin1Char('/') + safe + QStringLiteral(".txt");
    auto askingAuthor = callUi<BizCalls::GetAuthor>();
    const QString author = co_await std::move(askingAuthor);
    auto askingVolumes = callUi<BizCalls::ListVolumeIdName>(std::int64_t(bookId));
    const QList<BookIdName> volumes = co_await std::move(askingVolumes);
    auto askingChapters = callUi<BizCalls::ListChapterPlaces>(std::int64_t(bookId));
    const QList<ChapterPlace> chapters = co_await std::move(askingChapters);

    // What to write, in order: the chapters outside volumes under "无名卷", then each volume's line
    // and its chapters (a volume without chapters keeps its line, so that it comes back on import).
    // Chapters of volumes not listed (trashed or gone) are left out.
    struct Entry
    {
        QString volume;
        qint64 chapterId = 0; // 0: the volume line alone
    };
    QHash<qint64, QList<qint64>> byVolume;
    for (const ChapterPlace &chapter : chapters)
        byVolume[chapter.volumeId].append(chapter.id);
    QList<Entry> entries;
    for (const qint64 chapterId : byVolume.value(0))
        entries.append({QStringLiteral("无名卷"), chapterId});
    for (const BookIdName &volume : volumes) {
        entries.append({volume.name, 0});
        for (const qint64 chapterId : byVolume.value(volume.id))
            entries.append({volume.name, chapterId});
    }

    // The texts come a page at a time (the UI thread never reads a whole book in one go); the next
    // page is asked for while this one is written.
    struct Page
    {
        qsizetype end = 0; // entries up to here
        QList<std::int64_t> ids;
    };
    QList<Page> pages;
    for (qsizetype end = 0; end < entries.size();) {
        Page page;
        while (end < entries.size() && page.ids.size() < exportPageSize) {
            if (entries.at(end).chapterId != 0)
                page.ids.append(entries.at(end).chapterId);
            ++end;
        }
        page.end = end;
        pages.append(std::move(page));
    }
    std::optional<QCoro::Task<QList<ChapterBody>>> asked;
    const auto ask = [&asked, &pages](qsizetype index) {
        if (index < pages.size() && !pages.at(index).ids.isEmpty())
            asked = callUi<BizCalls::ListChapterBodies>(QList<std::int64_t>(pages.at(index).ids));
    };
    std::exception_ptr failure;
    try {
        NovelCreator creator(target);
        creator.createBook(book->name, author);
        ask(0);
        qsizetype next = 0;
        QByteArray clean;
        for (qsizetype index = 0; index < pages.size(); ++index) {
            QHash<qint64, std::pair<QByteArray, QByteArray>> texts;
            if (asked) {
                QCoro::Task<QList<ChapterBody>> reading = std::move(*asked);
                asked.reset();
                const QList<ChapterBody> page = co_await std::move(reading);
                for (const ChapterBody &chapter : page)
                    texts.insert(chapter.id, {chapter.title, chapter.content});
            }
            ask(index + 1);
            for (; next < pages.at(index).end; ++next) {
                const Entry &entry = entries.at(next);
                if (entry.chapterId == 0) {
                    creator.writeVolume(entry.volume);
                    continue;
                }
                const auto found = texts.constFind(entry.chapterId);
                if (found == texts.constEnd())
                    continue; // deleted meanwhile
                // The stored UTF-8 goes out as it is; bytes that are not UTF-8 read as decoding
                // reads them.
                clean.resize(0);
                if (utf8_text::isValid(found->first)
                    && EditorMarkup::appendCleanContentUtf8(found->second, clean)) {
                    creator.writeChapterUtf8(entry.volume, found->first, clean);
                } else {
                    creator.writeChapter(entry.volume, utf8_text::decode(found->first),
                        editorCleanContent(utf8_text::decode(found->second)));
                }
            }
        }
        creator.finish();
    } catch (...) {
        failure = std::current_exception();
    }
    if (asked) {
        QCoro::Task<QList<ChapterBody>> reading = std::move(*asked);
        asked.reset();
        try {
            co_await std::move(reading);
        } catch (...) {
            // A page asked for after the failure that ends the export, which is the one told.
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return target;
}
