#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <memory>
#include <typeinfo>

// A row of a book's contents tree: a volume, a chapter or the add-chapter placeholder. Two rows are
// equal when they are of exactly the same class and carry the same id.
class ContentsVo
{
public:
    virtual ~ContentsVo() = default;

    // The entity id of the volume or chapter the row shows.
    virtual std::int64_t contentsId() const = 0;
    // The key a reorderable list shows the row under: its class and id, so two rows of the same
    // entity and class share it.
    QString key() const;

    virtual QString toString() const { return QStringLiteral("ContentsVo{id: %1}").arg(contentsId()); }

    bool sameRow(const ContentsVo &other) const
    {
        return this == &other || (typeid(*this) == typeid(other) && contentsId() == other.contentsId());
    }
    friend bool operator==(const ContentsVo &a, const ContentsVo &b) { return a.sameRow(b); }

protected:
    ContentsVo() = default;
    ContentsVo(const ContentsVo &) = default;
    ContentsVo &operator=(const ContentsVo &) = default;
};

using ContentsVoPtr = std::shared_ptr<ContentsVo>;

inline size_t qHash(const ContentsVo &vo, size_t seed = 0) noexcept
{
    return ::qHash(qint64(vo.contentsId()), seed);
}
