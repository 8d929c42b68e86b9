/*
 * Checks how sound packs are unpacked, validated, mapped to keys, configured and previewed, with
 * no audio device involved. Tests build a small pack in memory, write it as an archive into the
 * cache folder, decode it and press keys; the resource then asks RecordingOutput for voices, which
 * log their starts instead of sounding. The fixture installs that output once the services are up
 * and removes it before they go down. Preview tests add a ManualScheduler, so that starts and
 * releases fall on exact milliseconds. BrokenPackTest sends damaged packs through the same
 * decode() and compares the message of the error.
 */
#include "module/sound/pack_archive.h"
#include "module/sound/sound_effect.h"
#include "module/sound/sound_resource.h"
#include "testkit/case_name.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/services/services_test.h"
#include "tool/config/app_config.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The audio device as the program sees it: every player made and every start, with the player's
// "still sounding" state in the test's hand.
class RecordingOutput : public SoundOutput
{
public:
    struct Played
    {
        QString file;
        VoiceSettings settings;
        // Milliseconds on the test's clock, or 0 when the test has set none.
        qint64 at;
    };
    class Voice : public SoundVoice
    {
    public:
        Voice(RecordingOutput *output, QString file, VoiceSettings settings)
            : output(output)
            , file(std::move(file))
            , settings(settings)
        { }
        // Writes into the output, so the output has to outlive the voices it made.
        ~Voice() override { ++output->released; }
        bool isPlaying() const override { return playing; }
        void play() override
        {
            // With holdSounds off the sound counts as finished at once, so a second press of the
            // same key can start it again.
            playing = output->holdSounds;
            output->played.append({file, settings, output->clock ? output->clock->nowMs() : 0});
        }
        RecordingOutput *output;
        QString file;
        VoiceSettings settings;
        bool playing = false;
    };

    std::unique_ptr<SoundVoice> createVoice(const QString &file, const VoiceSettings &settings) override
    {
        ++created;
        auto voice = std::make_unique<Voice>(this, file, settings);
        // Keeps a plain pointer while the caller owns the voice; the entry stays in the list after
        // the voice is destroyed.
        voices.append(voice.get());
        return voice;
    }
    // The names of the files started, in order.
    QStringList playedNames() const
    {
        QStringList names;
        for (const Played &p : played)
            names.append(QFileInfo(p.file).fileName());
        return names;
    }
    // Call this only while the voices made so far still exist, since it writes through the plain
    // pointers in the list.
    void finishAll()
    {
        for (Voice *voice : voices)
            voice->playing = false;
    }

    bool holdSounds = true; // a started sound goes on sounding until finishAll()
    int created = 0;
    int released = 0;
    QList<Voice *> voices;
    QList<Played> played;
    const ManualScheduler *clock = nullptr;
};

QByteArray wav(int n)
{
    return QByteArray("RIFF") + QByteArray::number(n) + QByteArray(40, 'w');
}

// The map goes in as raw JSON, so the caller passes a whole object. For example, scheme(2, 1,
// "{}") lists s0.wav and s1.wav with a nonUniqueCount of 1 and an empty keyAudioMap.
QByteArray scheme(int files, int nonUnique, const QByteArray &map)
{
    QByteArray list;
    for (int i = 0; i < files; ++i)
        list += (i ? "," : "") + QByteArray("\"s") + QByteArray::number(i) + ".wav\"";
    return R"({"name":"bubble","displayName":"冒泡","files":[)" + list + R"(],"nonUniqueCount":)"
        + QByteArray::number(nonUnique) + R"(,"keyAudioMap":)" + map + "}";
}

using Entries = QList<QPair<QString, QByteArray>>;

// The entry order matters to the test of a failed unpacking: the sounds come last and in rising
// order, so with three files s2.wav is the final entry.
Entries packEntries(int files, int nonUnique, const QByteArray &map)
{
    Entries entries = {{QStringLiteral("bubble/"), QByteArray()},
        {QStringLiteral("bubble/scheme.json"), scheme(files, nonUnique, map)}};
    for (int i = 0; i < files; ++i)
        entries.append({QStringLiteral("bubble/s%1.wav").arg(i), wav(i)});
    return entries;
}

class SoundResourceTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // Comes after the base set-up and is undone before the base tear-down, so the output is in
        // place only while the services are.
        SoundOutput::install(&output);
    }
    void TearDown() override
    {
        SoundOutput::install(nullptr);
        ServicesTest::TearDown();
    }
    QString zipPath() const { return storage().getCacheFile(QStringLiteral("bubble.zip")); }
    QString packFolder() const { return storage().getCacheFile(QStringLiteral("bubble")); }
    void writePack(const Entries &entries, const QByteArray &password)
    {
        QDir().mkpath(storage().cacheDir());
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // go on without a proper archive.
        ASSERT_TRUE(writePackArchive(zipPath(), entries, password));
    }
    std::shared_ptr<SoundResource> decode(const QString &password = AppConfig::soundPackPassword())
    {
        // The 1.25 and 0.5 are the rate and volume that a played voice must report later; both
        // differ from 1, so a value that was dropped or swapped shows.
        return waitFor(SoundResource::decode(zipPath(), password, 1.25, 0.5, &output));
    }
    // What the cache folder holds besides the pack file.
    QStringList cacheLeftovers() const
    {
        // Hidden entries are included so that a temporary folder with a dotted name would be
        // noticed as well.
        QStringList names
            = QDir(storage().cacheDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("bubble.zip"));
        return names;
    }

    RecordingOutput output;
    SoundEffect effect;
};

TEST_F(SoundResourceTest, aPackWithTheRightPasswordIsUnpackedAndKeysMapToTheirSounds)
{
    // Six files have the indexes 0 to 5. Enter and Space point at the last two, beyond the three
    // shared sounds, while Far points at 9, which does not exist.
    writePack(packEntries(6, 3, R"({"Enter":4,"Space":5,"Far":9})"), AppConfig::soundPackPassword().toUtf8());
    const std::shared_ptr<SoundResource> resource = decode();
    EXPECT_EQ(resource->name(), QStringLiteral("bubble"));
    ASSERT_EQ(resource->files().size(), 6);
    EXPECT_EQ(QFileInfo(resource->files().at(5)).fileName(), QStringLiteral("s5.wav"));
    EXPECT_EQ(resource->nonUniqueCount(), 3);

    // Sounds end at once here, otherwise the second press of each label in the loop below would be
    // swallowed as still sounding.
    output.holdSounds = false;
    resource->onKeyPressed(QStringLiteral("Enter"));
    resource->onKeyPressed(QStringLiteral("Space"));
    resource->onKeyPressed(QStringLiteral("Far")); // beyond the files: silence
    EXPECT_EQ(output.playedNames(), (QStringList {QStringLiteral("s4.wav"), QStringLiteral("s5.wav")}));
    EXPECT_EQ(output.played.at(0).settings.volume, 0.5);
    EXPECT_EQ(output.played.at(0).settings.rate, 1.25);
    EXPECT_FALSE(output.played.at(0).settings.releaseOnFinish);

    // Unmapped labels share the first three sounds, each label always the same one.
    const QStringList labels
        = {QStringLiteral("a"), QStringLiteral("字"), QStringLiteral("Backspace"), QStringLiteral("7")};
    for (const QString &label : labels) {
        // The label has no entry in the map, so its index must fall within 0 to nonUniqueCount -
        // 1, here 0 to 2.
        const int index = resource->indexOf(label);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 3) << label.toStdString();
        output.played.clear();
        resource->onKeyPressed(label);
        resource->onKeyPressed(label);
        EXPECT_EQ(output.playedNames(), QStringList(2, QStringLiteral("s%1.wav").arg(index)))
            << label.toStdString();
    }
    // Enter and Space make two players and the four labels one each, six in all, although those
    // labels were pressed eight times. Far must not have made one.
    EXPECT_EQ(output.created, 2 + labels.size()) << "one player per key label, kept between presses";
}

