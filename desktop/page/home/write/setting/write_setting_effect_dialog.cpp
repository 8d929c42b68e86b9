/*
 * Lets the user put one effect and a transparency on a picture and saves the result. A choice
 * button or a slider writes its number into the shared ImageEditor, and makeImage then starts a
 * render whose PNG reaches the preview if no newer one got there first. Confirming does not reuse
 * that PNG: writePicture computes the picture again from the source file and the three editor
 * values. Each coroutine holds the dialog through a QPointer and checks it after waiting, because
 * the dialog may close meanwhile.
 */
#include "desktop/page/home/write/setting/write_setting_effect_dialog.h"

#include "tool/log/common_log.h"
#include "tool/storage/feature.h"
#include "tool/storage/local_file_storage.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/time/app_clock.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "util/safe_save.h"
#include "widget/button/stable_btn.h"
#include "widget/seek/advanced_seek_bar.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

// Whether any pixel is less than fully opaque.
bool hasTransparency(const QImage &picture)
{
    // Without an alpha channel there is nothing to scan, so the conversion is spared.
    if (!picture.hasAlphaChannel())
        return false;
    // The scan below reads each line as QRgb values, which needs exactly this 32-bit layout
    // whatever format the picture came in.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 255)
                return true;
        }
    }
    // An alpha channel whose pixels are all 255 counts as opaque, so such a picture is later
    // stored as JPEG.
    return false;
}

constexpr int sideMargin = 36;
constexpr int previewHeight = 233;

DialogOptions effectOptions()
{
    return DialogOptions::ofWidth(WriteSettingEffectDialog::width);
}

// One of the four effect choices, 64 x 40, framed in the selection colour while chosen.
class EffectChoice : public StableBtn
{
public:
    EffectChoice(QString text, std::function<void()> onPressed)
        : _text(std::move(text))
    {
        setFixedSize(64, 40);
        setOnPressed(std::move(onPressed));
        // The text is painted, not held by a label, so assistive tools need it as the accessible
        // name.
        setAccessibleName(_text);
    }
    void setChosen(bool chosen)
    {
        _chosen = chosen;
        update();
    }
    bool chosen() const { return _chosen; }

protected:
    void paintContent(QPainter &painter) override
    {
        const QColor colour = _chosen ? themes::colorPrimary() : themes::colorText();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(_chosen ? colour : themes::colorDialogDivider(), 1));
        // The half-pixel inset puts the middle of the 1 pixel pen on pixel centres: a 64 x 40
        // button is framed from 0.5 to 63.5 and from 0.5 to 39.5, so no edge is cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.setPen(colour);
        painter.setFont(themes::bodyText1().copyWith(13, std::nullopt, 400).font());
        painter.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
    bool _chosen = false;
};

// A row of the dialog: the label column 100 wide and the control.
QWidget *labelledRow(QLabel *label, QWidget *control, int height)
{
    auto *row = new QWidget;
    row->setFixedHeight(height);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    label->setFixedWidth(100);
    layout->addWidget(label);
    layout->addWidget(control, 1);
    return row;
}

// Throws when the file cannot be opened; within writePicture this reaches confirm as its failure
// text.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("无法读取图片：") + file.errorString());
    return file.readAll();
}

} // namespace

// A null clock means the system clock. The editor is built from the member _source, since the
// parameter has been moved from by then; _source must therefore stay declared before _editor.
WriteSettingEffectDialog::WriteSettingEffectDialog(
    QString source, StandardDialogOptions standard, const AppClock *clock, QWidget *parent)
    : StandardDialog(std::move(standard), effectOptions(), parent)
    , _source(std::move(source))
    , _clock(clock ? clock : AppClock::system())
    , _editor(std::make_shared<ImageEditor>(_source))
{ }

WriteSettingEffectDialog::~WriteSettingEffectDialog() = default;

// Looks the button up by the number of the effect, so it depends on the order in which createBody
// adds them. Before the body exists the answer is null.
StableBtn *WriteSettingEffectDialog::effectButton(ImageEffect effect) const
{
    return _effectButtons.value(int(effect));
}

