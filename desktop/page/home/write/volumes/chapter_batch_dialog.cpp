#include "chapter_batch_dialog.h"

#include "chapter_export_dialog.h"
#include "chapter_volume_dialog.h"
#include "tool/event/page_visible_notifier.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "volume_dialog_options.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/text_input_dialog.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How a box shows: on screen, or as a test reads it.
QString glyph(ChapterBatchSelection::Mark mark, bool plain = false)
{
    switch (mark) {
    case ChapterBatchSelection::Mark::full:
        return plain ? QStringLiteral("[+]") : QStringLiteral("☑");
    case ChapterBatchSelection::Mark::partial:
        return plain ? QStringLiteral("[-]") : QStringLiteral("◪");
    case ChapterBatchSelection::Mark::emptyVolume:
        return plain ? QStringLiteral("[0]") : QStringLiteral("▫");
    case ChapterBatchSelection::Mark::none:
        break;
    }
    return plain ? QStringLiteral("[ ]") : QStringLiteral("☐");
}

// One row of the list: a tap on the row, and one on its box.
class BatchRow : public QWidget
{
public:
    BatchRow(int indent, const QString &text, const QString &box, std::function<void()> onRow,
        std::function<void()> onBox)
        : _onRow(std::move(onRow))
    {
        setFixedHeight(ChapterBatchDialog::rowHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(indent, 0, 12, 0);
        auto *label = new QLabel(this);
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 260 - indent));
        row->addWidget(label, 1);
        auto *button = new QPushButton(box, this);
        button->setFlat(true);
        button->setFixedSize(28, 28);
        QObject::connect(button, &QPushButton::clicked, this, std::move(onBox));
        row->addWidget(button);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (_onRow)
            _onRow();
    }

private:
    std::function<void()> _onRow;
};

// A tap redraws the list, which deletes the row that was tapped: run it once the tap is over.
void later(const QPointer<ChapterBatchDialog> &dialog, std::function<void()> tap)
{
    if (dialog)
        QTimer::singleShot(0, dialog.data(), std::move(tap));
}

QPushButton *actionButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setFixedHeight(32);
    return button;
}

QList<ChapterVo> chapterVos(const QList<ChapterRowPtr> &rows)
{
    QList<ChapterVo> chapters;
    for (const ChapterRowPtr &row : rows)
        chapters.append(static_cast<const ChapterVo &>(*row));
    return chapters;
}

} // namespace

ChapterBatchDialog::ChapterBatchDialog(std::int64_t bookId, QList<std::int64_t> initialIds, QWidget *parent)
    : BaseDialog(volumeDialogOptions(), parent)
    , _bookId(bookId)
{
    _selection.setInitialIds(std::move(initialIds));
}

ChapterBatchDialog::~ChapterBatchDialog()
{
    disposeState();
}

