/*
 * Tests the file that keeps earlier versions of a chapter. It holds records back to back, oldest
 * first, each a text followed by its length and time, so it is read from the end towards the
 * start. A new version passes a gate that drops texts too close to the newest stored one, unless
 * it is forced, and then a retention count removes the oldest records. The tests write such files
 * with record() and fill(), run one operation and compare the versions or the bytes. The tests at
 * the end check the similarity value of two texts on its own.
 */
#include "module/book/chapter_history.h"
#include "module/write/write_fixture.h"
#include "util/app_exception.h"

#include <QDateTime>
#include <QFile>
#include <QtEndian>

#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace {

// Builds one record as the file stores it: the UTF-8 text, then eight bytes with the length and
// the time in seconds, both big-endian. The length counts bytes and not characters: 版本0 takes 3 +
// 3 + 1 = 7 bytes, so its record has 15.
QByteArray record(const QString &text, quint32 time)
{
    QByteArray bytes = text.toUtf8();
    char trailer[8];
    qToBigEndian<quint32>(quint32(bytes.size()), trailer);
    qToBigEndian<quint32>(time, trailer + 4);
    // The size is given because the trailer holds zero bytes, at which a plain C string would end.
    return bytes + QByteArray(trailer, 8);
}

// A text of n distinct-looking Chinese characters.
QString prose(int n, int seed = 0)
{
    static const QString pool = QStringLiteral("天色已晚山风渐起他站在崖边望着远处的灯火心中默念那个名字");
    QString text;
    // The characters depend only on n and seed. The pool has 28 of them: seed 0 takes places 0, 7,
    // 14 and 21 in turn, seed 1 places 13, 20, 27 and 6, so these two texts have no character in
    // common.
    for (int i = 0; i < n; ++i)
        text += pool[(i * 7 + seed * 13) % pool.size()];
    return text;
}

class ChapterHistoryTest : public WriteFixture
{
protected:
    void SetUp() override
    {
        WriteFixture::SetUp();
        file = path(QStringLiteral("cache/1700000000.history"));
        // Milliseconds, whereas a record keeps seconds: a version added now is stored with
        // 1'700'000'000.
        clock.ms = 1'700'000'000'000;
    }

    // Newest first, with the markup as stored. A damaged file throws here, so a comparison also
    // proves the file readable as a whole.
    QStringList versions() const
    {
        QStringList texts;
        for (const ChapterHistory &h : readChapterHistoryNow(file))
            texts << h.source();
        return texts;
    }
    // Replaces the file by count records; 版本0 is the oldest and stands first, with time 1000.
    void fill(int count)
    {
        QByteArray bytes;
        for (int i = 0; i < count; ++i)
            bytes += record(QStringLiteral("版本%1").arg(i), 1000 + i);
        writeFile(file, bytes);
    }

    QString file;
    TestClock clock;
};

} // namespace

TEST_F(ChapterHistoryTest, EmptyAndMissingFilesHoldNoVersions)
{
    EXPECT_TRUE(readChapterHistoryNow(file).isEmpty());
    writeFile(file, QByteArray());
    EXPECT_TRUE(waitFor(readChapterHistory(file)).isEmpty());
}

TEST_F(ChapterHistoryTest, ReadsNewestFirstWithoutMarkup)
{
    writeFile(file, record(QStringLiteral("«粗»旧‼文"), 1000) + record(QStringLiteral("新文"), 1709618829));
    const QList<ChapterHistory> list = waitFor(readChapterHistory(file));
    // The record written last comes first in the list. text() drops the marks «粗» and ‼, source()
    // keeps them.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].time(), 1709618829);
    EXPECT_EQ(list[0].text(), QStringLiteral("新文"));
    EXPECT_EQ(list[1].text(), QStringLiteral("旧文"));
    EXPECT_EQ(list[1].source(), QStringLiteral("«粗»旧‼文"));
    // Tests run in Asia/Shanghai.
    EXPECT_EQ(list[0].getTime(), QStringLiteral("2024.03.05 14:07:09"));
}

