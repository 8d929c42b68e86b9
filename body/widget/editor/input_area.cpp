/*
 * Puts a title line and a content field in one scroll view and ties both to the core, which holds
 * the content's state and the title. Edits and undo, redo and indent requests go to the core; its
 * signals come back to update the title, reveal the caret or place the focus. setup() loads the
 * session's data through the core, whose focus request is carried out on a later turn of the event
 * loop. Insets are recomputed from percentages on every resize.
 */
#include "input_area.h"

#include "editor_adaptive_text_selection_toolbar.h"
#include "widget/scroll/thin_scroll_bar_style.h"

#include <QEasingCurve>
#include <QFocusEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Keeps the title field's text within the title limit, at a character boundary (the field's own length
// limit would cut a surrogate pair in half): an edit is cut, never the title's end.
class TitleLimit : public QValidator
{
public:
    TitleLimit(const InputAreaCore *core, QObject *parent)
        : QValidator(parent)
        , _core(core)
    { }
    // The text is corrected in place, so the answer can be Acceptable every time. The position is
    // written only when something was cut, and capped at the new length so that it cannot point
    // past the end.
    State validate(QString &input, int &pos) const override
    {
        int cursor = pos;
        const QString fitted = _core->fitTitleEdit(input, cursor);
        if (fitted != input) {
            input = fitted;
            pos = std::min(cursor, int(fitted.size()));
        }
        return Acceptable;
    }

private:
    const InputAreaCore *_core;
};

} // namespace

InputArea::InputArea(EditSession *session, InputAreaCore::Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , _session(session)
    , _core(session && session->isOutline(), std::move(callbacks))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    ThinScrollBarStyle::apply(_scroll);
    // The page's background shows through the text.
    _scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(_scroll);
    // Created without a parent; setWidget below hands it to the scroll area.
    auto *column = new QWidget;
    // It grows and shrinks with the text below the title: only what that uncovers is repainted.
    column->setAttribute(Qt::WA_StaticContents);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _title = new QLineEdit(column);
    _title->setPlaceholderText(QStringLiteral("请输入标题"));
    _title->setValidator(new TitleLimit(&_core, _title));
    _title->setFrame(false);
    QPalette titlePalette = _title->palette();
    titlePalette.setColor(QPalette::Base, Qt::transparent);
    _title->setPalette(titlePalette);
    _content = new EditorEditableText(_core.content(), column);
    _content->setHint(QStringLiteral("请输入正文内容"));
    layout->addWidget(_title);
    layout->addWidget(_content, 1);
    _scroll->setWidget(column);
    // Set after setWidget, which turns the filling on.
    column->setAutoFillBackground(false);

    // textEdited fires for typing but not for setText, so a title written back from the core does
    // not return to it as an edit. The comparison below matters too: setText moves the cursor to
    // the end, which would disturb typing in the middle of the title.
    connect(_title, &QLineEdit::textEdited, this, [this](const QString &t) { _core.onTitleChanged(t); });
    connect(&_core, &InputAreaCore::titleUpdated, this, [this](const QString &t) {
        if (_title->text() != t)
            _title->setText(t);
    });
    connect(_title, &QLineEdit::returnPressed, this, [this] { _content->setFocus(Qt::TabFocusReason); });
    connect(_content, &EditorEditableText::undoRequested, this, [this] { _core.historyUndo(); });
    connect(_content, &EditorEditableText::redoRequested, this, [this] { _core.historyRedo(); });
    connect(_content, &EditorEditableText::tabPressed, this, [this] { _core.insertIndent(); });
    connect(_content, &EditorEditableText::revealRequested, this, &InputArea::reveal);
    connect(&_core, &InputAreaCore::caretRevealRequested, this, &InputArea::visibleCaretOnScreen);
    connect(_content, &EditorEditableText::contextMenuRequested, this, [this](const QPoint &globalPos) {
        // The toolbar gets two anchors: the top of the caret at the selection's start and the
        // bottom of the caret at its end. Without a valid selection both are the point of the
        // request.
        const TextSelection sel = _core.content()->value().selection;
        QPoint above = globalPos;
        QPoint below = globalPos;
        if (sel.isValid()) {
            above = _content->mapToGlobal(_content->caretRect(sel.start()).topLeft().toPoint());
            below = _content->mapToGlobal(_content->caretRect(sel.end()).bottomLeft().toPoint());
        }
        auto *toolbar = new EditorAdaptiveTextSelectionToolbar(_content, above, below, this);
        if (toolbar->shownContent().commands.isEmpty())
            toolbar->deleteLater();
        else
            toolbar->show();
    });
    _content->installEventFilter(this);
    connect(&_core, &InputAreaCore::setupFocusRequested, this, [this](bool focus, bool jumpToBottom) {
        // Copied now, because setup() puts the flag back to false before the timer runs. The count
        // of focus-ins is captured for the same reason: a higher count later means the content
        // field took the focus in between.
        const bool title = _titleFocus;
        // Carried out after the frame; a caret the author placed in the meantime is a later choice
        // and stays, with the view around it.
        QTimer::singleShot(0, this, [this, focus, title, jumpToBottom, focusIns = _focusIns] {
            if (!focus && _focusIns != focusIns)
                return;
            if (title) {
                _title->setFocus(Qt::OtherFocusReason);
                _title->end(false);
            } else if (focus) {
                // A title that already has the focus keeps it.
                if (!_title->hasFocus())
                    _content->setFocus(Qt::OtherFocusReason);
            } else {
                hideKeyboard();
                if (jumpToBottom)
                    _scroll->verticalScrollBar()->setValue(_scroll->verticalScrollBar()->maximum());
            }
        });
    });
}