QWidget *WriteSettingEffectDialog::createBody()
{
    auto *body = new QWidget;
    // The fixed parts under the title take 233 + 72 + 1 + 56 + 56 = 418 pixels; the stretch at the
    // end absorbs what the title and its spacing leave.
    body->setFixedHeight(548);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(sideMargin, 0, sideMargin, 0);
    column->setSpacing(0);

    _title = new QLabel(QStringLiteral("编辑图片效果"));
    _title->setAlignment(Qt::AlignCenter);
    column->addWidget(_title);
    column->addSpacing(16);

    _preview = new EffectPreview;
    _preview->setFixedHeight(previewHeight);
    column->addWidget(_preview);

    // Collects each label so that applyTheme can set its font and colour again on a theme change.
    auto label = [this](const QString &text) {
        auto *name = new QLabel(text);
        _labels << name;
        return name;
    };

    auto *choices = new QWidget;
    auto *choiceRow = new QHBoxLayout(choices);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    // The order has to follow the numeric values of ImageEffect: redraw and effectButton use the
    // position in the list as the effect.
    const QList<std::pair<ImageEffect, QString>> effects
        = {{ImageEffect::none, QStringLiteral("原图")}, {ImageEffect::light, QStringLiteral("变亮")},
            {ImageEffect::dark, QStringLiteral("变暗")}, {ImageEffect::blur, QStringLiteral("模糊")}};
    for (const auto &[effect, text] : effects) {
        // A stretch goes before each button but the first, so the four spread evenly with the
        // outer two at the edges.
        if (!_effectButtons.isEmpty())
            choiceRow->addStretch();
        auto *choice = new EffectChoice(text, [this, effect = effect] { switchTarget(effect); });
        _effectButtons << choice;
        choiceRow->addWidget(choice);
    }
    column->addWidget(labelledRow(label(QStringLiteral("图片效果")), choices, 72));

    _divider = new QWidget;
    _divider->setFixedHeight(1);
    _divider->setAutoFillBackground(true);
    column->addWidget(_divider);

    const AdvancedSeekBar::Style style;
    // The bar works on a controller owned by the dialog, which is how switchTarget can set it back
    // without going through the bar.
    _opacity = new AdvancedSeekBar(style, &_opacityValue, {}, [this](int value) { seekBarForAlpha(value); });
    _opacity->setAccessibleName(QStringLiteral("透明度"));
    column->addWidget(labelledRow(label(QStringLiteral("透明度")), _opacity, 56));
    _strength
        = new AdvancedSeekBar(style, &_strengthValue, {}, [this](int value) { seekBarForEffect(value); });
    _strength->setAccessibleName(QStringLiteral("效果强度"));
    _strengthRow = labelledRow(label(QStringLiteral("效果强度")), _strength, 56);
    column->addWidget(_strengthRow);
    column->addStretch();

    // The source is shown until the first render; it is read off the UI thread.
    QPointer<WriteSettingEffectDialog> self(this);
    // The dialog and the path are parameters, not captures: parameters live in the coroutine,
    // while the closure is gone once createBody returns.
    auto loading = [](QPointer<WriteSettingEffectDialog> dialog, QString source) -> QCoro::Task<> {
        auto read = [source] { return QImageReader(source).read(); };
        const QImage picture = co_await runInBackground(std::move(read));
        // A render may have finished before the source was read; the plain source must not cover
        // it.
        if (dialog && dialog->_rendered.isEmpty())
            dialog->_preview->setPicture(picture);
    };
    detachLogged(loading(self, _source), QStringLiteral("WriteSettingEffectDialog.loadSource"));
    redraw();
    applyTheme();
    return body;
}

// May run before the body is built, hence the null checks. The two bars are created together, so
// the check on _opacity covers _strength too.
void WriteSettingEffectDialog::applyTheme()
{
    StandardDialog::applyTheme();
    const QColor text = themes::colorText();
    if (_title) {
        _title->setFont(themes::headline6().font());
        QPalette palette = _title->palette();
        palette.setColor(QPalette::WindowText, text);
        _title->setPalette(palette);
    }
    for (QLabel *name : std::as_const(_labels)) {
        name->setFont(themes::bodyText1().copyWith(13, std::nullopt, 400).font());
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, text);
        name->setPalette(palette);
    }
    if (_divider) {
        QPalette palette = _divider->palette();
        palette.setColor(QPalette::Window, themes::colorDialogDivider());
        _divider->setPalette(palette);
    }
    if (_opacity) {
        AdvancedSeekBar::Style style;
        style.barColor = themes::colorDialogDivider();
        style.thumbColor = Qt::white;
        style.progressColor = themes::colorPrimary();
        _opacity->setStyle(style);
        _strength->setStyle(style);
    }
    if (_preview)
        _preview->update();
}

