/*
 * Computes the loops in two stages: a generator fills a vector of doubles from a freshly seeded
 * noise source, then a packer fades the ends, scales to 16 bits and puts a 44-byte header in
 * front. Nothing is cached, so a request for a known name recomputes all 64000 samples.
 */
#include "ambient_sounds.h"

#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr int seconds = 4;

// A fixed generator so that a sound is the same on every start.
class Noise
{
public:
    explicit Noise(std::uint32_t seed)
        : _state(seed)
    { }
    // White noise on -1…1.
    double next()
    {
        // A xorshift step. A state of zero would stay zero for good, so a seed must not be zero.
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return double(_state) / double(UINT32_MAX) * 2 - 1;
    }

private:
    std::uint32_t _state;
};

std::vector<double> rainSamples(int count)
{
    // Bright noise with a slow swell.
    Noise noise(0x2545f491u);
    std::vector<double> out(count);
    double low = 0;
    for (int i = 0; i < count; ++i) {
        const double white = noise.next();
        // The running low-pass moves a fifth of the way to each new sample; subtracting it from
        // the white noise leaves the bright part.
        low += 0.2 * (white - low);
        // One full sine period per loop, between 0.5 and 1, so the level at the end meets the
        // level at the start.
        const double swell = 0.75 + 0.25 * std::sin(2 * std::numbers::pi * i / count);
        out[i] = 0.35 * (white - low) * swell;
    }
    return out;
}

std::vector<double> windSamples(int count)
{
    // Brown noise, rising and falling twice per loop.
    Noise noise(0x9e3779b9u);
    std::vector<double> out(count);
    double brown = 0;
    for (int i = 0; i < count; ++i) {
        // The factor 0.995 pulls the running sum back toward zero; without it the sum would drift
        // away.
        brown = 0.995 * brown + 0.03 * noise.next();
        const double gust = 0.6 + 0.4 * std::sin(4 * std::numbers::pi * i / count);
        out[i] = std::clamp(brown * 2.5 * gust, -0.9, 0.9);
    }
    return out;
}

std::vector<double> streamSamples(int count)
{
    // Soft noise with small bubbling tones.
    Noise noise(0x7f4a7c15u);
    std::vector<double> out(count);
    double low = 0;
    for (int i = 0; i < count; ++i) {
        low += 0.05 * (noise.next() - low);
        const double t = double(i) / AmbientSounds::sampleRate;
        // The tone wavers around 520 Hz under a pulse that repeats three times a second. The
        // eighth power narrows the pulse: it is full at t = 1/6 s and near silence for much of the
        // cycle.
        const double bubble = std::sin(2 * std::numbers::pi * (520 + 80 * std::sin(7 * t)) * t)
            * std::pow(std::sin(std::numbers::pi * std::fmod(t * 3, 1.0)), 8);
        out[i] = 0.6 * low + 0.08 * bubble;
    }
    return out;
}

QByteArray toWav(const std::vector<double> &samples)
{
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray wav;
    wav.reserve(44 + int(dataBytes));
    auto put32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto put16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF", 4);
    // The size of what follows these first eight bytes: 128000 data bytes give 128036.
    put32(36 + dataBytes);
    wav.append("WAVEfmt ", 8);
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(AmbientSounds::sampleRate);
    // Bytes per second: two for each mono sample. The next two fields are the bytes per frame and
    // the bits per sample.
    put32(AmbientSounds::sampleRate * 2);
    put16(2);
    put16(16);
    wav.append("data", 4);
    put32(dataBytes);
    // Fade both ends over 50 ms so that the loop joins without a click.
    const int fade = AmbientSounds::sampleRate / 20;
    const int count = int(samples.size());
    for (int i = 0; i < count; ++i) {
        double gain = 1;
        // The fade covers 800 samples: the first and the last get gain 0, sample 400 gets 0.5.
        if (i < fade)
            gain = double(i) / fade;
        else if (count - 1 - i < fade)
            gain = double(count - 1 - i) / fade;
        put16(quint16(qint16(std::lround(std::clamp(samples[i] * gain, -1.0, 1.0) * 32767))));
    }
    return wav;
}

} // namespace

QStringList AmbientSounds::names()
{
    return {rain, wind, stream};
}

QByteArray AmbientSounds::wav(const QString &name)
{
    const int count = sampleRate * seconds;
    if (name == rain)
        return toWav(rainSamples(count));
    if (name == wind)
        return toWav(windSamples(count));
    if (name == stream)
        return toWav(streamSamples(count));
    return {};
}
