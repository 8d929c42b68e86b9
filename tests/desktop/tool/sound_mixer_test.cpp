/*
 * Checks how the mixer adds sounds into one stream of 16-bit samples and how it converts a sound
 * to a stream's format. The helpers turn lists of numbers into PCM bytes and back, so expectations
 * read as sample values. The first three tests start sounds on a mixer and then read; a read moves
 * the stream on, so the order of reads matters. The last test calls the static conversion without
 * a mixer.
 */
#include "desktop/tool/sound/sound_mixer.h"

#include <QtEndian>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

QByteArray pcm(const std::vector<qint16> &values)
{
    QByteArray out(qsizetype(values.size()) * 2, Qt::Uninitialized);
    for (std::size_t i = 0; i < values.size(); ++i)
        qToLittleEndian<qint16>(values[i], out.data() + i * 2);
    return out;
}

std::vector<qint16> values(const QByteArray &bytes)
{
    std::vector<qint16> out;
    // The bound i + 1 drops an odd last byte instead of reading past the end: 5 bytes give 2
    // samples.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(qFromLittleEndian<qint16>(bytes.constData() + i));
    return out;
}

std::vector<qint16> readSamples(SoundMixer &mixer, int count)
{
    // The count is in samples over all channels, not in frames: with two channels a count of 2
    // reads one frame.
    return values(mixer.read(qint64(count) * 2));
}

std::shared_ptr<const QByteArray> shared(const std::vector<qint16> &samples)
{
    return std::make_shared<const QByteArray>(pcm(samples));
}

TEST(SoundMixerTest, AddsTheSoundingSoundsAndReadsSilenceWhenNothingSounds)
{
    SoundMixer mixer(8000, 1, 8);
    EXPECT_EQ(readSamples(mixer, 3), (std::vector<qint16> {0, 0, 0})) << "idle: silence, never the end";

    // First position: 1000 + 10 * 0.5 + 32000 = 33005, held at 32767. Second: 200 + 20 * 0.5 -
    // 32000 = -31790.
    const quint64 first = mixer.start(shared({1000, 200, 300}), 1.0);
    const quint64 second = mixer.start(shared({10, 20}), 0.5);
    const quint64 loud = mixer.start(shared({32000, -32000}), 1.0);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(mixer.playing(), 3);
    // Added with their volumes, held within 16 bits.
    EXPECT_EQ(readSamples(mixer, 2), (std::vector<qint16> {32767, -31790}));
    EXPECT_FALSE(mixer.isPlaying(second));
    EXPECT_FALSE(mixer.isPlaying(loud));
    EXPECT_TRUE(mixer.isPlaying(first));
    EXPECT_EQ(readSamples(mixer, 3), (std::vector<qint16> {300, 0, 0}));
    EXPECT_FALSE(mixer.isPlaying(first));
    EXPECT_EQ(mixer.playing(), 0);

    EXPECT_EQ(mixer.start(shared({}), 1.0), 0u) << "an empty sound does not play";
    EXPECT_EQ(mixer.start(nullptr, 1.0), 0u);
}

TEST(SoundMixerTest, ASoundBeyondTheMostThatSoundAtOnceCutsTheOldestShort)
{
    SoundMixer mixer(8000, 2, 3);
    std::vector<quint64> ids;
    // Nothing is read while these start, so a sound can stop only by being cut, not by running
    // out.
    for (int i = 1; i <= 10; ++i)
        ids.push_back(mixer.start(shared(std::vector<qint16>(400, qint16(i))), 1.0));
    EXPECT_EQ(mixer.playing(), 3);
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(mixer.isPlaying(ids[std::size_t(i)])) << "press " << i + 1;
    for (int i = 7; i < 10; ++i)
        EXPECT_TRUE(mixer.isPlaying(ids[std::size_t(i)])) << "press " << i + 1;
    EXPECT_EQ(readSamples(mixer, 2), (std::vector<qint16> {8 + 9 + 10, 8 + 9 + 10}));
}

TEST(SoundMixerTest, ReadsWholeFramesOnly)
{
    SoundMixer mixer(8000, 2, 8);
    mixer.start(shared({1, 2, 3, 4}), 1.0);
    char buffer[7];
    EXPECT_EQ(mixer.read(buffer, 7), 4) << "one frame of two 16-bit samples is 4 bytes";
    // The 3 spare bytes of the buffer took nothing from the stream: the next read goes on at
    // sample 3.
    EXPECT_EQ(readSamples(mixer, 2), (std::vector<qint16> {3, 4}));
    EXPECT_GT(mixer.bytesAvailable(), 0) << "the sink must always find something to read";
}

struct FitCase
{
    std::string name;
    WavPcm sound;
    double rate;
    int sampleRate;
    int channels;
    std::vector<qint16> expected;
};

TEST(SoundMixerTest, FitsASoundToTheStreamsFormatAndSpeed)
{
    const WavPcm mono {8000, 1, pcm({0, 100, 200, 300})};
    const WavPcm stereo {8000, 2, pcm({100, 300, -100, -300})};
    // At a step of 0.5 the positions 0 to 3 give 7 values, not 8, since nothing follows the last
    // sample to blend with. Two channels become their mean: (100 + 300) / 2 = 200.
    const FitCase cases[] = {
        {"same format, normal speed", mono, 1.0, 8000, 1, {0, 100, 200, 300}},
        {"one channel into two", mono, 1.0, 8000, 2, {0, 0, 100, 100, 200, 200, 300, 300}},
        {"two channels into one", stereo, 1.0, 8000, 1, {200, -200}},
        {"twice the rate: values between the samples", mono, 1.0, 16000, 1, {0, 50, 100, 150, 200, 250, 300}},
        {"double speed", mono, 2.0, 8000, 1, {0, 200}},
        {"half speed", mono, 0.5, 8000, 1, {0, 50, 100, 150, 200, 250, 300}},
        {"no samples", WavPcm {8000, 1, {}}, 1.0, 8000, 1, {}},
        {"no speed", mono, 0.0, 8000, 1, {}},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(values(SoundMixer::fit(c.sound, c.rate, c.sampleRate, c.channels)), c.expected);
    }
}

} // namespace