// Brings the widgets in line with the effect, the slider values and the number of running renders.
// It changes none of these itself, so it can be called after any of them changed.
void WriteSettingEffectDialog::redraw()
{
    // The cast holds because createBody puts nothing but EffectChoice objects into this list.
    for (int i = 0; i < _effectButtons.size(); ++i)
        static_cast<EffectChoice *>(_effectButtons.at(i))->setChosen(i == int(_effect));
    // The original picture has no strength to set, so its row is hidden; the transparency stays
    // available.
    if (_strengthRow)
        _strengthRow->setVisible(_effect != ImageEffect::none);
    if (_opacity) {
        _opacity->update();
        _strength->update();
    }
    if (_preview)
        _preview->setBusy(_renders > 0);
}

// The editor values are cleared along with the sliders, so that nothing carries over: after a blur
// of 40, choosing the dark effect starts with blur 0 and brightness 0.
void WriteSettingEffectDialog::switchTarget(ImageEffect effect)
{
    _effect = effect;
    _editor->blur = 0;
    _editor->transparency = 0;
    _editor->setBrightness(0);
    // This changes the controllers only; the bars are repainted by the redraw at the start of
    // makeImage.
    _opacityValue.setProgress(0);
    _strengthValue.setProgress(0);
    makeImage();
}

void WriteSettingEffectDialog::seekBarForAlpha(int value)
{
    _editor->transparency = value;
    makeImage();
}

// One slider serves three effects, and the current one decides where its value goes: 30 becomes
// setBrightness(30), brightnessDark(30) or blur = 30.
void WriteSettingEffectDialog::seekBarForEffect(int value)
{
    switch (_effect) {
    case ImageEffect::light:
        _editor->setBrightness(value);
        break;
    case ImageEffect::dark:
        _editor->brightnessDark(value);
        break;
    case ImageEffect::blur:
        _editor->blur = value;
        break;
    case ImageEffect::none:
        break;
    }
    makeImage();
}

// Renders may overlap and finish in any order, so each gets a rising number. If jobs 1 and 2 run
// and 2 finishes first, _shownJob becomes 2 and job 1 is dropped because 1 is not greater;
// _renders still goes 2, 1, 0, which keeps the ring turning until both are done.
void WriteSettingEffectDialog::makeImage()
{
    const std::uint64_t job = ++_nextJob;
    ++_renders;
    redraw();
    auto rendering = [](QPointer<WriteSettingEffectDialog> dialog, std::shared_ptr<ImageEditor> editor,
                         std::uint64_t id) -> QCoro::Task<> {
        QByteArray bytes;
        QImage picture;
        QString failure;
        try {
            auto making = editor->generateImageBytes();
            bytes = co_await std::move(making);
            // The PNG is decoded in the background as well, so the UI thread receives a finished
            // image.
            auto decode = [bytes] { return QImage::fromData(bytes, "PNG"); };
            picture = co_await runInBackground(std::move(decode));
        } catch (const AppException &error) {
            // Kept as text so that the code below runs after a failure too and the render count
            // goes down.
            failure = error.message();
        }
        if (!dialog)
            co_return;
        --dialog->_renders;
        // A render that finishes after a newer one was shown is dropped.
        if (failure.isEmpty() && id > dialog->_shownJob) {
            dialog->_shownJob = id;
            dialog->_rendered = bytes;
            dialog->_preview->setPicture(picture);
        } else if (!failure.isEmpty()) {
            // A failed render leaves the shown picture and its bytes as they were.
            Toasts::showFail(failure);
        }
        dialog->redraw();
    };
    detachLogged(rendering(QPointer<WriteSettingEffectDialog>(this), _editor, job),
        QStringLiteral("WriteSettingEffectDialog.makeImage"));
}

void WriteSettingEffectDialog::onConfirm()
{
    detachLogged(confirm(), QStringLiteral("WriteSettingEffectDialog.confirm"));
}

QCoro::Task<> WriteSettingEffectDialog::confirm()
{
    // A second confirmation during a write would start another file, so it is ignored.
    if (_writing)
        co_return;
    _writing = true;
    toggleConfirm(false);
    QPointer<WriteSettingEffectDialog> self(this);
    // Everything the job needs is copied before the first wait: sliders can still move during the
    // write, and the dialog may be gone after it.
    const QString source = _source;
    const int blur = _editor->blur;
    const int transparency = _editor->transparency;
    const int brightness = _editor->brightnessAmount();
    const qint64 now = _clock->nowMs();
    QString written;
    QString failure;
    try {
        auto making = storage().getFeatureDirectory(Feature::writeBackground);
        const QString folder = co_await std::move(making);
        auto job = [source, folder, now, blur, transparency, brightness] {
            return writePicture(source, folder, now, blur, transparency, brightness);
        };
        written = co_await runInBackground(std::move(job));
    } catch (const AppException &error) {
        failure = error.message();
    }
    if (!self) {
        // Closed while the picture was written: no file is left behind.
        if (!written.isEmpty()) {
            auto removing = [written] { QFile::remove(written); };
            detachLogged(
                runInBackground(std::move(removing)), QStringLiteral("WriteSettingEffectDialog.drop"));
        }
        co_return;
    }
    // Unlocked before the failure is looked at, so the user can try again after an error.
    _writing = false;
    toggleConfirm(true);
    if (!failure.isEmpty()) {
        CommonLog::logWarn(QStringLiteral("WriteSettingEffectDialog.confirm: ") + failure);
        Toasts::showFail(failure);
        co_return;
    }
    dismiss(written);
}

