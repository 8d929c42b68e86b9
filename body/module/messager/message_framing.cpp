/*
 * Appends a message id as four bytes and takes it off the front of a payload again; 258 travels as
 * 00 00 01 02.
 */
#include "module/messager/message_framing.h"

#include <stdexcept>

void writeAppendInt(quint32 value, QByteArray &buffer)
{
    buffer.append(char((value >> 24) & 0xFF));
    buffer.append(char((value >> 16) & 0xFF));
    buffer.append(char((value >> 8) & 0xFF));
    buffer.append(char(value & 0xFF));
}

quint32 readAndRemoveInt(QByteArray &buffer)
{
    if (buffer.size() < 4)
        throw std::out_of_range("message id needs 4 bytes, got " + std::to_string(buffer.size()));
    // Through quint8 first: a signed char 0xFF would widen to 0xFFFFFFFF and overwrite the higher
    // bytes.
    const auto byte = [&buffer](int i) { return quint32(quint8(buffer.at(i))); };
    const quint32 value = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    buffer.remove(0, 4);
    return value;
}
