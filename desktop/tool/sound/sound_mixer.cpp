/*
 * Mixes the sounds that are playing into one stream of 16-bit little-endian samples, at the moment
 * the reader asks for them. A start appends a voice; each read adds the next stretch of every
 * voice to a sum, moves the voices on, drops the finished ones and writes the clipped result.
 * Sounds are brought to the stream's rate and channels beforehand by fit(), so a read only scales
 * and adds.
 */
#include "desktop/tool/sound/sound_mixer.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

SoundMixer::SoundMixer(int sampleRate, int channels, int maxVoices, QObject *parent)
    : QIODevice(parent)
    , _sampleRate(sampleRate)
    , _channels(channels)
    , _maxVoices(std::max(1, maxVoices))
{
    // Unbuffered: a buffer would mix ahead and delay every press.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

quint64 SoundMixer::start(std::shared_ptr<const QByteArray> samples, double volume)
{
    if (!samples || samples->isEmpty())
        return 0;
    // Voices stand in the order they were started, so the first is the oldest.
    if (int(_voices.size()) >= _maxVoices)
        _voices.erase(_voices.begin());
    const quint64 id = _nextId++;
    // The volume becomes a whole number of 1024ths, 0.5 giving 512, which keeps the mixing in
    // integers.
    _voices.push_back(Voice {id, std::move(samples), int(std::lround(std::clamp(volume, 0.0, 1.0) * 1024))});
    return id;
}

bool SoundMixer::isPlaying(quint64 id) const
{
    return std::any_of(_voices.begin(), _voices.end(), [id](const Voice &voice) { return voice.id == id; });
}

qint64 SoundMixer::bytesAvailable() const
{
    // One second of sound is always on offer, 192000 bytes at 48000 Hz in stereo, so the reader
    // keeps asking during silence.
    return qint64(_sampleRate) * _channels * 2 + QIODevice::bytesAvailable();
}

qint64 SoundMixer::readData(char *data, qint64 maxSize)
{
    const qint64 frame = qint64(_channels) * 2;
    // Whole frames only: a stereo frame is 4 bytes, so a request for 1023 is answered with 1020.
    const qint64 size = maxSize / frame * frame;
    const qsizetype count = qsizetype(size / 2);
    _sum.assign(std::size_t(count), 0);
    for (Voice &voice : _voices) {
        const char *from = voice.samples->constData();
        // Positions count single samples, not frames or bytes. Past a voice's end nothing is
        // added, and the sum keeps what the others gave.
        const qsizetype n = std::min(count, voice.samples->size() / 2 - voice.at);
        for (qsizetype i = 0; i < n; ++i)
            _sum[std::size_t(i)] += qFromLittleEndian<qint16>(from + (voice.at + i) * 2) * voice.gain;
        voice.at += n;
    }
    std::erase_if(_voices, [](const Voice &voice) { return voice.at * 2 >= voice.samples->size(); });
    for (qsizetype i = 0; i < count; ++i) {
        // Takes the 1024 of the gain out again and clips: two samples of 20000 at full volume make
        // 40000, written as 32767.
        const int value = std::clamp(_sum[std::size_t(i)] / 1024, -32768, 32767);
        qToLittleEndian<qint16>(qint16(value), data + i * 2);
    }
    return size;
}

QByteArray SoundMixer::fit(const WavPcm &sound, double rate, int sampleRate, int channels)
{
    const int frames = sound.frames();
    if (frames == 0 || rate <= 0 || sampleRate <= 0 || channels < 1)
        return {};
    // Input frames to advance for one output frame. From 22050 to 44100 Hz at rate 1 the step is
    // 0.5, and 5 input frames give floor(4 / 0.5) + 1 = 9.
    const double step = double(sound.sampleRate) * rate / sampleRate;
    const auto outFrames = qsizetype(std::floor((frames - 1) / step)) + 1;
    const char *in = sound.samples.constData();
    const auto sample = [&](int at, int channel) {
        return double(qFromLittleEndian<qint16>(in + (qsizetype(at) * sound.channels + channel) * 2));
    };
    // One input channel's value at the frame position, between its two neighbours.
    const auto valueAt = [&](double position, int channel) {
        const int left = int(position);
        const int right = std::min(left + 1, frames - 1);
        const double part = position - left;
        return sample(left, channel) * (1 - part) + sample(right, channel) * part;
    };
    QByteArray out(outFrames * channels * 2, Qt::Uninitialized);
    for (qsizetype f = 0; f < outFrames; ++f) {
        // Rounding in the product must not carry the position past the last input frame.
        const double position = std::min(f * step, double(frames - 1));
        for (int c = 0; c < channels; ++c) {
            // With equal counts the channels go across one to one. A mono sound is copied to every
            // output channel; otherwise the first two input channels are averaged.
            double value = 0;
            if (sound.channels == channels)
                value = valueAt(position, c);
            else if (sound.channels == 1)
                value = valueAt(position, 0);
            else
                value = (valueAt(position, 0) + valueAt(position, 1)) / 2; // two into one
            const auto rounded = qint16(std::clamp(std::lround(value), -32768L, 32767L));
            qToLittleEndian<qint16>(rounded, out.data() + (f * channels + c) * 2);
        }
    }
    return out;
}