TEST_F(ChapterHistoryTest, RetentionKeepsTheNewestCount)
{
    fill(10);
    // Ten records and the new one make eleven, so 版本0 goes and 版本1 is the oldest left.
    ASSERT_EQ(makeChapterHistory(file, QStringLiteral("新版本"), 10, true, &clock), file);
    QStringList expected {QStringLiteral("新版本")};
    for (int i = 9; i >= 1; --i)
        expected << QStringLiteral("版本%1").arg(i);
    EXPECT_EQ(versions(), expected);
    EXPECT_EQ(readChapterHistoryNow(file).first().time(), 1'700'000'000);
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".new")));
}

TEST_F(ChapterHistoryTest, AppendingBelowTheCountKeepsEveryRecord)
{
    fill(4);
    const QByteArray before = readFile(file);
    makeChapterHistory(file, QStringLiteral("新版本"), 10, true, &clock);
    EXPECT_EQ(versions().size(), 5);
    // With 4 + 1 records under the count of 10, the old bytes stay as they are and the new record
    // goes behind them.
    EXPECT_TRUE(readFile(file).startsWith(before));
}

TEST_F(ChapterHistoryTest, ACountOfOneOrLessKeepsOnlyTheNewRecord)
{
    // 0 and -3 act like 1; they mean neither an empty file nor no limit.
    for (const qint64 count : {1, 0, -3}) {
        fill(3);
        makeChapterHistory(file, QStringLiteral("唯一"), count, true, &clock);
        EXPECT_EQ(versions(), QStringList {QStringLiteral("唯一")}) << count;
    }
}

