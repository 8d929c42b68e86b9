#include "module/write/speech/ambient_output.h"
#include "module/write/speech/ambient_player.h"
#include "module/write/speech/ambient_sounds.h"
#include "module/write/speech/audio/audio_port.h"
#include "module/write/speech/environment_sound_manage.h"
#include "module/write/speech/qt_ambient_output.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "tool/log/common_log.h"
#include "util/app_exception.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// What the players asked of their outputs, in order ("play rain 0.5", "volume 0.2", "stop rain").
struct Calls
{
    QStringList lines;
    int outputs = 0;
    int alive = 0;
};

class RecordingOutput : public AmbientOutput
{
public:
    explicit RecordingOutput(std::shared_ptr<Calls> calls)
        : _calls(std::move(calls))
    {
        ++_calls->outputs;
        ++_calls->alive;
    }
    ~RecordingOutput() override { --_calls->alive; }

    void play(const QString &name, const QByteArray &wav, double volume) override
    {
        _name = name;
        _calls->lines << QStringLiteral("play %1 %2 %3").arg(name).arg(volume).arg(wav.size());
    }
    void setVolume(double volume) override { _calls->lines << QStringLiteral("volume %1").arg(volume); }
    void stop() override { _calls->lines << QStringLiteral("stop ") + _name; }

private:
    std::shared_ptr<Calls> _calls;
    QString _name;
};

class EnvironmentSoundTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        sounds().setOutputFactory([c = calls] { return std::make_unique<RecordingOutput>(c); });
        QObject::connect(&sounds(), &EnvironmentSoundManage::soundStatusChanged, &context,
            [this](SoundStatus status) { broadcasts << status; });
    }
    void TearDown() override
    {
        waitFor(sounds().releaseAudio());
        sounds().setOutputFactory(nullptr);
        ServicesTest::TearDown();
    }
    static EnvironmentSoundManage &sounds() { return EnvironmentSoundManage::getInstance(); }

    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    QList<SoundStatus> broadcasts;
    QObject context;
};

const int wavBytes = 44 + AmbientSounds::sampleRate * 4 * 2;

// An audio device that takes every format and whose outputs fail as they start.
class RefusingPort : public AudioPort
{
public:
    explicit RefusingPort(int &alive)
        : _alive(alive)
    {
        ++_alive;
    }
    ~RefusingPort() override { --_alive; }

    bool start(QIODevice *) override { return false; }
    void setVolume(double) override { }
    void stop() override { }

private:
    int &_alive;
};

class RefusingPart : public AudioPart
{
public:
    Check preferredFormat(AudioPortFormat *format) override
    {
        *format = {44100, 2};
        return Check::ok;
    }
    Check supports(const AudioPortFormat &) override { return Check::ok; }
    std::unique_ptr<AudioPort> open(const AudioPortFormat &, int, std::function<void()>) override
    {
        return std::make_unique<RefusingPort>(ports);
    }

    int ports = 0;
};

QString loggedText()
{
    CommonLog::flush();
    QFile log(CommonLog::currentLogFile());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

} // namespace

TEST_F(EnvironmentSoundTest, PlayersPlayTheirSoundAtTheirVolume)
{
    AmbientPlayer &rain = sounds().player(QStringLiteral("自然"), AmbientSounds::rain);
    EXPECT_EQ(&sounds().player(QStringLiteral("自然"), AmbientSounds::rain), &rain);
    rain.play(0.5);
    rain.setVolume(1.5);
    rain.setVolume(-1);
    AmbientPlayer &wind = sounds().player(QStringLiteral("自然"), AmbientSounds::wind);
    wind.play(2);
    wind.stop();
    wind.stop();
    EXPECT_TRUE(rain.isPlaying());
    EXPECT_FALSE(wind.isPlaying());
    EXPECT_EQ(calls->outputs, 2);
    EXPECT_EQ(calls->lines,
        QStringList({QStringLiteral("play rain 0.5 %1").arg(wavBytes), QStringLiteral("volume 1"),
            QStringLiteral("volume 0"), QStringLiteral("play wind 1 %1").arg(wavBytes),
            QStringLiteral("stop wind")}));
}

TEST_F(EnvironmentSoundTest, ASoundWeDoNotHaveIsRefused)
{
    AmbientPlayer &player = sounds().player(QStringLiteral("自然"), QStringLiteral("thunder"));
    try {
        player.play(1);
        ADD_FAILURE() << "played a sound that does not exist";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("没有这个环境音：thunder"));
    }
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(calls->lines.isEmpty());
}

TEST_F(EnvironmentSoundTest, ReleasingStopsEveryPlayerAndBroadcastsStop)
{
    sounds().player(QStringLiteral("自然"), AmbientSounds::rain).play(0.4);
    sounds().player(QStringLiteral("自然"), AmbientSounds::stream).play(0.4);
    sounds().player(QStringLiteral("城市"), AmbientSounds::wind).play(0.4);
    calls->lines.clear();
    waitFor(sounds().releaseAudio());
    EXPECT_TRUE(sounds().players().isEmpty());
    EXPECT_EQ(broadcasts, QList<SoundStatus>({SoundStatus::stop}));
    EXPECT_EQ(sounds().soundPlayStatus(), SoundStatus::stop);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls->alive, 0);
    QStringList stopped = calls->lines;
    stopped.sort();
    EXPECT_EQ(stopped,
        QStringList(
            {QStringLiteral("stop rain"), QStringLiteral("stop stream"), QStringLiteral("stop wind")}));
}