// An untouched JPEG is copied byte for byte, which avoids a second lossy compression. Anything
// else is decoded, changed if a value is set, and encoded anew; an untouched opaque PNG therefore
// becomes a ".jpg".
QString WriteSettingEffectDialog::writePicture(
    const QString &source, const QString &folder, qint64 nowMs, int blur, int transparency, int brightness)
{
    QByteArray bytes;
    QString suffix = QStringLiteral(".jpg");
    const bool unchanged = blur == 0 && transparency == 0 && brightness == 0;
    if (unchanged && QImageReader::imageFormat(source) == "jpeg") {
        bytes = readAll(source);
    } else {
        QImageReader reader(source);
        QImage picture = reader.read();
        if (picture.isNull())
            throw AppException(QStringLiteral("无法读取图片：") + reader.errorString());
        if (!unchanged)
            picture = ImageEditor::apply(picture, blur, transparency, brightness);
        // Checked after the effect is applied, since the transparency value can itself make an
        // opaque picture transparent.
        const bool transparent = hasTransparency(picture);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, transparent ? "png" : "jpg");
        if (transparent)
            suffix = QStringLiteral(".png");
        else
            writer.setQuality(jpegQuality);
        // JPEG has no alpha channel. Dropping it here loses nothing, as all pixels of this branch
        // are opaque.
        if (!writer.write(transparent ? picture : picture.convertToFormat(QImage::Format_RGB32)))
            throw AppException(QStringLiteral("图片编码失败"));
    }
    // Named by the time; a name already taken moves on by a millisecond.
    QString target;
    // With nowMs 1000 and "1000.jpg" present the name becomes "1001.jpg". The suffix is part of
    // the test, so "1000.png" does not block "1000.jpg".
    for (qint64 ms = nowMs;; ++ms) {
        target = QDir(folder).filePath(QString::number(ms) + suffix);
        if (!QFileInfo::exists(target))
            break;
    }
    // An empty answer means the write succeeded; any other text is the reason it failed.
    const QString failure = SafeSave::write(target, bytes);
    if (!failure.isEmpty())
        throw AppException(QStringLiteral("背景图片保存失败：") + failure);
    return target;
}

EffectPreview::EffectPreview(QWidget *parent)
    : QWidget(parent)
{ }

// A null picture is accepted and leaves just the background painted.
void EffectPreview::setPicture(const QImage &picture)
{
    _picture = picture;
    update();
}

// redraw calls this with an unchanged state too; returning early then avoids needless repaints,
// and the _timer check keeps a second timer from starting.
void EffectPreview::setBusy(bool busy)
{
    if (busy == _busy)
        return;
    _busy = busy;
    if (busy && !_timer)
        _timer = startTimer(50);
    else if (!busy && _timer) {
        killTimer(_timer);
        // Zero stands for no timer, which the next busy phase needs in order to start one.
        _timer = 0;
    }
    update();
}

void EffectPreview::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != _timer)
        return QWidget::timerEvent(event);
    // 30 degrees every 50 ms makes a full turn in 12 ticks, about 600 ms.
    _turn = (_turn + 30) % 360;
    update();
}

void EffectPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), themes::colorDialogBackground());
    if (!_picture.isNull()) {
        // Fits the picture whole and centres it, enlarging small ones: 1600 x 900 in a box of 392
        // x 233 becomes 392 x 220, drawn 6 pixels from the top.
        const QSize size = _picture.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.drawImage(target, _picture);
    }
    if (_busy) {
        const QRectF ring(width() / 2.0 - 16, height() / 2.0 - 16, 32, 32);
        painter.setPen(QPen(themes::colorPrimary(), 3, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree and anticlockwise, so the negative start turns
        // the ring clockwise. At _turn 30 it starts at -480 and spans 4320, leaving a quarter
        // open.
        painter.drawArc(ring, -_turn * 16, 270 * 16);
    }
}