QWidget *ChapterBatchDialog::createChild()
{
    auto *container = new QWidget;
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(24, 8, 8, 24);
    column->setSpacing(8);
    auto *close = new CloseBtn([this] { dismiss(); });
    column->addWidget(close, 0, Qt::AlignRight);

    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 16, 0);
    inner->setSpacing(8);
    auto *title = new QHBoxLayout;
    _all = new QPushButton;
    _all->setFlat(true);
    _all->setFixedSize(28, 28);
    connect(_all, &QPushButton::clicked, this, [this] { tapAll(); });
    title->addWidget(_all);
    _count = new QLabel;
    title->addWidget(_count);
    title->addStretch(1);
    _words = new QLabel;
    title->addWidget(_words);
    inner->addLayout(title);

    _list = new QListWidget;
    _list->setFixedHeight(360);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    inner->addWidget(_list);
    _empty = new QLabel(QStringLiteral("当前还没有章节哦~"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setFixedHeight(360);
    _empty->hide();
    inner->addWidget(_empty);

    inner->addWidget(new QLabel(QStringLiteral("执行操作")));
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    _move = actionButton(QStringLiteral("移动至"));
    _merge = actionButton(QStringLiteral("合并章"));
    _export = actionButton(QStringLiteral("导出"));
    _delete = actionButton(QStringLiteral("删除"));
    const QList<QPair<QPushButton *, QCoro::Task<> (ChapterBatchDialog::*)()>> runs {
        {_move, &ChapterBatchDialog::moveChapters}, {_merge, &ChapterBatchDialog::mergeChapters},
        {_export, &ChapterBatchDialog::exportChapters}, {_delete, &ChapterBatchDialog::deleteChapters}};
    for (const auto &run : runs) {
        const auto action = run.second;
        connect(run.first, &QPushButton::clicked, this,
            [this, action] { detachLogged((this->*action)(), QStringLiteral("ChapterBatchDialog.action")); });
        auto *opacity = new QGraphicsOpacityEffect(run.first);
        run.first->setGraphicsEffect(opacity);
        actions->addWidget(run.first, 1);
    }
    inner->addLayout(actions);
    column->addLayout(inner);
    return container;
}

void ChapterBatchDialog::initState()
{
    BaseDialog::initState();
    connect(vm(), &ChapterBatchDialogVm::rowsChanged, this, [this] { onRowsChanged(); });
    redraw();
}

void ChapterBatchDialog::applyTheme()
{
    BaseDialog::applyTheme();
    if (_delete)
        _delete->setStyleSheet(QStringLiteral("color:%1;").arg(themes::colorError().name()));
}

void ChapterBatchDialog::onRowsChanged()
{
    _selection.onReload(vm()->rows(), vm()->chapters());
    redraw();
}

const ContentsVolumeSortVo *ChapterBatchDialog::volumeOf(std::int64_t volumeId) const
{
    for (const ContentsVoPtr &row : vm()->rows()) {
        if (auto *volume = dynamic_cast<const ContentsVolumeSortVo *>(row.get());
            volume && volume->id == volumeId)
            return volume;
    }
    return nullptr;
}

void ChapterBatchDialog::tapAll()
{
    _selection.toggleAll();
    redraw();
}

void ChapterBatchDialog::tapVolumeBox(std::int64_t volumeId)
{
    const ContentsVolumeSortVo *volume = volumeOf(volumeId);
    if (!volume)
        return;
    if (!_selection.toggleVolume(*volume))
        Toasts::showInfo(QStringLiteral("该分卷还没有章节"));
    redraw();
}

void ChapterBatchDialog::tapVolumeRow(std::int64_t volumeId)
{
    const ContentsVolumeSortVo *volume = volumeOf(volumeId);
    if (!volume || volume->chapters.isEmpty())
        return;
    if (!_expanded.remove(volumeId))
        _expanded.insert(volumeId);
    redraw();
}

void ChapterBatchDialog::tapChapter(std::int64_t chapterId)
{
    _selection.toggleChapter(chapterId);
    redraw();
}

QString ChapterBatchDialog::shownRows() const
{
    QStringList lines;
    for (const ContentsVoPtr &row : vm()->rows()) {
        if (auto *volume = dynamic_cast<const ContentsVolumeSortVo *>(row.get())) {
            const bool open = _expanded.contains(volume->id);
            lines << QStringLiteral("%1 %2 %3")
                         .arg(glyph(_selection.volumeMark(*volume), true),
                             open ? QStringLiteral("▾") : QStringLiteral("▸"), volume->name);
            if (!open)
                continue;
            for (const ContentsVoPtr &inside : volume->chapters) {
                auto *chapter = static_cast<const ContentsChapterSortVo *>(inside.get());
                lines << QStringLiteral("  %1 %2").arg(
                    glyph(_selection.contains(chapter->id) ? ChapterBatchSelection::Mark::full
                                                           : ChapterBatchSelection::Mark::none,
                        true),
                    chapter->title);
            }
        } else if (auto *chapter = dynamic_cast<const ContentsChapterSortVo *>(row.get())) {
            lines << QStringLiteral("%1 %2").arg(
                glyph(_selection.contains(chapter->id) ? ChapterBatchSelection::Mark::full
                                                       : ChapterBatchSelection::Mark::none,
                    true),
                chapter->title);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void ChapterBatchDialog::redraw()
{
    if (!_list || !isStarted())
        return;
    const ChapterBatchDialogVm *model = vm();
    const ChapterBatchSelection::Mark all = _selection.allMark();
    _all->setText(glyph(all));
    _count->setText(_selection.countText());
    _words->setText(_selection.wordsText());

    const int scroll = _list->verticalScrollBar()->value();
    _list->clear();
    QPointer<ChapterBatchDialog> self(this);
    auto addRow = [this](QWidget *row) {
        auto *item = new QListWidgetItem;
        item->setSizeHint(QSize(0, rowHeight));
        _list->addItem(item);
        _list->setItemWidget(item, row);
    };
    auto addChapter = [&](const ContentsChapterSortVo &chapter, int indent) {
        const std::int64_t id = chapter.id;
        auto tap = [self, id] { later(self, [self, id] { self->tapChapter(id); }); };
        addRow(new BatchRow(indent, chapter.title,
            _selection.contains(id) ? glyph(ChapterBatchSelection::Mark::full)
                                    : glyph(ChapterBatchSelection::Mark::none),
            tap, tap));
    };
    for (const ContentsVoPtr &row : model->rows()) {
        if (auto *volume = dynamic_cast<const ContentsVolumeSortVo *>(row.get())) {
            const std::int64_t id = volume->id;
            const bool open = _expanded.contains(id);
            addRow(new BatchRow(
                12, (open ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + volume->name,
                glyph(_selection.volumeMark(*volume)),
                [self, id] { later(self, [self, id] { self->tapVolumeRow(id); }); },
                [self, id] { later(self, [self, id] { self->tapVolumeBox(id); }); }));
            if (open) {
                for (const ContentsVoPtr &inside : volume->chapters)
                    addChapter(*static_cast<const ContentsChapterSortVo *>(inside.get()), 36);
            }
        } else if (auto *chapter = dynamic_cast<const ContentsChapterSortVo *>(row.get())) {
            addChapter(*chapter, 16);
        }
    }
    _list->verticalScrollBar()->setValue(scroll);
    const bool empty = model->loaded() && model->rows().isEmpty();
    _list->setVisible(!empty);
    _empty->setVisible(empty);

    const int chosen = _selection.count();
    for (QPushButton *button : {_move, _merge, _export, _delete}) {
        const bool enabled = chosen >= (button == _merge ? 2 : 1);
        button->setEnabled(enabled);
        static_cast<QGraphicsOpacityEffect *>(button->graphicsEffect())->setOpacity(enabled ? 1.0 : 0.4);
    }
}

void ChapterBatchDialog::setCovered(bool covered)
{
    if (isStarted())
        vm()->pageVisible().setValue(!covered);
}

QCoro::Task<> ChapterBatchDialog::showOver(BaseDialog *dialog, bool closes)
{
    _busy = true;
    QPointer<ChapterBatchDialog> self(this);
    setCovered(true);
    auto showing = dialog->show();
    const QVariant result = co_await std::move(showing);
    if (!self)
        co_return;
    self->_busy = false;
    self->setCovered(false);
    if (closes && result.toBool())
        self->dismiss();
}

QCoro::Task<> ChapterBatchDialog::moveChapters()
{
    const QList<ChapterRowPtr> chosen = _selection.getSelectList();
    if (chosen.isEmpty() || _busy)
        co_return;
    auto showing = showOver(new ChapterVolumeDialog(_bookId, chapterVos(chosen)), true);
    co_await std::move(showing);
}

QCoro::Task<> ChapterBatchDialog::mergeChapters()
{
    const QList<ChapterRowPtr> chosen = _selection.getSelectList();
    if (chosen.size() < 2 || _busy)
        co_return;
    QPointer<ChapterBatchDialogVm> model(vm());
    auto *input = new TextInputDialog({QStringLiteral("合并至最后一个章节处"), QString(),
        QStringLiteral("点此输入合并后章节名"), 40, [model, chosen](QString title) -> QCoro::Task<bool> {
            if (!model)
                co_return false;
            auto merging = model->mergeChapter(chosen, std::move(title));
            const bool merged = co_await std::move(merging);
            co_return merged;
        }});
    auto showing = showOver(input, true);
    co_await std::move(showing);
}

QCoro::Task<> ChapterBatchDialog::exportChapters()
{
    const QList<ChapterRowPtr> chosen = _selection.getSelectList();
    if (chosen.isEmpty() || _busy)
        co_return;
    // The batch stays open after an export.
    auto showing = showOver(new ChapterExportDialog(chapterVos(chosen)), false);
    co_await std::move(showing);
}

QCoro::Task<> ChapterBatchDialog::deleteChapters()
{
    const QList<ChapterRowPtr> chosen = _selection.getSelectList();
    if (chosen.isEmpty() || _busy)
        co_return;
    _busy = true;
    QPointer<ChapterBatchDialog> self(this);
    QPointer<ChapterBatchDialogVm> model(vm());
    auto *confirm = new ConfirmDialog({QStringLiteral("删除章节"),
        QStringLiteral("章节删除后，可通过目录右侧章节回收站恢复，是否确认删除？")});
    auto asking = confirm->showSafe();
    const bool confirmed = co_await std::move(asking);
    if (!self || !model)
        co_return;
    bool trashed = false;
    if (confirmed) {
        auto trashing = model->trashChapter(chosen);
        trashed = co_await std::move(trashing);
    }
    if (!self)
        co_return;
    self->_busy = false;
    if (trashed)
        self->dismiss();
}
