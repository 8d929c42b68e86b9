/*
 * Builds a three-page dialog that checks a snapshot of the editor's text for sensitive words and
 * then rewrites or highlights what was found. The view model holds the state: clicks call it, its
 * changed signal runs sync(), and sync() copies the state back into the widgets. Before a hit is
 * selected or text is replaced, the editor must still show the article that was scanned. Code that
 * resumes after a wait reaches the dialog, its field or the editor through guarded pointers,
 * because the dialog may be closed in the meantime.
 */
#include "desktop/page/home/write/sensitive/write_sensitive_word_dialog.h"

#include "module/editor/editor_markup.h"
#include "module/write/engine/module_chapter.h"
#include "module/write/sensitive/sensitive_rewrite.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/dialog_container.h"
#include "widget/editor/edit_controller.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int dialogWidth = 598;
constexpr int dialogHeight = 485;
constexpr int chipColumns = 3;

DialogOptions sensitiveOptions()
{
    return DialogOptions::ofWidth(dialogWidth);
}

// Nothing groups these rows, so checking one does not uncheck the others; sync() sets each row's
// check state from the view model.
QPushButton *radioRow(const QString &text, QWidget *parent)
{
    auto *row = new QPushButton(text, parent);
    row->setObjectName(QStringLiteral("SensitiveRadio"));
    row->setCheckable(true);
    row->setFlat(true);
    row->setFixedHeight(30);
    return row;
}

QPushButton *actionButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("SensitiveAction"));
    button->setFixedSize(120, 36);
    return button;
}

QWidget *picture(uint glyph, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("SensitivePicture"));
    box->setFixedSize(80, 80);
    auto *centre = new QHBoxLayout(box);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *icon = new GlyphIcon(glyph, 48, themes::colorIconActivate(), box);
    // The colour is given as a function so that it can be looked up again, unlike the fixed value
    // passed to the constructor.
    icon->setColorSource([] { return themes::colorIconActivate(); });
    centre->addWidget(icon, 0, Qt::AlignCenter);
    return box;
}

} // namespace

WriteSensitiveWordDialog::WriteSensitiveWordDialog(EditController *controller, QWidget *parent)
    : BaseDialog(sensitiveOptions(), parent)
    , _controller(controller)
{
    // Text and edit id are taken together, so sameArticle() can later tell whether the editor
    // still shows what was scanned. Without an active input the text stays empty and the id stays
    // -1. createVM() hands this text to the view model, so it has to be filled in before that
    // runs.
    if (controller && controller->inputOpt()) {
        _scannedText = controller->getContent();
        if (const EditSession *session = controller->currentSession())
            _editId = session->editId();
    }
}

WriteSensitiveWordDialog::~WriteSensitiveWordDialog()
{
    // Runs while the object is still a complete WriteSensitiveWordDialog: once this destructor has
    // finished, its fields are gone and virtual calls no longer reach its overrides.
    disposeState();
    // Marks already shown follow the lists as they are now.
    if (_controller)
        _controller->changeDetectSensitive(false, true);
}

QCoro::Task<> WriteSensitiveWordDialog::showFor(QPointer<EditController> controller)
{
    // The editor may have vanished during an earlier wait, as in showAfterSave(); the task then
    // completes without showing a dialog.
    if (!controller)
        co_return;
    auto showing = (new WriteSensitiveWordDialog(controller))->show();
    co_await std::move(showing);
}

QCoro::Task<> WriteSensitiveWordDialog::showAfterSave(QPointer<EditController> controller)
{
    if (controller)
        controller->hideKeyboard();
    // The save is awaited before the dialog is constructed, because the constructor takes its copy
    // of the text at once. Opening first would scan the text as it was before the save finished.
    auto saving = ModuleChapter::waitingSave();
    co_await std::move(saving);
    auto showing = showFor(controller);
    co_await std::move(showing);
}

