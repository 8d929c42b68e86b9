/*
 * Feeds Qt views from the contents model by keeping its own copy of the row pointers. A content
 * change swaps that copy inside a model reset, while a sync mark change keeps the rows and only
 * announces changed data. Item lookups go through row(), which checks the index and yields null
 * outside the list.
 */
#include "contents_list_model.h"

#include "entity/vo/contents_chapter_vo.h"
#include "entity/vo/volume_vo.h"
#include "model/contents/contents_chapter_model.h"

ContentsListModel::ContentsListModel(ContentsChapterModel *contents, QObject *parent)
    : QAbstractListModel(parent)
    , _contents(contents)
    , _rows(contents->contents())
{
    connect(contents, &ContentsChapterModel::contentsChanged, this, [this] {
        beginResetModel();
        // Swapped between begin and end, so a view is not left with a row count it was never told
        // about.
        _rows = _contents ? _contents->contents() : QList<ContentsVoPtr>();
        endResetModel();
    });
    connect(contents, &ContentsChapterModel::syncMarksChanged, this, [this] {
        // With no rows the range would end at index(-1), which is invalid, so nothing is emitted.
        if (!_rows.isEmpty())
            emit dataChanged(index(0), index(int(_rows.size()) - 1));
    });
}

int ContentsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

ContentsVo *ContentsListModel::row(int index) const
{
    return index >= 0 && index < _rows.size() ? _rows.at(index).get() : nullptr;
}

ContentsListModel::Kind ContentsListModel::kindOf(const ContentsVo *row)
{
    // A null row fails both casts and ends as AddRow, so callers rule out null first, as data()
    // does.
    if (dynamic_cast<const ContentsVolumeSortVo *>(row))
        return VolumeRow;
    if (dynamic_cast<const ContentsChapterSortVo *>(row))
        return ChapterRow;
    return AddRow;
}

QVariant ContentsListModel::data(const QModelIndex &index, int role) const
{
    const ContentsVo *vo = row(index.row());
    if (!vo)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (auto *volume = dynamic_cast<const ContentsVolumeSortVo *>(vo))
            return volume->name;
        if (auto *chapter = dynamic_cast<const ContentsChapterSortVo *>(vo))
            return chapter->title;
        return QStringLiteral("新建章节");
    case KindRole:
        return int(kindOf(vo));
    case IdRole:
        return qint64(vo->contentsId());
    default:
        return {};
    }
}
