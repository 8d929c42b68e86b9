/*
 * Lets the author tick chapters of one book and move, merge, export or delete them together. The
 * view model supplies the rows, _selection holds the ticks, _expanded the open volumes, and _lines
 * turns these into list lines. A tap changes the ticks and calls redraw(), or opens a volume and
 * calls rebuildRows(), which ends in redraw(). An action takes the ticked rows at the click and
 * sets _busy until its own dialog is done, so a second action can't start meanwhile.
 */
#include "chapter_batch_dialog.h"

#include "chapter_batch_list_model.h"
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
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// How a box reads in a test's listing of the rows.
QString plainBox(ChapterBatchSelection::Mark mark)
{
    switch (mark) {
    case ChapterBatchSelection::Mark::full:
        return QStringLiteral("[+]");
    case ChapterBatchSelection::Mark::partial:
        return QStringLiteral("[-]");
    case ChapterBatchSelection::Mark::emptyVolume:
        return QStringLiteral("[0]");
    case ChapterBatchSelection::Mark::none:
        break;
    }
    return QStringLiteral("[ ]");
}

// The colour of a box: an empty one is faded.
QColor boxColor(ChapterBatchSelection::Mark mark)
{
    return mark == ChapterBatchSelection::Mark::none || mark == ChapterBatchSelection::Mark::emptyVolume
        ? themes::colorIconInactivate()
        : themes::colorIconSelect();
}

constexpr int boxSize = 28;
constexpr int boxMargin = 12;

// Draws a line of the list: its text from the indent, cut to fit, and its box at the right.
class BatchLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The height must be the same for every line, because the list is set to uniform item
        // sizes. The width stays 0, as painting works from the rectangle the view passes in.
        return QSize(0, ChapterBatchDialog::rowHeight);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        const QRect line = option.rect;
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(line, themes::colorHover());
        painter->setFont(option.font);
        painter->setPen(themes::colorText());
        int indent = index.data(ChapterBatchListModel::IndentRole).toInt();
        // A volume's arrow: open (pointing down) or closed.
        if (index.data(ChapterBatchListModel::KindRole).toInt() == int(ChapterBatchListModel::Kind::volume)) {
            // The arrow takes 12 pixels and a gap of 4, so a volume's text starts 16 pixels after
            // its indent.
            constexpr int arrow = 12;
            GlyphIcon::paintGlyph(*painter,
                QRectF(line.x() + indent, line.y() + (line.height() - arrow) / 2.0, arrow, arrow),
                index.data(ChapterBatchListModel::OpenRole).toBool() ? Glyphs::chevronDown
                                                                     : Glyphs::chevronRight,
                themes::colorIconActivate());
            indent += arrow + 4;
        }
        // Keeps 12 + 28 + 8 = 48 pixels free at the right, so that long text is cut before it
        // reaches the box.
        const QRect textRect = line.adjusted(indent, 0, -(boxMargin + boxSize + 8), 0);
        const QString text = option.fontMetrics.elidedText(
            index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
        const auto mark = ChapterBatchSelection::Mark(index.data(ChapterBatchListModel::MarkRole).toInt());
        const QRect box = ChapterBatchDialog::boxIn(line);
        constexpr int side = 16;
        GlyphIcon::paintGlyph(*painter,
            QRectF(box.x() + (box.width() - side) / 2.0, box.y() + (box.height() - side) / 2.0, side, side),
            ChapterBatchDialog::boxGlyph(mark), boxColor(mark));
        painter->restore();
    }
};

QPushButton *actionButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setFixedHeight(32);
    return button;
}

