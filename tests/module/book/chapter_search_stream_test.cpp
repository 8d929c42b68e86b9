/*
 * Checks the keyword search over a book's chapters, from the paged stream down to the functions
 * that count, excerpt and highlight a match. The fixture opens a writer database under a temporary
 * home, stores chapters of book 7 and builds streams whose pages arrive as signals while the test
 * turns the event loop. The tests connect to a stream after it is created, so they count on no
 * page being sent before the loop runs. Tests outside the fixture need no database: they compare
 * the static functions with a regular expression, with a count over the decoded text or with fixed
 * strings.
 */
#include "data/database/writer/writer_database_ui.h"
#include "module/book/chapter_search_stream.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

// The paged search over a real writer database, driven by the test's event loop.
class ChapterSearchStreamTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        _db = std::make_unique<WriterDatabaseUi>(home(), 1);
        // Volume 5 of book 7 is the default parent in chapters(). Its name has to stay the same as
        // the volumeName that DeliveredHitsAreWhatTheWholeTextGives puts into its rows, since
        // names are compared there.
        auto s = _db->database().prepare("INSERT INTO `book_volume` VALUES (5, 7, '第一卷', '', 100, 0)");
        s.exec();
    }

    // Stores `count` chapters with the same content in one transaction, so the inserts are
    // committed together. Ids and title numbers go on from the previous call: after chapters(50,
    // ...) the next chapter has id 51.
    void chapters(int count, const QString &content, std::int64_t volumeId = 5)
    {
        _db->database().exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < count; ++i) {
            auto s = _db->database().prepare(
                "INSERT INTO `book_chapter` VALUES (?1, 7, ?2, ?3, ?4, 1, -1, '', ?1, 0, 1, 1)");
            const std::int64_t id = ++_next;
            s.bind(1, id).bind(2, volumeId).bind(3, QStringLiteral("第%1章").arg(id));
            s.bind(4, content);
            s.exec();
        }
        _db->database().exec(QStringLiteral("COMMIT"));
    }

    // Builds a search of book 7, of the whole book when no volume is given. The factory keeps a
    // plain pointer to the fixture's database, so a stream must be gone before the fixture is; a
    // local of the test body is.
    std::unique_ptr<ChapterSearchStream> start(
        const QString &keyword, std::optional<std::int64_t> volumeId = {})
    {
        SqliteDatabase *db = &_db->database();
        return std::make_unique<ChapterSearchStream>(
            ChapterSearchStream::Query {keyword, 7, volumeId, QStringLiteral("#{color:ff0000}")},
            [db] { return ChapterDao(*db); });
    }

    // The sizes of the pages delivered until the search ended; `closeAfter` closes it after that
    // many pages.
    QList<qsizetype> pageSizes(ChapterSearchStream &stream, int closeAfter = -1)
    {
        QList<qsizetype> sizes;
        // The connection lasts as long as the stream while the list is a local of this function,
        // so call this once for a stream and let the search end within the call.
        QObject::connect(
            &stream, &ChapterSearchStream::pageDelivered, &stream, [&](const QList<ChapterSearchVo> &page) {
                sizes.append(page.size());
                // The default of -1 equals no list size, so without `closeAfter` the search runs
                // to its end. Closing happens inside the delivery of the page, as a page handler
                // would do it.
                if (sizes.size() == closeAfter)
                    stream.close();
            });
        waitUntil([&] { return stream.isFinished(); });
        // Turns of the loop after the end deliver nothing more.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return sizes;
    }

    std::unique_ptr<WriterDatabaseUi> _db;
    // The last chapter id given out. It is not set back when a test deletes the chapters, so ids
    // do not repeat within a test.
    int _next = 0;
};

