/*
 * Edits a book's name, cover and introduction and stores them through the book manager, creating a
 * book if none was given and otherwise sending the changed fields. _coverFile is the path of the
 * current cover: the constructor, a preset button and the crop page set it, redrawCovers shows it
 * and save reads it. When editing, ready has to load _bookInfo first, since save compares the
 * input with it. Presets are copied into the cache in the background, and save makes a copy itself
 * if the file is not there yet.
 */
#include "book_profile_dialog.h"

#include "desktop/page/home/bookshelf/image_crop_page.h"
#include "desktop/page/home/bookshelf/label_style.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_route_view_vm.h"
#include "module/book/book_manager.h"
#include "page/base_view_model.h"
#include "page/view_model_registry.h"
#include "tool/route/routes.h"
#include "tool/storage/file_dialogs.h"
#include "tool/storage/local_file_storage.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "util/safe_save.h"
#include "widget/button/stable_btn.h"
#include "widget/helper/book_helper.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"
#include "widget/input/app_input.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

DialogOptions profileOptions()
{
    DialogOptions options;
    options.maxWidth = 567;
    options.alignment = Qt::AlignCenter;
    options.borderRadius = 6;
    return options;
}

// A cover choice: a picture of 48 x 64 framed while it is the current one.
class CoverChoice : public StableBtn
{
public:
    // An empty asset leaves the picture null, which paintContent shows as a plus mark. The chosen
    // function is asked again at every paint, so the owner changes the frame by calling update()
    // and keeps no flag here.
    CoverChoice(QString asset, std::function<bool()> chosen, QWidget *parent = nullptr)
        : StableBtn(parent)
        , _chosen(std::move(chosen))
    {
        setFixedSize(48, 64);
        // Kept at twice the button size, 96 x 128, so that a screen with a pixel ratio of 2 need
        // not enlarge it. paintContent fits the whole picture into the box, so assets should be
        // close to 3:4.
        if (!asset.isEmpty())
            _picture
                = QImage(asset).scaled(size() * 2, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }

protected:
    void paintContent(QPainter &painter) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of 1 px leaves room for the frame: its 1.5 px pen is centred on this edge and
        // reaches 0.75 px outwards.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath clip;
        clip.addRoundedRect(box, 4, 4);
        if (_picture.isNull()) {
            painter.fillPath(clip, themes::colorDivider());
            constexpr qreal side = 20;
            GlyphIcon::paintGlyph(painter,
                QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), Glyphs::add,
                themes::colorIconInactivate());
        } else {
            // The clip must be lifted again before the frame is drawn, or the outer half of its
            // line would be cut off.
            painter.save();
            painter.setClipPath(clip);
            painter.drawImage(box, _picture);
            painter.restore();
        }
        if (_chosen && _chosen()) {
            painter.setPen(QPen(themes::colorPrimary(), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box, 4, 4);
        }
    }

private:
    QImage _picture;
    std::function<bool()> _chosen;
};

// Copies the program's preset picture into the cache file unless it is there already.
void copyPreset(const QString &asset, const QString &target)
{
    // selectImage and save can both ask for the same file; a job that comes after the first has
    // finished ends here.
    if (QFileInfo::exists(target))
        return;
    QFile source(asset);
    if (!source.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("封面读取失败"));
    const QByteArray bytes = source.readAll();
    // QSaveFile collects the bytes in a temporary file until the commit, so the target does not
    // appear half-written. The checks elsewhere for whether the file exists depend on that.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw AppException(out.errorString());
    out.write(bytes);
    // An empty string means success; any other text becomes the message of the exception.
    const QString failure = SafeSave::commit(out);
    if (!failure.isEmpty())
        throw AppException(failure);
}

QString presetAsset(const QString &name)
{
    return QStringLiteral(":/assets/images/book/") + name + QStringLiteral(".jpg");
}

// Both strings are copied into the job, so the background copy needs nothing from the dialog and
// can go on after it closes.
QCoro::Task<> writePreset(QString asset, QString target)
{
    auto job = [asset, target] { copyPreset(asset, target); };
    co_await runInBackground(std::move(job));
}

} // namespace

