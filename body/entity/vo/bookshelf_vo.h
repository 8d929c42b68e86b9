#pragma once

#include "entity/vo/book_vo.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <typeinfo>

// A book group. Equal to a value of exactly the same class with the same id.
class GroupVo
{
public:
    virtual ~GroupVo() = default;

    std::int64_t id = 0;
    QString name;

    virtual QString toString() const { return QStringLiteral("GroupVo{id: %1, name: %2}").arg(id).arg(name); }

    bool sameGroup(const GroupVo &other) const
    {
        return this == &other || (typeid(*this) == typeid(other) && id == other.id);
    }
    friend bool operator==(const GroupVo &a, const GroupVo &b) { return a.sameGroup(b); }
};

// An item of the bookshelf: a group tile, a book, or the create-a-book tile.
class BookshelfVo
{
public:
    virtual ~BookshelfVo() = default;
    virtual std::int64_t shelfSort() const = 0;
};

using BookshelfVoPtr = std::shared_ptr<BookshelfVo>;

// A group tile: its live books counted and the first four of them for the preview.
class BookshelfGroupVo
    : public GroupVo
    , public BookshelfVo
{
public:
    std::int64_t sort = 0;
    std::int64_t bookCount = 0;
    QList<BookVo> books;

    std::int64_t shelfSort() const override { return sort; }
};

// A book tile or row with its last-written chapter.
class BookshelfBookVo
    : public BookVo
    , public BookshelfVo
{
public:
    std::int64_t sort = 0;
    // The last-written chapter when it exists and is live.
    std::optional<std::int64_t> writeChapterId;
    // "最新编辑：<title>" or "最新编辑：无".
    QString lastEdit;
    // "上一次码字：yyyy.MM.dd HH:mm" or "上一次码字：无".
    QString lastWrite;

    std::int64_t shelfSort() const override { return sort; }
};

// The create-a-book tile of an empty shelf.
class BookshelfBookCreateVo : public BookshelfVo
{
public:
    std::int64_t sort = 0;

    std::int64_t shelfSort() const override { return sort; }
};

// One row of the group query: a group and one of its live books, or no book.
struct BookshelfGroupPvo
{
    std::int64_t id = 0;
    QString name;
    std::int64_t sort = 0;
    std::optional<std::int64_t> bookId;
    std::optional<QString> bookName;
    std::optional<FileValue> bookCover;
};
