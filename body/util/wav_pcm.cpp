/*
 * Walks the chunks of a WAV file, keeps the format when it passes and returns at the first "data"
 * chunk, with 8-bit samples widened to 16 bits.
 */
#include "util/wav_pcm.h"

#include <QtEndian>

#include <algorithm>

std::optional<WavPcm> WavPcm::parse(const QByteArray &wav)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return std::nullopt;
    const char *d = wav.constData();
    qsizetype at = 12;
    bool haveFormat = false;
    quint16 bits = 0;
    WavPcm pcm;
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        const qsizetype size = qFromLittleEndian<quint32>(d + at + 4);
        const qsizetype body = at + 8;
        if (size > wav.size() - body) {
            // A cut-short file: its samples as far as they go, nothing else.
            if (id != "data")
                return std::nullopt;
        }
        const qsizetype length = std::min(size, wav.size() - body);
        if (id == "fmt ") {
            if (length < 16)
                return std::nullopt;
            const quint16 kind = qFromLittleEndian<quint16>(d + body);
            pcm.channels = qFromLittleEndian<quint16>(d + body + 2);
            pcm.sampleRate = int(qFromLittleEndian<quint32>(d + body + 4));
            bits = qFromLittleEndian<quint16>(d + body + 14);
            // A rate too large for int has turned negative by now and fails the lower bound.
            if (kind != 1 || (bits != 8 && bits != 16) || pcm.channels < 1 || pcm.channels > 2
                || pcm.sampleRate < 4000 || pcm.sampleRate > 192000)
                return std::nullopt;
            haveFormat = true;
        } else if (id == "data") {
            // Without a format, channels and bits are still 0 and the frame size below would
            // divide by zero.
            if (!haveFormat)
                return std::nullopt;
            const qsizetype frame = pcm.channels * (bits / 8);
            // Counts samples of whole frames only: 10 bytes of 16-bit stereo make 2 frames of 4
            // bytes, so 4 samples, and the last 2 bytes are dropped.
            const qsizetype count = length / frame * pcm.channels;
            if (count == 0)
                return std::nullopt;
            if (bits == 16) {
                pcm.samples = wav.mid(body, count * 2);
            } else {
                pcm.samples.resize(count * 2);
                for (qsizetype i = 0; i < count; ++i) {
                    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and
                    // 255 becomes 32512.
                    const auto value = qint16((int(quint8(d[body + i])) - 128) * 256);
                    qToLittleEndian<qint16>(value, pcm.samples.data() + i * 2);
                }
            }
            return pcm;
        }
        // Chunks are padded to an even length.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}