BookProfileDialog::BookProfileDialog(std::optional<BookshelfBookVo> book, QWidget *parent)
    : StandardDialog({}, profileOptions(), parent)
    , _book(std::move(book))
{
    if (_book) {
        _coverFile = _book->cover.path;
    } else {
        _coverFile.clear();
        // Runs before createBody, so the preview and the buttons do not exist yet; redrawCovers,
        // called from there, skips them by its null checks.
        selectImage(presetCovers.first());
    }
}

// Goes by the file name inside the path. A cover path ending in book_cover2.jpg gives true for 1
// and false for 0 and for -1; a path without "book_cover" gives true for -1. An index past the
// last preset gives false.
bool BookProfileDialog::isChosen(int preset) const
{
    if (preset < 0)
        return !_coverFile.contains(QStringLiteral("book_cover"));
    return preset < presetCovers.size() && _coverFile.contains(presetCovers[preset]);
}

// The path becomes the current cover at once, even if the copy has only been started. An existing
// cache file is reused without a new copy.
void BookProfileDialog::selectImage(const QString &name)
{
    const QString target = storage().getCacheFile(name + QStringLiteral(".jpg"));
    if (!QFileInfo::exists(target))
        detachLogged(writePreset(presetAsset(name), target), QStringLiteral("BookProfileDialog.selectImage"));
    _coverFile = target;
    redrawCovers();
}

QWidget *BookProfileDialog::createBody()
{
    auto *body = new QWidget;
    body->setFixedHeight(431);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(24, 8, 24, 8);
    row->setSpacing(24);
    auto label = [this](const QString &text) {
        auto *title = new QLabel(text);
        _labels << title;
        return title;
    };

    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    left->addWidget(label(QStringLiteral("预览")));
    // This holder keeps its place and size in the column while redrawCovers deletes and replaces
    // the cover inside it; the zero margins let the cover use the full 150 x 200.
    _previewHolder = new QWidget;
    _previewHolder->setFixedSize(150, 200);
    new QVBoxLayout(_previewHolder);
    _previewHolder->layout()->setContentsMargins(0, 0, 0, 0);
    left->addWidget(_previewHolder);
    auto *hint = new QLabel(QStringLiteral("*点击右侧按钮上传/替换封面"));
    hint->setWordWrap(true);
    hint->setFixedWidth(150);
    _labels << hint;
    left->addWidget(hint);
    left->addStretch();
    row->addLayout(left);

    auto *right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(label(QStringLiteral("书籍封面")));
    auto *covers = new QHBoxLayout;
    covers->setSpacing(12);
    // The index -1 stands for the custom cover in isChosen.
    _custom = new CoverChoice(QString(), [this] { return isChosen(-1); });
    _custom->setOnPressed([this] { pickImage(); });
    covers->addWidget(_custom);
    auto *divider = new QWidget;
    divider->setFixedSize(1, 32);
    divider->setObjectName(QStringLiteral("coverDivider"));
    covers->addWidget(divider);
    for (int i = 0; i < presetCovers.size(); ++i) {
        const QString name = presetCovers[i];
        // The index serves the frame and the name serves the press; both are captured by value
        // because they change with the next turn of the loop.
        auto *choice
            = new CoverChoice(QStringLiteral(":/assets/images/book/") + name + QStringLiteral(".jpg"),
                [this, i] { return isChosen(i); });
        choice->setOnPressed([this, name] { selectImage(name); });
        _presets << choice;
        // A stretch before each preset shares the spare width evenly between them.
        covers->addStretch();
        covers->addWidget(choice);
    }
    right->addLayout(covers);

    right->addWidget(label(QStringLiteral("书籍名称")));
    InputFrame::Options nameOptions;
    nameOptions.hint = QStringLiteral("点此输入书籍名称");
    nameOptions.maxLength = nameLimit;
    _name = new AppInput(nameOptions);
    _name->field()->setAccessibleName(QStringLiteral("书籍名称"));
    right->addWidget(_name);

    right->addWidget(label(QStringLiteral("书籍简介")));
    _intro = new QPlainTextEdit;
    _intro->setPlaceholderText(QStringLiteral("点此输入书籍简介内容，非必填"));
    _intro->setAccessibleName(QStringLiteral("书籍简介"));
    connect(_intro, &QPlainTextEdit::textChanged, this, &BookProfileDialog::limitIntro);
    right->addWidget(_intro, 1);
    row->addLayout(right, 1);

    // The name is already known from the shelf entry; the introduction is filled in later by
    // ready.
    if (_book)
        _name->setText(_book->name);
    redrawCovers();
    return body;
}

