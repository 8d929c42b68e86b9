// corvane_sound_pack_maker <output folder>: writes one archive per typing-sound pack, named like the
// pack, with "<pack>/scheme.json" and its WAV files, all synthesised here.

#include "module/sound/pack_archive.h"
#include "module/sound/sound_product.h"
#include "tool/config/app_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Samples per second of each generated WAV; hit lengths, the pitch step and the decay are all
// computed from it.
constexpr int sampleRate = 22050;

// One synthesised hit: a tone gliding from `from` to `to` Hz mixed with noise, under an exponential
// decay.
struct Hit
{
    // The pitch moves in a straight line between the two over the hit's length; from 300 to 900 it
    // is at 600 halfway.
    double from;
    double to;
    double noise; // 0 tone only, 1 noise only
    // Time in which the loudness falls to about 37 percent (1/e); it may be much shorter than the
    // length.
    double decayMs;
    double lengthMs;
    double gain = 0.6;
};

// Renders a hit sample by sample and puts a 44-byte WAV header in front. The noise comes from the
// seed alone, so the same hit and seed give the same samples on each run.
QByteArray wavOf(const Hit &hit, quint32 seed)
{
    // A hit of 70 ms gives 22050 * 70 / 1000 = 1543 samples after cutting the fraction, or 3086
    // bytes at two bytes each.
    const int samples = int(sampleRate * hit.lengthMs / 1000.0);
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    double phase = 0;
    double lowPassed = 0;
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / samples;
        const double freq = hit.from + (hit.to - hit.from) * t;
        // The phase is summed up step by step, because multiplying a changing frequency by the
        // time would give the wrong pitch during a glide.
        phase += 2 * std::numbers::pi * freq / sampleRate;
        // A linear congruential generator that relies on quint32 wrapping around.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits are scaled to the range from -1 up to just below 1.
        const double white = double(seed >> 8) / double(1u << 24) * 2 - 1;
        // A one-pole low-pass: the value moves 35 percent of the way to each new noise sample,
        // which dulls the hiss.
        lowPassed += 0.35 * (white - lowPassed);
        // The decay is multiplied by a ramp over the first 40 samples (about 1.8 ms), so the sound
        // starts from zero without a click.
        const double envelope
            = std::exp(-double(i) * 1000.0 / sampleRate / hit.decayMs) * std::min(1.0, i / 40.0);
        const double value
            = hit.gain * envelope * ((1 - hit.noise) * std::sin(phase) + hit.noise * lowPassed);
        // Clamping comes before the conversion, since a value outside qint16 could not be stored;
        // 32000 leaves a little room below 32767.
        qToLittleEndian<qint16>(qint16(std::clamp(value, -1.0, 1.0) * 32000), pcm.data() + i * 2);
    }
    QByteArray wav;
    const auto put32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    const auto put16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    // The size excludes the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
    // data chunk's head make 36, so 3086 bytes of sound give 3122.
    put32(quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(sampleRate);
    // Bytes per second: one channel of two bytes per sample. The next two fields are the bytes per
    // frame and the bits per sample.
    put32(sampleRate * 2);
    put16(2);
    put16(16);
    wav.append("data");
    put32(quint32(pcm.size()));
    return wav + pcm;
}

// The character of each pack: its shared key sound, and the sounds of Enter, Space and Backspace.
struct Voice
{
    Hit key;
    Hit enter;
    Hit space;
    Hit backspace;
};

