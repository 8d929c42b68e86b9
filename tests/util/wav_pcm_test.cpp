/*
 * Builds small WAV files in memory, byte by byte, and checks what WavPcm::parse makes of them.
 * samples16() and format() produce chunk bodies, chunk() puts a name and a size before a body, and
 * riff() wraps the chunks in the file header. The table can thus bend one detail at a time, such
 * as a false size or an unusual order. Files that cannot be used must give an empty optional.
 */
#include "util/wav_pcm.h"

#include <QtEndian>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

QByteArray le32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

QByteArray le16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

// A `declared` of zero or more is written as the size in place of the real one, to fake a damaged
// file. Otherwise an odd body gets a padding byte that the size leaves out: "abc" declares 3 but
// takes up 4 bytes.
QByteArray chunk(const char *id, const QByteArray &body, qsizetype declared = -1)
{
    QByteArray out = QByteArray(id) + le32(quint32(declared < 0 ? body.size() : declared)) + body;
    if (declared < 0 && body.size() % 2)
        out.append('\0');
    return out;
}

// Gives the 16 bytes of a plain format body. The byte rate and frame size are derived: 48000 Hz, 2
// channels and 16 bits give 192000 bytes a second and 4 a frame.
QByteArray format(quint16 kind, quint16 channels, quint32 rate, quint16 bits)
{
    return le16(kind) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8)
        + le16(quint16(channels * bits / 8)) + le16(bits);
}

QByteArray samples16(const std::vector<qint16> &values)
{
    QByteArray out;
    for (const qint16 v : values)
        out += le16(quint16(v));
    return out;
}

QByteArray riff(const QByteArray &chunks)
{
    // The 4 counts the "WAVE" tag, which belongs to the declared size, while "RIFF" and the size
    // field do not.
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

struct Case
{
    std::string name;
    QByteArray wav;
    bool readable;
    int sampleRate = 0;
    int channels = 0;
    std::vector<qint16> samples {};
};

TEST(WavPcmTest, ReadsTheSamplesOfPlainWavFilesAndRefusesTheRest)
{
    const QByteArray mono = samples16({0, 1000, -1000, 32767, -32768});
    // Two rows need arithmetic. An 8-bit sample has its middle at 0x80, so 0xff becomes (255 -
    // 128) * 256 = 32512. The cut file holds three samples, 6 bytes, of the 400 declared; a stereo
    // frame takes 4, so the third sample is dropped.
    const Case cases[] = {
        {"16-bit mono", riff(chunk("fmt ", format(1, 1, 22050, 16)) + chunk("data", mono)), true, 22050, 1,
            {0, 1000, -1000, 32767, -32768}},
        {"16-bit stereo",
            riff(chunk("fmt ", format(1, 2, 48000, 16)) + chunk("data", samples16({1, -1, 2, -2}))), true,
            48000, 2, {1, -1, 2, -2}},
        {"8-bit samples become 16-bit",
            riff(chunk("fmt ", format(1, 1, 8000, 8)) + chunk("data", QByteArray("\x80\xff\x00", 3))), true,
            8000, 1, {0, 127 * 256, -128 * 256}},
        {"chunks before the samples are skipped (one of odd length)",
            riff(chunk("fmt ", format(1, 1, 44100, 16)) + chunk("LIST", QByteArray("abc"))
                + chunk("fact", le32(2)) + chunk("data", samples16({5, 6}))),
            true, 44100, 1, {5, 6}},
        {"a longer format chunk",
            riff(chunk("fmt ", format(1, 1, 44100, 16) + le16(0)) + chunk("data", samples16({7}))), true,
            44100, 1, {7}},
        {"cut short: the whole frames that are there",
            riff(chunk("fmt ", format(1, 2, 44100, 16)) + chunk("data", samples16({1, 2, 3}), 400)), true,
            44100, 2, {1, 2}},
        {"float samples", riff(chunk("fmt ", format(3, 1, 44100, 32)) + chunk("data", le32(0))), false},
        {"24-bit samples", riff(chunk("fmt ", format(1, 1, 44100, 24)) + chunk("data", QByteArray(6, '\0'))),
            false},
        {"six channels", riff(chunk("fmt ", format(1, 6, 44100, 16)) + chunk("data", QByteArray(12, '\0'))),
            false},
        {"no samples", riff(chunk("fmt ", format(1, 1, 44100, 16)) + chunk("data", {})), false},
        {"samples before the format", riff(chunk("data", mono) + chunk("fmt ", format(1, 1, 44100, 16))),
            false},
        {"no data chunk", riff(chunk("fmt ", format(1, 1, 44100, 16))), false},
        {"format chunk cut short", riff(chunk("fmt ", format(1, 1, 44100, 16).left(10))), false},
        {"a chunk longer than the file",
            riff(chunk("fmt ", format(1, 1, 44100, 16), 4000) + chunk("data", mono)), false},
        {"rate zero", riff(chunk("fmt ", format(1, 1, 0, 16)) + chunk("data", mono)), false},
        {"not a RIFF file", QByteArray("not a wave"), false},
        {"a RIFF file of another kind", "RIFF" + le32(4) + "AVI " + chunk("data", mono), false},
        {"empty", QByteArray(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<WavPcm> read = WavPcm::parse(c.wav);
        // Stops the test at a mismatch, since the fields below can be read only from a filled
        // optional.
        ASSERT_EQ(read.has_value(), c.readable);
        if (!read)
            continue;
        EXPECT_EQ(read->sampleRate, c.sampleRate);
        EXPECT_EQ(read->channels, c.channels);
        // Samples are compared as little-endian bytes, the form parse() hands them over in.
        EXPECT_EQ(read->samples, samples16(c.samples));
        EXPECT_EQ(read->frames(), int(c.samples.size()) / c.channels);
    }
}

} // namespace