TEST_F(ChapterSearchStreamTest, PagesOfFiftyEndingWithTheRest)
{
    struct Case
    {
        const char *name;
        int matching;
        QList<qsizetype> pages;
    } cases[] = {
        {"none gives one empty page", 0, {0}},
        {"exactly fifty give one page", 50, {50}},
        {"a hundred and twenty", 120, {50, 50, 20}},
    };
    for (const Case &c : cases) {
        // The cases share one database, so the chapters of the case before have to go first.
        _db->database().exec(QStringLiteral("DELETE FROM `book_chapter`"));
        chapters(c.matching, QStringLiteral("他说了一句话"));
        // Three chapters without the keyword stand beside the matching ones: with 50 matches among
        // 53 chapters there must still be one page of 50 and no second one.
        chapters(3, QStringLiteral("无关"));
        auto stream = start(QStringLiteral("一句"));
        EXPECT_EQ(pageSizes(*stream), c.pages) << c.name;
    }
}

TEST_F(ChapterSearchStreamTest, EmptyKeywordDeliversOneEmptyPage)
{
    chapters(3, QStringLiteral("abc"));
    auto stream = start(QString());
    // An empty keyword matches no chapter instead of matching all three, yet a page still comes,
    // so a listener hears of the result.
    EXPECT_EQ(pageSizes(*stream), (QList<qsizetype> {0}));
}

TEST_F(ChapterSearchStreamTest, ClosingAfterTheFirstPageStopsTheSearch)
{
    chapters(120, QStringLiteral("关键词"));
    auto stream = start(QStringLiteral("关键"));
    // 120 matches would fill pages of 50, 50 and 20; a list with the first alone shows that
    // closing inside the handler held back the other two. pageSizes() waits for isFinished(), so a
    // closed stream is expected to report that as well.
    EXPECT_EQ(pageSizes(*stream, 1), (QList<qsizetype> {50}));
    EXPECT_TRUE(stream->isClosed());
}

TEST_F(ChapterSearchStreamTest, HitsSnippetsAndNames)
{
    // Twelve letters, of which the highlighted form keeps the first four and the last four:
    // abcd...ijkl.
    const QString longWord = QStringLiteral("abcdefghijkl");
    struct Case
    {
        const char *name;
        QString content;
        QString keyword;
        std::int64_t hits;
        // A highlighted word is the query's colour mark, the word and a closing #. In the line
        // with 16 characters before the keyword and 15 after it, the last 12 before (456789ABCDEF)
        // and the first 12 after (GHIJKLMNOPQR) remain. In aaaa the search for aa goes on behind a
        // match, which gives 2 hits and not 3.
        QString snippet;
    } cases[] = {
        {"case ignored for hits, exact case highlighted", QStringLiteral("Abc abc ABC"),
            QStringLiteral("abc"), 3, QStringLiteral("Abc #{color:ff0000}abc# ABC")},
        {"twelve characters each side within the line",
            QStringLiteral("第一行\n0123456789ABCDEF关键GHIJKLMNOPQRSTU\n末行"), QStringLiteral("关键"), 1,
            QStringLiteral("456789ABCDEF#{color:ff0000}关键#GHIJKLMNOPQR")},
        {"non-overlapping occurrences", QStringLiteral("aaaa"), QStringLiteral("aa"), 2,
            QStringLiteral("#{color:ff0000}aa##{color:ff0000}aa#")},
        {"a long keyword is shortened", QStringLiteral("x") + longWord, longWord, 1,
            QStringLiteral("x#{color:ff0000}abcd...ijkl#")},
        {"markup is removed from the snippet", QStringLiteral("«b»粗体‼的词"), QStringLiteral("词"), 1,
            QStringLiteral("粗体的#{color:ff0000}词#")},
    };
    for (const Case &c : cases) {
        ChapterSearchRow row;
        row.chapterId = 1;
        row.title = QStringLiteral("第1章");
        row.content = c.content.toUtf8();
        row.volumeName = QStringLiteral("第一卷");
        const ChapterSearchVo bookWide = ChapterSearchStream::toSearchVo(
            row, {c.keyword, 7, std::nullopt, QStringLiteral("#{color:ff0000}")});
        EXPECT_EQ(bookWide.hits, c.hits) << c.name;
        EXPECT_EQ(bookWide.snippet(), c.snippet) << c.name;
        EXPECT_EQ(bookWide.name(), QStringLiteral("第一卷·第1章")) << c.name;
        // The row is the same as for the book-wide query and still carries its volume name; the
        // volume in the query alone makes name() leave it out.
        const ChapterSearchVo volumeWide
            = ChapterSearchStream::toSearchVo(row, {c.keyword, 7, 5, QStringLiteral("#{color:ff0000}")});
        EXPECT_EQ(volumeWide.name(), QStringLiteral("第1章")) << c.name;
    }
    // A book-wide hit in a chapter outside any volume is labelled with its title alone.
    ChapterSearchRow loose;
    loose.title = QStringLiteral("序章");
    loose.content = QStringLiteral("关键").toUtf8();
    // The row's volumeName was not set, so name() must give the title without the separating dot.
    const ChapterSearchVo looseHit
        = ChapterSearchStream::toSearchVo(loose, {QStringLiteral("关键"), 7, std::nullopt, QString()});
    EXPECT_EQ(looseHit.volumeName, std::nullopt);
    EXPECT_EQ(looseHit.name(), QStringLiteral("序章"));
}

