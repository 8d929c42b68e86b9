#pragma once

#include "entity/vo/bookshelf_vo.h"
#include "widget/dialog/standard_dialog.h"

#include <QList>

#include <cstdint>

class AppInput;
class QLabel;
class QListWidget;
class ShelfTextBtn;

// Moves books into a group or back onto the shelf ("书架", id 0), in the order given; a new group
// can be made on the spot (it must then be chosen). Closes with true after the move.
class BookMoveGroupDialog : public StandardDialog
{
    Q_OBJECT

public:
    static constexpr int nameLimit = 20;

    explicit BookMoveGroupDialog(QList<BookVo> books, QWidget *parent = nullptr);

    // The targets: "书架" first, then the groups by sort.
    const QList<GroupVo> &groupVos() const { return _groups; }
    std::int64_t chosenGroupId() const { return _chosen; }
    void choose(std::int64_t groupId);
    QListWidget *targetList() const { return _list; }
    AppInput *newGroupInput() const { return _newName; }
    ShelfTextBtn *createButton() const { return _create; }

    void loadGroupVos();
    // Makes the group, clears the field and lists it last; on a refusal the field keeps its text.
    QCoro::Task<> createNewGroup(QString name);
    QCoro::Task<> moveToGroup();
    void onConfirm() override;

protected:
    QWidget *createBody() override;
    void ready() override;
    void applyTheme() override;

private:
    void redrawTargets();

    QList<BookVo> _books;
    QList<GroupVo> _groups;
    std::int64_t _chosen = 0;
    bool _moving = false;
    QListWidget *_list = nullptr;
    AppInput *_newName = nullptr;
    ShelfTextBtn *_create = nullptr;
    QList<QLabel *> _labels;
};
