/*
 * Converts between integers and big-endian bytes. The file methods move the bytes through the
 * codec's own buffer and leave the conversion to decode and encode. Since that buffer is
 * overwritten by each call, the accessors at the end give every thread its own instances.
 */
#include "entity/sync/codec/fixed_int_codec.h"

#include "entity/sync/codec/short_read_exception.h"

template<int Width, bool Signed> std::int64_t FixedIntCodec<Width, Signed>::decode(const unsigned char *bytes)
{
    std::uint64_t bits = 0;
    // Each step moves the earlier bytes up by 8 bits: 00 00 01 02 gives 258.
    for (int i = 0; i < Width; ++i)
        bits = (bits << 8) | bytes[i];
    if constexpr (Width == 4) {
        // Narrowing to 32 bits first lets the sign extend: FF FF FF FF is -1 when signed and
        // 4294967295 when not.
        if constexpr (Signed)
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
        else
            return static_cast<std::int64_t>(bits);
    } else {
        // The return type is signed, so unsigned values from 2^63 up come back negative with the
        // same bits.
        return static_cast<std::int64_t>(bits);
    }
}

template<int Width, bool Signed>
void FixedIntCodec<Width, Signed>::encode(std::int64_t value, unsigned char *bytes)
{
    auto bits = static_cast<std::uint64_t>(value);
    // Fills from the last byte backwards. With a Width of 4 the upper 32 bits are dropped without
    // a range check.
    for (int i = Width - 1; i >= 0; --i) {
        bytes[i] = static_cast<unsigned char>(bits & 0xff);
        bits >>= 8;
    }
}

template<int Width, bool Signed> std::int64_t FixedIntCodec<Width, Signed>::readIntoSync(QIODevice &file)
{
    qint64 got = 0;
    // A device may return fewer bytes than asked for, so reading goes on until Width is reached; 0
    // or a negative result ends it with the count so far.
    while (got < Width) {
        const qint64 n = file.read(reinterpret_cast<char *>(_data.data()) + got, Width - got);
        if (n <= 0)
            throw ShortReadException(Width, got);
        got += n;
    }
    return decode(_data.data());
}

template<int Width, bool Signed>
void FixedIntCodec<Width, Signed>::writeIntoSync(QIODevice &file, std::int64_t value)
{
    encode(value, _data.data());
    const qint64 written = file.write(reinterpret_cast<const char *>(_data.data()), Width);
    if (written != Width)
        throw ShortWriteException(Width, written, file.errorString());
}

// The member bodies are defined in this file, so users of the header link against these
// instantiations.
template class FixedIntCodec<4, false>;
template class FixedIntCodec<4, true>;
template class FixedIntCodec<8, false>;
template class FixedIntCodec<8, true>;

Uint32 &uint32()
{
    thread_local Uint32 codec;
    return codec;
}

Int32 &int32()
{
    thread_local Int32 codec;
    return codec;
}

Uint64 &uint64()
{
    thread_local Uint64 codec;
    return codec;
}

Int64 &int64()
{
    thread_local Int64 codec;
    return codec;
}
