/*
 * Drives the proof-reading result panel, which has a working page and a result page in one stack.
 * Each progress signal from the corrector makes onProgress copy the corrections, turn them into
 * marks in the editor and scroll along; rebuild then picks the page and fills its texts. The
 * editor reports the focused mark back through a handler, which sets _target, and the accept and
 * ignore buttons act on that mark. A mark carries the index of its correction, so marks and
 * _corrects must be replaced together.
 */
#include "desktop/page/home/write/proof/correcting_view.h"

#include "desktop/page/home/write/proof/correct_label.h"
#include "desktop/page/home/write/proof/vm/correct_rules.h"
#include "module/editor/editor_editable_text_state.h"
#include "module/write/corrector.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "widget/editor/edit_controller.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPushButton *barButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFixedSize(72, 32);
    button->setFocusPolicy(Qt::TabFocus); // the keyboard stays with the editor
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 4px; font-size: 12px; }")
            .arg(themes::colorDialogDivider().name()));
    return button;
}

} // namespace

CorrectingView::CorrectingView(Corrector *corrector, EditController *controller, QWidget *parent)
    : QWidget(parent)
    , _corrector(corrector)
    , _controller(controller)
    , _pages(new QStackedWidget(this))
    , _queue(correctLabel(this, 13))
    , _progress(correctLabel(this, 13))
    , _found(correctLabel(this, 13))
    , _message(correctLabel(this, 12))
    , _counter(correctLabel(this, 10))
    , _previous(new QToolButton(this))
    , _next(new QToolButton(this))
    , _accept(barButton(QStringLiteral("接受修改"), this))
    , _ignore(barButton(QStringLiteral("忽略错误"), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_pages);

    // Working: the queue place or the progress, with the note that the text is locked meanwhile.
    auto *working = new QWidget(_pages);
    auto *workingColumn = new QVBoxLayout(working);
    workingColumn->setContentsMargins(0, 8, 8, 4);
    auto *busy = correctLabel(working, 12);
    busy->setText(QStringLiteral("纠错中无法操作"));
    workingColumn->addWidget(busy, 0, Qt::AlignRight);
    // These labels were created as children of the view itself; they are moved to the working page
    // so that they appear and disappear with it.
    for (QLabel *label : {_queue, _progress, _found}) {
        label->setParent(working);
        label->setAlignment(Qt::AlignCenter);
        workingColumn->addWidget(label);
    }
    workingColumn->addStretch();
    _pages->addWidget(working);

    // Done: the bar.
    auto *bar = new QWidget(_pages);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(8);
    _message->setParent(bar);
    _message->setWordWrap(true);
    _message->setMaximumHeight(40);
    row->addWidget(_message, 1);
    auto *arrows = new QWidget(bar);
    arrows->setFixedSize(54, 32);
    arrows->setObjectName(QStringLiteral("CorrectArrows"));
    arrows->setStyleSheet(QStringLiteral("#CorrectArrows { border: 1px solid %1; border-radius: 4px; }")
                              .arg(themes::colorDialogDivider().name()));
    auto *arrowRow = new QHBoxLayout(arrows);
    arrowRow->setContentsMargins(2, 0, 2, 0);
    arrowRow->setSpacing(0);
    _previous->setParent(arrows);
    GlyphIcon::onButton(_previous, Glyphs::chevronLeft, 14, [] { return themes::colorIconActivate(); });
    _previous->setAccessibleName(QStringLiteral("上一个错误"));
    _next->setParent(arrows);
    GlyphIcon::onButton(_next, Glyphs::chevronRight, 14, [] { return themes::colorIconActivate(); });
    _next->setAccessibleName(QStringLiteral("下一个错误"));
    for (QToolButton *arrow : {_previous, _next}) {
        arrow->setAutoRaise(true);
        arrow->setCursor(Qt::PointingHandCursor);
        arrowRow->addWidget(arrow);
    }
    row->addWidget(arrows);
    _counter->setParent(bar);
    _counter->setMinimumSize(60, 32);
    _counter->setAlignment(Qt::AlignCenter);
    _counter->setStyleSheet(
        QStringLiteral("border-radius: 6px; background: %1;").arg(themes::colorBackground2().name()));
    row->addWidget(_counter);
    _accept->setParent(bar);
    _ignore->setParent(bar);
    row->addWidget(_accept);
    row->addWidget(_ignore);
    _pages->addWidget(bar);

    // The text state is looked up again at each click, since the editor may have none at that
    // moment; the click then does nothing.
    connect(_previous, &QToolButton::clicked, this, [this] {
        if (EditorEditableTextState *state = magics())
            state->visitPreviousMagic();
    });
    connect(_next, &QToolButton::clicked, this, [this] {
        if (EditorEditableTextState *state = magics())
            state->visitNextMagic();
    });
    connect(_accept, &QPushButton::clicked, this, &CorrectingView::acceptTarget);
    connect(_ignore, &QPushButton::clicked, this, &CorrectingView::ignoreTarget);

    if (EditorEditableTextState *state = magics()) {
        // The handler is stored in the editor's text state, and the destructor can remove it only
        // if that state can still be reached. The guarded pointer covers the case where it cannot.
        QPointer<CorrectingView> self(this);
        state->setOnMagicFocus([self](MagicPtr magic) {
            if (!self)
                return;
            // Focus may also move to no mark: the target is then null, and rebuild shows the
            // summary with both action buttons disabled.
            self->_target = std::move(magic);
            self->rebuild();
        });
    }
    if (_corrector)
        connect(_corrector, &Corrector::progressChanged, this, &CorrectingView::onProgress);
    // Brings the view to the current state at once, because a corrector that has already finished
    // might send no further signal. Without a corrector the progress counts as 1, which selects
    // the result page.
    onProgress(_corrector ? _corrector->progress() : 1);
}

