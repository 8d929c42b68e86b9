#pragma once

#include <QString>
#include <QVariant>

// One attribute value on its own in a file: one tagged value, texts always in UTF-8. Holds the
// other side's value of a conflicting attribute until the author resolves the conflict.
class AttrValueFile
{
public:
    // Writes a boolean, integer, text or FileValue; creates the folders and replaces the file.
    // Anything else fails with "未支持的类型".
    static void encodeValueToFile(const QVariant &value, const QString &path);

    // Reads the value back. A file value is written into `fileFolder` under its own name and
    // returned as a FileValue of that path; an empty name gives a FileValue with an empty path.
    static QVariant decodeValueFromFile(const QString &path, const QString &fileFolder);
};
