#pragma once

#include <QByteArrayView>
#include <QString>

// UTF-8 read back as the text it was. QString::fromUtf8, and what is built on it
// (QString::fromStdString, QUtf8StringView::toString), drops a leading U+FEFF as a byte-order mark;
// in a stored or received text that is the text's own first character. Bytes that are not UTF-8
// become U+FFFD, as with fromUtf8.
namespace utf8_text {

QString decode(QByteArrayView bytes);
// Whether the bytes are UTF-8 throughout (no overlong form, no surrogate, nothing past U+10FFFF):
// then decode() and QString::toUtf8() give them back unchanged.
bool isValid(QByteArrayView bytes);

} // namespace utf8_text