// Versions held for a while are written in one go: the file ends up byte for byte as if each had
// been added on its own at its own time (the first asked the gate unless forced, the later ones
// forced), retention included.
TEST_F(ChapterHistoryTest, SeveralVersionsInOneWriteLeaveTheFileOfAddingThemOneByOne)
{
    const QString base = prose(300);
    QString nearBase = base;
    // One character of 300 differs and the length is the same, so an unforced add is refused as
    // too close.
    nearBase[150] = QChar(u'雨');
    const struct
    {
        const char *name;
        int existing; // records already in the file; 0: one of the base text; -1: no file
        QStringList texts;
        // In the third case the first text has 60 characters against 3 in the newest record 版本2.
        // That is more than 50 longer, so it passes unforced; of 3 + 5 records the last three
        // texts stay.
        qint64 count;
        bool forceFirst;
    } cases[] = {
        {"below the count every record stays", 4, {prose(60, 1), prose(60, 2), prose(60, 3)}, 10, true},
        {"past the count the oldest records go", 9, {prose(60, 1), prose(60, 2), prose(60, 3)}, 10, true},
        {"more versions than the count keep the newest", 3,
            {prose(60, 1), prose(60, 2), prose(60, 3), prose(60, 4), prose(60, 5)}, 3, false},
        {"a count of one keeps the last version", 3, {prose(60, 1), prose(60, 2)}, 1, true},
        {"a missing file is made", -1, {prose(60, 1), prose(60, 2)}, 10, false},
        {"a first version too close to the newest record is dropped", 0, {nearBase, prose(60, 2)}, 10, false},
        {"a first version far enough from the newest record stays", 0, {prose(60, 1), prose(60, 2)}, 10,
            false},
        {"an empty first version unforced is dropped", 2, {QString(), prose(60, 2)}, 10, false},
    };
    const QString oneByOne = path(QStringLiteral("cache/one-by-one.history"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        QFile::remove(oneByOne);
        if (c.existing > 0)
            fill(c.existing);
        else if (c.existing == 0)
            writeFile(file, record(base, 900));
        if (c.existing >= 0)
            writeFile(oneByOne, readFile(file));
        QList<ChapterHistoryVersion> held;
        bool added = false;
        for (qsizetype i = 0; i < c.texts.size(); ++i) {
            held.append(ChapterHistoryVersion {c.texts[i], 1'700'000'000 + 60 * i});
            // The clock follows the held time, so both ways store the same second.
            clock.ms = held.last().time * 1000;
            // The call stands on the left of || and so runs for each text; with added on the left,
            // a true value would skip the remaining ones.
            added
                = makeChapterHistory(oneByOne, c.texts[i], c.count, i > 0 || c.forceFirst, &clock).has_value()
                || added;
        }
        // The answer for the whole list is set when at least one version went in, even if the
        // first was dropped.
        EXPECT_EQ(makeChapterHistories(file, held, c.count, c.forceFirst).has_value(), added);
        EXPECT_EQ(readFile(file), readFile(oneByOne)) << versions().join(QLatin1Char('|')).size();
    }
}

TEST_F(ChapterHistoryTest, TheSimilarityGate)
{
    const QString base = prose(300);
    // With no stored version there is nothing to compare with, so the first text is kept unforced.
    ASSERT_TRUE(makeChapterHistory(file, base, 10, false, &clock));
    // A few words changed: too close to the latest version.
    QString edited = base;
    edited.replace(10, 5, QStringLiteral("改了五个字"));
    EXPECT_FALSE(makeChapterHistory(file, edited, 10, false, &clock));
    EXPECT_EQ(versions().size(), 1);
    // Forced, it is kept anyway.
    EXPECT_TRUE(makeChapterHistory(file, edited, 10, true, &clock));
    EXPECT_EQ(versions().size(), 2);
    // 50 units longer: kept without the similarity test.
    EXPECT_TRUE(makeChapterHistory(file, edited + prose(50), 10, false, &clock));
    // 49 longer with the same beginning: too similar.
    EXPECT_FALSE(makeChapterHistory(file, edited + prose(50) + prose(49, 1), 10, false, &clock));
    // 50 shorter: kept.
    EXPECT_TRUE(makeChapterHistory(file, edited, 10, false, &clock));
    // Of the same length but a different text: kept.
    EXPECT_TRUE(makeChapterHistory(file, QString(edited.size(), QChar(u'字')), 10, false, &clock));
    // Kept are base, the forced edit, the text of 350 characters, the edit again at 300 and the
    // different text of equal length. The one of 399 is missing: it was measured against the 350
    // stored last, not against the first version.
    EXPECT_EQ(versions().size(), 5);
}

TEST_F(ChapterHistoryTest, TheGateAnswersAsAnAppendWouldAndOnlyReads)
{
    const QString base = prose(300);
    QString edited = base;
    edited.replace(10, 5, QStringLiteral("改了五个字"));
    QByteArray damaged = record(QStringLiteral("旧版本"), 1000);
    // The length field begins eight bytes before the end. 5000 reaches back past the start of the
    // file, so no text can be read.
    qToBigEndian<quint32>(5000, damaged.data() + damaged.size() - 8);
    struct Case
    {
        const char *name;
        std::optional<QByteArray> stored; // none: no file
        QString text;
        bool wanted;
    } cases[] = {
        {"no file yet", std::nullopt, base, true},
        {"an empty file", QByteArray(), base, true},
        {"an empty text", record(base, 1000), QString(), false},
        {"a few words changed", record(base, 1000), edited, false},
        {"50 units longer", record(base, 1000), base + prose(50), true},
        {"a different text", record(base, 1000), QString(base.size(), QChar(u'字')), true},
        {"an unreadable newest version", damaged, base, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        if (c.stored)
            writeFile(file, *c.stored);
        EXPECT_EQ(chapterHistoryWanted(file, c.text), c.wanted);
        EXPECT_EQ(QFileInfo::exists(file), c.stored.has_value()) << "no file is made";
        if (c.stored) {
            EXPECT_EQ(readFile(file), *c.stored) << "the file is left as it was";
        }
        // Setting a damaged file aside is left to the append; the gate alone must not do it.
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".damaged")));
        // The append agrees (it mends a damaged file on its own).
        EXPECT_EQ(makeChapterHistory(file, c.text, 10, false, &clock).has_value(), c.wanted);
        QFile::remove(file + QStringLiteral(".damaged"));
    }
}

// The gate compares against the newest version it read before only while the file is the same one:
// a file replaced or rewritten since is read again, or the gate would answer for a text that is gone.
TEST_F(ChapterHistoryTest, TheGateReusesTheNewestVersionOnlyWhileTheFileIsUnchanged)
{
    const QString base = prose(300);
    QString typed = base;
    // One more character in 300 is still too close, so the check answers false as long as it
    // compares with base. A remembered text used for a changed file would therefore give false
    // where the cases below expect true.
    typed.insert(150, QStringLiteral("字"));
    const QString other = QString(base.size(), QChar(u'字'));
    const QString otherFile = path(QStringLiteral("cache/1700000001.history"));
    struct Case
    {
        const char *name;
        // Changes the file after the first check; answers the file the second check asks about.
        std::function<QString()> change;
        bool wanted;
        bool reread;
    } cases[] = {
        {"unchanged", [&] { return file; }, false, false},
        {"replaced by a longer newest version",
            [&] {
                writeFile(file, record(other + QStringLiteral("长"), 1000));
                return file;
            },
            true, true},
        {"rewritten with the same size at another time",
            [&] {
                // 300 characters of 3 bytes and the trailer make 908 bytes both before and after,
                // so the size cannot tell the two contents apart.
                writeFile(file, record(other, 1000));
                QFile touched(file);
                EXPECT_TRUE(touched.open(QIODevice::ReadWrite));
                // A minute ahead, so that the time differs even if both writes fall within the
                // resolution of the file system.
                EXPECT_TRUE(touched.setFileTime(
                    QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
                return file;
            },
            true, true},
        {"another file with the same newest version",
            [&] {
                writeFile(otherFile, record(other, 1000));
                return otherFile;
            },
            true, true},
        {"emptied",
            [&] {
                writeFile(file, QByteArray());
                return file;
            },
            true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, record(base, 1000));
        // No earlier read is handed in, so this check reads the file and returns what it found for
        // the next one.
        const ChapterHistoryGate first = chapterHistoryGate(file, typed, std::nullopt);
        EXPECT_FALSE(first.wanted) << "one character typed";
        ASSERT_TRUE(first.latest && first.latest->text);
        EXPECT_EQ(*first.latest->text, base);
        const QString asked = c.change();
        const ChapterHistoryGate second = chapterHistoryGate(asked, typed, first.latest);
        EXPECT_EQ(second.wanted, c.wanted);
        EXPECT_EQ(second.wanted, chapterHistoryWanted(asked, typed)) << "as without the earlier read";
        ASSERT_TRUE(second.latest.has_value());
        EXPECT_EQ(second.latest->file, asked);
        EXPECT_EQ(second.latest->text != first.latest->text, c.reread);
    }
}

TEST_F(ChapterHistoryTest, EmptyTextsOnlyWhenForced)
{
    EXPECT_FALSE(makeChapterHistory(file, QString(), 10, false, &clock));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(makeChapterHistory(file, QString(), 10, true, &clock));
    const QByteArray bytes = readFile(file);
    // Only the trailer is written, with length 0. That is one version with an empty text, unlike a
    // file of zero bytes, which has none.
    ASSERT_EQ(bytes.size(), 8);
    EXPECT_EQ(qFromBigEndian<quint32>(bytes.constData()), 0u);
    EXPECT_EQ(versions(), QStringList {QString()});
}

TEST_F(ChapterHistoryTest, TheGateComparesTheTextsWithTheirMarkup)
{
    const QString base = prose(40);
    makeChapterHistory(file, base, 10, true, &clock);
    // The same words wrapped in style runs differ in their markup only: kept, since the stored
    // text is what is compared.
    QString styled;
    // Each character grows to five, 40 to 200, so the stored texts differ by 160 in length;
    // without the markup the words would be identical.
    for (const QChar c : base)
        styled += QStringLiteral("«粗»") + c + QStringLiteral("‼");
    EXPECT_TRUE(makeChapterHistory(file, styled, 10, false, &clock));
    EXPECT_EQ(readChapterHistoryNow(file).first().text(), base);
}

TEST_F(ChapterHistoryTest, DamagedFiles)
{
    // A length that points before the start of the file.
    QByteArray bad = record(QStringLiteral("版本"), 1000);
    qToBigEndian<quint32>(5000, bad.data() + bad.size() - 8);
    writeFile(file, bad);
    EXPECT_THROW(readChapterHistoryNow(file), AppException);
    EXPECT_THROW(waitFor(readChapterHistory(file)), AppException);

    // Bytes that are not UTF-8.
    writeFile(file, record(QStringLiteral("好"), 1000).replace(0, 1, "\xff"));
    // The replaced byte leaves the length of 3 right, so it is the decoding of the text that
    // fails.
    EXPECT_THROW(readChapterHistoryNow(file), AppException);

    // Shorter than one record's end.
    writeFile(file, QByteArray("abc"));
    EXPECT_THROW(readChapterHistoryNow(file), AppException);
}

TEST_F(ChapterHistoryTest, AnUnreadableNewestVersionIsKeptAsideBeforeTheFileStartsAgain)
{
    QByteArray bad = record(QStringLiteral("旧版本"), 1000);
    qToBigEndian<quint32>(5000, bad.data() + bad.size() - 8);
    writeFile(file, bad);
    // Unforced, yet kept: there is no readable newest version to compare with.
    EXPECT_TRUE(makeChapterHistory(file, QStringLiteral("新版本"), 10, false, &clock));
    EXPECT_EQ(versions(), QStringList {QStringLiteral("新版本")});
    EXPECT_EQ(readFile(file + QStringLiteral(".damaged")), bad);
}

TEST_F(ChapterHistoryTest, ADamagedOlderRecordKeepsTheReadableNewestVersions)
{
    // The oldest record's length points before the start; the two newer ones are whole.
    QByteArray bad = record(QStringLiteral("最旧"), 1000);
    qToBigEndian<quint32>(999, bad.data() + bad.size() - 8);
    writeFile(file, bad + record(QStringLiteral("较新"), 1001) + record(QStringLiteral("最新"), 1002));
    // Reading the whole list fails, while adding keeps what can be read from the end: the two
    // newer records, with the new one behind them.
    EXPECT_THROW(readChapterHistoryNow(file), AppException);
    EXPECT_TRUE(makeChapterHistory(file, QStringLiteral("新版本"), 10, true, &clock));
    EXPECT_EQ(
        versions(), (QStringList {QStringLiteral("新版本"), QStringLiteral("最新"), QStringLiteral("较新")}));
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral(".damaged")));
}

TEST_F(ChapterHistoryTest, ResetEmptiesTheFile)
{
    fill(3);
    resetChapterHistoryFile(file);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QFileInfo(file).size(), 0);
}

