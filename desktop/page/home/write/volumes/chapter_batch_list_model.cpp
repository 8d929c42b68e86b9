/*
 * Flattens a book's tree of volumes and chapters into one run of lines and answers the view's
 * questions about them. setRows rebuilds the lines from a reload and the set of open volumes. Text
 * and ids come from the row objects, while marks are read from the shared selection on each
 * request, so after a change of choice marksChanged is enough and no rebuild is needed. The
 * selection is held by reference and must outlive the model.
 */
#include "chapter_batch_list_model.h"

ChapterBatchListModel::ChapterBatchListModel(const ChapterBatchSelection &selection, QObject *parent)
    : QAbstractListModel(parent)
    , _selection(selection)
{ }

void ChapterBatchListModel::setRows(const QList<ContentsVoPtr> &rows, const QSet<std::int64_t> &open)
{
    beginResetModel();
    _rows = rows;
    _lines.clear();
    for (const ContentsVoPtr &row : rows) {
        if (auto *volume = dynamic_cast<const ContentsVolumeSortVo *>(row.get())) {
            // An empty volume counts as closed even when its id is in the open set. An open volume
            // with two chapters gives three lines, indented 12, 36 and 36; closed, it gives one.
            const bool shown = open.contains(volume->id) && !volume->chapters.isEmpty();
            _lines.append({volume, nullptr, Kind::volume, 12, shown});
            if (!shown)
                continue;
            for (const ContentsVoPtr &inside : volume->chapters) {
                if (auto *chapter = dynamic_cast<const ContentsChapterSortVo *>(inside.get()))
                    _lines.append({nullptr, chapter, Kind::chapter, 36, false});
            }
        } else if (auto *chapter = dynamic_cast<const ContentsChapterSortVo *>(row.get())) {
            _lines.append({nullptr, chapter, Kind::chapter, 16, false});
        }
    }
    endResetModel();
}

void ChapterBatchListModel::marksChanged()
{
    // With no lines the last index would be row -1, so nothing is emitted.
    if (!_lines.isEmpty())
        emit dataChanged(index(0), index(int(_lines.size()) - 1), {MarkRole});
}

int ChapterBatchListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_lines.size());
}

std::int64_t ChapterBatchListModel::idAt(int line) const
{
    const Line &at = _lines.at(line);
    // Exactly one of the two pointers is set on each line.
    return at.volume ? at.volume->id : at.chapter->id;
}

ChapterBatchSelection::Mark ChapterBatchListModel::markAt(int line) const
{
    const Line &at = _lines.at(line);
    if (at.volume)
        return _selection.volumeMark(*at.volume);
    return _selection.contains(at.chapter->id) ? ChapterBatchSelection::Mark::full
                                               : ChapterBatchSelection::Mark::none;
}

QString ChapterBatchListModel::textAt(int line) const
{
    const Line &at = _lines.at(line);
    if (at.volume)
        return at.volume->name;
    return at.chapter->title;
}

QVariant ChapterBatchListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _lines.size())
        return {};
    const int line = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return textAt(line);
    case KindRole:
        return int(kindAt(line));
    case IdRole:
        // QVariant has a constructor for qlonglong, whereas std::int64_t may be a plain long on
        // some platforms.
        return qlonglong(idAt(line));
    case IndentRole:
        return indentAt(line);
    case MarkRole:
        return int(markAt(line));
    case OpenRole:
        return openAt(line);
    default:
        return {};
    }
}