TEST_F(SoundResourceTest, aKeyStillSoundingIsNotRestartedWhileOtherKeysPlayAlongside)
{
    writePack(packEntries(3, 1, R"({"Enter":1,"Space":2})"), AppConfig::soundPackPassword().toUtf8());
    const std::shared_ptr<SoundResource> resource = decode();
    output.holdSounds = true;
    // Only the first of the five presses starts a sound, because the voice of Enter reports that
    // it is playing from then on.
    for (int i = 0; i < 5; ++i)
        resource->onKeyPressed(QStringLiteral("Enter"));
    resource->onKeyPressed(QStringLiteral("Space"));
    EXPECT_EQ(output.playedNames(), (QStringList {QStringLiteral("s1.wav"), QStringLiteral("s2.wav")}));
    // Must come before release(), which gives up the voices that this call writes to.
    output.finishAll();
    resource->onKeyPressed(QStringLiteral("Enter"));
    EXPECT_EQ(output.played.size(), 3);
    resource->release();
    resource->onKeyPressed(QStringLiteral("Enter"));
    // Two players existed before the release, one for Enter and one for Space; the press after it
    // makes the third.
    EXPECT_EQ(output.created, 3) << "a released resource makes its players again";
}

TEST_F(SoundResourceTest, aReadyPackFolderIsUsedWithoutTheArchive)
{
    writePack(packEntries(2, 1, "{}"), AppConfig::soundPackPassword().toUtf8());
    // The result is dropped on purpose: this call only has to leave the unpacked folder in the
    // cache for the second decode.
    decode();
    QFile::remove(zipPath());
    EXPECT_EQ(decode()->files().size(), 2);
}

// One damaged pack and the message its decoding must end with. Empty entries mean that no archive
// is written at all.
struct BrokenPackCase
{
    const char *name;
    Entries entries;
    QByteArray password; // the password the archive was written with
    bool garbled; // the archive's bytes are cut short
    QString message;
};

class BrokenPackTest
    : public SoundResourceTest
    , public ::testing::WithParamInterface<BrokenPackCase>
{
};

// Relies on waitFor() passing on the exception thrown inside the decoding task. If nothing is
// thrown, FAIL() ends the case with an error.
TEST_P(BrokenPackTest, failsWithItsMessage)
{
    const BrokenPackCase &c = GetParam();
    if (!c.entries.isEmpty())
        writePack(c.entries, c.password);
    if (c.garbled) {
        // The file lives in this block only, so it is flushed and closed before decode() opens the
        // same path.
        QFile file(zipPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        // Truncating also brings the position back from the end, where readAll() left it, so the
        // write below starts at byte 0.
        file.resize(0);
        // A zip archive keeps its directory of entries at the end, so dropping the second half
        // removes it and the filler bytes take its place.
        file.write(bytes.left(bytes.size() / 2) + QByteArray(64, '\x5a'));
    }
    try {
        decode();
        FAIL() << "decoded";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), c.message);
    }
}

// Has to equal the password decode() uses by default. If the two differed, the cases about the
// scheme and the sounds would stop at the unpacking error and never reach their own check.
const QByteArray rightPassword = QByteArray("rundleko3962,%?+");

// A pack with any text as its scheme and s0.wav as its only sound. A scheme that lists two files,
// as scheme(2, 1, "{}") does, therefore names an s1.wav that is not there.
Entries withScheme(const QByteArray &text)
{
    return {{QStringLiteral("bubble/scheme.json"), text}, {QStringLiteral("bubble/s0.wav"), wav(0)}};
}

// The cases follow the stages of decoding: finding the archive, unpacking it, reading the scheme,
// then checking the listed files. The three unpacking cases share one message, so a wrong password
// reads the same as a broken archive. For the count, both the text "1" and the number 0 are
// refused.
INSTANTIATE_TEST_SUITE_P(Sounds, BrokenPackTest,
    ::testing::Values(BrokenPackCase {"no pack file", {}, {}, false, QStringLiteral("资源文件不存在")},
        BrokenPackCase {"wrong password", packEntries(2, 1, "{}"), "not-the-password", false,
            QStringLiteral("资源文件解析失败")},
        BrokenPackCase {
            "broken zip", packEntries(2, 1, "{}"), rightPassword, true, QStringLiteral("资源文件解析失败")},
        BrokenPackCase {"entry outside the pack folder",
            {{QStringLiteral("bubble/scheme.json"), scheme(1, 1, "{}")},
                {QStringLiteral("bubble/../evil.wav"), wav(0)}},
            rightPassword, false, QStringLiteral("资源文件解析失败")},
        BrokenPackCase {"no scheme", {{QStringLiteral("bubble/s0.wav"), wav(0)}}, rightPassword, false,
            QStringLiteral("缺少配置文件")},
        BrokenPackCase {
            "scheme not json", withScheme("{name"), rightPassword, false, QStringLiteral("配置文件损坏")},
        BrokenPackCase {"count as text",
            withScheme(
                R"({"name":"bubble","displayName":"b","files":["s0.wav"],"nonUniqueCount":"1","keyAudioMap":{}})"),
            rightPassword, false, QStringLiteral("配置文件损坏")},
        BrokenPackCase {"count zero", withScheme(scheme(1, 0, "{}")), rightPassword, false,
            QStringLiteral("配置文件损坏")},
        BrokenPackCase {"listed file missing", withScheme(scheme(2, 1, "{}")), rightPassword, false,
            QStringLiteral("音频文件丢失")},
        BrokenPackCase {"listed file empty",
            {{QStringLiteral("bubble/scheme.json"), scheme(1, 1, "{}")},
                {QStringLiteral("bubble/s0.wav"), QByteArray()}},
            rightPassword, false, QStringLiteral("音频文件损坏")}),
    testkit::CaseName());

