/*
 * Collects a reason, a description and screenshots for a report and hands them to the view model
 * for sending. The inputs live in this widget: edits to the text or the screenshot list pass
 * through evaluateConfirm(), which switches the confirm button. _screenshots is the source for the
 * picture row, and rebuildScreenshots() must run after it changes. onConfirm() copies the inputs
 * into a coroutine, and _committing then holds off closing by the user until the view model is
 * done.
 */
#include "widget/report/report_dialog.h"

#include "menu_panel/menu_panel.h"
#include "tool/storage/file_select.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "widget/button/stable_btn.h"
#include "widget/display/app_image.h"
#include "widget/icon/icon_font.h"
#include "widget/report/report_dialog_vm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 388;
constexpr int kMargin = 36;
constexpr int kSpacing = 8;
constexpr int kRowHeight = 60;

void strokeBox(QPainter &painter, const QRectF &rect, const QColor &color)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the one-pixel line on pixel centres, which keeps it sharp and
    // inside the widget.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

QLabel *label(const QString &text, qreal size, QWidget *parent)
{
    auto *made = new QLabel(text, parent);
    // Without this QLabel would guess the format and could read a text with tags as markup.
    made->setTextFormat(Qt::PlainText);
    const TextStyle style = themes::subtitle1().copyWith(size);
    made->setFont(style.font());
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, style.color);
    made->setPalette(palette);
    return made;
}

// One reason: a rounded box, in the primary colour while chosen.
class ReasonBox : public StableBtn
{
public:
    ReasonBox(QString text, std::function<bool()> chosen, std::function<void()> onTap, QWidget *parent)
        : StableBtn(parent)
        , _text(std::move(text))
        , _chosen(std::move(chosen))
    {
        setGuarded(false);
        setFeedbackRadius(4);
        setOnPressed(std::move(onTap));
    }

protected:
    void paintContent(QPainter &painter) override
    {
        // Asked again at each paint, so the box keeps no state of its own and a change of choice
        // needs just an update().
        const bool chosen = _chosen();
        strokeBox(painter, rect(), chosen ? themes::colorPrimary() : themes::colorDialogDivider());
        const TextStyle style = themes::subtitle2().copyWith(12);
        painter.setFont(style.font());
        painter.setPen(chosen ? themes::colorPrimary() : themes::colorText());
        painter.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
    std::function<bool()> _chosen;
};

// The add button: the glyph U+E6C2 in a rounded box, in the primary colour while enabled.
class AddShotButton : public StableBtn
{
public:
    using StableBtn::StableBtn;

protected:
    void paintContent(QPainter &painter) override
    {
        // The colour follows the action: rebuildScreenshots() takes the action away when the list
        // is full and then repaints the button.
        const QColor color = hasAction() ? themes::colorPrimary() : themes::colorBtnInactivate();
        strokeBox(painter, rect(), color);
        GlyphIcon::paintGlyph(
            painter, QRectF((width() - 26) / 2.0, (height() - 26) / 2.0, 26, 26), 0xE6C2, color);
    }
};

} // namespace

const QStringList &ReportDialog::reasons()
{
    // The position in this list is the index that chooseReason() takes, and the text itself is
    // what onConfirm() sends. Index 0 is chosen when the dialog opens, so a new order also changes
    // the default.
    static const QStringList list {QStringLiteral("色情低俗"), QStringLiteral("广告骚扰"),
        QStringLiteral("政治宗教"), QStringLiteral("虚假欺骗"), QStringLiteral("干扰拼字"),
        QStringLiteral("其他问题")};
    return list;
}

const QStringList &ReportDialog::imageExtensions()
{
    static const QStringList list {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("webp")};
    return list;
}

ReportDialog::ReportDialog(ReportData data, ResourceManager::Services services, QWidget *parent)
    : StandardDialog(
        StandardDialogOptions {.btnCancel = QStringLiteral("取消"), .btnConfirm = QStringLiteral("提交")},
        DialogOptions {.minWidth = kWidth, .maxWidth = kWidth}, parent)
    , _data(std::move(data))
    , _services(std::move(services))
{ }

ReportDialogVm *ReportDialog::vm() const
{
    return typedVm<ReportDialogVm>();
}

BaseViewModel *ReportDialog::createVM()
{
    return new ReportDialogVm(_data, _services);
}

std::type_index ReportDialog::vmType() const
{
    // Has to name the class that createVM() makes and vm() asks for; change them together.
    return typeid(ReportDialogVm);
}

