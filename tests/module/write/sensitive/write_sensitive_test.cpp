/*
 * Exercises the stored word lexicon, the switches that choose its sources, and the update counter
 * that tells a detector to reload. Each test starts from a data folder of its own, opened in SetUp
 * before a lexicon is used. Words added through one WriteSensitive object reach a separate
 * detector through shared storage and the static counter, so the expected counter values depend on
 * the exact sequence of calls.
 */
#include "data/database/box/dataset.h"
#include "module/write/sensitive/simple_sensitive_detector.h"
#include "module/write/sensitive/write_sensitive.h"
#include "module/write/write_fixture.h"
#include "module/write/write_setting.h"

#include <gtest/gtest.h>

class WriteSensitiveTest : public WriteFixture
{
protected:
    void SetUp() override
    {
        WriteFixture::SetUp();
        Dataset::init(path(QStringLiteral("data")));
    }

    static QStringList words(const QList<WordLocation> &hits)
    {
        QStringList out;
        for (const WordLocation &hit : hits)
            out << hit.word;
        return out;
    }
};

TEST_F(WriteSensitiveTest, OwnWordsLoseTheirSpacesAndKeepTheirKeys)
{
    WriteSensitive lexicon;
    waitFor(
        lexicon.addCustomWords({QStringLiteral("林 雪"), QStringLiteral("   "), QStringLiteral("黑风寨")}));
    // The blank entry of the first call took no key, so that call used 0 and 1 and this word gets
    // 2. Deleting key 1 afterwards leaves the others unchanged.
    waitFor(lexicon.addCustomWords({QStringLiteral("白马")}));
    const QList<CustomSensitiveWord> stored = waitFor(lexicon.getCustomWords());
    EXPECT_EQ(stored,
        (QList<CustomSensitiveWord> {
            {0, QStringLiteral("林雪")}, {1, QStringLiteral("黑风寨")}, {2, QStringLiteral("白马")}}));
    waitFor(lexicon.deleteCustomWordByKey(1));
    EXPECT_EQ(waitFor(lexicon.getCustomWords()),
        (QList<CustomSensitiveWord> {{0, QStringLiteral("林雪")}, {2, QStringLiteral("白马")}}));
    lexicon.destroy();
    EXPECT_FALSE(Dataset::isOpen(WriteSensitive::boxName));
}

TEST_F(WriteSensitiveTest, SourcesFollowTheirSwitches)
{
    WriteSensitive lexicon;
    waitFor(lexicon.addCustomWords({QStringLiteral("黑风寨"), QStringLiteral("赌博")}));
    const QSet<QString> builtIn = waitFor(lexicon.getKeywords());
    EXPECT_TRUE(builtIn.contains(QStringLiteral("赌博"))) << "the built-in list is on by default";
    EXPECT_FALSE(builtIn.contains(QStringLiteral("黑风寨"))) << "own words are off by default";

    WriteSensitive::setCustomType(true);
    WriteSensitive::setSystemType(false);
    EXPECT_EQ(
        waitFor(lexicon.getKeywords()), (QSet<QString> {QStringLiteral("黑风寨"), QStringLiteral("赌博")}));
}

TEST_F(WriteSensitiveTest, EveryChangeReachesADetectorAtItsNextDetection)
{
    // The counter starts at 1. Turning on own words makes it 2, adding a word 3, and the system
    // switch off and on 4 and 5, which is start + 4 below. Detections and destroy do not move it.
    const std::int64_t start = WriteSensitive::sensitiveWordUpdate();
    EXPECT_EQ(start, 1);
    WriteSensitive::setCustomType(true);
    SimpleSensitiveDetector detector;
    const QString text = QStringLiteral("寨主在黑风寨里赌博");
    EXPECT_EQ(words(waitFor(detector.detect(text))), QStringList {QStringLiteral("赌博")});

    WriteSensitive dialog;
    waitFor(dialog.addCustomWords({QStringLiteral("黑风寨")}));
    dialog.destroy();
    EXPECT_EQ(words(waitFor(detector.detect(text))),
        (QStringList {QStringLiteral("黑风寨"), QStringLiteral("赌博")}));

    // Off and on again: two steps of the counter, and the detector follows.
    WriteSensitive::setSystemType(false);
    WriteSensitive::setSystemType(true);
    EXPECT_EQ(WriteSensitive::sensitiveWordUpdate(), start + 4);
    EXPECT_EQ(words(waitFor(detector.detect(text))),
        (QStringList {QStringLiteral("黑风寨"), QStringLiteral("赌博")}));
    WriteSensitive::setSystemType(false);
    EXPECT_EQ(words(waitFor(detector.detect(text))), QStringList {QStringLiteral("黑风寨")});

    // The counter survives a restart of the program.
    waitFor(kv().waitForWrites());
    // The pending writes were waited for above, because the counter must already be stored when
    // the reset comes. The last switch change made it 6, which is start + 5.
    WriteSensitive::resetForTests();
    EXPECT_EQ(WriteSensitive::sensitiveWordUpdate(), start + 5);
}