// The order of the addWidget() calls fixes the page numbers 0 (preparation), 1 (nothing found) and
// 2 (words found), which sync() sets and shownView() reads. The three builders also fill the
// widget fields that sync() uses without null checks, so this must run before initState().
QWidget *WriteSensitiveWordDialog::createChild()
{
    _views = new QStackedWidget;
    _views->addWidget(prepareCheckView());
    _views->addWidget(checkViewSuccess());
    _views->addWidget(checkViewFailed());
    auto *container = new DialogContainer(_views, dialogHeight, 0, Qt::Alignment());
    container->setFixedWidth(dialogWidth);
    container->closeButton()->setOnPressed([this] { dismiss(); });
    return container;
}

QWidget *WriteSensitiveWordDialog::prepareCheckView()
{
    auto *view = new QWidget;
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(24, 0, 24, 24);
    row->setSpacing(24);

    auto *left = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("敏感词检测"), view);
    title->setObjectName(QStringLiteral("SensitiveTitle"));
    left->addWidget(title);
    // Labels collected in _texts get their colour and font size from applyTheme(); a new label has
    // to be added here to follow the theme.
    _texts.append(title);
    auto *realTimeRow = new QHBoxLayout;
    _realTime = new QCheckBox(QStringLiteral("实时检测"), view);
    _realTime->setObjectName(QStringLiteral("SensitiveRealTime"));
    // The view model and the editor are passed on as guarded pointers, since storing the setting
    // can outlast the dialog.
    connect(_realTime, &QCheckBox::clicked, this, [this](bool on) {
        detachLogged(
            switchRealTime(vm(), _controller, on), QStringLiteral("WriteSensitiveWordDialog.realTime"));
    });
    realTimeRow->addWidget(_realTime);
    auto *note = new QLabel(QStringLiteral("（仅高亮显示）"), view);
    _texts.append(note);
    realTimeRow->addWidget(note);
    realTimeRow->addStretch();
    left->addLayout(realTimeRow);
    auto *divider = new QFrame(view);
    divider->setFrameShape(QFrame::HLine);
    left->addWidget(divider);
    _systemRow = radioRow(QStringLiteral("本地默认词库 "), view);
    connect(_systemRow, &QPushButton::clicked, this, [this] { vm()->toggleSystemType(); });
    left->addWidget(_systemRow);
    _customRow = radioRow(QStringLiteral("自定义词库 "), view);
    connect(_customRow, &QPushButton::clicked, this, [this] { vm()->toggleCustomType(); });
    left->addWidget(_customRow);
    left->addStretch();
    _check = actionButton(QStringLiteral("开始检测"), view);
    // The button does not switch pages itself; sync() does that once the view model's state has
    // changed.
    connect(_check, &QPushButton::clicked, this, [this] {
        detachLogged(vm()->checkSensitiveWord(), QStringLiteral("WriteSensitiveWordDialog.check"));
    });
    left->addWidget(_check);
    row->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *box = new QScrollArea(view);
    box->setObjectName(QStringLiteral("SensitiveWordBox"));
    box->setWidgetResizable(true);
    _chipHost = new QWidget(box);
    auto *hostColumn = new QVBoxLayout(_chipHost);
    _chips = new QGridLayout;
    _chips->setSpacing(8);
    hostColumn->addLayout(_chips);
    // The field shares the scrolling host with the chip grid and sits below it, so it moves down
    // as rows of chips are added.
    _field = new QLineEdit(_chipHost);
    _field->setObjectName(QStringLiteral("SensitiveWordField"));
    _field->setPlaceholderText(QStringLiteral("请输入自定义敏感词"));
    _field->setFrame(false);
    connect(_field, &QLineEdit::returnPressed, this, &WriteSensitiveWordDialog::submitWords);
    hostColumn->addWidget(_field);
    hostColumn->addStretch();
    box->setWidget(_chipHost);
    right->addWidget(box, 1);
    auto *hint = new QLabel(QStringLiteral("*输入回车完成输入，多个以 “、” 隔开"), view);
    _texts.append(hint);
    right->addWidget(hint);
    row->addLayout(right, 1);
    return view;
}

