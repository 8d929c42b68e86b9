#pragma once

#include "entity/vo/article_vo.h"

#include <QString>

#include <cstdint>
#include <typeinfo>

// An outline with its type and word count.
class OutlineVo : public ArticleVo
{
public:
    std::int64_t type = 0;
    std::int64_t wordCount = 0;

    // "其它大纲", "书籍概要", "情节大纲", "人物大纲", or "未知大纲" for any other type.
    static QString typeName(std::int64_t type);
};

// The outline open in the outline editor.
class OutlineInfoVo : public OutlineVo
{
public:
    std::int64_t bookId = 0;
    QString content;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;

    QString toString() const override
    {
        return QStringLiteral("OutlineInfoVo{id: %1, title: %2, type: %3}").arg(id).arg(title).arg(type);
    }
};

// An outline with its sort and its book's name.
class OutlineDetailVo : public OutlineInfoVo
{
public:
    std::int64_t sort = 0;
    QString bookName;
};

// A row of the outline list. Equal to a value of exactly the same class with the same id.
class OldOutlineVo
{
public:
    virtual ~OldOutlineVo() = default;

    std::int64_t id = 0;
    QString title;
    // The content without leading white space, cut to its first 120 characters.
    QString preview;
    std::int64_t type = 0;

    QString typeStr() const { return OutlineVo::typeName(type); }
    // The preview made from a stored content.
    static QString previewOf(const QString &content);

    QString toString() const
    {
        return QStringLiteral("OutlineVo{id: %1, title: %2, preview: %3, type: %4}")
            .arg(id)
            .arg(title, preview)
            .arg(type);
    }

    friend bool operator==(const OldOutlineVo &a, const OldOutlineVo &b)
    {
        return &a == &b || (typeid(a) == typeid(b) && a.id == b.id);
    }
};
