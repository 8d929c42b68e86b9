/*
 * Shows the local or the cloud version of a chapter from the view model and lets the user keep
 * one. Tab clicks, the difference setting, the model's refreshed signal and theme changes all end
 * in showValues, which fills in the plain texts at once. With the setting on it also starts
 * showDiffOf, whose marked texts replace the plain ones later. Each showValues that gets past its
 * guard raises _diffJob, even with the setting off, so a comparison still running for older texts
 * is discarded.
 */
#include "chapter_conflict_dialog.h"

#include "module/write/write_setting.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <utility>

namespace {

DialogOptions conflictOptions()
{
    return DialogOptions::ofWidth(ChapterConflictDialog::width);
}

// Escaping has to come first, or the inserted line breaks would be escaped as well: "a<b", a
// newline and "c" become "a&lt;b<br>c".
QString htmlOf(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QTextBrowser *textView()
{
    auto *view = new QTextBrowser;
    view->setFrameShape(QFrame::NoFrame);
    // A click on a link in the text must not make the browser load another page in place of the
    // chapter.
    view->setOpenLinks(false);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    return view;
}

} // namespace

ChapterConflictDialog::ChapterConflictDialog(std::int64_t chapterId, QWidget *parent)
    : BaseDialog(conflictOptions(), parent)
    , _chapterId(chapterId)
{ }

ChapterConflictDialog::~ChapterConflictDialog()
{
    // Called here, while this class's part of the object still exists.
    disposeState();
}

// Off as long as nothing has been stored.
bool ChapterConflictDialog::showDiff()
{
    return kv().getBool(WriteSettingKey::ChapterConflictShowDiff).value_or(false);
}

// An unchanged value is neither written nor shown again. showValues reads the setting back through
// showDiff, so the new value must be readable as soon as the write has been started.
void ChapterConflictDialog::setShowDiff(bool on)
{
    if (on == showDiff())
        return;
    detachLogged(kv().setBool(WriteSettingKey::ChapterConflictShowDiff, on),
        QStringLiteral("ChapterConflictDialog.setShowDiff"));
    showValues();
}

QWidget *ChapterConflictDialog::createChild()
{
    auto *container = new QWidget;
    container->setFixedHeight(height);
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(24, 8, 8, 0);
    column->setSpacing(8);
    column->addWidget(new CloseBtn([this] { dismiss(); }), 0, Qt::AlignRight);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    _localTab = new QPushButton(QStringLiteral("本地版本"));
    _cloudTab = new QPushButton(QStringLiteral("云端版本"));
    for (QPushButton *tab : {_localTab, _cloudTab}) {
        tab->setCheckable(true);
        tab->setFlat(true);
        tab->setFixedSize(180, 25);
        tabs->addWidget(tab);
    }
    tabs->addStretch();
    // A click first toggles the checkable button by itself; showValues then sets both tabs from
    // _localShown, so clicking the active tab does not leave it unchecked.
    connect(_localTab, &QPushButton::clicked, this, [this] { selectTab(0); });
    connect(_cloudTab, &QPushButton::clicked, this, [this] { selectTab(1); });
    column->addLayout(tabs);

    auto *boxRow = new QHBoxLayout;
    boxRow->setContentsMargins(0, 0, 16, 0);
    _box = new QWidget;
    // applyTheme uses this name as its style selector, which keeps the background and the rounded
    // corners off the child widgets.
    _box->setObjectName(QStringLiteral("ConflictBox"));
    _box->setAttribute(Qt::WA_StyledBackground);
    auto *box = new QVBoxLayout(_box);
    box->setContentsMargins(16, 12, 16, 12);
    _time = new QLabel;
    _time->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addWidget(_time);
    // A text view instead of a label, because the title is shown as marked rich text too.
    _title = textView();
    _title->setFixedHeight(44);
    _title->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->addWidget(_title);
    _content = textView();
    box->addWidget(_content, 1);
    boxRow->addWidget(_box);
    column->addLayout(boxRow, 1);

    auto *bottom = new QWidget;
    bottom->setFixedHeight(84);
    auto *bar = new QHBoxLayout(bottom);
    bar->setContentsMargins(0, 0, 16, 0);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    _diff = new QCheckBox;
    // toggled also fires when code sets the box, which is why showValues blocks its signals.
    connect(_diff, &QCheckBox::toggled, this, [this](bool on) { setShowDiff(on); });
    _hint = new QLabel(QStringLiteral("绿色为新增内容，红线为删除内容"));
    QFont small = _hint->font();
    small.setPixelSize(10);
    _hint->setFont(small);
    left->addStretch();
    left->addWidget(_diff);
    left->addWidget(_hint);
    left->addStretch();
    bar->addLayout(left);
    bar->addStretch();
    _keep = new QPushButton;
    _keep->setFixedSize(148, 36);
    connect(_keep, &QPushButton::clicked, this, [this] { resolveConflict(); });
    bar->addWidget(_keep);
    column->addWidget(bottom);
    showValues();
    return container;
}

void ChapterConflictDialog::initState()
{
    connect(vm(), &ChaptersConflictDialogVm::refreshed, this, [this] { showValues(); });
}

void ChapterConflictDialog::applyTheme()
{
    if (!_box)
        return;
    // The colour is written with its alpha, so a translucent theme colour stays translucent.
    _box->setStyleSheet(QStringLiteral("#ConflictBox { background: %1; border-radius: 4px; }")
                            .arg(themes::colorBackground2().name(QColor::HexArgb)));
    const QString tab = QStringLiteral("QPushButton { border: none; color: %1; }"
                                       "QPushButton:checked { color: %2; border-bottom: 2px solid %2; }")
                            .arg(themes::colorTextDisable().name(), themes::colorPrimary().name());
    _localTab->setStyleSheet(tab);
    _cloudTab->setStyleSheet(tab);
    _keep->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 4px; color: %2; }")
            .arg(themes::colorDivider().name(), themes::colorText().name()));
    // The marked texts carry theme colours inside their HTML, so they have to be made again.
    showValues();
}

