/*
 * Turns file bytes into text as UTF-8 or GBK, with Qt decoding the first and an ICU converter the
 * second. A charset must be set through check() or choose() before decode(), which throws
 * otherwise. Utf8Check carries its state from block to block, so a character may span two blocks.
 * completeCharacters() trims a piece cut at an arbitrary byte so that decode() doesn't meet half a
 * character.
 */
#include "module/book/import/decoder.h"

#include "util/app_exception.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

// One ICU converter per decoder: a decoder serves one file on one thread at a time.
struct Decoder::Gbk
{
    UConverter *converter = nullptr;

    Gbk()
    {
        UErrorCode status = U_ZERO_ERROR;
        converter = ucnv_open("GBK", &status);
        if (U_FAILURE(status) || !converter)
            throw AppException(QStringLiteral("无法加载GBK解码器"));
    }
    ~Gbk() { ucnv_close(converter); }

    QString decode(QByteArrayView bytes) const
    {
        // GBK maps to the BMP only: one unit per byte at most.
        QString text(bytes.size(), Qt::Uninitialized);
        // The converter is reused between calls, so state left by an earlier piece must not leak
        // into this one.
        ucnv_reset(converter);
        UErrorCode status = U_ZERO_ERROR;
        auto *target = reinterpret_cast<UChar *>(text.data());
        const char *source = bytes.data();
        // The flush flag is true because each call is a whole input: a lead byte left at the end
        // is dealt with now, not held for a next call.
        ucnv_toUnicode(
            converter, &target, target + text.size(), &source, source + bytes.size(), nullptr, true, &status);
        if (U_FAILURE(status))
            throw AppException(QStringLiteral("GBK解码失败"));
        text.truncate(target - reinterpret_cast<UChar *>(text.data()));
        return text;
    }
};

Decoder::Decoder() = default;
Decoder::~Decoder() = default;

void Decoder::check(QByteArrayView sample)
{
    Utf8Check utf8;
    choose(utf8.feed(sample) ? Charset::utf8 : Charset::gbk);
}

void Decoder::choose(Charset charset)
{
    // The converter is opened on the first choice of GBK and kept, so decode() can rely on it
    // whenever the charset is gbk.
    if (charset == Charset::gbk && !_gbk)
        _gbk = std::make_unique<Gbk>();
    _charset = charset;
}

QString Decoder::decode(QByteArrayView bytes, bool dropBom) const
{
    QString text;
    switch (_charset) {
    case Charset::utf8: {
        // ConvertInitialBom keeps a leading U+FEFF in the text, leaving its removal to dropBom
        // below.
        QStringDecoder utf8(
            QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        text = utf8.decode(bytes);
        break;
    }
    case Charset::gbk:
        text = _gbk->decode(bytes);
        break;
    case Charset::none:
        throw AppException(QStringLiteral("解码前未检测文件编码"));
    }
    if (dropBom && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QByteArrayView Decoder::completeCharacters(QByteArrayView bytes) const
{
    // A GBK trail byte can look like ASCII or like a lead byte, so character boundaries can't be
    // found from the end. For B0 A1 B0 the walk stops at 2 and the last byte is dropped.
    if (_charset == Charset::gbk) {
        // Walk from the start: a byte from 0x81 leads a two-byte character.
        qsizetype i = 0;
        while (i < bytes.size()) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            const qsizetype width = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
            if (i + width > bytes.size())
                break;
            i += width;
        }
        return bytes.first(i);
    }
    // UTF-8: drop a lead byte whose continuation bytes are missing.
    qsizetype end = bytes.size();
    qsizetype back = 0;
    while (
        back < 4 && end - back - 1 >= 0 && (static_cast<unsigned char>(bytes[end - back - 1]) & 0xC0) == 0x80)
        ++back;
    // Empty input, or nothing but a few continuation bytes, has no lead byte to judge and is
    // returned whole.
    if (end - back - 1 < 0)
        return bytes;
    const auto lead = static_cast<unsigned char>(bytes[end - back - 1]);
    const int need = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // For E4 B8, back is 1 and need is 2, so the cut falls before E4.
    if (lead >= 0xC0 && need > back)
        return bytes.first(end - back - 1);
    return bytes;
}

bool Decoder::Utf8Check::feed(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size() && _valid; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (_pending > 0) {
            if (c < _lower || c > _upper) {
                _valid = false;
                break;
            }
            --_pending;
            // Only the first continuation byte can have a narrowed range; later ones take the full
            // 80 to BF.
            _lower = 0x80;
            _upper = 0xBF;
            continue;
        }
        if (c < 0x80)
            continue;
        _lower = 0x80;
        _upper = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            _pending = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            _pending = 2;
            // The narrowed ranges refuse overlong forms after E0 and F0, surrogates after ED, and
            // values above U+10FFFF after F4. ED A0 80 thus fails at A0, which exceeds 9F.
            if (c == 0xE0)
                _lower = 0xA0;
            else if (c == 0xED)
                _upper = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            _pending = 3;
            if (c == 0xF0)
                _lower = 0x90;
            else if (c == 0xF4)
                _upper = 0x8F;
        } else {
            _valid = false;
        }
    }
    return _valid;
}

QByteArray Decoder::encodeGbk(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open("GBK", &status);
    if (U_FAILURE(status))
        throw AppException(QStringLiteral("无法加载GBK编码器"));
    // Read in place with its length: utf16() would rewrite a string over data Qt does not own.
    const auto *source = reinterpret_cast<const UChar *>(text.constData());
    // GBK needs at most two bytes per UTF-16 unit; the spare four leave room for the terminator
    // ICU adds.
    QByteArray bytes(text.size() * 2 + 4, Qt::Uninitialized);
    const int32_t length = ucnv_fromUChars(
        converter, bytes.data(), int32_t(bytes.size()), source, int32_t(text.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        throw AppException(QStringLiteral("GBK编码失败"));
    bytes.truncate(length);
    return bytes;
}
