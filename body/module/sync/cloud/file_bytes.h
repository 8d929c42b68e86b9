#pragma once

#include <QString>

// Byte-for-byte comparison of two files, read in chunks.
class FileBytes
{
public:
    // True when both files can be read and hold the same bytes.
    static bool same(const QString &first, const QString &second);
};
