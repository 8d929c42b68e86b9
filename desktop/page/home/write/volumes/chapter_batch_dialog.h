#pragma once

#include "desktop/page/home/write/volumes/vm/chapter_batch_dialog_vm.h"
#include "desktop/page/home/write/volumes/vm/chapter_batch_selection.h"
#include "widget/dialog/base_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QSet>

#include <cstdint>

class ChapterBatchListModel;
class GlyphIcon;
class QLabel;
class QListView;
class QPushButton;

// Chooses chapters across the volumes of a book and moves ("移动至"), merges ("合并章", two or
// more), exports ("导出") or deletes ("删除") them. Opened from the book menu (nothing chosen), a
// volume's menu (its chapters chosen) or a chapter's menu (that chapter chosen). The list follows
// changes made elsewhere; a chapter deleted meanwhile leaves the choice. The list is a view over the
// rows (no widget per row), so a book of thousands of chapters opens and is chosen at once.
class ChapterBatchDialog : public BaseDialog
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 40;

    ChapterBatchDialog(std::int64_t bookId, QList<std::int64_t> initialIds, QWidget *parent = nullptr);
    ~ChapterBatchDialog() override;

    ChapterBatchDialogVm *vm() const { return typedVm<ChapterBatchDialogVm>(); }
    const ChapterBatchSelection &selection() const { return _selection; }

    // The taps of the screen.
    void tapAll();
    void tapVolumeBox(std::int64_t volumeId);
    void tapVolumeRow(std::int64_t volumeId);
    void tapChapter(std::int64_t chapterId);

    QLabel *countLabel() const { return _count; }
    QLabel *wordsLabel() const { return _words; }
    QPushButton *allButton() const { return _all; }
    GlyphIcon *allIcon() const { return _allIcon; }
    QListView *list() const { return _list; }
    ChapterBatchListModel *listModel() const { return _lines; }
    // Where a line's box is, in the list's viewport.
    QRect boxRect(int line) const;
    // The box within a line's rectangle.
    static QRect boxIn(const QRect &line);
    // The icon of a box in the list and of the button that (un)ticks every chapter.
    static uint boxGlyph(ChapterBatchSelection::Mark mark);
    QPushButton *moveButton() const { return _move; }
    QPushButton *mergeButton() const { return _merge; }
    QPushButton *exportButton() const { return _export; }
    QPushButton *deleteButton() const { return _delete; }
    // The rows as the author reads them, one per line: "[+] ▸ 卷名" for volumes, "  [+] 标题" for
    // chapters ("[+]" chosen, "[-]" partly, "[ ]" not, "[0]" an empty volume).
    QString shownRows() const;

    // The actions, as the buttons run them.
    QCoro::Task<> moveChapters();
    QCoro::Task<> mergeChapters();
    QCoro::Task<> exportChapters();
    QCoro::Task<> deleteChapters();

protected:
    BaseViewModel *createVM() override { return new ChapterBatchDialogVm(_bookId); }
    std::type_index vmType() const override { return typeid(ChapterBatchDialogVm); }
    const char *vmTypeName() const override { return "ChapterBatchDialogVm"; }
    QWidget *createChild() override;
    void initState() override;
    void applyTheme() override;

private:
    void onRowsChanged();
    // The lines again (a reload, a volume opened or closed), keeping the list's scroll.
    void rebuildRows();
    // The choice changed: the title, the boxes in sight and the actions.
    void redraw();
    bool eventFilter(QObject *watched, QEvent *event) override;
    const ContentsVolumeSortVo *volumeOf(std::int64_t volumeId) const;
    // Covered by a dialog of its own, the list holds its reloads back.
    void setCovered(bool covered);
    // Shows a dialog over the batch; with `closes`, its true result closes the batch too.
    QCoro::Task<> showOver(BaseDialog *dialog, bool closes);

    std::int64_t _bookId;
    ChapterBatchSelection _selection;
    QSet<std::int64_t> _expanded;
    bool _busy = false;
    QPushButton *_all = nullptr;
    GlyphIcon *_allIcon = nullptr;
    QLabel *_count = nullptr;
    QLabel *_words = nullptr;
    QListView *_list = nullptr;
    ChapterBatchListModel *_lines = nullptr;
    QLabel *_empty = nullptr;
    QLabel *_actionsTitle = nullptr;
    QPushButton *_move = nullptr;
    QPushButton *_merge = nullptr;
    QPushButton *_export = nullptr;
    QPushButton *_delete = nullptr;
};