// The stream takes each hit's count and excerpt from the one read of its text during the search:
// over pages, for an exact keyword and for one in any case, every hit must be what the whole
// stored text gives.
TEST_F(ChapterSearchStreamTest, DeliveredHitsAreWhatTheWholeTextGives)
{
    // Both characters take four bytes in UTF-8 and two units in UTF-16, so positions counted in
    // bytes, in units and in characters drift apart.
    const QString wide = QStringLiteral("😀𝔸");
    const QString prose = QStringLiteral("长街尽头的灯火一盏接一盏熄灭，她收起伞。");
    const QStringList contents {
        QStringLiteral("夜色") + prose.repeated(3),
        prose.repeated(3) + QStringLiteral("夜色"),
        wide.repeated(20) + QStringLiteral("夜色") + wide.repeated(20),
        (prose + QStringLiteral("夜色Night\n")).repeated(12),
        prose + QStringLiteral("夜色😀😀夜色，night NIGHT") + prose,
        QStringLiteral("无关"),
    };
    // The six texts are stored in turn, 12 times over, which gives ids 1 to 72. The comparison
    // below finds a chapter's text again from its id, so nothing else may be stored before this
    // loop.
    for (int round = 0; round < 12; ++round)
        for (const QString &content : contents)
            chapters(1, content);
    struct Case
    {
        const char *name;
        QString keyword;
        // Chapters found, not occurrences: five of the six texts hold 夜色, so 5 × 12 = 60, and two
        // hold night in some case, so 2 × 12 = 24. With 60 hits the comparison reaches past the
        // first page of 50.
        int hits;
    } cases[] = {
        {"an exact keyword", QStringLiteral("夜色"), 60},
        {"a keyword in any case", QStringLiteral("night"), 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChapterSearchStream::Query query {
            c.keyword, 7, std::nullopt, QStringLiteral("#{color:ff0000}")};
        auto stream = start(c.keyword);
        QList<ChapterSearchVo> hits;
        QObject::connect(stream.get(), &ChapterSearchStream::pageDelivered, stream.get(),
            [&](const QList<ChapterSearchVo> &page) { hits.append(page); });
        ASSERT_TRUE(waitUntil([&] { return stream->isFinished(); }));
        ASSERT_EQ(hits.size(), c.hits);
        for (const ChapterSearchVo &hit : std::as_const(hits)) {
            ChapterSearchRow row;
            row.chapterId = hit.chapterId;
            row.title = hit.title;
            // Ids start at 1 and the texts repeat after six: chapter 11 has the text at (11 - 1) %
            // 6 = 4.
            row.content = contents.at((hit.chapterId - 1) % contents.size()).toUtf8();
            row.volumeName = QStringLiteral("第一卷");
            const ChapterSearchVo whole = ChapterSearchStream::toSearchVo(row, query);
            EXPECT_EQ(hit.hits, whole.hits) << hit.chapterId;
            EXPECT_EQ(hit.snippet(), whole.snippet()) << hit.chapterId;
            EXPECT_EQ(hit.name(), whole.name()) << hit.chapterId;
        }
    }
}

// The excerpt is found without a regular expression; this one says what it must give: up to 12
// characters of the line on each side of the keyword (literal, any case).
TEST(ChapterSearchExcerpt, GivesWhatTheLinePatternMatches)
{
    struct Case
    {
        const char *name;
        QString content;
        QString keyword;
    } cases[] = {
        {"keyword at the start", QStringLiteral("关键0123456789ABCDEFG"), QStringLiteral("关键")},
        {"keyword at the end", QStringLiteral("0123456789ABCDEFG关键"), QStringLiteral("关键")},
        {"line break close before", QStringLiteral("abc\nde关键fgh"), QStringLiteral("关键")},
        {"line break close after", QStringLiteral("abc关键de\r\nfgh"), QStringLiteral("关键")},
        {"paragraph separators", QStringLiteral("ab\u2028cd关键ef\u2029gh"), QStringLiteral("关键")},
        {"a second occurrence within reach", QStringLiteral("0123456789关键ab关键cdefghijklmnop"),
            QStringLiteral("关键")},
        {"a second occurrence out of reach", QStringLiteral("关键0123456789ABCDEF关键xyz"),
            QStringLiteral("关键")},
        {"a second occurrence past a line break", QStringLiteral("关键ab\ncd关键ef"), QStringLiteral("关键")},
        {"overlapping occurrences", QStringLiteral("xaaaaaaay"), QStringLiteral("aa")},
        {"other case", QStringLiteral("0123456789abcdefABCxyz"), QStringLiteral("abc")},
        {"keyword with a line break", QStringLiteral("ab关\n键cd"), QStringLiteral("关\n键")},
        {"absent", QStringLiteral("nothing here"), QStringLiteral("关键")},
    };
    for (const Case &c : cases) {
        // The part before the keyword is greedy, so of several occurrences within its reach the
        // last one becomes the keyword of the match. In xaaaaaaay it takes xaaaaa, the keyword is
        // the last aa and y follows. excerpt() must choose its occurrence in the same way.
        const QRegularExpression line(
            QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]{0,12}%1[^\\n\\r\\x{2028}\\x{2029}]{0,12}")
                .arg(QRegularExpression::escape(c.keyword)),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = line.match(c.content);
        const QString expected = match.hasMatch() ? match.captured(0) : QString();
        EXPECT_EQ(
            ChapterSearchStream::excerpt(c.content, ChapterSearchStream::Keyword::of(c.keyword)), expected)
            << c.name;
    }
}

// A hit is counted and excerpted in the stored bytes, decoding only what the excerpt can reach: it
// must give what the whole decoded text gives, wherever the keyword stands among characters of one
// to four bytes.
TEST(ChapterSearchExcerpt, StoredTextGivesWhatTheDecodedTextGives)
{
    const QString wide = QStringLiteral("😀𝔸"); // four bytes and two units each
    const QString prose = QStringLiteral("长街尽头的灯火一盏接一盏熄灭，她收起伞。");
    struct Case
    {
        const char *name;
        QString content;
        QString keyword;
    } cases[] = {
        {"deep in Chinese prose", prose.repeated(40) + QStringLiteral("关键") + prose.repeated(40),
            QStringLiteral("关键")},
        {"after and before wide characters", wide.repeated(30) + QStringLiteral("关键") + wide.repeated(30),
            QStringLiteral("关键")},
        {"after ASCII, before wide characters",
            QStringLiteral("x").repeated(100) + QStringLiteral("关键") + wide.repeated(30),
            QStringLiteral("关键")},
        {"wide characters, then ASCII",
            wide.repeated(30) + QStringLiteral("关键") + QStringLiteral("y").repeated(100),
            QStringLiteral("关键")},
        {"at the very start", QStringLiteral("关键") + prose.repeated(5), QStringLiteral("关键")},
        {"at the very end", prose.repeated(5) + QStringLiteral("关键"), QStringLiteral("关键")},
        {"second occurrence within reach, past wide characters",
            prose.repeated(3) + QStringLiteral("关键😀😀😀关键") + wide.repeated(20), QStringLiteral("关键")},
        {"occurrences all through", (prose + QStringLiteral("关键\n")).repeated(30), QStringLiteral("关键")},
        {"a line break close", prose.repeated(3) + QStringLiteral("\n关键\r\n") + prose,
            QStringLiteral("关键")},
        {"a wide keyword", prose + QStringLiteral("😀😀") + prose, QStringLiteral("😀")},
        {"absent", prose.repeated(10), QStringLiteral("关键")},
        {"any case, decoded whole", prose + QStringLiteral("Night night NIGHT") + prose,
            QStringLiteral("night")},
    };
    for (const Case &c : cases) {
        const auto keyword = ChapterSearchStream::Keyword::of(c.keyword);
        std::int64_t hits = 0;
        // The reference count steps over a whole keyword after a match, so occurrences do not
        // overlap. The step is in UTF-16 units: 😀 is two units long, and 😀😀 counts as two hits.
        for (qsizetype at = keyword.in(c.content); at >= 0; at = keyword.in(c.content, at + c.keyword.size()))
            ++hits;
        // find() works on the UTF-8 bytes and hands back the count with the part of the text it
        // kept; excerptOf() makes the excerpt from that part alone, which therefore must reach far
        // enough on both sides.
        const ChapterSearchStream::Found found = ChapterSearchStream::find(c.content.toUtf8(), keyword);
        EXPECT_EQ(found.hits, hits) << c.name;
        const QString excerpt = ChapterSearchStream::excerptOf(found.kept, keyword);
        EXPECT_EQ(excerpt, ChapterSearchStream::excerpt(c.content, keyword)) << c.name;
        // An excerpt contains at least the keyword itself, so it is empty exactly when there was
        // no hit.
        EXPECT_EQ(excerpt.isEmpty(), hits == 0) << c.name;
        // A keyword built without of() has no stored form of its own: the same search.
        const ChapterSearchStream::Keyword bare {c.keyword, keyword.sensitivity, {}};
        const ChapterSearchStream::Found same = ChapterSearchStream::find(c.content.toUtf8(), bare);
        EXPECT_EQ(same.hits, hits) << c.name;
        EXPECT_EQ(ChapterSearchStream::excerptOf(same.kept, bare), excerpt) << c.name;
    }
}

// A keyword searched exactly must find what a search in any case finds: none of its characters
// may match another in any case.
TEST(ChapterSearchKeyword, ExactSearchOnlyWhereCaseCannotMatter)
{
    // How many characters of the basic plane fold to the same one. A and a both fold to a, so the
    // entry for a is at least 2, while a Chinese character that nothing else folds to has 1.
    QHash<char16_t, int> sharing;
    // The counter is wider than 16 bits because a char16_t would wrap to 0 before reaching 0x10000
    // and the loop would not end.
    for (char32_t code = 0; code < 0x10000; ++code) {
        const QChar c {char16_t(code)};
        if (!c.isSurrogate())
            ++sharing[c.toCaseFolded().unicode()];
    }
    for (char32_t code = 0; code < 0x10000; ++code) {
        const QChar c {char16_t(code)};
        if (ChapterSearchStream::Keyword::of(QString(c)).sensitivity == Qt::CaseSensitive) {
            // Checked in one direction: a character searched exactly must be alone in its group,
            // while searching in any case without need is no error. Surrogates were not counted
            // above, so a lone one gives 0 and must not be searched exactly either.
            ASSERT_EQ(sharing.value(c.toCaseFolded().unicode()), 1) << std::hex << int(code);
        }
    }
    struct Case
    {
        const char *name;
        QString keyword;
        // One character with a case decides for the whole keyword: 夜a is searched in any case
        // although 夜 alone would not be.
        Qt::CaseSensitivity sensitivity;
    } cases[] = {
        {"Chinese", QStringLiteral("夜色"), Qt::CaseSensitive},
        {"digits and signs", QStringLiteral("第12章：「"), Qt::CaseSensitive},
        {"Latin", QStringLiteral("夜a"), Qt::CaseInsensitive},
        {"full-width Latin", QStringLiteral("Ａ"), Qt::CaseInsensitive},
        {"sharp s", QStringLiteral("ß"), Qt::CaseInsensitive},
        {"title case", QStringLiteral("ǅ"), Qt::CaseInsensitive},
        {"outside the basic plane", QStringLiteral("𝔸"), Qt::CaseInsensitive},
        {"a mark that folds to a letter", QStringLiteral("\u0345"), Qt::CaseInsensitive},
        {"Roman numeral", QStringLiteral("Ⅻ"), Qt::CaseInsensitive},
        {"circled letter", QStringLiteral("ⓐ"), Qt::CaseInsensitive},
        {"Cherokee", QStringLiteral("Ᏸ"), Qt::CaseInsensitive},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChapterSearchStream::Keyword::of(c.keyword).sensitivity, c.sensitivity) << c.name;
}

// A page handler that drops the stream (the page starts another search, or closes) ends the search
// there; the stream touches nothing of itself afterwards (the sanitizer run sees any use after free).
TEST_F(ChapterSearchStreamTest, DestroyingTheStreamInItsPageHandlerEndsTheSearch)
{
    chapters(120, QStringLiteral("关键词"));
    struct Case
    {
        const char *name;
        QString keyword;
    } cases[] = {
        {"a page with more to come", QStringLiteral("关键")},
        {"the one empty page of an empty keyword", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ChapterSearchStream> stream = start(c.keyword);
        int pages = 0;
        QObject::connect(stream.get(), &ChapterSearchStream::pageDelivered, stream.get(),
            [&](const QList<ChapterSearchVo> &) {
                ++pages;
                // Destroys the sender, which is also the context of this connection, while the
                // signal is still being emitted. The page is counted before that.
                stream.reset();
            });
        // Waits on the pointer, since there is no stream left to ask for isFinished().
        ASSERT_TRUE(waitUntil([&] { return !stream; }));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(pages, 1);
    }
}

// A hit's snippet is made once, when first asked for, from what the hit kept; a copy taken before
// that makes the same snippet.
TEST(ChapterSearchVoTest, TheSnippetIsMadeOnceOnFirstAsk)
{
    int made = 0;
    // The hit and its copy share this maker, so `made` counts the calls of both.
    const auto maker
        = std::make_shared<const ChapterSearchVo::SnippetMaker>([&made](const ChapterSearchVo::Kept &kept) {
              ++made;
              return QStringLiteral("…%1…").arg(QString::fromUtf8(std::get<QByteArray>(kept)));
          });
    ChapterSearchVo hit;
    hit.setSnippet(QByteArray("夜色"), maker);
    // Copied while the snippet is still unmade, so the copy takes over what was kept and the
    // maker, not a finished text.
    const ChapterSearchVo copy = hit;
    EXPECT_EQ(made, 0);
    EXPECT_EQ(hit.snippet(), QStringLiteral("…夜色…"));
    EXPECT_EQ(hit.snippet(), QStringLiteral("…夜色…"));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(copy.snippet(), QStringLiteral("…夜色…"));
    // The copy makes and keeps a snippet of its own: the first hit's finished text does not reach
    // it, so the maker runs a second time.
    EXPECT_EQ(made, 2);
}