CorrectingView::~CorrectingView()
{
    // The handler is removed before the marks, so that a focus change caused by clearing them
    // cannot call into a view that is being destroyed. Clearing them keeps the highlights from
    // staying behind in the editor.
    if (EditorEditableTextState *state = magics()) {
        state->setOnMagicFocus({});
        state->clearMagic();
    }
}

// An AppException from the controller is turned into null, so callers have a single test for "no
// text state". The pointer is fetched for each use and not kept.
EditorEditableTextState *CorrectingView::magics() const
{
    if (!_controller)
        return nullptr;
    try {
        return _controller->magicController();
    } catch (const AppException &) {
        return nullptr;
    }
}

QList<MagicPtr> CorrectingView::buildMagics() const
{
    QList<MagicPtr> marks;
    if (!_controller)
        return marks;
    // The service counts in the clean text; the editor moves clean offsets onto the stored text.
    const QString clean = _controller->getContent();
    QColor normal = themes::colorError();
    normal.setAlphaF(0.2f);
    QColor focused = themes::colorPrimary();
    focused.setAlphaF(0.4f);
    // One pass over the corrections; those without a range inside the clean text are skipped, so
    // there may be fewer marks than corrections.
    for (qsizetype i = 0; i < _corrects.size(); ++i) {
        const CorrectedDto &correct = _corrects.at(i);
        const std::optional<std::pair<int, int>> range = CorrectRules::rangeIn(correct, int(clean.size()));
        if (!range)
            continue;
        // The end is exclusive: a range of 5 to 8 takes the three characters at 5, 6 and 7. The
        // word is kept in the mark, and acceptTarget compares it with the text again later.
        const QString word = clean.mid(range->first, range->second - range->first);
        // A correction that does not name the text at its place is not marked.
        if ((correct.operation == CorrectRules::replace || correct.operation == CorrectRules::remove)
            && word != correct.origin)
            continue;
        auto mark = std::make_shared<MagicText>();
        mark->start = range->first;
        mark->end = range->second;
        mark->word = word;
        mark->style.background = normal;
        mark->focusStyle.background = focused;
        mark->mustSameWord = false;
        // The index into _corrects, not the place among the marks, which skipping and sorting
        // change. If correction 1 of 0, 1 and 2 is skipped, the two marks carry 0 and 2.
        mark->data = int(i);
        marks.append(mark);
    }
    // Ordered by position in the text; the stable sort leaves corrections that start at the same
    // place in the order the corrector gave them.
    std::stable_sort(
        marks.begin(), marks.end(), [](const MagicPtr &a, const MagicPtr &b) { return a->start < b->start; });
    return marks;
}

std::optional<CorrectedDto> CorrectingView::correctionOf(const MagicPtr &magic) const
{
    if (!magic)
        return std::nullopt;
    // Data that is no number, or an index beyond the current list, yields no correction instead of
    // a read out of range.
    bool ok = false;
    const int index = magic->data.toInt(&ok);
    if (!ok || index < 0 || index >= _corrects.size())
        return std::nullopt;
    return _corrects.at(index);
}

void CorrectingView::onProgress(double progress)
{
    // The list is copied before the marks are built, since their indexes refer to exactly this
    // copy.
    if (_corrector)
        _corrects = _corrector->corrects();
    if (EditorEditableTextState *state = magics()) {
        // The old target belongs to the marks about to be replaced, and its index could name a
        // different correction in the new list. It is reset before setMagics, so that a focus
        // reported during that call is not wiped afterwards.
        _target.reset();
        state->setMagics(buildMagics());
    }
    // A negative progress does not scroll; a value above 1 is held at 1.
    if (_controller && progress >= 0)
        _controller->scrollToPercent(std::min(progress, 1.0));
    rebuild();
}