TEST_F(SoundResourceTest, aFailedUnpackingLeavesNothingHalfUnpacked)
{
    Entries entries = packEntries(3, 1, "{}");
    writePack(entries, AppConfig::soundPackPassword().toUtf8());
    // Cut into the last entry: the first ones would extract before the damage is found.
    QFile file(zipPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype last = bytes.lastIndexOf("bubble/s2.wav");
    ASSERT_GT(last, 0);
    // Alters 280 bytes, from last - 300 up to last - 21. XOR with a nonzero value changes each of
    // them, and the length of the file stays the same.
    for (qsizetype i = last - 300; i < last - 20; ++i)
        bytes[i] = char(bytes[i] ^ 0x55);
    file.resize(0);
    file.write(bytes);
    // Flushes the altered bytes to disk; without it decode() could read an incomplete file.
    file.close();
    EXPECT_THROW(decode(), AppException);
    EXPECT_TRUE(cacheLeftovers().isEmpty()) << cacheLeftovers().join(QLatin1Char(',')).toStdString();
}

TEST_F(SoundResourceTest, settingsReadAsSlidersAndTheChosenPack)
{
    EXPECT_FALSE(SoundEffect::isEnableSoundEffect());
    EXPECT_EQ(effect.getProduct(), std::nullopt);
    // Stores a key that belongs to no product: the effect then counts as enabled, since something
    // is stored, yet no product is found for it.
    waitFor(kv().setString(SoundEffect::productKey, QStringLiteral("kazoo")));
    EXPECT_TRUE(SoundEffect::isEnableSoundEffect());
    EXPECT_EQ(effect.getProduct(), std::nullopt);
    waitFor(effect.enableProduct(SoundProduct::products().at(2)));
    EXPECT_EQ(effect.getProduct()->displayName, QStringLiteral("打字机"));
    waitFor(effect.disableProduct());
    EXPECT_FALSE(SoundEffect::isEnableSoundEffect());

    EXPECT_EQ(effect.getVolumeProgress(), 100);
    EXPECT_EQ(effect.getSpeedProgress(), 50);
    // Volume maps to progress times 100 and speed times 50, so speed 1.5 gives 75. The result is
    // cut, not rounded: 0.29 * 100 is slightly below 29 in floating point and gives 28.
    const struct
    {
        double volume;
        double speed;
        int volumeProgress;
        int speedProgress;
    } sliders[] = {{0.35, 1.5, 35, 75}, {0.29, 0.5, 28, 25}, {0.0, 2.0, 0, 100}};
    for (const auto &s : sliders) {
        waitFor(effect.setVolume(s.volume));
        waitFor(effect.setSpeed(s.speed));
        EXPECT_EQ(effect.getVolumeProgress(), s.volumeProgress) << s.volume;
        EXPECT_EQ(effect.getSpeedProgress(), s.speedProgress) << s.speed;
    }
}

TEST_F(SoundResourceTest, thePreviewOfAllSoundsPlaysThem120msApartAtNormalSpeed)
{
    ManualScheduler scheduler;
    output.clock = &scheduler;
    output.holdSounds = false;
    // Set only to show that it is ignored: the preview of all sounds must still play at rate 1.0.
    waitFor(effect.setSpeed(1.8));
    // The number of starts expected below comes from this five-file pack, because the preview
    // plays from the ready folder and not from the asset it copies.
    writePack(packEntries(5, 5, "{}"), AppConfig::soundPackPassword().toUtf8());
    decode(); // the pack folder is ready: the preview finds it in the cache
    QFile::remove(zipPath());
    QDir().mkpath(storage().cacheDir());
    // The preview rewrites the pack file from the program's asset and finds the folder ready.
    waitFor(effect.preview(SoundProduct::products().at(0), false, scheduler));
    EXPECT_TRUE(QFile::exists(zipPath()));
    // One millisecond short of the first start. The next step reaches 719, past the fifth start at
    // 5 * 120 = 600.
    scheduler.advance(119);
    EXPECT_TRUE(output.played.isEmpty());
    scheduler.advance(600);
    ASSERT_EQ(output.played.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(output.played.at(i).at, 120 * (i + 1));
        EXPECT_EQ(output.played.at(i).settings.rate, 1.0);
        EXPECT_TRUE(output.played.at(i).settings.releaseOnFinish);
    }
    // The last sound is not cut off by its player going away.
    EXPECT_EQ(output.released, 0);
    // Reaches 3719 on the clock, by which time the last player, started at 600, must be gone too.
    scheduler.advance(3000);
    EXPECT_EQ(output.released, 5);
}

TEST_F(SoundResourceTest, thePreviewOfTheFirstSoundUsesTheSettingsAndAFailureBecomesAToast)
{
    // The preview keeps its player for a while after it returns; on the test's clock, so that the
    // player is gone before the output that made it.
    ManualScheduler scheduler;
    output.holdSounds = false;
    waitFor(effect.setSpeed(1.5));
    waitFor(effect.setVolume(0.25));
    waitFor(effect.preview(SoundProduct::products().at(3), true, scheduler));
    ASSERT_EQ(output.played.size(), 1);
    EXPECT_EQ(QFileInfo(output.played.at(0).file).fileName(), QStringLiteral("key_0.wav"));
    EXPECT_EQ(output.played.at(0).settings.rate, 1.5);
    EXPECT_EQ(output.played.at(0).settings.volume, 0.25);
    EXPECT_EQ(output.released, 0) << "the preview's player outlives the preview call";
    // Together with the next step this pins the release to exactly 3000 ms after the preview.
    scheduler.advance(2999);
    EXPECT_EQ(output.released, 0) << "the first sound is not cut off";
    scheduler.advance(1);
    EXPECT_EQ(output.released, 1);

    QStringList toasts;
    // Declared after the list, so it is destroyed first and its connection ends before the list
    // captured by the lambda is gone.
    QObject context;
    QObject::connect(Toasts::instance(), &Toasts::toastRequested, &context,
        [&toasts](const QString &text, Toasts::Kind, int) { toasts.append(text); });
    // No pack exists under this name. The preview must not throw but report the same message as a
    // missing archive, as a toast.
    waitFor(effect.preview(SoundProduct {QStringLiteral("kazoo"), QStringLiteral("卡祖笛"), true}, true));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("码字音效1：资源文件不存在")});
}

// Every pack the program carries opens with the pack password and gives Enter, Space and
// Backspace their own sounds.
TEST_F(SoundResourceTest, everyBundledPackOpens)
{
    for (const SoundProduct &product : SoundProduct::products()) {
        SCOPED_TRACE(product.name.toStdString());
        const QString zip = waitFor(SoundResource::packFile(product.name));
        const std::shared_ptr<SoundResource> resource = waitFor(decodeSoundResource(effect, zip));
        EXPECT_EQ(resource->name(), product.name);
        // The shared sounds come first and the three keys' own sounds after them, so an index of
        // at least nonUniqueCount means a sound of its own.
        EXPECT_EQ(resource->files().size(), resource->nonUniqueCount() + 3);
        for (const QString &label :
            {QStringLiteral("Return"), QStringLiteral("Space"), QStringLiteral("Backspace")})
            EXPECT_GE(resource->indexOf(label), resource->nonUniqueCount()) << label.toStdString();
    }
}

} // namespace