QList<ChapterVo> chapterVos(const QList<ChapterRowPtr> &rows)
{
    // Copies the ChapterVo of each row, so the dialogs that get this list don't depend on the view
    // model's rows staying as they are.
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
    // Run here, while this class's members still exist; by the time the base destructor runs they
    // are gone.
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
    _all->setToolTip(QStringLiteral("全选"));
    _all->setAccessibleName(QStringLiteral("全选"));
    // The colour is passed as a function of the selection, not as a fixed value, since the mark
    // changes with the ticks.
    _allIcon
        = GlyphIcon::onButton(_all, Glyphs::unticked, 16, [this] { return boxColor(_selection.allMark()); });
    connect(_all, &QPushButton::clicked, this, [this] { tapAll(); });
    title->addWidget(_all);
    _count = new QLabel;
    title->addWidget(_count);
    title->addStretch(1);
    _words = new QLabel;
    title->addWidget(_words);
    inner->addLayout(title);

    _lines = new ChapterBatchListModel(_selection, this);
    _list = new QListView;
    // The same height as the label for an empty book, so swapping the two in redraw() doesn't
    // change the dialog's size.
    _list->setFixedHeight(360);
    _list->setModel(_lines);
    _list->setItemDelegate(new BatchLineDelegate(_list));
    // Every line is as high as the others: the view lays out only what it shows.
    _list->setUniformItemSizes(true);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setMouseTracking(true);
    // An item view gets its mouse events on the viewport, so the filter has to sit there and not
    // on the list itself.
    _list->viewport()->installEventFilter(this);
    inner->addWidget(_list);
    _empty = new QLabel(QStringLiteral("当前还没有章节哦~"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setFixedHeight(360);
    _empty->hide();
    inner->addWidget(_empty);

    _actionsTitle = new QLabel(QStringLiteral("执行操作"));
    inner->addWidget(_actionsTitle);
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
        // Copied out of the table because the click handler outlives `runs`, which ends with this
        // method.
        const auto action = run.second;
        connect(run.first, &QPushButton::clicked, this,
            [this, action] { detachLogged((this->*action)(), QStringLiteral("ChapterBatchDialog.action")); });
        // redraw() casts the effect of these four buttons to this type without a check, so a
        // button added there needs this effect too.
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
    // Connected before the first build, so rows that load later reach the list; rows already there
    // are shown by the direct call below.
    connect(vm(), &ChapterBatchDialogVm::rowsChanged, this, [this] { onRowsChanged(); });
    rebuildRows();
}

void ChapterBatchDialog::applyTheme()
{
    BaseDialog::applyTheme();
    if (_delete)
        _delete->setStyleSheet(QStringLiteral("color:%1;").arg(themes::colorError().name()));
    // The texts and the list on the panel's colour, in day and night alike.
    for (QLabel *label : {_count, _words, _empty, _actionsTitle}) {
        // The labels are null until createChild() has run, and a theme may be applied before that.
        if (!label)
            continue;
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, themes::colorText());
        label->setPalette(palette);
    }
    if (_list)
        _list->setStyleSheet(
            QStringLiteral("QListView { background: %1; border: 1px solid %2; border-radius: 4px; }")
                .arg(themes::colorBackground().name(), themes::colorDialogDivider().name()));
}

void ChapterBatchDialog::onRowsChanged()
{
    // The selection takes in the new rows first, because the rebuild ends in redraw(), which reads
    // its counts and marks.
    _selection.onReload(vm()->rows(), vm()->chapters());
    rebuildRows();
}

QRect ChapterBatchDialog::boxIn(const QRect &line)
{
    return QRect(
        line.right() - boxMargin - boxSize + 1, line.center().y() - boxSize / 2 + 1, boxSize, boxSize);
}

QRect ChapterBatchDialog::boxRect(int line) const
{
    // visualRect() is in viewport coordinates, the same as the mouse positions the event filter
    // compares with it.
    return boxIn(_list->visualRect(_lines->index(line)));
}

bool ChapterBatchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (_list && watched == _list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *release = static_cast<QMouseEvent *>(event);
        const QModelIndex index = _list->indexAt(release->position().toPoint());
        // Other buttons, and releases below the last line, go on to the base unchanged.
        if (release->button() != Qt::LeftButton || !index.isValid())
            return BaseDialog::eventFilter(watched, event);
        const int line = index.row();
        const std::int64_t id = _lines->idAt(line);
        // A chapter is toggled by a tap anywhere on its line. A volume's line has two targets: the
        // box ticks its chapters, the rest opens or closes it.
        if (_lines->kindAt(line) == ChapterBatchListModel::Kind::chapter)
            tapChapter(id);
        else if (boxRect(line).contains(release->position().toPoint()))
            tapVolumeBox(id);
        else
            tapVolumeRow(id);
        return true;
    }
    return BaseDialog::eventFilter(watched, event);
}

const ContentsVolumeSortVo *ChapterBatchDialog::volumeOf(std::int64_t volumeId) const
{
    // The pointer returned belongs to the view model's rows, so use it at once and don't keep it
    // across a reload. A linear search is enough for a single tap.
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
    // False means the volume has no chapters to tick, and the author is told so.
    if (!_selection.toggleVolume(*volume))
        Toasts::showInfo(QStringLiteral("该分卷还没有章节"));
    redraw();
}

void ChapterBatchDialog::tapVolumeRow(std::int64_t volumeId)
{
    const ContentsVolumeSortVo *volume = volumeOf(volumeId);
    if (!volume || volume->chapters.isEmpty())
        return;
    // remove() tells whether the volume was open: if so it is now closed, otherwise it is opened.
    // The number of lines changes, hence a rebuild where a tick needs just a redraw.
    if (!_expanded.remove(volumeId))
        _expanded.insert(volumeId);
    rebuildRows();
}

void ChapterBatchDialog::tapChapter(std::int64_t chapterId)
{
    _selection.toggleChapter(chapterId);
    redraw();
}

