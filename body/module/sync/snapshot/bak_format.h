#pragma once

#include "util/bsdiff/bsdiff.h"

#include <QtGlobal>

// Constants of the snapshot file: a 5-byte header (version, Unix seconds) and records of a 32-byte
// cid, a type byte, a u32 attribute mask and one tagged value per set bit, lowest bit first. The
// tags are those of the change file.
struct BakFormat
{
    static constexpr int version = 4;
    static constexpr qint64 headerSize = 5;
    static constexpr qint64 cidSize = 32;
    // File contents are copied through a buffer of this size.
    static constexpr qint64 copyChunk = 10240;
    // A compressed snapshot may not inflate to more than this (the cap of patches).
    static constexpr qint64 maxInflatedSize = bsdiffMaxSize;
    // Documents restored and written together: at most this many, and no more once their texts
    // reach restorePageBytes (a library of long chapters makes smaller pages).
    static constexpr int restorePageSize = 500;
    static constexpr qint64 restorePageBytes = 8 * 1024 * 1024;
};
