#pragma once

#include <QMetaType>
#include <QString>

// A file-valued attribute: the file's path exactly as given; the disk is never consulted.
struct FileValue
{
    QString path;

    bool operator==(const FileValue &other) const = default;
};

Q_DECLARE_METATYPE(FileValue)
