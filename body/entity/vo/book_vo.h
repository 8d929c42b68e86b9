#pragma once

#include "entity/po/file_value.h"

#include <QString>

#include <cstdint>
#include <typeinfo>

// A book on the shelf or in the trash. Equal to a value of exactly the same class with the same id.
class BookVo
{
public:
    virtual ~BookVo() = default;

    std::int64_t id = 0;
    QString name;
    FileValue cover;
    // "书籍字数：12,345字" once setTotalWords has run; empty before.
    QString words;

    void setTotalWords(std::int64_t totalWords);

    virtual QString toString() const
    {
        return QStringLiteral("BookVo{id: %1, name: %2, cover: %3}").arg(id).arg(name, cover.path);
    }

    bool sameBook(const BookVo &other) const
    {
        return this == &other || (typeid(*this) == typeid(other) && id == other.id);
    }
    friend bool operator==(const BookVo &a, const BookVo &b) { return a.sameBook(b); }
};

// A book with its introduction, for the book information dialog.
class BookInfoVo : public BookVo
{
public:
    QString intro;

    QString toString() const override
    {
        return QStringLiteral("BookInfoVo{id: %1, name: %2, cover: %3, intro: %4}")
            .arg(id)
            .arg(name, cover.path, intro);
    }
};

// A book in the trash with the whole days it has left there.
class BookTrashVo : public BookVo
{
public:
    std::int64_t sort = 0;
    std::int64_t trashedAt = 0;
    std::int64_t days = 0;
};

// The live volumes and chapters of a book and their word total.
struct BookStatVo
{
    std::int64_t volumeCount = 0;
    std::int64_t chapterCount = 0;
    std::int64_t wordCount = 0;

    bool operator==(const BookStatVo &) const = default;
};
