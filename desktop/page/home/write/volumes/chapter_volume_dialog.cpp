/*
 * Lets the user choose a target volume and then puts chapters into it. The constructor fixes the
 * mode: existing chapters are moved by id, parsed files are created as new chapters. The visible
 * rows are derived from the view model's volumes and _selected, and redrawTargets rebuilds them
 * after a change of volumes, choice or theme. confirm sends the selection to the view model and
 * closes only on success. startChapterImport comes before all this: it picks and parses files,
 * then opens the dialog in import mode.
 */
#include "chapter_volume_dialog.h"

#include "desktop/page/home/write/volumes/vm/chapter_import.h"
#include "module/processor/processor.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "volume_dialog_options.h"
#include "widget/display/themed_text.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"
#include "widget/input/app_input_bar.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Over the dialog that opened it: no shade of its own.
DialogOptions volumeOptions()
{
    DialogOptions options = volumeDialogOptions();
    options.barrierColor = QColor(Qt::transparent);
    return options;
}

void styleCaption(QLabel *label)
{
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, themes::colorText());
    label->setPalette(palette);
}

} // namespace

// Leaves _imported without a value, which is how confirm recognises move mode.
ChapterVolumeDialog::ChapterVolumeDialog(std::int64_t bookId, QList<ChapterVo> chapters, QWidget *parent)
    : StandardDialog({}, volumeOptions(), parent)
    , _bookId(bookId)
    , _moving(std::move(chapters))
    , _title(QStringLiteral("移至卷"))
{ }

// _imported holds a value even when the list is empty, so confirm still takes the import branch
// and the view model answers with its "没有可导入的章节" error.
ChapterVolumeDialog::ChapterVolumeDialog(
    std::int64_t bookId, QList<QList<DocumentAttrPtr>> imported, QWidget *parent)
    : StandardDialog({}, volumeOptions(), parent)
    , _bookId(bookId)
    , _imported(std::move(imported))
    , _title(QStringLiteral("导入至卷"))
{ }

// disposeState runs here because virtual calls still reach this class's overrides; in the base
// destructor they no longer would.
ChapterVolumeDialog::~ChapterVolumeDialog()
{
    disposeState();
}

QWidget *ChapterVolumeDialog::createBody()
{
    auto *body = new QWidget;
    body->setFixedHeight(430);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 8, 24, 16);
    column->setSpacing(8);
    _caption = new QLabel(_title);
    column->addWidget(_caption);
    _list = new QListWidget;
    // The view's own selection is off: the chosen row is drawn from _selected, so the choice
    // survives each rebuild of the items.
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ThemedText::followSheet(_list, [] {
        return QStringLiteral("QListWidget{border:1px solid %1;border-radius:8px;}")
            .arg(themes::colorDialogDivider().name());
    });
    // The id is read out of the item before choose runs, because choose rebuilds the list and that
    // deletes the clicked item.
    connect(_list, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { choose(item->data(Qt::UserRole).toLongLong()); });
    column->addWidget(_list, 1);
    _empty = new QLabel(QStringLiteral("当前还没有章节哦~"));
    _empty->setAlignment(Qt::AlignCenter);
    column->addWidget(_empty, 1);
    _newCaption = new QLabel(QStringLiteral("新建卷"));
    column->addWidget(_newCaption);
    // The bar's callback holds a guarded pointer, so a call that comes after the dialog is gone
    // does nothing.
    QPointer<ChapterVolumeDialog> self(this);
    _newVolume = new AppInputBar([self] {
        if (self)
            detachLogged(self->createNewVolume(self->_newVolume->text()),
                QStringLiteral("ChapterVolumeDialog.createNewVolume"));
    });
    column->addWidget(_newVolume);
    redrawTargets();
    return body;
}

void ChapterVolumeDialog::initState()
{
    StandardDialog::initState();
    connect(vm(), &ChapterMoveVolumeDialogVm::volumesChanged, this, [this] { redrawTargets(); });
    // Draws volumes that were loaded before the connection above existed, since no further signal
    // would announce them.
    redrawTargets();
}

void ChapterVolumeDialog::applyTheme()
{
    StandardDialog::applyTheme();
    // The labels are null until createBody has run.
    for (QLabel *label : {_caption, _newCaption, _empty}) {
        if (label)
            styleCaption(label);
    }
    // Row colours are set on each item, so a theme change reaches them only through a rebuild.
    redrawTargets();
}

void ChapterVolumeDialog::choose(std::int64_t volumeId)
{
    _selected = volumeId;
    redrawTargets();
}

