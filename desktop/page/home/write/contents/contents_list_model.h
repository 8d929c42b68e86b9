#pragma once

#include "entity/vo/contents_vo.h"

#include <QAbstractListModel>
#include <QPointer>

class ContentsChapterModel;

// The displayed rows of a contents model as a flat item model: one item per row, in display order.
class ContentsListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        IdRole,
    };
    enum Kind { VolumeRow, ChapterRow, AddRow };

    explicit ContentsListModel(ContentsChapterModel *contents, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The row behind an item, or none.
    ContentsVo *row(int index) const;
    static Kind kindOf(const ContentsVo *row);

private:
    QPointer<ContentsChapterModel> _contents;
    QList<ContentsVoPtr> _rows;
};
