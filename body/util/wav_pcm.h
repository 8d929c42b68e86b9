#pragma once

#include <QByteArray>

#include <optional>

// The samples of a WAV file as signed 16-bit little-endian PCM, interleaved by channel. Reads
// uncompressed 8-bit and 16-bit files of one or two channels; the chunks are walked, so a "LIST" or
// "fact" chunk before the samples is skipped.
struct WavPcm
{
    int sampleRate = 0;
    int channels = 0;
    QByteArray samples;

    int frames() const { return channels > 0 ? int(samples.size() / (2 * channels)) : 0; }

    // None when the bytes are not such a file, or hold no samples.
    static std::optional<WavPcm> parse(const QByteArray &wav);
};
