#pragma once

#include "util/wav_pcm.h"

#include <QIODevice>

#include <memory>
#include <vector>

// The one stream the audio output reads: the short sounds that are sounding, added together as
// signed 16-bit PCM in one format. At most `maxVoices` sound at once; a new one beyond that takes
// the place of the oldest. With nothing sounding it reads silence, so the stream never runs dry.
// Open for reading from the start.
class SoundMixer : public QIODevice
{
public:
    SoundMixer(int sampleRate, int channels, int maxVoices, QObject *parent = nullptr);

    int sampleRate() const { return _sampleRate; }
    int channels() const { return _channels; }

    // Starts the samples (in the mixer's format) at the volume (0…1); returns the playback's id,
    // never 0.
    quint64 start(std::shared_ptr<const QByteArray> samples, double volume);
    bool isPlaying(quint64 id) const;
    int playing() const { return int(_voices.size()); }

    // The sound in the mixer's format: resampled so that it plays `rate` times as fast (and as
    // high), its channels copied or averaged.
    static QByteArray fit(const WavPcm &sound, double rate, int sampleRate, int channels);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    struct Voice
    {
        quint64 id;
        std::shared_ptr<const QByteArray> samples;
        int gain; // of 1024
        qsizetype at = 0;
    };

    int _sampleRate;
    int _channels;
    int _maxVoices;
    quint64 _nextId = 1;
    std::vector<Voice> _voices;
    std::vector<int> _sum;
};