const char *ReportDialog::vmTypeName() const
{
    return ReportDialogVm::staticMetaObject.className();
}

QWidget *ReportDialog::createBody()
{
    auto *body = new QWidget;
    body->setFixedHeight(463);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(kMargin, 0, kMargin, 0);
    column->setSpacing(0);
    column->addWidget(label(QStringLiteral("请选择举报类型"), 12, body));
    column->addSpacing(12);

    const int inner = kWidth - 2 * kMargin;
    // Three cells and two gaps fill the row: 388 - 72 leaves 316, and (316 - 16) / 3 gives a width
    // of 100. The height is then 100 / 3.125 = 32.
    const int cellWidth = (inner - 2 * kSpacing) / 3;
    const int cellHeight = qRound(cellWidth / 3.125);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kSpacing);
    grid->setVerticalSpacing(kSpacing);
    for (int i = 0; i < reasons().size(); ++i) {
        auto *box = new ReasonBox(
            reasons().at(i), [this, i] { return _chosen == i; }, [this, i] { chooseReason(i); }, body);
        box->setFixedSize(cellWidth, cellHeight);
        _reasonBoxes << box;
        // Three to a row: index 4 lands in row 1, column 1.
        grid->addWidget(box, i / 3, i % 3);
    }
    column->addLayout(grid);
    column->addSpacing(20);

    column->addWidget(label(QStringLiteral("情况描述"), 12, body));
    column->addSpacing(12);
    _description = new QPlainTextEdit(body);
    _description->setPlaceholderText(QStringLiteral("点击输入详细信息"));
    _description->setFont(themes::subtitle2().copyWith(13).font());
    _description->setFrameShape(QFrame::NoFrame);
    const int lines = 8;
    // Room for eight lines; the extra 24 pixels allow for the padding and border that applyTheme()
    // puts above and below the text.
    _description->setFixedHeight(_description->fontMetrics().lineSpacing() * lines + 24);
    connect(_description, &QPlainTextEdit::textChanged, this, &ReportDialog::evaluateConfirm);
    column->addWidget(_description);
    column->addSpacing(20);

    column->addWidget(label(QStringLiteral("相关截图（最多2张，右键删除）"), 12, body));
    column->addSpacing(12);
    _shotRow = new QWidget(body);
    _shotRow->setFixedHeight(kRowHeight);
    auto *row = new QHBoxLayout(_shotRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    _addButton = new AddShotButton(_shotRow);
    _addButton->setFeedbackRadius(4);
    // The add button has to stay the first item of this row, because rebuildScreenshots() keeps
    // item 0 and clears what follows.
    row->addWidget(_addButton, 1);
    column->addWidget(_shotRow);
    column->addStretch();
    // Needs _shotRow and _addButton, and applyTheme() styles _description, so both calls come
    // after the widgets are made.
    rebuildScreenshots();
    applyTheme();
    return body;
}

void ReportDialog::applyTheme()
{
    if (_description) {
        // The colours are written into the style sheet as text and would not follow a theme
        // switch, so the sheet is built anew here. The check allows a call before createBody() has
        // made the field.
        _description->setStyleSheet(
            QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 4px; padding: 8px 12px;"
                           " background: transparent; color: %2; }")
                .arg(themes::colorDialogDivider().name(), themes::colorText().name()));
    }
    StandardDialog::applyTheme();
}

void ReportDialog::chooseReason(int index)
{
    // Bad indexes are ignored, so _chosen stays a valid position and onConfirm() can look it up
    // unchecked. Tapping the chosen reason again does not clear it.
    if (index < 0 || index >= reasons().size() || index == _chosen)
        return;
    _chosen = index;
    for (auto *box : _reasonBoxes)
        box->update();
    evaluateConfirm();
}

void ReportDialog::evaluateConfirm()
{
    const bool described = _description && !_description->toPlainText().isEmpty();
    // Either a description or a screenshot is enough. The reason is not asked about, since one is
    // chosen from the start.
    toggleConfirm(described || !_screenshots.isEmpty());
}

QCoro::Task<> ReportDialog::pickScreenshot()
{
    // _picking keeps a second picker from opening while the first is awaited.
    if (_picking || _screenshots.size() >= maxScreenshots)
        co_return;
    _picking = true;
    QPointer<ReportDialog> self(this);
    const QStringList extensions = imageExtensions();
    const auto files = co_await FileSelect::pick(extensions);
    // The dialog may be destroyed while the picker is open, so no member is touched before this
    // check.
    if (!self)
        co_return;
    self->_picking = false;
    if (files && !files->isEmpty())
        self->addScreenshot(files->first().path);
}