QWidget *WriteSensitiveWordDialog::checkViewSuccess()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(24, 24, 24, 24);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(picture(Glyphs::noSensitive, view));
    auto *text = new QLabel(QStringLiteral("本次检测， \n尚未发现敏感词…"), view);
    _texts.append(text);
    row->addWidget(text);
    row->addStretch();
    column->addStretch();
    column->addLayout(row);
    column->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    _redo = actionButton(QStringLiteral("重新检测"), view);
    // This changes only the view model; bringing page 0 forward is left to sync().
    connect(_redo, &QPushButton::clicked, this, [this] { vm()->backToPreparation(); });
    buttons->addWidget(_redo);
    _done = actionButton(QStringLiteral("完成"), view);
    connect(_done, &QPushButton::clicked, this, [this] { dismiss(); });
    buttons->addWidget(_done);
    buttons->addStretch();
    column->addLayout(buttons);
    return view;
}

// Builds the page for a check that did find words: the count, the ways to treat them and the list
// of hits.
QWidget *WriteSensitiveWordDialog::checkViewFailed()
{
    auto *view = new QWidget;
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(24, 8, 24, 24);
    row->setSpacing(16);
    auto *left = new QVBoxLayout;
    auto *head = new QHBoxLayout;
    head->addWidget(picture(Glyphs::sensitive, view));
    _resultText = new QLabel(view);
    _resultText->setTextFormat(Qt::PlainText);
    _resultText->setObjectName(QStringLiteral("SensitiveResultText"));
    _texts.append(_resultText);
    head->addWidget(_resultText);
    head->addStretch();
    left->addLayout(head);
    // A text's position in this list is the mode number given to setMode() and compared with
    // mode() in sync(). The order must therefore agree with the mode values of SensitiveRewrite,
    // highlightOnly among them; moving an entry would make its row select another treatment.
    const QStringList modes {QStringLiteral("以“-”符号间隔敏感词，如“香-蕉” "),
        QStringLiteral("首字变拼音，如“xiang蕉”"), QStringLiteral("全部替换为拼音，如“xiang jiao”"),
        QStringLiteral("全部替换为“*”，如“**”"), QStringLiteral("不替换，仅高亮显示")};
    for (int i = 0; i < modes.size(); ++i) {
        QPushButton *mode = radioRow(modes.at(i), view);
        // The index is captured by value, because the loop variable no longer exists when the row
        // is clicked.
        connect(mode, &QPushButton::clicked, this, [this, i] { vm()->setMode(i); });
        left->addWidget(mode);
        _modeRows.append(mode);
    }
    left->addStretch();
    auto *buttons = new QHBoxLayout;
    _skip = actionButton(QStringLiteral("不操作"), view);
    // Leaves the editor's text as it is and returns to the preparation page instead of closing.
    connect(_skip, &QPushButton::clicked, this, [this] { vm()->backToPreparation(); });
    buttons->addWidget(_skip);
    _execute = actionButton(QStringLiteral("执行操作"), view);
    connect(_execute, &QPushButton::clicked, this, [this] {
        detachLogged(doReplaceAction(), QStringLiteral("WriteSensitiveWordDialog.doReplaceAction"));
    });
    buttons->addWidget(_execute);
    buttons->addStretch();
    left->addLayout(buttons);
    row->addLayout(left, 1);

    // Where each word was found; a click selects it in the editor.
    _hitList = new QListWidget(view);
    _hitList->setObjectName(QStringLiteral("SensitiveHits"));
    _hitList->setFixedWidth(170);
    // The row number serves as the index into hits(), which holds because sync() adds the items in
    // the order of that list.
    connect(_hitList, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { jumpTo(_hitList->row(item)); });
    row->addWidget(_hitList);
    return view;
}