// Edits inside long texts (the shared start and end are counted apart from the change) give the
// same value as counting every bigram of both texts.
TEST(ChapterSimilarityTest, AnEditInsideALongTextCountsLikeTheWholeTexts)
{
    // The plain way to count, as a reference: each bigram of a can be used once by b, and the
    // matches are set against (a - 1) + (b - 1) bigrams. It has no rule for dropping spaces, so
    // the texts here contain none.
    const auto counted = [](const QString &a, const QString &b) {
        std::map<std::pair<QChar, QChar>, int> left;
        for (qsizetype i = 0; i + 1 < a.size(); ++i)
            ++left[{a[i], a[i + 1]}];
        int matches = 0;
        for (qsizetype i = 0; i + 1 < b.size(); ++i) {
            auto it = left.find({b[i], b[i + 1]});
            if (it != left.end() && it->second > 0) {
                --it->second;
                ++matches;
            }
        }
        return 2.0 * matches / double(a.size() + b.size() - 2);
    };
    const QString prose
        = QStringLiteral("夜色如墨，长街尽头的灯火一盏接一盏熄灭。她收起伞，抬头看了看天。").repeated(40);
    struct Case
    {
        const char *name;
        QString a;
        QString b;
    };
    // In the run of 字 the shared start takes 3 of the 5 characters and leaves only 2 for the
    // shared end, though 3 would match there; the two must not overlap. All 4 bigrams of the short
    // text are found in the long one, which gives 2 x 4 / (5 + 7 - 2) = 0.8.
    const Case cases[] = {
        {"one character typed in the middle", prose, QString(prose).insert(700, QChar(0x5B57))},
        {"one character deleted at the start", prose, prose.mid(1)},
        {"a word typed at the end", prose, prose + QStringLiteral("走吧")},
        {"a run of one repeated character around the change", QStringLiteral("字字字字字"),
            QStringLiteral("字字字天字字字")},
        {"a sentence moved to the end", prose, prose.mid(32) + prose.left(32)},
        {"a changed middle with the same ends", QStringLiteral("天色已晚夜色如墨"),
            QStringLiteral("天色如墨夜色已晚")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(chapterSimilarity(c.a, c.b), counted(c.a, c.b), 1e-12);
        // Swapped arguments have to give the same value, though an insertion then becomes a
        // deletion. The tolerance leaves room for rounding only.
        EXPECT_NEAR(chapterSimilarity(c.b, c.a), counted(c.b, c.a), 1e-12);
    }
}

TEST(ChapterSimilarityTest, Values)
{
    struct Case
    {
        const char *name;
        QString a;
        QString b;
        double s;
    };
    // abc and abd share ab out of 2 + 2 bigrams: 2 x 1 / 4 = 0.5. Two different texts of one
    // character have no bigram, where the formula would divide by 0, and answer 0; two empty ones
    // answer 1. Spaces beside an ASCII letter or digit go before counting. Between other
    // characters they stay, so 天 色 yields two bigrams with the space and none that 天色 has.
    const Case cases[] = {
        {"both empty", QString(), QString(), 1},
        {"one empty", QStringLiteral("ab"), QString(), 0},
        {"equal", QStringLiteral("天色已晚"), QStringLiteral("天色已晚"), 1},
        {"too short", QStringLiteral("天"), QStringLiteral("地"), 0},
        {"one of two bigrams", QStringLiteral("abc"), QStringLiteral("abd"), 0.5},
        {"repeats counted once each", QStringLiteral("aaaa"), QStringLiteral("aa"), 2.0 * 1 / (4 + 2 - 2)},
        {"spaces beside ASCII words drop", QStringLiteral("a b c"), QStringLiteral("abc"), 1},
        {"spaces between Chinese stay", QStringLiteral("天 色"), QStringLiteral("天色"), 0},
        {"ideographic space beside a letter drops", QStringLiteral("a\u3000天"), QStringLiteral("a天"), 1},
        {"a space after a digit drops", QStringLiteral("第3 天"), QStringLiteral("第3天"), 1},
        {"a tab before a letter drops", QStringLiteral("天\tb"), QStringLiteral("天b"), 1},
        {"a byte order mark beside a letter drops", QStringLiteral("a\uFEFF天"), QStringLiteral("a天"), 1},
        {"a run of spaces before a word drops", QStringLiteral("天 \u3000 x"), QStringLiteral("天x"), 1},
        {"full-width letters are no word", QStringLiteral("Ａ 天"), QStringLiteral("Ａ天"), 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(chapterSimilarity(c.a, c.b), c.s, 1e-9) << c.name;
}