// Index 0 is the local version; any other index shows the cloud version.
void ChapterConflictDialog::selectTab(int index)
{
    _localShown = index == 0;
    showValues();
}

// The direction matters: text found only in `shown` is an insertion, text found only in `other` a
// removal. With other "ab" and shown "abc" the "c" is inserted; on the other tab the same "c" is
// removed.
QList<TextDiffPart> ChapterConflictDialog::diffParts(const QString &other, const QString &shown)
{
    QList<TextDiffPart> parts = TextDiff::compute(other, shown);
    TextDiff::cleanupSemantic(parts);
    return parts;
}

// Joins the parts in their order. Each text passes through htmlOf, so characters such as "<" in a
// chapter are displayed and not taken as markup.
QString ChapterConflictDialog::diffHtml(const QList<TextDiffPart> &parts)
{
    QString html;
    const QString removedColor = themes::colorTextDisable().name();
    const QString lineColor = themes::colorError().name();
    for (const TextDiffPart &part : std::as_const(parts)) {
        switch (part.kind) {
        case TextDiffPart::Kind::equal:
            html += htmlOf(part.text);
            break;
        case TextDiffPart::Kind::insert:
            html += QStringLiteral("<span style=\"background-color: rgba(108, 241, 168, 40%);\">%1</span>")
                        .arg(htmlOf(part.text));
            break;
        case TextDiffPart::Kind::remove:
            // The three values are filled in by one call, so a "%1" inside the chapter text is not
            // mistaken for a placeholder.
            html += QStringLiteral("<s style=\"color: %1; text-decoration-color: %2;\">%3</s>")
                        .arg(removedColor, lineColor, htmlOf(part.text));
            break;
        }
    }
    return html;
}