uint ChapterBatchDialog::boxGlyph(ChapterBatchSelection::Mark mark)
{
    switch (mark) {
    case ChapterBatchSelection::Mark::full:
        return Glyphs::ticked;
    case ChapterBatchSelection::Mark::partial:
        return Glyphs::partlyTicked;
    case ChapterBatchSelection::Mark::emptyVolume:
    case ChapterBatchSelection::Mark::none:
        break;
    }
    return Glyphs::unticked;
}

QString ChapterBatchDialog::shownRows() const
{
    QStringList lines;
    for (int line = 0; line < _lines->rowCount(); ++line) {
        const QString box = plainBox(_lines->markAt(line));
        // Volumes carry an arrow for open or closed. A chapter indented by more than 16 pixels
        // gets two leading blanks, which sets it apart from a chapter with a smaller indent.
        if (_lines->kindAt(line) == ChapterBatchListModel::Kind::volume)
            lines << box + (_lines->openAt(line) ? QStringLiteral(" ▾ ") : QStringLiteral(" ▸ "))
                    + _lines->textAt(line);
        else if (_lines->indentAt(line) > 16)
            lines << QStringLiteral("  ") + box + QLatin1Char(' ') + _lines->textAt(line);
        else
            lines << box + QLatin1Char(' ') + _lines->textAt(line);
    }
    return lines.join(QLatin1Char('\n'));
}

void ChapterBatchDialog::rebuildRows()
{
    // Does nothing until the list exists and the dialog has started, since the lines below need
    // both the widgets and the view model.
    if (!_list || !isStarted())
        return;
    // Read before the lines are replaced and put back afterwards, so that opening a volume or a
    // reload doesn't throw the author back to another place.
    const int scroll = _list->verticalScrollBar()->value();
    _lines->setRows(vm()->rows(), _expanded);
    _list->verticalScrollBar()->setValue(scroll);
    redraw();
}

void ChapterBatchDialog::redraw()
{
    if (!_list || !isStarted())
        return;
    const ChapterBatchDialogVm *model = vm();
    _allIcon->setGlyph(boxGlyph(_selection.allMark()));
    _count->setText(_selection.countText());
    _words->setText(_selection.wordsText());
    _lines->marksChanged();
    // An empty list counts as no chapters only once loading is done; otherwise the hint would show
    // while the rows are still on their way.
    const bool empty = model->loaded() && model->rows().isEmpty();
    _list->setVisible(!empty);
    _empty->setVisible(empty);

    const int chosen = _selection.count();
    for (QPushButton *button : {_move, _merge, _export, _delete}) {
        // Merging needs two chapters, the other actions one: with a single tick, merge stays
        // disabled and faded to 0.4 while the rest are usable.
        const bool enabled = chosen >= (button == _merge ? 2 : 1);
        button->setEnabled(enabled);
        static_cast<QGraphicsOpacityEffect *>(button->graphicsEffect())->setOpacity(enabled ? 1.0 : 0.4);
    }
}

void ChapterBatchDialog::setCovered(bool covered)
{
    // Tells the view model that the page isn't visible while another dialog lies over it.
    if (isStarted())
        vm()->pageVisible().setValue(!covered);
}

QCoro::Task<> ChapterBatchDialog::showOver(BaseDialog *dialog, bool closes)
{
    // Set before the first wait, so a click that comes while the dialog opens already meets the
    // _busy check of the actions.
    _busy = true;
    QPointer<ChapterBatchDialog> self(this);
    setCovered(true);
    auto showing = dialog->show();
    const QVariant result = co_await std::move(showing);
    // This dialog may have been destroyed during the wait, so no member is touched before this
    // check.
    if (!self)
        co_return;
    self->_busy = false;
    self->setCovered(false);
    // A cancelled dialog gives false and leaves the batch open with its ticks.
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
    // The confirm step runs later, so it holds the view model by a QPointer and the chosen rows by
    // value: it merges what was ticked at the click, even if the rows reload in between.
    QPointer<ChapterBatchDialogVm> model(vm());
    auto *input = new TextInputDialog({QStringLiteral("合并至最后一个章节处"), QString(),
        QStringLiteral("点此输入合并后章节名"), 40, [model, chosen](QString title) -> QCoro::Task<bool> {
            if (!model)
                co_return false;
            auto merging = model->mergeChapter(chosen, std::move(title));
            const bool merged = co_await std::move(merging);
            // The result goes back to the input dialog: a merge that gives false doesn't count as
            // confirmed.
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
    // Not done through showOver(), because _busy has to last through the trashing too, not just
    // until the question is answered.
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
    // Checked again, because trashing is a second wait in which the dialog can go away.
    if (!self)
        co_return;
    self->_busy = false;
    // Closes only after a successful delete; a refusal or a failed delete leaves the batch open
    // for another try.
    if (trashed)
        self->dismiss();
}
