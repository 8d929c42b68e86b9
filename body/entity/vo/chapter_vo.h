#pragma once

#include "entity/po/file_value.h"
#include "entity/vo/article_vo.h"

#include <QString>

#include <cstdint>

// A chapter with its word count.
class ChapterVo : public ArticleVo
{
public:
    std::int64_t wordCount = 0;

    QString toString() const override
    {
        return QStringLiteral("ChapterVo{id: %1, title: %2, wordCount: %3}")
            .arg(id)
            .arg(title)
            .arg(wordCount);
    }
};

// A chapter with its place, text and times, for the chapter information dialog.
class ChapterInfoVo : public ChapterVo
{
public:
    std::int64_t bookId = 0;
    std::int64_t volumeId = 0;
    QString content;
    std::int64_t trashedAt = 0;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;

    // The UTF-8 size of the text as a file size ("1.2KB").
    QString size() const;
};

// Every column of a live chapter with its book's and volume's names.
class ChapterDetailVo : public ChapterInfoVo
{
public:
    std::int64_t inputCursor = -1;
    FileValue history;
    std::int64_t sort = 0;
    QString bookName;
    // "无名卷" when the chapter has no volume row.
    QString volumeName;
};

// A chapter with its text.
class ChapterBodyVo : public ChapterVo
{
public:
    QString content;
};

// A chapter in the trash; `days` is filled in by the chapter manager.
class ChapterTrashVo : public ChapterVo
{
public:
    std::int64_t bookId = 0;
    // 0 and empty when the volume row no longer exists.
    std::int64_t volumeId = 0;
    QString volumeName;
    QString content;
    std::int64_t trashedAt = 0;
    std::int64_t days = 0;
};