void WriteSensitiveWordDialog::initState()
{
    BaseDialog::initState();
    connect(vm(), &WriteSensitiveWordDialogVm::changed, this, &WriteSensitiveWordDialog::sync);
    // The signal reports only later changes, so the first state has to be copied into the widgets
    // by hand.
    sync();
    // sync() focuses the field only when it moves to page 0. The stack already starts there, so
    // the first opening needs its own call.
    _field->setFocus();
}

// Translates the page number back to the view model's state. Before createChild() has run there is
// no stack, which counts as preparation.
int WriteSensitiveWordDialog::shownView() const
{
    switch (_views ? _views->currentIndex() : 0) {
    case 1:
        return WriteSensitiveWordDialogVm::nothingFound;
    case 2:
        return WriteSensitiveWordDialogVm::wordsFound;
    default:
        return WriteSensitiveWordDialogVm::preparation;
    }
}

// Sets the widgets from the whole state on each change, so the view model need not say what
// changed. A state other than the two results maps to page 0.
void WriteSensitiveWordDialog::sync()
{
    const WriteSensitiveWordDialogVm &m = *vm();
    const int view = m.viewState() == WriteSensitiveWordDialogVm::wordsFound ? 2
        : m.viewState() == WriteSensitiveWordDialogVm::nothingFound          ? 1
                                                                             : 0;
    // Must be read before setCurrentIndex(), after which the two numbers would no longer differ.
    const bool entering = _views->currentIndex() != view;
    _views->setCurrentIndex(view);
    {
        const QSignalBlocker blocker(_realTime);
        _realTime->setChecked(m.realTime());
    }
    _systemRow->setChecked(m.systemType());
    _customRow->setChecked(m.customType());
    _check->setEnabled(m.canCheck());
    // Checks the row whose index equals the mode and unchecks the rest, which also corrects the
    // toggle a checkable button makes on its own when clicked.
    for (int i = 0; i < _modeRows.size(); ++i)
        _modeRows.at(i)->setChecked(i == m.mode());
    _resultText->setText(QStringLiteral("本次检测， \n共发现敏感词 ") + QString::number(m.hits().size())
        + QStringLiteral("处"));
    // The list is filled only on arrival at the page, so picking a mode there does not lose the
    // list's selection or scroll position. Positions count from 0 but are shown from 1: a hit with
    // start 41 is listed as character 42.
    if (entering && view == 2) {
        _hitList->clear();
        for (const WordLocation &hit : m.hits())
            _hitList->addItem(QStringLiteral("%1（第%2字）").arg(hit.word).arg(hit.start + 1));
    }
    // Focus moves only on arrival, so a change made while already on this page does not pull it
    // away from the widget in use.
    if (entering && view == 0)
        _field->setFocus();
    rebuildChips();
    // Comes last because the colours depend on the checked and enabled states set above, and
    // freshly built chips still need their style sheet.
    applyTheme();
}

// Reads the words from the property that rebuildChips() puts on each chip, so the result is what
// is displayed rather than what the view model holds.
QStringList WriteSensitiveWordDialog::chipWords() const
{
    QStringList words;
    for (QWidget *chip : _chipWidgets)
        words << chip->property("word").toString();
    return words;
}

