#pragma once

#include "entity/vo/chapter_search_vo.h"

#include <QAbstractListModel>
#include <QList>

#include <memory>
#include <utility>

using ChapterSearchHit = std::shared_ptr<ChapterSearchVo>;

// The hits of the whole-text search as list rows: the label, the snippet as inline markup (struck
// through once the chapter was changed on the page), the count of occurrences or "已失效", and the
// selected row.
class GlobalSearchHitModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { SnippetRole = Qt::UserRole + 1, TrailingRole, SelectedRole, EditedRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QList<ChapterSearchHit> &hits() const { return _hits; }
    ChapterSearchHit at(int row) const;
    int rowOf(const ChapterSearchHit &hit) const;

    void reset(QList<ChapterSearchHit> hits);
    void append(const QList<ChapterSearchHit> &hits);
    void remove(const ChapterSearchHit &hit);
    // The hit's values changed.
    void refresh(const ChapterSearchHit &hit);
    void setSelected(const ChapterSearchHit &hit);

    // The snippet as the row shows it (made the first time a row is shown); "-" around it marks an
    // outdated hit.
    static QString shownSnippet(const ChapterSearchVo &hit);
    // "<n>处", or "已失效" once the chapter was changed here.
    static QString trailingText(const ChapterSearchVo &hit);

private:
    QList<ChapterSearchHit> _hits;
    ChapterSearchHit _selected;
};