// A new book needs no loading and just gets the focus in the name field. For an existing one, an
// exception and an empty result are treated alike: a message is shown and the dialog closes, as
// there would be nothing to compare the edits with.
void BookProfileDialog::ready()
{
    StandardDialog::ready();
    if (!_book) {
        _name->field()->setFocus();
        return;
    }
    std::optional<BookInfoVo> info;
    try {
        info = bookManager().getBookInfo(_book->id);
    } catch (...) {
        info.reset();
    }
    if (!info) {
        Toasts::showFail(QStringLiteral("书籍信息获取失败"));
        dismiss();
        return;
    }
    // Kept unchanged as the stored state, against which save finds the edited fields.
    _bookInfo = info;
    _intro->setPlainText(info->intro);
}

void BookProfileDialog::applyTheme()
{
    StandardDialog::applyTheme();
    for (QLabel *label : std::as_const(_labels))
        styleLabel(label, themes::subtitle2(), themes::colorText());
    // The divider is found by its object name because createBody keeps no pointer to it; before
    // the body exists the search gives null and the step is skipped.
    if (auto *divider = findChild<QWidget *>(QStringLiteral("coverDivider")))
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(themes::colorDivider().name()));
    if (_intro)
        _intro->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 4px; }")
                                  .arg(themes::colorDialogDivider().name(QColor::HexArgb)));
}

// Runs at every text change and cuts from the end: 503 characters become the first 500, so typing
// in the middle of a full text pushes out its last characters. The size counts UTF-16 units, so an
// emoji usually takes two or more.
void BookProfileDialog::limitIntro()
{
    // Cut only committed text: a composition in progress is not part of the document yet.
    const QString text = _intro->toPlainText();
    if (text.size() <= introLimit)
        return;
    // Keeps setPlainText from sending textChanged and entering this slot again.
    const QSignalBlocker blocker(_intro);
    _intro->setPlainText(text.left(introLimit));
    // setPlainText puts the cursor at the start, which would make the next typed character land
    // there.
    _intro->moveCursor(QTextCursor::End);
}

void BookProfileDialog::redrawCovers()
{
    if (_previewHolder) {
        // The pointer is null on the first call, which delete accepts; later Qt takes the deleted
        // widget out of the layout by itself, so the new cover is the only one in it.
        delete _preview;
        _preview = BookHelper::bookCover(_coverFile, 8, 200, 150, _previewHolder);
        _previewHolder->layout()->addWidget(_preview);
    }
    if (_custom)
        _custom->update();
    // The buttons are all repainted, since both the one losing the frame and the one gaining it
    // have to ask isChosen again.
    for (StableBtn *preset : std::as_const(_presets))
        preset->update();
}

void BookProfileDialog::pickImage()
{
    if (_name)
        _name->field()->clearFocus();
    if (_intro)
        _intro->clearFocus();
    detachLogged(pickCover(), QStringLiteral("BookProfileDialog.pickImage"));
}

