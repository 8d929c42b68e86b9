#pragma once

#include "entity/po/file_value.h"

// Stores a file-valued column as the file's path text and reads the text back as a file.
class FileConverter
{
public:
    static QString encode(const FileValue &file) { return file.path; }
    static FileValue decode(const QString &path) { return FileValue {path}; }
};