void ReportDialog::addScreenshot(const QString &path)
{
    // Checked again although pickScreenshot() did so, because this method can be called directly.
    if (_screenshots.size() >= maxScreenshots)
        return;
    if (_screenshots.contains(path)) {
        Toasts::showInfo(QStringLiteral("截图已存在"));
        return;
    }
    try {
        // Throws an AppException for a file that may not be uploaded; its message is shown and the
        // list stays as it was.
        ResourceManager::checkUploadSize(path);
    } catch (const AppException &error) {
        Toasts::showInfo(error.message());
        return;
    }
    _screenshots << path;
    rebuildScreenshots();
    evaluateConfirm();
}

void ReportDialog::removeScreenshot(int index)
{
    // Also catches the -1 that indexOf() gives the menu action when the path is no longer in the
    // list.
    if (index < 0 || index >= _screenshots.size())
        return;
    _screenshots.removeAt(index);
    rebuildScreenshots();
    evaluateConfirm();
}

void ReportDialog::rebuildScreenshots()
{
    if (!_shotRow)
        return;
    auto *row = static_cast<QHBoxLayout *>(_shotRow->layout());
    for (QWidget *view : std::as_const(_shotViews))
        view->deleteLater();
    _shotViews.clear();
    // Deleting a layout item frees the views' places and the old stretches, not the widgets
    // themselves.
    while (row->count() > 1)
        delete row->takeAt(1);
    for (int i = 0; i < maxScreenshots; ++i) {
        if (i >= _screenshots.size()) {
            // An empty place still gets its share of the row, so the add button does not spread
            // over it.
            row->addStretch(1);
            continue;
        }
        auto *picture = AppImage::file(
            _screenshots.at(i), {.width = std::nullopt, .height = kRowHeight, .borderRadius = 4});
        const QString path = _screenshots.at(i);
        auto builder = [this, path]() -> QCoro::Task<MenuData> {
            MenuData data;
            data.items << TextMenuItem {QStringLiteral("删除截图"), std::nullopt, std::nullopt,
                [self = QPointer<ReportDialog>(this), path] {
                    // The menu remembers the path and looks up the index when tapped, as positions
                    // shift: once the first of two screenshots is removed, the second moves from 1
                    // to 0.
                    if (self)
                        self->removeScreenshot(int(self->_screenshots.indexOf(path)));
                }};
            co_return data;
        };
        MenuPanelOptions options;
        options.width = 100;
        options.enablePress = false;
        options.enablePointer = true;
        auto *view = new MenuPanel(picture, builder, options, nullptr, _shotRow);
        _shotViews << view;
        row->addWidget(view, 1);
    }
    const bool room = _screenshots.size() < maxScreenshots;
    // With a full list the button gets an empty function, which leaves it without an action.
    _addButton->setOnPressed(room ? std::function<void()>([this] {
        detachLogged(pickScreenshot(), QStringLiteral("ReportDialog.pickScreenshot"));
    })
                                  : std::function<void()>());
    _addButton->update();
}

void ReportDialog::onConfirm()
{
    if (_committing || !confirmEnabled())
        return;
    _committing = true;
    const QString reason = reasons().at(_chosen);
    const QString description = _description ? _description->toPlainText() : QString();
    // The lambda captures nothing on purpose: the closure is a temporary that is gone after the
    // first suspension, while parameters are copied into the coroutine and live as long as it
    // does. Both pointers are guarded, as dialog and view model may go away during the upload.
    [](QPointer<ReportDialog> self, QPointer<ReportDialogVm> vm, QString reason, QString description,
        QStringList screenshots) -> QCoro::Task<> {
        if (vm)
            co_await vm->commit(reason, description, screenshots);
        // Reset after commit() has finished, so the flag is still set when commit() calls back().
        if (self)
            self->_committing = false;
    }(this, vm(), reason, description, _screenshots);
}

void ReportDialog::onCancel()
{
    // Ignored while a report is being sent; onClose() and requestDismissFromBarrier() hold to the
    // same rule.
    if (!_committing)
        StandardDialog::onCancel();
}

void ReportDialog::onClose()
{
    if (!_committing)
        StandardDialog::onClose();
}

void ReportDialog::requestDismissFromBarrier()
{
    if (!_committing)
        StandardDialog::requestDismissFromBarrier();
}