TEST_F(EnvironmentSoundTest, ReleasingNothingOnlyBroadcastsStop)
{
    waitFor(sounds().releaseAudio());
    EXPECT_EQ(broadcasts, QList<SoundStatus>({SoundStatus::stop}));
    EXPECT_TRUE(calls->lines.isEmpty());
}

TEST_F(EnvironmentSoundTest, OurSoundsAreLoopableWaves)
{
    for (const QString &name : AmbientSounds::names()) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray wav = AmbientSounds::wav(name);
        ASSERT_EQ(wav.size(), wavBytes);
        EXPECT_EQ(wav.left(4), QByteArray("RIFF"));
        EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), quint32(AmbientSounds::sampleRate));
        EXPECT_EQ(wav, AmbientSounds::wav(name));
        // Silent at both ends, so that the loop joins without a click; sound in between.
        EXPECT_EQ(qFromLittleEndian<qint16>(wav.constData() + 44), 0);
        EXPECT_EQ(qFromLittleEndian<qint16>(wav.constData() + wav.size() - 2), 0);
        int loud = 0;
        for (int i = 44; i < wav.size(); i += 2)
            loud = std::max(loud, std::abs(int(qFromLittleEndian<qint16>(wav.constData() + i))));
        EXPECT_GT(loud, 1000);
        EXPECT_LT(loud, 32767);
    }
    EXPECT_TRUE(AmbientSounds::wav(QStringLiteral("thunder")).isEmpty());
}

// With or without an audio device, playing, changing the volume and stopping never raise; a sound
// that cannot play is told in the log, one line for each play, and nothing is left playing.
TEST_F(EnvironmentSoundTest, ThePlatformOutputFailsSoftly)
{
    const auto logged = loggedText;
    const bool device = !QMediaDevices::defaultAudioOutput().isNull();
    QtAmbientOutput output;
    EXPECT_NO_THROW(output.play(AmbientSounds::rain, AmbientSounds::wav(AmbientSounds::rain), 0.3));
    EXPECT_EQ(output.isPlaying(), !logged().contains(QStringLiteral("环境音 rain: ")))
        << "a sound plays exactly when its start was not told as failed";
    EXPECT_NO_THROW(output.setVolume(0.1));
    QCoreApplication::processEvents();
    EXPECT_NO_THROW(output.stop());
    EXPECT_EQ(logged().count(QStringLiteral("环境音 rain: 没有音频输出设备")), device ? 0 : 1);

    EXPECT_NO_THROW(output.play(AmbientSounds::rain, QByteArray("not a wave"), 0.3));
    EXPECT_NO_THROW(output.setVolume(0.5));
    EXPECT_FALSE(output.isPlaying()) << "a sound that is no wave plays nothing";
    EXPECT_EQ(logged().count(QStringLiteral("环境音 rain: 不是可播放的声音")), 1);
    EXPECT_NO_THROW(output.play(AmbientSounds::rain, QByteArray(), 0.3));
    EXPECT_EQ(logged().count(QStringLiteral("环境音 rain: 不是可播放的声音")), 2);
    EXPECT_NO_THROW(output.stop());
    EXPECT_NO_THROW(output.stop());
    EXPECT_FALSE(output.isPlaying());
}

// An output whose device fails as it starts plays nothing, keeps no port and says so once.
TEST_F(EnvironmentSoundTest, AnOutputThatFailsToStartPlaysNothing)
{
    RefusingPart part;
    QtAmbientOutput output(&part);
    const QString failed = QStringLiteral("环境音 rain: 音频输出失败");
    const qsizetype before = loggedText().count(failed);
    output.play(AmbientSounds::rain, AmbientSounds::wav(AmbientSounds::rain), 0.3);
    EXPECT_FALSE(output.isPlaying());
    EXPECT_EQ(part.ports, 0) << "the failed port is let go";
    EXPECT_EQ(loggedText().count(failed), before + 1);
    EXPECT_NO_THROW(output.setVolume(0.5));
}

// The samples of a loop come round again and again, whatever size the sink asks for.
TEST(LoopingPcmTest, ReadsItsSamplesRoundAndRound)
{
    LoopingPcm pcm(QByteArray("abcd"));
    ASSERT_TRUE(pcm.open(QIODevice::ReadOnly));
    EXPECT_EQ(pcm.bytesAvailable(), 4);
    EXPECT_EQ(pcm.read(3), QByteArray("abc"));
    EXPECT_EQ(pcm.read(7), QByteArray("dabcdab"));
    EXPECT_EQ(pcm.read(2), QByteArray("cd"));
    EXPECT_GT(pcm.bytesAvailable(), 0) << "a loop never runs dry";

    LoopingPcm silent {QByteArray()};
    ASSERT_TRUE(silent.open(QIODevice::ReadOnly));
    EXPECT_EQ(silent.bytesAvailable(), 0);
    EXPECT_EQ(silent.read(8), QByteArray());
}
