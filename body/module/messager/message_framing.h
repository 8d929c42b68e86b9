#pragma once

#include <QByteArray>

// Every payload on the push connection is a 4-byte big-endian message id followed directly by the
// Protocol Buffers body (no length field).

// Appends the four bytes of `value`, most significant first.
void writeAppendInt(quint32 value, QByteArray &buffer);
// Removes the first four bytes and returns them as a big-endian number; the buffer keeps the body.
// Throws std::out_of_range when the buffer holds fewer than four bytes.
quint32 readAndRemoveInt(QByteArray &buffer);
