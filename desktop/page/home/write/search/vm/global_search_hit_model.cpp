/*
 * Holds the hits as shared pointers and finds them by pointer, not by chapter, so callers must
 * pass the same object that is in the list. Values are changed in the shared objects from outside,
 * and refresh() then tells the views. The selection is kept apart from the rows: reset() leaves it
 * alone, and setSelected() has to follow.
 */
#include "global_search_hit_model.h"

int GlobalSearchHitModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : int(_hits.size());
}

QVariant GlobalSearchHitModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _hits.size())
        return {};
    const ChapterSearchVo &hit = *_hits.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return hit.name();
    case SnippetRole:
        return shownSnippet(hit);
    case TrailingRole:
        return trailingText(hit);
    case SelectedRole:
        return _hits.at(index.row()) == _selected;
    case EditedRole:
        return hit.editedContent.has_value();
    default:
        return {};
    }
}

ChapterSearchHit GlobalSearchHitModel::at(int row) const
{
    return row >= 0 && row < _hits.size() ? _hits.at(row) : nullptr;
}

int GlobalSearchHitModel::rowOf(const ChapterSearchHit &hit) const
{
    // The -1 for a null hit lets setSelected() pass "nothing selected" through refresh() without a
    // check.
    return hit ? int(_hits.indexOf(hit)) : -1;
}

void GlobalSearchHitModel::reset(QList<ChapterSearchHit> hits)
{
    beginResetModel();
    _hits = std::move(hits);
    endResetModel();
}

void GlobalSearchHitModel::append(const QList<ChapterSearchHit> &hits)
{
    // The last row announced below is inclusive: 5 hits added to 10 are rows 10 to 14, while none
    // would give 10 to 9.
    if (hits.isEmpty())
        return;
    beginInsertRows({}, int(_hits.size()), int(_hits.size() + hits.size() - 1));
    _hits.append(hits);
    endInsertRows();
}

void GlobalSearchHitModel::remove(const ChapterSearchHit &hit)
{
    const int row = rowOf(hit);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    _hits.removeAt(row);
    endRemoveRows();
    if (_selected == hit)
        _selected.reset();
}

void GlobalSearchHitModel::refresh(const ChapterSearchHit &hit)
{
    const int row = rowOf(hit);
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

void GlobalSearchHitModel::setSelected(const ChapterSearchHit &hit)
{
    // Stored before the two refreshes, so that a view asking for SelectedRole during them already
    // gets the new answer for both rows.
    const ChapterSearchHit before = std::exchange(_selected, hit);
    if (before != hit) {
        refresh(before);
        refresh(hit);
    }
}

QString GlobalSearchHitModel::shownSnippet(const ChapterSearchVo &hit)
{
    return hit.editedContent ? QStringLiteral("-") + hit.snippet() + QStringLiteral("-") : hit.snippet();
}

QString GlobalSearchHitModel::trailingText(const ChapterSearchVo &hit)
{
    return hit.editedContent ? QStringLiteral("已失效") : QString::number(hit.hits) + QStringLiteral("处");
}
