#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// Turns the bytes of one text file into text: UTF-8 or GBK, chosen once by check(). A malformed
// sequence becomes U+FFFD in either; decoding never fails.
class Decoder
{
public:
    enum class Charset { none, utf8, gbk };

    Decoder();
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    // Chooses UTF-8 when the sample is well-formed UTF-8 (a sequence cut off by the sample's end
    // counts as well-formed), else GBK.
    void check(QByteArrayView sample);
    // Chooses directly (after a check of the whole file made elsewhere).
    void choose(Charset charset);
    Charset charset() const { return _charset; }

    // Decodes with the chosen charset and drops one leading U+FEFF (unless the bytes continue an
    // earlier piece). Fails before a choice.
    QString decode(QByteArrayView bytes, bool dropBom = true) const;
    // The bytes without a trailing character that was cut off (a line cut at a byte limit).
    QByteArrayView completeCharacters(QByteArrayView bytes) const;

    // The UTF-8 test of check(), resumable over the blocks of a file: feed every block in order; the
    // answer is whether everything fed so far is well-formed (a cut-off sequence at the end counts).
    class Utf8Check
    {
    public:
        bool feed(QByteArrayView bytes);
        bool valid() const { return _valid; }
        // Well-formed and not cut off: everything fed was whole characters.
        bool complete() const { return _valid && _pending == 0; }

    private:
        bool _valid = true;
        int _pending = 0; // continuation bytes still expected
        unsigned char _lower = 0x80, _upper = 0xBF; // range of the next continuation byte
    };

    // GBK bytes of a text (what the GBK decoder reads back), for files made on purpose.
    static QByteArray encodeGbk(const QString &text);

private:
    Charset _charset = Charset::none;
    struct Gbk;
    std::unique_ptr<Gbk> _gbk;
};