// Waits twice, for the file picker and for the crop page, and checks after each that the dialog
// still exists. _coverFile changes only at the very end, so a cancel or an error on the way keeps
// the former cover.
QCoro::Task<> BookProfileDialog::pickCover()
{
    FileDialogs *dialogs = FileDialogs::installed();
    if (!dialogs) {
        Toasts::showFail(QStringLiteral("图片选择失败"));
        co_return;
    }
    QPointer<BookProfileDialog> self(this);
    const QStringList images {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("bmp"), QStringLiteral("webp")};
    // Tells three endings apart: an exception shows its text, no value means the picker was
    // cancelled, and an empty list counts as a failure.
    std::optional<QStringList> picked;
    std::exception_ptr error;
    try {
        auto picking = dialogs->openFiles(images, false);
        picked = co_await std::move(picking);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        Toasts::showFail(BaseViewModel::errorText(error));
        co_return;
    }
    // A cancelled picker changes nothing.
    if (!picked)
        co_return;
    if (picked->isEmpty()) {
        Toasts::showFail(QStringLiteral("图片选择失败"));
        co_return;
    }
    // The picture is cut to 3:4 on the image crop page; the book store keeps its own copy of the file.
    if (!Routes::canRouteTo(ImageCropPage::route)) {
        Toasts::showFail(QStringLiteral("图片裁剪暂时无法使用"));
        co_return;
    }
    auto cropping = ImageCropPage::goTo(ImageCropPageData::make(picked->first(), QSize(3, 4), false, true));
    const std::optional<QString> cropped = co_await std::move(cropping);
    // No value from the crop page leaves the cover as it was.
    if (!self || !cropped)
        co_return;
    _coverFile = *cropped;
    redrawCovers();
}

// Leaves the dialog open; save dismisses it once the book has been stored.
void BookProfileDialog::onConfirm()
{
    detachLogged(save(), QStringLiteral("BookProfileDialog.save"));
}

QCoro::Task<> BookProfileDialog::save()
{
    // A second confirm during a running save is dropped, so that one dialog does not create the
    // book twice.
    if (_saving)
        co_return;
    const QString name = _name->text();
    if (name.isEmpty()) {
        Toasts::showInfo(QStringLiteral("名称不能为空"));
        co_return;
    }
    // When editing, the comparisons below read _bookInfo, so nothing is saved before ready has
    // filled it.
    if (_book && !_bookInfo)
        co_return;
    const QString intro = _intro->toPlainText();
    QPointer<BookProfileDialog> self(this);
    _saving = true;
    std::exception_ptr error;
    try {
        // The book stores a copy of the cover file: a preset still being copied is finished first.
        const QString cover = _coverFile;
        // Looks for the preset whose cache path is the cover. A path that matches none, or a file
        // that is already there, needs no copying and goes straight on.
        for (const QString &preset : presetCovers) {
            if (cover == storage().getCacheFile(preset + QStringLiteral(".jpg"))
                && !QFileInfo::exists(cover)) {
                auto copying = writePreset(presetAsset(preset), cover);
                co_await std::move(copying);
            }
        }
        if (!_book) {
            auto creating = bookManager().create(name, FileValue {_coverFile}, intro);
            co_await std::move(creating);
        } else {
            // An optional left empty marks a field that was not changed. If just the name goes
            // from "A" to "B", newName holds "B" while newCover and newIntro stay empty.
            std::optional<QString> newName;
            std::optional<FileValue> newCover;
            std::optional<QString> newIntro;
            if (name != _bookInfo->name)
                newName = name;
            if (_coverFile != _bookInfo->cover.path)
                newCover = FileValue {_coverFile};
            if (intro != _bookInfo->intro)
                newIntro = intro;
            auto modifying = bookManager().modifyInfo(_book->id, newName, newCover, newIntro);
            co_await std::move(modifying);
        }
    } catch (...) {
        // Held until the dialog is known to exist, because both the reset of _saving and the
        // message belong to an open dialog.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    // Reset on failure too, so that the author can confirm again.
    _saving = false;
    if (error) {
        // The dialog stays open with the author's input.
        Toasts::showFail(BaseViewModel::errorText(error));
        co_return;
    }
    if (!_book) {
        // Only a creation asks the shelf to scroll to its end; if no such view model is found the
        // step is left out and the dialog still closes.
        if (auto *route = findVMOpt<BookshelfRouteViewVm>())
            route->requestScrollToEnd();
    }
    dismiss(true);
}
