#pragma once

#include "entity/vo/contents_vo.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <typeinfo>

// A volume with its name. Equal to a value of exactly the same class with the same id.
class VolumeVo
{
public:
    virtual ~VolumeVo() = default;

    std::int64_t id = 0;
    QString name;

    virtual QString toString() const
    {
        return QStringLiteral("VolumeVo{id: %1, name: %2}").arg(id).arg(name);
    }

    bool sameVolume(const VolumeVo &other) const
    {
        return this == &other || (typeid(*this) == typeid(other) && id == other.id);
    }
    friend bool operator==(const VolumeVo &a, const VolumeVo &b) { return a.sameVolume(b); }
};

// A volume row of the contents tree and of the chapter batch dialog. The tree toggles `expanded`
// and puts the volume's chapter rows into `chapters`.
class ContentsVolumeSortVo
    : public VolumeVo
    , public ContentsVo
{
public:
    std::int64_t sort = 0;
    bool expanded = false;
    QList<ContentsVoPtr> chapters;

    std::int64_t contentsId() const override { return id; }
    // A new ContentsVolumeSortVo (always of this class) with the same id, sort, name and expanded
    // flag and the given chapters.
    std::shared_ptr<ContentsVolumeSortVo> copyWith(QList<ContentsVoPtr> chapters) const;

    QString toString() const override { return describe(QStringLiteral("ContentsVolumeSortVo")); }

    friend bool operator==(const ContentsVolumeSortVo &a, const ContentsVolumeSortVo &b)
    {
        return a.sameVolume(b);
    }

protected:
    QString describe(const QString &className) const
    {
        return QStringLiteral("%1{id: %2, sort: %3, name: %4}").arg(className).arg(id).arg(sort).arg(name);
    }
};

// A volume row of the writing page's contents tree and of the book preview, with its word total.
class ContentsVolumeVo : public ContentsVolumeSortVo
{
public:
    // Filled by the contents tree.
    std::int64_t words = 0;

    // `words` as thousands-grouped digits, made on first read and kept.
    const QString &humanWords() const;

    QString toString() const override { return describe(QStringLiteral("ContentsVolumeVo")); }

private:
    mutable std::optional<QString> _humanWords;
};

// A volume entry of the move-to-volume dialog.
class ContentsVolumeNaiveVo : public VolumeVo
{
public:
    std::int64_t sort = 0;
};
