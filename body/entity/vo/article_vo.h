#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <typeinfo>

// The base of the chapter and outline records: the entity id and the title. Two records are equal
// when they are of exactly the same class and have the same id.
class ArticleVo
{
public:
    ArticleVo() = default;
    ArticleVo(std::int64_t id, QString title)
        : id(id)
        , title(std::move(title))
    { }
    virtual ~ArticleVo() = default;

    std::int64_t id = 0;
    QString title;

    virtual QString toString() const
    {
        return QStringLiteral("ArticleVo{id: %1, title: %2}").arg(id).arg(title);
    }

    bool sameRecord(const ArticleVo &other) const
    {
        return this == &other || (typeid(*this) == typeid(other) && id == other.id);
    }
    friend bool operator==(const ArticleVo &a, const ArticleVo &b) { return a.sameRecord(b); }

protected:
    ArticleVo(const ArticleVo &) = default;
    ArticleVo &operator=(const ArticleVo &) = default;
};

inline size_t qHash(const ArticleVo &vo, size_t seed = 0) noexcept
{
    return ::qHash(qint64(vo.id), seed);
}