void WriteSensitiveWordDialog::rebuildChips()
{
    const QList<CustomSensitiveWord> &words = vm()->customWords();
    // Chips are kept when the words and their order are unchanged, since sync() calls this on each
    // change of state. The sizes are compared first so that the index into _chipWidgets stays in
    // range.
    if (chipWords().size() == words.size()) {
        bool same = true;
        for (int i = 0; i < words.size() && same; ++i)
            same = _chipWidgets.at(i)->property("word").toString() == words.at(i).word;
        if (same)
            return;
    }
    // Deleting a chip also deletes its label and its button and takes it out of the grid. Both
    // lists are cleared with it, or _chipDeletes would keep pointers to destroyed buttons.
    qDeleteAll(_chipWidgets);
    _chipWidgets.clear();
    _chipDeletes.clear();
    for (int i = 0; i < words.size(); ++i) {
        const CustomSensitiveWord word = words.at(i);
        auto *chip = new QFrame(_chipHost);
        chip->setObjectName(QStringLiteral("SensitiveChip"));
        chip->setProperty("word", word.word);
        auto *chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(8, 2, 2, 2);
        auto *wordLabel = new QLabel(word.word, chip);
        // The word is the author's own input; in its automatic mode the label would render a word
        // that looks like markup instead of showing it.
        wordLabel->setTextFormat(Qt::PlainText);
        chipRow->addWidget(wordLabel);
        auto *remove = new QPushButton(chip);
        remove->setObjectName(QStringLiteral("SensitiveChipDelete"));
        remove->setToolTip(QStringLiteral("删除"));
        remove->setAccessibleName(QStringLiteral("删除"));
        remove->setFlat(true);
        remove->setFixedSize(16, 16);
        GlyphIcon::onButton(remove, Glyphs::close, 10, [] { return themes::colorIconActivate(); });
        // The key is captured rather than the index, because positions shift when an earlier word
        // is removed.
        connect(remove, &QPushButton::clicked, this, [this, key = word.key] {
            detachLogged(vm()->deleteCustomWord(key), QStringLiteral("WriteSensitiveWordDialog.deleteWord"));
        });
        chipRow->addWidget(remove, 0, Qt::AlignTop);
        // Fills the grid row by row: with three columns, the fifth chip (i = 4) goes to row 1,
        // column 1.
        _chips->addWidget(chip, i / chipColumns, i % chipColumns);
        _chipWidgets.append(chip);
        _chipDeletes.append(remove);
    }
}

void WriteSensitiveWordDialog::submitWords()
{
    const QString input = _field->text();
    QPointer<WriteSensitiveWordDialog> self(this);
    QPointer<QLineEdit> field(_field);
    // The lambda has no captures on purpose: captures live in the lambda object, which is gone
    // when submitWords() returns, while parameters are kept in the coroutine's own frame until it
    // ends.
    auto adding = [](QPointer<QLineEdit> field, QPointer<WriteSensitiveWordDialogVm> vm,
                      QString input) -> QCoro::Task<> {
        if (!vm)
            co_return;
        auto storing = vm->addCustomWords(input);
        const bool stored = co_await std::move(storing);
        // The input is cleared only after it was stored, so refused words stay in the field for
        // correction. The field is null here if the dialog was closed during the wait.
        if (stored && field) {
            field->clear();
            field->setFocus();
        }
    };
    detachLogged(adding(field, vm(), input), QStringLiteral("WriteSensitiveWordDialog.addWords"));
}

// Being static, this uses no member of the dialog and can finish after it has closed. The editor
// is told only once the setting has been stored.
QCoro::Task<> WriteSensitiveWordDialog::switchRealTime(
    QPointer<WriteSensitiveWordDialogVm> vm, QPointer<EditController> controller, bool on)
{
    if (!vm)
        co_return;
    auto storing = vm->setRealTime(on);
    co_await std::move(storing);
    if (controller)
        controller->changeDetectSensitive(true);
}

// Compares the edit id only, so an edit within the same article goes unnoticed here; callers that
// depend on the text compare it themselves.
bool WriteSensitiveWordDialog::sameArticle() const
{
    if (!_controller || !_controller->inputOpt())
        return false;
    const EditSession *session = _controller->currentSession();
    return session && session->editId() == _editId;
}

