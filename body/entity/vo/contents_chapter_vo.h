#pragma once

#include "entity/vo/chapter_vo.h"
#include "entity/vo/contents_vo.h"

#include <QDateTime>

#include <optional>

class ContentsVolumeSortVo;

// A chapter row of the contents tree and of the chapter batch dialog.
class ContentsChapterSortVo
    : public ChapterVo
    , public ContentsVo
{
public:
    std::int64_t sort = 0;
    std::int64_t volumeId = 0;
    // Last change, in ms.
    std::int64_t updatedAt = 0;
    // The volume row holding this chapter in the tree; none at the top level. Set by the tree
    // builder, which owns both rows.
    ContentsVolumeSortVo *parent = nullptr;

    std::int64_t contentsId() const override { return id; }
    // Local time of `updatedAt`, made on first use.
    const QDateTime &updateTime() const;
    // "yyyy.MM.dd HH:mm" of `updateTime`, made on first use.
    const QString &time() const;
    QString toString() const override { return describe(QStringLiteral("ContentsChapterSortVo")); }

    friend bool operator==(const ContentsChapterSortVo &a, const ContentsChapterSortVo &b)
    {
        return a.sameRecord(b);
    }

protected:
    QString describe(const QString &name) const;

private:
    mutable std::optional<QDateTime> _updateTime;
    mutable std::optional<QString> _time;
};

// A chapter row of the writing page's contents tree; `opened` marks the chapter in the editor.
class ContentsChapterVo : public ContentsChapterSortVo
{
public:
    bool opened = false;

    QString toString() const override { return describe(QStringLiteral("ContentsChapterVo")); }
};

// The change and conflict masks of a chapter's document.
struct ChapterSyncState
{
    std::int64_t change = 0;
    std::int64_t conflict = 0;
};

// A chapter row with the change and conflict masks of its document.
class ContentsChapterWithSyncVo : public ContentsChapterVo
{
public:
    std::int64_t change = 0;
    std::int64_t conflict = 0;
    // False for a row read without its masks, until they have been filled in.
    bool syncKnown = true;
};

// The row that offers to add a chapter at its place: in a volume (id and sort of the volume) or at
// the book's top level (0 and 0, no volume).
class ContentsChapterAddVo : public ContentsVo
{
public:
    std::int64_t id = 0;
    std::int64_t sort = 0;
    ContentsVolumeSortVo *volume = nullptr;

    std::int64_t contentsId() const override { return id; }
};

// The chapter kind the volume picker of the move and import dialogs names; never instantiated with
// data.
class ContentsChapterNaiveVo
{
};