// Derives the whole display from the corrector, the marks and _target, so it can be called after
// any change to them. A progress below 1, negative values included, selects the working page.
void CorrectingView::rebuild()
{
    const double progress = _corrector ? _corrector->progress() : 1;
    const int queuing = _corrector ? _corrector->queuing() : -1;
    if (progress < 1) {
        _pages->setCurrentIndex(0);
        // A positive queue number shows only the waiting line; otherwise the percentage and the
        // number of errors found take its place.
        const bool queued = queuing > 0;
        _queue->setVisible(queued);
        _progress->setVisible(!queued);
        _found->setVisible(!queued);
        _queue->setText(QStringLiteral("正在排队，当前等待：") + QString::number(queuing));
        _progress->setText(QStringLiteral("正在纠错，当前进度：")
            + QString::number(CorrectRules::percent(progress)) + QStringLiteral("%"));
        _found->setText(QStringLiteral("发现错误数：") + QString::number(_corrects.size()));
        return;
    }
    _pages->setCurrentIndex(1);
    EditorEditableTextState *state = magics();
    // Counts the marks still in the editor, not the corrections received: it falls with each
    // accepted or ignored mark, while _corrects keeps its size.
    const int left = state ? int(state->magics().size()) : 0;
    const std::optional<CorrectedDto> correct = correctionOf(_target);
    _previous->setEnabled(left > 0);
    _next->setEnabled(left > 0);
    _accept->setEnabled(bool(correct));
    _ignore->setEnabled(bool(correct));
    // With no mark in focus, the message depends on how many marks are left and on whether there
    // were corrections at all, which tells a finished list from one that was empty from the start.
    if (!correct) {
        _message->setText(CorrectRules::resultMessage(left, !_corrects.isEmpty()));
        _counter->setText(QString::number(left));
        return;
    }
    // The index counts from 0 and the display from 1: the second of five marks is shown as "2/5".
    const int index = state ? state->getFocusMagicIndex().value_or(0) : 0;
    _counter->setText(QString::number(index + 1) + QStringLiteral("/") + QString::number(left));
    _message->setText(CorrectRules::targetMessage(*correct, _target->word));
}

void CorrectingView::acceptTarget()
{
    // A copy of the shared pointer keeps the mark usable after _target is reset below.
    const MagicPtr magic = _target;
    const std::optional<CorrectedDto> correct = correctionOf(magic);
    EditorEditableTextState *state = magics();
    if (!correct || !state || !_controller)
        return;
    // Read once before the text is touched, so that the selection and the edit use the same
    // offsets even if the editor shifts the mark.
    const int start = magic->start;
    const int end = magic->end;
    // The mark must still be in the editor and still cover the word it was made for; otherwise the
    // edit would hit other text.
    if (!state->magics().contains(magic) || _controller->getContent(start, end) != magic->word) {
        // The text under the mark changed after it was made: the suggestion no longer fits.
        Toasts::showInfo(QStringLiteral("该处内容已修改，建议已失效"));
        state->delMagic(magic);
        _target.reset();
        rebuild();
        return;
    }
    // Cleared before the edit, so that a rebuild set off by the edit does not offer this
    // correction again.
    _target.reset();
    // For a mark from 5 to 8, replace and remove work on 5 to 8, while the two additions pass an
    // empty range, 5 to 5 before the word or 8 to 8 after it, so that the word itself stays.
    switch (correct->operation) {
    case CorrectRules::replace:
        _controller->setSelection(end, end);
        _controller->insertContent(correct->correct, start, end);
        break;
    case CorrectRules::remove:
        _controller->setSelection(end, end);
        _controller->deleteContent(start, end);
        break;
    case CorrectRules::addBefore:
        _controller->setSelection(start, start);
        _controller->insertContent(correct->correct, start, start);
        break;
    case CorrectRules::addAfter:
        _controller->setSelection(end, end);
        _controller->insertContent(correct->correct, end, end);
        break;
    // An operation with no case here changes no text, yet its mark is removed below like the
    // others.
    default:
        break;
    }
    // Removed by hand because the mark's word has been dealt with; the rebuild then shows the
    // lower count.
    state->delMagic(magic);
    rebuild();
}

void CorrectingView::ignoreTarget()
{
    const MagicPtr magic = _target;
    EditorEditableTextState *state = magics();
    if (!magic || !state)
        return;
    // Ignoring takes away only the mark: the text stays as it is, and the entry stays in
    // _corrects, so the indexes in the other marks remain valid.
    _target.reset();
    state->delMagic(magic);
    rebuild();
}

QString CorrectingView::queueText() const
{
    // isHidden looks at the label's own flag, so the text is returned even while the panel around
    // it is not on screen; isVisible would also depend on the parents.
    return _queue->isHidden() ? QString() : _queue->text();
}

QString CorrectingView::progressText() const
{
    return _progress->isHidden() ? QString() : _progress->text();
}

QString CorrectingView::foundText() const
{
    return _found->isHidden() ? QString() : _found->text();
}

QString CorrectingView::messageText() const
{
    return _message->text();
}

QString CorrectingView::counterText() const
{
    return _counter->text();
}