// Each row lists from, to, noise, decay and length for key, Enter, Space and Backspace in that
// order; gain keeps its default. A falling pair such as drum's 180 to 50 sounds like a thump, a
// rising one such as bubble's 300 to 900 like a pop.
Voice voiceOf(const QString &pack)
{
    if (pack == QStringLiteral("bubble"))
        return {{300, 900, 0.0, 25, 70}, {200, 1200, 0.0, 45, 140}, {180, 500, 0.0, 35, 90},
            {900, 300, 0.0, 25, 70}};
    if (pack == QStringLiteral("sword"))
        return {{2400, 900, 0.7, 35, 110}, {3200, 400, 0.8, 80, 260}, {1500, 600, 0.8, 50, 150},
            {600, 2000, 0.7, 35, 110}};
    if (pack == QStringLiteral("typewriter"))
        return {{1800, 1700, 0.85, 6, 45}, {2093, 2093, 0.1, 120, 400}, {900, 850, 0.9, 10, 60},
            {1400, 1300, 0.85, 8, 50}};
    if (pack == QStringLiteral("drum"))
        return {{180, 50, 0.15, 40, 160}, {220, 45, 0.3, 90, 300}, {400, 380, 0.9, 30, 140},
            {300, 90, 0.2, 40, 160}};
    if (pack == QStringLiteral("star_wars"))
        return {{1600, 300, 0.05, 40, 120}, {2200, 150, 0.05, 90, 280}, {110, 95, 0.2, 120, 260},
            {300, 1600, 0.05, 40, 120}};
    if (pack == QStringLiteral("mechanical"))
        return {{3200, 2600, 0.75, 5, 40}, {2400, 2000, 0.75, 9, 60}, {1600, 1300, 0.8, 10, 65},
            {2800, 2300, 0.75, 6, 45}};
    if (pack == QStringLiteral("cherry_g80_3000"))
        return {{2600, 2400, 0.7, 7, 45}, {1900, 1800, 0.7, 12, 70}, {1200, 1100, 0.75, 14, 80},
            {2300, 2200, 0.7, 8, 50}};
    // A pack name not listed above gets this voice, so a new product still yields an archive.
    return {{3600, 3300, 0.6, 4, 35}, {2800, 2500, 0.65, 8, 55}, {1700, 1500, 0.7, 10, 60},
        {3300, 3000, 0.6, 5, 40}};
}

// The numbers are positions in the file list. With 5 shared sounds, 0 to 4 are the key sounds,
// Return and Enter share 5, Space is 6 and Backspace 7, so the caller must add the files in
// exactly that order.
QByteArray schemeOf(const SoundProduct &product, const QStringList &files, int shared)
{
    QByteArray list;
    for (const QString &file : files)
        list += (list.isEmpty() ? "\"" : ",\"") + file.toUtf8() + "\"";
    return "{\"name\":\"" + product.name.toUtf8() + "\",\"displayName\":\"" + product.displayName.toUtf8()
        + "\",\"files\":[" + list + "],\"nonUniqueCount\":" + QByteArray::number(shared)
        + ",\"keyAudioMap\":{\"Return\":" + QByteArray::number(shared)
        + ",\"Enter\":" + QByteArray::number(shared) + ",\"Space\":" + QByteArray::number(shared + 1)
        + ",\"Backspace\":" + QByteArray::number(shared + 2) + "}}";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane_sound_pack_maker <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    const QByteArray password = AppConfig::soundPackPassword().toUtf8();
    constexpr int shared = 5;
    for (const SoundProduct &product : SoundProduct::products()) {
        const Voice voice = voiceOf(product.name);
        QList<QPair<QString, QByteArray>> entries = {{product.name + QLatin1Char('/'), QByteArray()}};
        QStringList files;
        const auto add = [&](const QString &file, const QByteArray &wav) {
            files.append(file);
            entries.append({product.name + QLatin1Char('/') + file, wav});
        };
        // The shared key sounds differ a little in pitch, so a run of keys does not drone.
        for (int i = 0; i < shared; ++i) {
            Hit hit = voice.key;
            // The integer division gives 2, so i from 0 to 4 scales the pitch by 0.88, 0.94, 1.0,
            // 1.06 and 1.12.
            const double detune = 1.0 + 0.06 * (i - shared / 2);
            hit.from *= detune;
            hit.to *= detune;
            add(QStringLiteral("key_%1.wav").arg(i), wavOf(hit, 17u + quint32(i)));
        }
        add(QStringLiteral("enter.wav"), wavOf(voice.enter, 101u));
        add(QStringLiteral("space.wav"), wavOf(voice.space, 202u));
        add(QStringLiteral("backspace.wav"), wavOf(voice.backspace, 303u));
        // The scheme needs the complete file list, so it is made last and then inserted right
        // behind the folder entry.
        entries.insert(1, {product.name + QStringLiteral("/scheme.json"), schemeOf(product, files, shared)});
        // The first pack that cannot be written ends the run with code 1; archives finished before
        // it stay in place.
        if (!writePackArchive(out.filePath(product.name), entries, password)) {
            std::fprintf(stderr, "corvane_sound_pack_maker: cannot write %s\n",
                qPrintable(out.filePath(product.name)));
            return 1;
        }
    }
    return 0;
}
