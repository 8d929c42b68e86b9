#pragma once

#include "vm/chapter_contents_view_vm.h"
#include "widget/page/base_state.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>

class ContentsItemDelegate;
class ContentsListModel;
class ContentsListView;
class QLabel;
class QMenu;
class QPushButton;

// The writing page's contents panel: a header with "新建章", "新建卷" and the book menu, then the
// volumes and chapters of the book. Rows expand, open chapters, carry their own menus and can be
// dragged into a new order.
class ChapterContentsView : public StateOf<ChapterContentsViewVm>
{
    Q_OBJECT

public:
    static constexpr int headerHeight = 52;

    // `background`: the writing page shows a picture of its own (lighter frame lines, no divider).
    ChapterContentsView(std::int64_t bookId, bool background,
        ContentsChapterModel::WritingIdGetter writingId = {}, QWidget *parent = nullptr);
    ~ChapterContentsView() override;

    ContentsListView *list() const { return _list; }
    ContentsListModel *listModel() const { return _listModel; }
    QPushButton *newChapterButton() const { return _newChapter; }
    QPushButton *newVolumeButton() const { return _newVolume; }
    // The page's background was chosen or taken away.
    void setBackground(bool background);
    bool background() const { return _background; }

    // Entries of the menus that open other screens ("章节回收站", "章名格式", "批量编辑", "导入章节",
    // "全书排版", "导出本章", "章节预览", "历史版本"): shown only once the page gives their action.
    // A row entry's action gets the row's id. "新建卷" replaces the header button's own dialog.
    void setMenuAction(const QString &entry, std::function<void(std::int64_t id)> action);

    // The book menu and a row's menu as they would open now (for the menu buttons).
    QMenu *createBookMenu();
    QMenu *createRowMenu(int row);

protected:
    BaseViewModel *createVM() override;
    void initState() override;
    void applyTheme() override;

private:
    void onRowClicked(int row, int area, QPoint globalPos);
    void showMenu(QMenu *menu, QPoint globalPos, int row);
    void renameVolume(std::int64_t volumeId, const QString &name);
    void renameChapter(std::int64_t chapterId, const QString &title);
    void newVolume();
    void addMenuHeader(QMenu *menu, const QString &text);
    // An entry whose action the page gave; left out without one.
    void addPageEntry(QMenu *menu, const QString &entry, std::int64_t id);

    std::int64_t _bookId;
    bool _background;
    ContentsChapterModel::WritingIdGetter _writingId;
    QHash<QString, std::function<void(std::int64_t)>> _menuActions;
    QPushButton *_newChapter = nullptr;
    QPushButton *_newVolume = nullptr;
    QPushButton *_menuButton = nullptr;
    QWidget *_divider = nullptr;
    ContentsListView *_list = nullptr;
    ContentsListModel *_listModel = nullptr;
    ContentsItemDelegate *_delegate = nullptr;
};
