#pragma once

#include <QByteArray>

#include <cstdint>

// Constants of the change file: header, value tags and the two 32-character markers.
struct DatFormat
{
    static constexpr int version = 6;
    static constexpr qint64 headerSize = 41;
    static constexpr qint64 cidSize = 32;
    static constexpr qint64 markerSize = 32;
    static constexpr qint64 copyChunk = 102400;
    // Bytes of new base copies a reader keeps in memory before writing them out.
    static constexpr qint64 deferredStageBudget = 64 * 1024 * 1024;
    static constexpr std::uint32_t flagIntact = 1;

    static constexpr char tagBool = 1;
    static constexpr char tagUint32 = 2;
    static constexpr char tagUint64 = 3;
    static constexpr char tagText = 4;
    static constexpr char tagFile = 5;
    static constexpr char tagInt32 = 12;
    static constexpr char tagInt64 = 13;

    static QByteArray intactMarker() { return QByteArrayLiteral("intact--------------------------"); }
    static QByteArray deleteMarker() { return QByteArrayLiteral("delete--------------------------"); }
};