void ChapterConflictDialog::showValues()
{
    // _keep is the last widget createChild makes, so once it is set the others exist too. The view
    // model is read only after the start.
    if (!_keep || !isStarted())
        return;
    ChaptersConflictDialogVm *model = vm();
    _localTab->setChecked(_localShown);
    _cloudTab->setChecked(!_localShown);
    _time->setText(QStringLiteral("编辑时间：") + (_localShown ? model->localTime() : model->cloudTime()));
    const QString &title = _localShown ? model->localTitle() : model->cloudTitle();
    const QString &otherTitle = _localShown ? model->cloudTitle() : model->localTitle();
    const QString &content = _localShown ? model->localContent() : model->cloudContent();
    const QString &otherContent = _localShown ? model->cloudContent() : model->localContent();
    const bool diff = showDiff();
    QFont titleFont = _title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    _title->setFont(titleFont);
    // The plain texts at once; the marked difference replaces them once it is worked out.
    const int job = ++_diffJob;
    _title->setPlainText(title);
    _content->setPlainText(content);
    if (diff)
        detachLogged(
            showDiffOf(QPointer<ChapterConflictDialog>(this), job, otherTitle, title, otherContent, content),
            QStringLiteral("ChapterConflictDialog.showDiff"));
    {
        // Without the blocker, setting the box would emit toggled and lead back into setShowDiff.
        // The braces end the blocking right after this one change.
        const QSignalBlocker blocker(_diff);
        _diff->setChecked(diff);
    }
    _diff->setText(_localShown ? QStringLiteral("对比云端版本") : QStringLiteral("对比本地版本"));
    _keep->setText(_localShown ? QStringLiteral("保留本地版本") : QStringLiteral("保留云端版本"));
    // Neither version can be kept before the model has loaded them.
    _keep->setEnabled(model->loaded());
}

// Static, with its own copies of the texts, so the comparison can go on after the dialog is
// closed.
QCoro::Task<> ChapterConflictDialog::showDiffOf(QPointer<ChapterConflictDialog> dialog, int job,
    QString otherTitle, QString title, QString otherContent, QString content)
{
    // Up to a second for each text: off the UI thread.
    auto comparing = [otherTitle, title, otherContent, content] {
        return std::make_pair(diffParts(otherTitle, title), diffParts(otherContent, content));
    };
    const std::pair<QList<TextDiffPart>, QList<TextDiffPart>> parts
        = co_await runInBackground(std::move(comparing));
    // A newer tab, setting or theme has taken the texts over.
    if (!dialog || job != dialog->_diffJob)
        co_return;
    // The HTML is built only now, from the current theme's colours; an unchanged job number means
    // the plain texts below it are still the compared ones.
    dialog->_title->setHtml(diffHtml(parts.first));
    dialog->_content->setHtml(diffHtml(parts.second));
    ++dialog->_diffsShown;
}

void ChapterConflictDialog::resolveConflict()
{
    // The version is fixed at the click, so whatever happens to the tabs during the confirmation
    // does not change which one is kept.
    detachLogged(confirmAndResolve(QPointer<ChapterConflictDialog>(this), _localShown),
        QStringLiteral("ChapterConflictDialog.resolveConflict"));
}

QCoro::Task<> ChapterConflictDialog::confirmAndResolve(QPointer<ChapterConflictDialog> dialog, bool keepLocal)
{
    ConfirmDialog::Content content;
    content.title = keepLocal ? QStringLiteral("保留本地版本") : QStringLiteral("保留云端版本");
    content.content = keepLocal
        ? QStringLiteral("保留本地版本后，您可在历史版本中找回云端版本，是否确认保留？")
        : QStringLiteral("保留云端版本后，您可在历史版本中找回本地版本，是否确认保留？");
    content.maxWidth = 360;
    auto *confirm = new ConfirmDialog(content);
    auto asking = confirm->showSafe();
    const bool confirmed = co_await std::move(asking);
    // The dialog may have been closed while the question was open; its view model must not be
    // reached then.
    if (!confirmed || !dialog)
        co_return;
    auto resolving = dialog->vm()->resolveConflict(keepLocal);
    co_await std::move(resolving);
}

QString ChapterConflictDialog::timeText() const
{
    return _time ? _time->text() : QString();
}

// Empty before the widgets exist. While a difference is shown, the text includes the removed
// pieces as well, since only the markup is dropped.
QString ChapterConflictDialog::titleText() const
{
    return _title ? _title->toPlainText() : QString();
}

QString ChapterConflictDialog::contentText() const
{
    return _content ? _content->toPlainText() : QString();
}

// This is the document as Qt writes it out, a whole HTML page with its own styles, not the string
// diffHtml made.
QString ChapterConflictDialog::contentHtml() const
{
    return _content ? _content->toHtml() : QString();
}
