/*
 * Builds one complete attribute map per writer document type, so that tests can start from a row
 * that passes validation and change just the attribute they are about. Values sit at or near the
 * lower limits where zero is not allowed, such as a creation time of 1.
 */
#pragma once

#include "entity/po/file_value.h"

#include <QVariantMap>

// A valid value of every attribute of a writer document type, by attribute key.
inline QVariantMap writerSampleRow(int type)
{
    // Wraps numbers as 64-bit variants; a bare literal would make an int variant, which has a
    // different type.
    const auto n = [](qint64 value) { return QVariant::fromValue(value); };
    const auto file
        = [](const char *path) { return QVariant::fromValue(FileValue {QString::fromUtf8(path)}); };
    switch (type) {
    case 11:
        return {{"name", "分组"}, {"sort", n(100)}};
    case 12:
        return {{"groupId", n(0)}, {"writeChapterId", n(0)}, {"name", "书"}, {"cover", file("")},
            {"intro", ""}, {"fee", n(0)}, {"sort", n(100)}, {"trashedAt", n(0)}, {"quickInput", ""},
            {"createdAt", n(1)}};
    case 13:
        return {{"bookId", n(0)}, {"name", "卷"}, {"intro", ""}, {"sort", n(100)}, {"trashedAt", n(0)}};
    case 14:
        return {{"bookId", n(0)}, {"volumeId", n(0)}, {"title", "第一章"}, {"content", "正文"},
            {"wordCount", n(2)}, {"sort", n(100)}, {"trashedAt", n(0)}, {"createdAt", n(1)},
            {"updatedAt", n(1)}, {"inputCursor", n(-1)}, {"history", file("")}};
    case 15:
        return {{"bookId", n(0)}, {"title", "大纲"}, {"content", ""}, {"type", n(1)}, {"bindId", n(0)},
            {"sort", n(0)}, {"wordCount", n(0)}, {"createdAt", n(1)}, {"updatedAt", n(1)}};
    case 16:
        return {{"bookId", n(0)}, {"type", n(1)}, {"sort", n(0)}, {"icon", ""}, {"name", "张三"},
            {"intro", ""}, {"group", ""}, {"label", ""}, {"relate", ""}, {"page", ""}, {"data", ""},
            {"createdAt", n(1)}, {"updatedAt", n(1)}};
    default:
        // Type 21 has no case of its own and gets its row here. Its device id needs exactly 32
        // characters.
        return {{"day", n(0)}, {"deviceId", QString(32, QLatin1Char('d'))}, {"words", file("w.txt")}};
    }
}