// Rebuilds every row instead of updating single ones. It can be called at any time: without a list
// it returns, and before the view model has started it treats the volumes as empty.
void ChapterVolumeDialog::redrawTargets()
{
    if (!_list)
        return;
    const QList<ContentsVolumeNaiveVo> volumes
        = isStarted() ? vm()->volumes() : QList<ContentsVolumeNaiveVo>();
    // A finished load puts at least the "书籍目录" row in the list, so the empty label shows only
    // before the first load.
    _list->setVisible(!volumes.isEmpty());
    _empty->setVisible(volumes.isEmpty());
    // The position is read before clear() loses it and set again once the new rows are in.
    const int scroll = _list->verticalScrollBar()->value();
    _list->clear();
    for (const ContentsVolumeNaiveVo &volume : volumes) {
        const bool chosen = volume.id == _selected;
        auto *item = new QListWidgetItem(volume.name);
        item->setIcon(GlyphIcon::checkMark(chosen));
        item->setData(Qt::UserRole, qint64(volume.id));
        item->setSizeHint(QSize(0, rowHeight));
        item->setForeground(chosen ? themes::colorIconSelect() : themes::colorText());
        _list->addItem(item);
    }
    _list->verticalScrollBar()->setValue(scroll);
}

// The view model reloads before it answers true, so the new volume is already among the rows when
// this resumes. The selection stays as it was, and after a failure the typed name stays in the
// bar.
QCoro::Task<> ChapterVolumeDialog::createNewVolume(QString name)
{
    if (name.isEmpty())
        co_return;
    QPointer<ChapterVolumeDialog> self(this);
    auto creating = vm()->createNewVolume(name);
    const bool created = co_await std::move(creating);
    if (!self || !created)
        co_return;
    self->_newVolume->setText(QString());
    // The dialog is the timer's context object, so the timer is dropped if the dialog is destroyed
    // within the 200 ms.
    QTimer::singleShot(200, self.data(), [self] {
        if (self && self->_list)
            self->_list->scrollToBottom();
    });
}

void ChapterVolumeDialog::onConfirm()
{
    detachLogged(confirm(), QStringLiteral("ChapterVolumeDialog.confirm"));
}

QCoro::Task<> ChapterVolumeDialog::confirm()
{
    // A second confirm while the first is still waiting is ignored; otherwise the same chapters
    // could be imported twice.
    if (_confirming)
        co_return;
    _confirming = true;
    QPointer<ChapterVolumeDialog> self(this);
    // The target is fixed here, so a row tapped while the work runs does not redirect it.
    const std::int64_t target = _selected;
    bool done = false;
    if (_imported) {
        auto importing = vm()->importToVolume(*_imported, target);
        done = co_await std::move(importing);
    } else {
        QList<std::int64_t> ids;
        for (const ChapterVo &chapter : _moving.value_or(QList<ChapterVo>()))
            ids.append(chapter.id);
        auto moving = vm()->moveToVolume(ids, target);
        done = co_await std::move(moving);
    }
    if (!self)
        co_return;
    // Cleared after a failure too, so that the user can try again in the open dialog.
    self->_confirming = false;
    if (done)
        self->dismiss(true);
}

// Cancelling the picker, picking nothing, losing the host while picking and a failed parse all end
// with false before a dialog is made.
QCoro::Task<bool> ChapterVolumeDialog::startChapterImport(
    std::int64_t bookId, QPointer<BaseViewModel> host, ProcessUi *process)
{
    const QStringList extensions {QStringLiteral("txt"), QStringLiteral("docx")};
    auto picking = FileSelect::pick(extensions, true);
    const std::optional<QList<PickedFile>> picked = co_await std::move(picking);
    if (!picked || picked->isEmpty() || !host)
        co_return false;
    // Without a process from the caller, the parse reports to the one Processor provides.
    ProcessUi *bridge = process ? process : &Processor::ui();
    const QList<PickedFile> files = *picked;
    auto parsing = [files, bridge]() -> QCoro::Task<QList<QList<DocumentAttrPtr>>> {
        auto reading = ChapterImport::parse(files, *bridge);
        QList<QList<DocumentAttrPtr>> chapters = co_await std::move(reading);
        co_return chapters;
    };
    auto waitingFor = host->waitingData(std::move(parsing), QStringLiteral("正在解析章节"));
    const std::optional<QList<QList<DocumentAttrPtr>>> chapters = co_await std::move(waitingFor);
    if (!chapters)
        co_return false;
    auto *dialog = new ChapterVolumeDialog(bookId, *chapters);
    auto showing = dialog->show();
    const QVariant result = co_await std::move(showing);
    // Only the true passed to dismiss by confirm counts as imported; an invalid QVariant converts
    // to false.
    co_return result.toBool();
}
