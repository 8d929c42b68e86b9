#pragma once

#include <QIODevice>

#include <array>
#include <cstdint>

// Reads and writes one big-endian integer of Width bytes at the file's current position, through a
// scratch buffer owned by the codec. A read that finds fewer bytes than Width fails with
// ShortReadException; a failed or partial write fails with ShortWriteException.
template<int Width, bool Signed> class FixedIntCodec
{
    static_assert(Width == 4 || Width == 8);

public:
    std::int64_t readIntoSync(QIODevice &file);
    void writeIntoSync(QIODevice &file, std::int64_t value);

    // The same conversions on a byte buffer, for formats that read a block at once.
    static std::int64_t decode(const unsigned char *bytes);
    static void encode(std::int64_t value, unsigned char *bytes);

private:
    std::array<unsigned char, Width> _data {};
};

using Uint32 = FixedIntCodec<4, false>;
using Int32 = FixedIntCodec<4, true>;
using Uint64 = FixedIntCodec<8, false>;
using Int64 = FixedIntCodec<8, true>;

// One instance of each width per thread.
Uint32 &uint32();
Int32 &int32();
Uint64 &uint64();
Int64 &int64();

extern template class FixedIntCodec<4, false>;
extern template class FixedIntCodec<4, true>;
extern template class FixedIntCodec<8, false>;
extern template class FixedIntCodec<8, true>;