bool WriteSensitiveWordDialog::jumpTo(int index)
{
    const QList<WordLocation> &hits = vm()->hits();
    if (index < 0 || index >= hits.size())
        return false;
    const WordLocation hit = hits.at(index);
    if (!sameArticle()) {
        Toasts::showFail(changedText);
        return false;
    }
    const QString source = _controller->getSourceContent();
    // Hits are positions in the text without markup, with the end exclusive: start 10 and end 12
    // cover characters 10 and 11. Text inserted or removed before the hit shifts the word, and the
    // comparison then normally fails.
    if (editorCleanContent(source).mid(hit.start, hit.end - hit.start) != hit.word) {
        Toasts::showFail(changedText);
        return false;
    }
    const int start = SensitiveRewrite::sourceIndex(source, hit.start);
    // The selection needs positions in the source with its markup. The last character is mapped
    // and 1 is added, because mapping hit.end would give the place of the next character, beyond
    // any markup between the two.
    const int end = SensitiveRewrite::sourceIndex(source, hit.end - 1) + 1;
    _controller->setSelection(start, end);
    return true;
}

QCoro::Task<> WriteSensitiveWordDialog::doReplaceAction()
{
    WriteSensitiveWordDialogVm *model = vm();
    // Runs before the checks, so an attempt that is then refused is logged too.
    model->logReplace();
    if (!sameArticle()) {
        Toasts::showFail(changedText);
        co_return;
    }
    // Highlighting leaves the text alone and waits for nothing, so it needs none of the checks
    // that follow the rewrite.
    if (model->mode() == SensitiveRewrite::highlightOnly) {
        _controller->detectSensitive(model->detector());
        dismiss();
        co_return;
    }
    // The dialog can be destroyed while the rewrite runs, and the coroutine's own this pointer
    // would not notice. After the wait, self is tested first and members are reached through it.
    QPointer<WriteSensitiveWordDialog> self(this);
    const QString source = _controller->getSourceContent();
    auto rewriting = model->rewrite(source);
    const QString text = co_await std::move(rewriting);
    if (!self)
        co_return;
    // Text typed while the rewrite ran is not overwritten: the author checks again.
    if (!self->sameArticle() || self->_controller->getSourceContent() != source) {
        Toasts::showFail(changedText);
        co_return;
    }
    // When the rewrite changed nothing, the editor's content is not set again; the dialog closes
    // either way.
    if (text != source)
        self->_controller->setContent(text);
    self->dismiss();
}

void WriteSensitiveWordDialog::applyTheme()
{
    BaseDialog::applyTheme();
    const QString primary = themes::colorPrimary().name();
    const QString text = themes::colorText().name();
    const QString divider = themes::colorDivider().name();
    const QString inactive = themes::colorBtnInactivate().name();
    for (QLabel *label : std::as_const(_texts))
        label->setStyleSheet(QStringLiteral("color:%1;font-size:14px;").arg(text));
    // The colour is written into the sheet from the check state at this moment, so it goes stale
    // when the state changes until this runs again. The same holds for the enabled state of the
    // buttons below. The null tests let this run before the pages are built.
    const auto radio = [&](QPushButton *row) {
        if (row)
            row->setStyleSheet(QStringLiteral("text-align:left;border:none;color:%1;")
                                   .arg(row->isChecked() ? primary : text));
    };
    radio(_systemRow);
    radio(_customRow);
    for (QPushButton *row : std::as_const(_modeRows))
        radio(row);
    for (QPushButton *button : {_check, _redo, _done, _skip, _execute}) {
        if (button)
            button->setStyleSheet(QStringLiteral("color:white;background:%1;border-radius:4px;")
                                      .arg(button->isEnabled() ? primary : inactive));
    }
    // The id selector keeps the border on the chip itself; a sheet without a selector would also
    // apply to the label and button inside it.
    for (QWidget *chip : std::as_const(_chipWidgets))
        chip->setStyleSheet(
            QStringLiteral("#SensitiveChip{border:1px solid %1;border-radius:4px;}").arg(divider));
}
