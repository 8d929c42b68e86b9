/*
 * Builds the export form and runs the export when it is confirmed. The chapters fix which modes
 * are offered and the first file name; clicks then go through setMode and setFormat, which store
 * the value and let redrawOptions bring the whole form in line with it. The two stored values are
 * the truth and the radio buttons only mirror them. Confirming hands chapters, mode, format and
 * name to the view model and closes the dialog only if that reports success.
 */
#include "chapter_export_dialog.h"

#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "volume_dialog_options.h"
#include "widget/input/input_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

struct Option
{
    QString text;
    int value;
};

} // namespace

// The mode is worked out from the member, not the parameter, which has been moved from by then.
// This relies on _chapters being declared before _mode.
ChapterExportDialog::ChapterExportDialog(QList<ChapterVo> chapters, QWidget *parent)
    : StandardDialog({}, volumeDialogOptions(), parent)
    , _chapters(std::move(chapters))
    , _mode(ChapterExportDialogVm::initialMode(_chapters))
{ }

ChapterExportDialog::~ChapterExportDialog()
{
    // Runs while the object is still of this class; from a base destructor, virtual calls would no
    // longer reach the overrides here.
    disposeState();
}

QWidget *ChapterExportDialog::createBody()
{
    auto *body = new QWidget;
    body->setFixedHeight(342);
    _column = new QVBoxLayout(body);
    _column->setContentsMargins(24, 8, 24, 16);
    _column->setSpacing(8);
    auto caption = [this](const QString &text) {
        auto *label = new QLabel(text);
        _captions.append(label);
        _column->addWidget(label);
    };
    auto optionRow = [this](const QList<Option> &options, QList<QRadioButton *> &radios,
                         std::function<void(int)> choose) {
        // Radio buttons with the same parent exclude each other, so each row needs its own widget;
        // otherwise choosing a format would clear the mode.
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(24);
        // One group per row: exactly one option of it is chosen.
        for (const Option &option : options) {
            const int value = option.value;
            auto *radio = new QRadioButton(option.text, row);
            // redrawOptions compares this property with the stored choice to find the button to
            // check.
            radio->setProperty("value", value);
            // clicked is not emitted by setChecked, so redrawOptions can set the buttons without
            // calling back into the setters.
            connect(radio, &QRadioButton::clicked, this, [choose, value] { choose(value); });
            radios.append(radio);
            layout->addWidget(radio);
        }
        layout->addStretch(1);
        _column->addWidget(row);
        return row;
    };

    caption(QStringLiteral("导出方式"));
    QList<Option> modes;
    // One chapter leaves a single option; any other count offers one file per chapter or one
    // merged file.
    if (_chapters.size() == 1)
        modes = {{QStringLiteral("单章导出"), ChapterExportModel::single}};
    else
        modes = {{QStringLiteral("分章导出"), ChapterExportModel::perChapter},
            {QStringLiteral("合并导出"), ChapterExportModel::merged}};
    QPointer<ChapterExportDialog> self(this);
    _modeRow = optionRow(modes, _modeRadios, [self](int mode) {
        if (self)
            self->setMode(mode);
    });
    caption(QStringLiteral("导出格式"));
    _formatRow = optionRow({{QStringLiteral("TXT"), ChapterExportModel::text},
                               {QStringLiteral("Word"), ChapterExportModel::word}},
        _formatRadios, [self](int format) {
            if (self)
                self->setFormat(format);
        });
    caption(QStringLiteral("文件名称"));
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    _name = new QLineEdit(ChapterExportDialogVm::initialName(_chapters));
    _name->setPlaceholderText(QStringLiteral("请输入文件名称"));
    // textEdited fires for typing but not for setText, so the button's first state comes from
    // initConfirm instead. After that it follows the text the formatters return, and an empty
    // result disables confirming.
    connect(_name, &QLineEdit::textEdited, this,
        [this](const QString &text) { toggleConfirm(!InputFormatters::applyToEdit(_name, text).isEmpty()); });
    nameRow->addWidget(_name, 1);
    _extension = new QLabel;
    nameRow->addWidget(_extension);
    _column->addLayout(nameRow);
    _divider = new QWidget;
    _divider->setFixedHeight(1);
    _column->addWidget(_divider);
    _note = new QLabel(
        QStringLiteral("*选择分章导出，会将选中章节压缩为一个zip文件导出，解压后的章节均为选中格式"));
    _note->setWordWrap(true);
    _column->addWidget(_note);
    _column->addStretch(1);
    // Must come after the extension label, divider and note exist, because redrawOptions checks
    // only _name before using them all.
    redrawOptions();
    return body;
}

void ChapterExportDialog::applyTheme()
{
    StandardDialog::applyTheme();
    for (QLabel *label : std::as_const(_captions)) {
        QFont font = label->font();
        font.setPixelSize(12);
        label->setFont(font);
    }
    // Null until createBody has run, so a theme applied earlier skips it.
    if (_divider) {
        _divider->setAutoFillBackground(true);
        QPalette palette = _divider->palette();
        palette.setColor(QPalette::Window, themes::colorDivider());
        _divider->setPalette(palette);
    }
}

void ChapterExportDialog::setMode(int mode)
{
    if (mode == _mode)
        return;
    _mode = mode;
    redrawOptions();
}

void ChapterExportDialog::setFormat(int format)
{
    if (format == _format)
        return;
    _format = format;
    redrawOptions();
}

void ChapterExportDialog::redrawOptions()
{
    // A mode or format set before the body exists is only stored; createBody ends with this call
    // and shows it then.
    if (!_name)
        return;
    // Checking the matching button also clears its siblings, whatever order the loop meets them
    // in.
    for (QRadioButton *radio : std::as_const(_modeRadios))
        radio->setChecked(radio->property("value").toInt() == _mode);
    for (QRadioButton *radio : std::as_const(_formatRadios))
        radio->setChecked(radio->property("value").toInt() == _format);
    _extension->setText(ChapterExportDialogVm::extension(_mode, _format));
    const bool perChapter = _mode == ChapterExportModel::perChapter;
    _divider->setVisible(perChapter);
    _note->setVisible(perChapter);
}

void ChapterExportDialog::onConfirm()
{
    detachLogged(confirm(), QStringLiteral("ChapterExportDialog.confirm"));
}

QCoro::Task<> ChapterExportDialog::confirm()
{
    // A second confirm during a running export is dropped, as is one with an empty name.
    if (_confirming || _name->text().isEmpty())
        co_return;
    _confirming = true;
    QPointer<ChapterExportDialog> self(this);
    auto making = vm()->makeExportFile(_chapters, _mode, _format, _name->text());
    const bool done = co_await std::move(making);
    // The dialog may have been destroyed during the wait, so members are touched only through the
    // guarded pointer from here on.
    if (!self)
        co_return;
    // Cleared on failure too, so that the author can try again.
    self->_confirming = false;
    if (done)
        self->dismiss(true);
}