// Left to the normal order, _core would be destroyed as a member before QWidget's destructor
// deletes the child widgets.
InputArea::~InputArea()
{
    // The fields go first: the content field still reads the core's state when it loses the focus.
    delete _scroll;
}

// Only counts and never swallows the event. The focus coming back from a closed popup is left out
// as well, so closing a menu does not look like a new choice of caret.
bool InputArea::eventFilter(QObject *watched, QEvent *event)
{
    // Focus the author or the program gave, not the window's coming back to the front.
    if (watched == _content && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            ++_focusIns;
    }
    return QWidget::eventFilter(watched, event);
}

void InputArea::setScrollBarColour(const QColor &colour)
{
    for (QScrollBar *bar : {_scroll->verticalScrollBar(), _scroll->horizontalScrollBar()}) {
        QPalette palette = bar->palette();
        palette.setColor(QPalette::WindowText, colour);
        bar->setPalette(palette);
    }
}

void InputArea::setup()
{
    if (!_session)
        return;
    const InitData &d = _session->initData;
    // Raised only while setupContent runs, for the focus handler to read. Focus on the title is
    // also passed as a plain focus request; otherwise the handler would take it as a wish for no
    // focus and could drop it.
    _titleFocus = d.titleFocus;
    _core.setupContent(d.title, d.content, d.cursor, d.focus || d.titleFocus, d.jumpToBottom);
    _titleFocus = false;
    // Read back from the core rather than from the initial data, so the field shows the title the
    // core holds.
    _title->setText(_core.getTitle());
}

void InputArea::setInsets(qreal horizontalPercent, qreal bottomPercent)
{
    _horizontalPercent = horizontalPercent;
    _bottomPercent = bottomPercent;
    applyInsets();
}

void InputArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyInsets();
}

void InputArea::applyInsets()
{
    // The percentage covers both sides together, hence the half: a width of 1000 at 12 percent
    // gives 60 on each side. A height of 800 at 5 percent leaves 40 below the text.
    const int h = int(width() * _horizontalPercent / 100 / 2);
    const int b = int(height() * _bottomPercent / 100);
    if (_content->padding() != QMargins(h, 0, h, b))
        _content->setPadding(QMargins(h, 0, h, b));
    // The title shares the side insets, so its text lines up with the content's padding.
    _title->setTextMargins(h, 24, h, 16);
}

void InputArea::setEditable(bool editable)
{
    _title->setReadOnly(!editable);
    _content->setReadOnly(!editable);
}

void InputArea::hideKeyboard()
{
    // Works for either field; there is nothing to clear when no widget inside the area has been
    // given the focus.
    if (QWidget *w = focusWidget())
        w->clearFocus();
}

void InputArea::animateScrollTo(int value)
{
    QScrollBar *bar = _scroll->verticalScrollBar();
    // A new scroll replaces one still running.
    for (auto *running : bar->findChildren<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly))
        running->stop();
    // The bar is the animation's parent, which is how the loop above finds one still running; two
    // at once would both write the value. Starting from the current value lets a replacing scroll
    // go on from where the old one stopped.
    auto *animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(scrollMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(value);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void InputArea::scrollToTop()
{
    animateScrollTo(0);
}

void InputArea::scrollToBottom()
{
    // The maximum is read once, at the start; text added during the animation does not move the
    // target.
    animateScrollTo(_scroll->verticalScrollBar()->maximum());
}

// Takes a fraction, not a percentage: 0.25 of a maximum of 2000 scrolls to 500. The scroll bar
// bounds values outside its range.
void InputArea::scrollToPercent(double fraction)
{
    QScrollBar *bar = _scroll->verticalScrollBar();
    bar->setValue(int(bar->maximum() * fraction));
}

void InputArea::visibleCaretOnScreen()
{
    // While the title has the keyboard, a request to reveal the content's caret must not move the
    // view.
    if (!_content->hasFocus())
        return;
    const TextSelection sel = _core.content()->value().selection;
    if (sel.isValid())
        reveal(_content->caretRect(sel.extent, sel.upstream));
}

// The rectangle is in the content field's coordinates, and mapping it to the column adds the
// height of the title above. The vertical margin is half the rectangle plus 20, so a caret 30 high
// asks for 35 around its centre and shows whole with room to spare.
void InputArea::reveal(const QRectF &rect)
{
    const QPoint inColumn = _content->mapTo(_scroll->widget(), rect.center().toPoint());
    _scroll->ensureVisible(inColumn.x(), inColumn.y(), 20, int(rect.height() / 2) + 20);
}
